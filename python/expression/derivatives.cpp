// PyExpression's derivatives: derivative, nth_derivative, partial_derivative
// and is_differentiable.

#include "calculus/derivatives/derivative.hpp"
#include "expression/calculus_arguments.hpp"
#include "expression/expression_methods.hpp"

namespace zentrope::py {
namespace {

// Each Parameters object gives the method name and its keyword names in positional order; the
// lambdas read them by index, so bound[0] is the first listed name.
constexpr Parameters<1> kDerivative{"derivative", {"variable"}};
constexpr Parameters<2> kNthDerivative{"nth_derivative", {"variable", "order"}};
constexpr Parameters<1> kPartialDerivative{"partial_derivative", {"variables"}};
constexpr Parameters<1> kIsDifferentiable{"is_differentiable", {"variable"}};

}  // namespace

PyObject* expression_derivative(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return with_receiver_and_arguments(kDerivative, self, args, nargs, kwnames,
                                       [](const Expression& e, const auto& bound) -> PyObject* {
                                           // An empty optional means conversion failed; returning
                                           // nullptr passes the pending Python exception back to
                                           // the caller.
                                           std::optional<Symbol> x = variable_argument(bound[0], "variable");
                                           if (!x) return nullptr;
                                           return wrap_expression(derivative(e, *x));
                                       });
}

PyObject* expression_nth_derivative(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return with_receiver_and_arguments(kNthDerivative, self, args, nargs, kwnames,
                                       [](const Expression& e, const auto& bound) -> PyObject* {
                                           std::optional<Symbol> x = variable_argument(bound[0], "variable");
                                           if (!x) return nullptr;
                                           // The order is converted after the variable, so a bad
                                           // variable is reported before a bad order, and an order
                                           // must fit std::uint32_t.
                                           std::optional<std::uint32_t> order = uint32_argument(bound[1], "order");
                                           if (!order) return nullptr;
                                           return wrap_expression(nth_derivative(e, *x, *order));
                                       });
}

PyObject* expression_partial_derivative(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                        PyObject* kwnames) {
    return with_receiver_and_arguments(kPartialDerivative, self, args, nargs, kwnames,
                                       [](const Expression& e, const auto& bound) -> PyObject* {
                                           // An empty list is accepted: the loop then does nothing
                                           // and the result is a copy of the receiver's
                                           // expression.
                                           auto variables = variable_list_argument(bound[0], "variables");
                                           if (!variables) return nullptr;
                                           Expression result = e;
                                           // Differentiates one variable at a time in list order,
                                           // so [x, y] gives d/dy(d/dx e), and a repeated entry
                                           // such as [x, x] gives the second derivative in x.
                                           for (const Symbol& x : *variables) result = derivative(result, x);
                                           return wrap_expression(std::move(result));
                                       });
}

PyObject* expression_is_differentiable(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                       PyObject* kwnames) {
    return with_receiver_and_arguments(kIsDifferentiable, self, args, nargs, kwnames,
                                       [](const Expression& e, const auto& bound) -> PyObject* {
                                           std::optional<Symbol> x = variable_argument(bound[0], "variable");
                                           if (!x) return nullptr;
                                           // PyBool_FromLong returns the shared True or False
                                           // object with a new reference.
                                           return PyBool_FromLong(is_differentiable(e, *x) ? 1 : 0);
                                       });
}

}  // namespace zentrope::py
