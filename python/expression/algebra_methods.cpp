// PyExpression's algebra: expand, factor and collect, the zero tests, two
// simplification entry points, and the polynomial operations offered as
// static methods (division, multivariate gcd, and the resultant and
// discriminant as unevaluated calls).

#include "algebra/collect/collect.hpp"
#include "algebra/expand.hpp"
#include "algebra/factor/factor.hpp"
#include "algebra/multivariate_gcd/multivariate_gcd.hpp"
#include "algebra/rational_simplify.hpp"
#include "core/polynomial/poly/dense.hpp"
#include "expression/calculus_arguments.hpp"
#include "expression/expression_methods.hpp"
#include "kit/owned_ref.hpp"

namespace zentrope::py {
namespace {

// Each table holds the Python method name and its parameter names in order; the bodies below read
// the bound values by that order, as bound[0], bound[1] and so on.
constexpr Parameters<1> kCollect{"collect", {"variable"}};
constexpr Parameters<3> kPolynomialDiv{"polynomial_div", {"p1", "p2", "variable"}};
constexpr Parameters<3> kPolynomialQuo{"polynomial_quo", {"p1", "p2", "variable"}};
constexpr Parameters<3> kPolynomialRem{"polynomial_rem", {"p1", "p2", "variable"}};
constexpr Parameters<3> kMultivariateGcd{"multivariate_gcd", {"p1", "p2", "variables"}};
constexpr Parameters<3> kResultant{"resultant", {"p1", "p2", "variable"}};
constexpr Parameters<2> kDiscriminant{"discriminant", {"poly", "variable"}};

// The arguments of a static polynomial operation (p1, p2, variable), each
// converted in signature order.
struct PolynomialPair {
    Expression p1, p2;
    Symbol variable;
};

// Converts in signature order and stops at the first argument that fails, so later arguments are
// never converted; the caller then returns null.
std::optional<PolynomialPair> polynomial_pair(const BoundArguments<3>& bound) {
    std::optional<Expression> p1 = expression_argument(bound[0], "p1");
    if (!p1) return std::nullopt;
    std::optional<Expression> p2 = expression_argument(bound[1], "p2");
    if (!p2) return std::nullopt;
    std::optional<Symbol> variable = variable_argument(bound[2], "variable");
    if (!variable) return std::nullopt;
    return PolynomialPair{std::move(*p1), std::move(*p2), std::move(*variable)};
}

// Binds (p1, p2, variable) and wraps what `operation` makes of them.
template <typename Operation>
PyObject* polynomial_pair_method(const Parameters<3>& parameters, PyObject* const* args, Py_ssize_t nargs,
                                 PyObject* kwnames, Operation operation) {
    // Binding and conversion both run inside guarded, and a null from either is returned as it is,
    // before `operation` is called.
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(parameters, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<PolynomialPair> pair = polynomial_pair(*bound);
        if (!pair) return nullptr;
        // The operation builds the Python result itself, so it can return a tuple as well as a
        // single wrapped expression.
        return operation(*pair);
    });
}

// Turns a one-argument Expression function (expand, factor, rational_simplify) into a method with
// no parameters, applied to the receiver's expression and wrapped as a new PyExpression.
PyObject* receiver_method(PyObject* self, Expression (*operation)(const Expression&)) {
    return with_receiver(self, [&](const Expression& e) { return wrap_expression(operation(e)); });
}

// One helper serves both tests: with zero false it answers the negation of is_zero, so for an x
// whose is_zero() is false, is_zero gives False and is_nonzero gives True.
PyObject* zero_test(PyObject* self, bool zero) {
    return with_receiver(self, [&](const Expression& e) { return PyBool_FromLong(e.is_zero() == zero ? 1 : 0); });
}

}  // namespace

PyObject* expression_expand(PyObject* self, PyObject*) { return receiver_method(self, expand); }

PyObject* expression_factor(PyObject* self, PyObject*) { return receiver_method(self, factor); }

