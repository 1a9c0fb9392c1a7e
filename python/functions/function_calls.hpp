#pragma once
// The module's function constructors (sin(x), gcd(x, y), ...): each wraps
// its converted arguments in a call node, without simplifying or evaluating
// it, so sin(0) stays the node sin(0) until it is simplified or evaluated.

#include <algorithm>
#include <cstddef>

#include "expression/conversion.hpp"
#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"
#include "kit/errors.hpp"

namespace zentrope::py {

// A string literal usable as a template argument: call_node<"sin">.
template <std::size_t N>
struct FixedName {
    char text[N];
    constexpr FixedName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

// name(x): the node is named like the Python function unless NodeName says
// otherwise (abs_expr builds "abs").
template <FixedName PythonName, FixedName NodeName = PythonName>
PyObject* one_argument_call(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    static constexpr Parameters<1> kParameters{PythonName.text, {"x"}};
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kParameters, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<Expression> x = convert_to_expression((*bound)[0]);
        if (!x) return nullptr;
        return wrap_expression(Expression::function(NodeName.text, {std::move(*x)}));
    });
}

// name(x, y); x is converted first, and y is not looked at when x fails.
template <FixedName Name>
PyObject* two_argument_call(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    static constexpr Parameters<2> kParameters{Name.text, {"x", "y"}};
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kParameters, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<Expression> x = convert_to_expression((*bound)[0]);
        if (!x) return nullptr;
        std::optional<Expression> y = convert_to_expression((*bound)[1]);
        if (!y) return nullptr;
        return wrap_expression(Expression::function(Name.text, {std::move(*x), std::move(*y)}));
    });
}

// log(x, base=None): "ln"(x) without a base, "log"(x, base) with one.
PyObject* log_function(PyObject* module, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// sqrt(x): the power x^(1/2), not a call node.
PyObject* sqrt_function(PyObject* module, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// degree(poly, variable) and roots(poly, variable): what the function
// library makes of them, the unevaluated call where it computes nothing.
PyObject* degree_function(PyObject* module, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* roots_function(PyObject* module, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace zentrope::py
