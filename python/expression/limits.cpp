// PyExpression's limits: limit and limit_at_infinity.

#include "calculus/limits/limit.hpp"
#include "expression/calculus_arguments.hpp"
#include "expression/expression_methods.hpp"

namespace zentrope::py {
namespace {

// limit binds variable first and value second, so limit(x, 0) and limit(variable=x, value=0) are
// the same call.
constexpr Parameters<2> kLimit{"limit", {"variable", "value"}};
constexpr Parameters<1> kLimitAtInfinity{"limit_at_infinity", {"variable"}};

}  // namespace

PyObject* expression_limit(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return with_receiver_and_arguments(kLimit, self, args, nargs, kwnames,
                                       [](const Expression& e, const auto& bound) -> PyObject* {
                                           std::optional<Symbol> x = variable_argument(bound[0], "variable");
                                           if (!x) return nullptr;
                                           // value goes through expression_argument, so the point
                                           // may be any object that converts to an expression, not
                                           // only a number.
                                           std::optional<Expression> point = expression_argument(bound[1], "value");
                                           if (!point) return nullptr;
                                           // Both conversions are checked before limit runs, so a
                                           // bad variable or value returns nullptr without
                                           // computing anything.
                                           return wrap_expression(limit(e, *x, *point));
                                       });
}

PyObject* expression_limit_at_infinity(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                       PyObject* kwnames) {
    return with_receiver_and_arguments(kLimitAtInfinity, self, args, nargs, kwnames,
                                       [](const Expression& e, const auto& bound) -> PyObject* {
                                           // Takes only the variable; the point is fixed by
                                           // limit_at_infinity itself, not by a caller argument.
                                           std::optional<Symbol> x = variable_argument(bound[0], "variable");
                                           if (!x) return nullptr;
                                           return wrap_expression(limit_at_infinity(e, *x));
                                       });
}

}  // namespace zentrope::py
