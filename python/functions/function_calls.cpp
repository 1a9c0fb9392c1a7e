// The function constructors that are more than a call node: log with its
// optional base, sqrt as a power, and degree and roots, which hand the
// polynomial to the function library.
#include "functions/function_calls.hpp"

#include "functions/number_theory_eval/number_theory.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope::py {
namespace {

// Only x is required; an omitted base leaves its bound slot null, which log_function treats like
// None.
constexpr Parameters<2> kLog{"log", {"x", "base"}, 1};
constexpr Parameters<1> kSqrt{"sqrt", {"x"}};
constexpr Parameters<2> kDegree{"degree", {"poly", "variable"}};
constexpr Parameters<2> kRoots{"roots", {"poly", "variable"}};

// degree and roots: the borrowed polynomial and the variable's symbol.
template <typename Query>
PyObject* polynomial_query(const Parameters<2>& parameters, PyObject* const* args, Py_ssize_t nargs,
                           PyObject* kwnames, Query query) {
    // The poly argument is checked before the variable, so when both are bad only the poly error
    // is raised; the variable's text becomes a Symbol that the query receives with the polynomial.
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(parameters, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<Expression> poly = expression_argument((*bound)[0], "poly");
        if (!poly) return nullptr;
        std::optional<std::string_view> variable = text_argument((*bound)[1], "variable");
        if (!variable) return nullptr;
        return wrap_expression(query(*poly, Symbol::new_(*variable)));
    });
}

}  // namespace

PyObject* log_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kLog, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<Expression> x = convert_to_expression((*bound)[0]);
        if (!x) return nullptr;
        PyObject* base_object = (*bound)[1];
        // A missing base and an explicit None both give the one-argument node ln(x), so log(x) and
        // log(x, None) build the same node; the base is converted only when one is given.
        if (!base_object || base_object == Py_None) return wrap_expression(Expression::function("ln", {std::move(*x)}));
        std::optional<Expression> base = convert_to_expression(base_object);
        if (!base) return nullptr;
        // With a base the node is log(x, base), x first.
        return wrap_expression(Expression::function("log", {std::move(*x), std::move(*base)}));
    });
}

PyObject* sqrt_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kSqrt, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<Expression> x = convert_to_expression((*bound)[0]);
        if (!x) return nullptr;
        // Unlike the call-node constructors this one is simplified: the result is what
        // simplify_power makes of x raised to the rational 1/2.
        return wrap_expression(simplify_power(*x, *Expression::rational(1, 2)));
    });
}

PyObject* degree_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // degree and roots share polynomial_query and differ only in the library function and the name
    // used in argument errors.
    return polynomial_query(kDegree, args, nargs, kwnames, functions::evaluate_degree);
}

PyObject* roots_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return polynomial_query(kRoots, args, nargs, kwnames, functions::evaluate_roots);
}

}  // namespace zentrope::py
