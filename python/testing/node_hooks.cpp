// Test-only builders of the nodes that no public call makes: the calculus
// nodes of limits, sums and products (and derivatives of any order) and
// piecewise values, so the Python tests can print every kind of expression.

#include "testing/test_hooks.hpp"

#ifdef ZENTROPE_TEST_HOOKS

#include <string_view>
#include <utility>

#include "core/expression/expression.hpp"
#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"
#include "kit/errors.hpp"
#include "kit/owned_ref.hpp"

namespace zentrope::py {
namespace {

// Sets TypeError and returns nullptr, so a hook can fail with a single return statement.
PyObject* type_error(const char* message) {
    PyErr_SetString(PyExc_TypeError, message);
    return nullptr;
}

// The calculus node of `kind` over `body` and `variable`, with the parts
// that kind takes, in the order of its record.
std::optional<CalculusData> calculus_node(std::string_view kind, Expression body, Symbol variable, ExprList parts,
                                          std::uint32_t order) {
    using C = CalculusData;
    // Each kind is accepted only with its exact part count; e.g. a sum with one part or a limit
    // with two matches nothing and returns nullopt.
    if (kind == "derivative" && parts.empty()) return C{C::Derivative{std::move(body), variable, order}};
    // An integral with no parts has no bounds; with two, the parts become the bounds pair in the
    // order given.
    if (kind == "integral" && parts.empty()) return C{C::Integral{std::move(body), variable, std::nullopt}};
    if (kind == "integral" && parts.size() == 2)
        return C{C::Integral{std::move(body), variable, std::pair{std::move(parts[0]), std::move(parts[1])}}};
    // The one part is the point; the direction is always Both.
    if (kind == "limit" && parts.size() == 1)
        return C{C::Limit{std::move(body), variable, std::move(parts[0]), LimitDirection::Both}};
    if (kind == "sum" && parts.size() == 2)
        return C{C::Sum{std::move(body), variable, std::move(parts[0]), std::move(parts[1])}};
    if (kind == "product" && parts.size() == 2)
        return C{C::Product{std::move(body), variable, std::move(parts[0]), std::move(parts[1])}};
    return std::nullopt;
}

// _calculus(kind, body, variable, *parts): kind "derivative" (one part, the
// order as an int), "integral" (none, or the two bounds), "limit" (the
// point), "sum" or "product" (start and end).
PyObject* calculus(PyObject*, PyObject* args) {
    return guarded([&]() -> PyObject* {
        // The first three arguments are required; fewer raises TypeError before any of them is
        // read.
        const Py_ssize_t n = PyTuple_GET_SIZE(args);
        if (n < 3) return type_error("_calculus takes a kind, a body, a variable and the kind's parts");
        std::optional<std::string_view> kind = text_argument(PyTuple_GET_ITEM(args, 0), "kind");
        if (!kind) return nullptr;
        std::optional<Expression> body = expression_argument(PyTuple_GET_ITEM(args, 1), "body");
        if (!body) return nullptr;
        std::optional<std::string_view> variable = text_argument(PyTuple_GET_ITEM(args, 2), "variable");
        if (!variable) return nullptr;
        // Defaults to 1, so _calculus("derivative", f, "x") builds a first derivative.
        std::uint32_t order = 1;
        ExprList parts;
        for (Py_ssize_t i = 3; i < n; ++i) {
            PyObject* part = PyTuple_GET_ITEM(args, i);
            // For a derivative every extra argument is read as the order and none is added to
            // parts, which keeps parts empty as calculus_node requires; with several, the last one
            // wins.
            if (*kind == "derivative") {
                const unsigned long value = PyLong_AsUnsignedLong(part);
                // PyLong_AsUnsignedLong signals failure with an error value that is also a valid
                // result, so the pending exception is what tells them apart (e.g. a negative or
                // non-int order).
                if (PyErr_Occurred()) return nullptr;
                order = static_cast<std::uint32_t>(value);
                continue;
            }
            std::optional<Expression> e = expression_argument(part, "parts");
            if (!e) return nullptr;
            parts.push_back(std::move(*e));
        }
        std::optional<CalculusData> node =
            calculus_node(*kind, std::move(*body), Symbol::new_(*variable), std::move(parts), order);
        if (!node) return type_error("_calculus: unknown kind or wrong number of parts");
        return wrap_expression(Expression::calculus(std::move(*node)));
    });
}

// _piecewise([(condition, value), ...], default=None)
PyObject* piecewise(PyObject*, PyObject* args) {
    return guarded([&]() -> PyObject* {
        PyObject* pairs = nullptr;
        PyObject* otherwise = Py_None;
        // default is optional and stays Py_None (borrowed) when omitted; passing None explicitly
        // is the same as leaving it out.
        if (!PyArg_ParseTuple(args, "O|O", &pairs, &otherwise)) return nullptr;
        PiecewiseData data;
        // Any list, tuple or other iterable of pairs is accepted; the fast sequence is a new
        // reference owned by items.
        OwnedRef items = OwnedRef::steal(PySequence_Fast(pairs, "_piecewise takes a list of pairs"));
        if (!items) return nullptr;
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.get()); ++i) {
            PyObject* pair = PySequence_Fast_GET_ITEM(items.get(), i);
            // Each pair must be a tuple of exactly two items; a two-item list is rejected.
            if (!PyTuple_Check(pair) || PyTuple_GET_SIZE(pair) != 2) return type_error("_piecewise: pairs");
            std::optional<Expression> condition = expression_argument(PyTuple_GET_ITEM(pair, 0), "condition");
            if (!condition) return nullptr;
            std::optional<Expression> value = expression_argument(PyTuple_GET_ITEM(pair, 1), "value");
            if (!value) return nullptr;
            // Pieces keep the order they were given in.
            data.pieces.emplace_back(std::move(*condition), std::move(*value));
        }
        if (otherwise != Py_None) {
            std::optional<Expression> value = expression_argument(otherwise, "default");
            if (!value) return nullptr;
            data.default_value = std::move(*value);
        }
        return wrap_expression(Expression::piecewise(std::move(data)));
    });
}

PyMethodDef node_hooks[] = {
    {"_calculus", calculus, METH_VARARGS, "Test only: _calculus(kind, body, variable, *parts)."},
    {"_piecewise", piecewise, METH_VARARGS, "Test only: _piecewise(pairs, default=None)."},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

bool add_node_test_hooks(PyObject* module) { return PyModule_AddFunctions(module, node_hooks) == 0; }

}  // namespace zentrope::py

#endif
