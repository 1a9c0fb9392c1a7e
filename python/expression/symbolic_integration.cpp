// PyExpression's symbolic integration: integrate (an antiderivative) and
// integrate_definite (the unevaluated definite integral).

#include "calculus/integrals/integration.hpp"
#include "expression/calculus_arguments.hpp"
#include "expression/expression_methods.hpp"

namespace zentrope::py {
namespace {

// These lists fix the order in which arguments bind, which the lambdas rely on when they read
// `bound[0]` to `bound[2]`.
constexpr Parameters<1> kIntegrate{"integrate", {"variable"}};
constexpr Parameters<3> kIntegrateDefinite{"integrate_definite", {"variable", "lower", "upper"}};

}  // namespace

PyObject* expression_integrate(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    // Converts only the variable and returns the core antiderivative wrapped as a new
    // PyExpression; a bad variable returns nullptr with its error set.
    return with_receiver_and_arguments(kIntegrate, self, args, nargs, kwnames,
                                       [](const Expression& e, const auto& bound) -> PyObject* {
                                           std::optional<Symbol> x = variable_argument(bound[0], "variable");
                                           if (!x) return nullptr;
                                           return wrap_expression(integrate(e, *x));
                                       });
}

PyObject* expression_integrate_definite(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                        PyObject* kwnames) {
    return with_receiver_and_arguments(
        kIntegrateDefinite, self, args, nargs, kwnames, [](const Expression& e, const auto& bound) -> PyObject* {
            // The arguments are converted in signature order and the first failure stops the call,
            // so a bad `lower` leaves `upper` unchecked.
            std::optional<Symbol> x = variable_argument(bound[0], "variable");
            if (!x) return nullptr;
            std::optional<Expression> lower = expression_argument(bound[1], "lower");
            if (!lower) return nullptr;
            std::optional<Expression> upper = expression_argument(bound[2], "upper");
            // The receiver `e` is copied into the node and the bounds are moved in, paired in
            // (lower, upper) order.
            if (!upper) return nullptr;
            // Nothing is integrated: the Integral node with its bounds, as built.
            return wrap_expression(Expression::calculus(
                {CalculusData::Integral{e, *x, std::pair{std::move(*lower), std::move(*upper)}}}));
        });
}

}  // namespace zentrope::py
