// Test-only access to the two routes of taylor_series to its coefficients
// (by exact derivatives where they apply, by differentiating elsewhere), so
// the Python tests can hold them to the same results.

#include "testing/test_hooks.hpp"

#ifdef ZENTROPE_TEST_HOOKS

#include <optional>
#include <string_view>
#include <utility>

#include "calculus/series/taylor.hpp"
#include "expression/py_expression.hpp"
#include "expression/taylor_result.hpp"
#include "kit/arguments.hpp"
#include "kit/errors.hpp"

namespace zentrope::py {
namespace {

// The arguments of both hooks: (expression, variable, point, order).
struct TaylorArguments {
    Expression f;
    Symbol x;
    Expression a;
    std::uint32_t order;
};

std::optional<TaylorArguments> taylor_arguments(PyObject* args) {
    PyObject* e = nullptr;
    PyObject* variable = nullptr;
    PyObject* point = nullptr;
    PyObject* order = nullptr;
    if (!PyArg_ParseTuple(args, "OOOO", &e, &variable, &point, &order)) return std::nullopt;
    std::optional<Expression> f = expression_argument(e, "expression");
    if (!f) return std::nullopt;
    std::optional<std::string_view> name = text_argument(variable, "variable");
    if (!name) return std::nullopt;
    std::optional<Expression> a = expression_argument(point, "point");
    if (!a) return std::nullopt;
    std::optional<std::uint32_t> n = uint32_argument(order, "order");
    if (!n) return std::nullopt;
    return TaylorArguments{std::move(*f), Symbol::new_(*name), std::move(*a), *n};
}

// _taylor_series_by_derivatives(expression, variable, point, order)
PyObject* taylor_series_by_derivatives(PyObject*, PyObject* args) {
    return guarded([&]() -> PyObject* {
        std::optional<TaylorArguments> t = taylor_arguments(args);
        if (!t) return nullptr;
        return taylor_series_result(zentrope::taylor_series_by_derivatives(t->f, t->x, t->a, t->order), t->order);
    });
}

// _taylor_series_by_exact_derivatives(expression, variable, point, order):
// None where that route does not apply.
PyObject* taylor_series_by_exact_derivatives(PyObject*, PyObject* args) {
    return guarded([&]() -> PyObject* {
        std::optional<TaylorArguments> t = taylor_arguments(args);
        if (!t) return nullptr;
        std::optional<Expression> series = zentrope::taylor_series_by_exact_derivatives(t->f, t->x, t->a, t->order);
        if (!series) Py_RETURN_NONE;
        return wrap_expression(std::move(*series));
    });
}

PyMethodDef series_hooks[] = {
    {"_taylor_series_by_derivatives", taylor_series_by_derivatives, METH_VARARGS,
     "Test only: _taylor_series_by_derivatives(expression, variable, point, order)."},
    {"_taylor_series_by_exact_derivatives", taylor_series_by_exact_derivatives, METH_VARARGS,
     "Test only: _taylor_series_by_exact_derivatives(expression, variable, point, order), or None."},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

bool add_series_test_hooks(PyObject* module) { return PyModule_AddFunctions(module, series_hooks) == 0; }

}  // namespace zentrope::py

#endif