PyObject* expression_collect(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return with_receiver_and_arguments(kCollect, self, args, nargs, kwnames,
                                       [](const Expression& e, const auto& bound) -> PyObject* {
                                           // The variable is converted only after the receiver has
                                           // been borrowed; a value that is not a valid variable
                                           // name makes the method return null.
                                           std::optional<Symbol> x = variable_argument(bound[0], "variable");
                                           if (!x) return nullptr;
                                           return wrap_expression(collect(e, *x));
                                       });
}

PyObject* expression_is_zero(PyObject* self, PyObject*) { return zero_test(self, true); }
PyObject* expression_is_nonzero(PyObject* self, PyObject*) { return zero_test(self, false); }

PyObject* expression_rational_simplify(PyObject* self, PyObject*) { return receiver_method(self, rational_simplify); }

PyObject* expression_polynomial_div(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return polynomial_pair_method(kPolynomialDiv, args, nargs, kwnames, [](const PolynomialPair& p) -> PyObject* {
        // Quotient and remainder come from a single division. Each is wrapped into an OwnedRef, so
        // if wrapping the remainder fails, the quotient wrapper made before it is released when q
        // goes out of scope.
        auto [quotient, remainder] = polynomial_long_division(p.p1, p.p2, p.variable);
        OwnedRef q = OwnedRef::steal(wrap_expression(std::move(quotient)));
        if (!q) return nullptr;
        OwnedRef r = OwnedRef::steal(wrap_expression(std::move(remainder)));
        if (!r) return nullptr;
        // PyTuple_Pack takes its own references to both items, and q and r drop theirs on return,
        // which leaves the tuple as the only owner.
        return PyTuple_Pack(2, q.get(), r.get());
    });
}

PyObject* expression_polynomial_quo(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return polynomial_pair_method(kPolynomialQuo, args, nargs, kwnames, [](const PolynomialPair& p) {
        // Only the quotient of the long division is kept; its remainder is computed and then
        // dropped.
        return wrap_expression(polynomial_long_division(p.p1, p.p2, p.variable).first);
    });
}

PyObject* expression_polynomial_rem(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return polynomial_pair_method(kPolynomialRem, args, nargs, kwnames, [](const PolynomialPair& p) {
        // Calls polynomial_remainder directly instead of taking the second part of
        // polynomial_long_division.
        return wrap_expression(polynomial_remainder(p.p1, p.p2, p.variable));
    });
}

PyObject* expression_multivariate_gcd(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // This one is written out by hand because its third parameter is a list of variables,
    // converted through variable_list_argument, which PolynomialPair cannot hold.
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kMultivariateGcd, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<Expression> p1 = expression_argument((*bound)[0], "p1");
        if (!p1) return nullptr;
        std::optional<Expression> p2 = expression_argument((*bound)[1], "p2");
        if (!p2) return nullptr;
        std::optional<std::vector<Symbol>> variables = variable_list_argument((*bound)[2], "variables");
        if (!variables) return nullptr;
        return wrap_expression(multivariate_gcd(*p1, *p2, *variables));
    });
}

PyObject* expression_resultant(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return polynomial_pair_method(kResultant, args, nargs, kwnames, [](const PolynomialPair& p) {
        // Nothing is computed here: the result is the unevaluated call resultant(p1, p2,
        // variable), with the variable turned into a symbol node.
        return wrap_expression(Expression::function("resultant", {p.p1, p.p2, Expression::symbol(p.variable)}));
    });
}

PyObject* expression_discriminant(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // Bound by hand because it has only two parameters. Like resultant, it returns the unevaluated
    // call discriminant(poly, variable).
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kDiscriminant, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<Expression> polynomial = expression_argument((*bound)[0], "poly");
        if (!polynomial) return nullptr;
        std::optional<Symbol> variable = variable_argument((*bound)[1], "variable");
        if (!variable) return nullptr;
        return wrap_expression(Expression::function("discriminant", {*polynomial, Expression::symbol(*variable)}));
    });
}

}  // namespace zentrope::py
