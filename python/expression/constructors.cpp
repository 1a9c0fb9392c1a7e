// The static constructors of PyExpression.  Each builds exactly the node
// asked for, without simplifying or evaluating it.

#include "expression/expression_methods.hpp"
#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"
#include "kit/errors.hpp"
#include "kit/owned_ref.hpp"

namespace zentrope::py {
namespace {

// Binding tables for the constructors; bound argument i holds the value of the i-th name listed
// here, whether it was passed by position or by keyword.
constexpr Parameters<1> kInteger{"integer", {"value"}};
constexpr Parameters<1> kSymbol{"symbol", {"name"}};
constexpr Parameters<2> kFunction{"function", {"name", "args"}};
constexpr Parameters<2> kEquation{"equation", {"left", "right"}};
constexpr Parameters<2> kRational{"rational", {"numerator", "denominator"}};
constexpr Parameters<1> kFloat{"float", {"value"}};
constexpr Parameters<2> kComplex{"complex", {"real", "imag"}};

// Shared by the five constant methods below. They take no arguments, so nothing is bound and only
// the building and wrapping of the node run inside guarded.
PyObject* constant(MathConstant value) {
    return guarded([&] { return wrap_expression(Expression::constant(value)); });
}

}  // namespace

PyObject* expression_integer(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kInteger, args, nargs, kwnames);
        if (!bound) return nullptr;
        // The value is read as a 64-bit integer, and no other integer node can be made here,
        // unlike the big-integer path of general conversion.
        std::optional<std::int64_t> value = int64_argument((*bound)[0], "value");
        if (!value) return nullptr;
        return wrap_expression(Expression::integer(*value));
    });
}

PyObject* expression_symbol(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kSymbol, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<std::string_view> name = text_argument((*bound)[0], "name");
        if (!name) return nullptr;
        // The text is handed to Expression::symbol exactly as it was read from the str.
        return wrap_expression(Expression::symbol(*name));
    });
}

PyObject* expression_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kFunction, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<std::string_view> name = text_argument((*bound)[0], "name");
        if (!name) return nullptr;
        std::optional<ExprList> arguments = expression_sequence_argument((*bound)[1], "args");
        if (!arguments) return nullptr;
        // The name is copied into a std::string for the node. The converted arguments keep their
        // order, and no function library value is looked up, so exp(ln(y)) stays as it was built.
        return wrap_expression(Expression::function(std::string(*name), std::move(*arguments)));
    });
}

PyObject* expression_equation(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kEquation, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<Expression> left = expression_argument((*bound)[0], "left");
        if (!left) return nullptr;
        std::optional<Expression> right = expression_argument((*bound)[1], "right");
        if (!right) return nullptr;
        // The relation type is always Equal, and left and right keep the sides they were given.
        return wrap_expression(Expression::relation(std::move(*left), std::move(*right), RelationType::Equal));
    });
}

PyObject* expression_rational(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kRational, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<std::int64_t> numerator = int64_argument((*bound)[0], "numerator");
        if (!numerator) return nullptr;
        std::optional<std::int64_t> denominator = int64_argument((*bound)[1], "denominator");
        if (!denominator) return nullptr;
        // An absent value is reported as ValueError with the message "denominator == 0"; so
        // rational(1, 0) raises an error instead of returning a node.
        std::optional<Expression> value = Expression::rational(*numerator, *denominator);
        if (!value) {
            PyErr_SetString(PyExc_ValueError, "denominator == 0");
            return nullptr;
        }
        return wrap_expression(std::move(*value));
    });
}

PyObject* expression_float(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kFloat, args, nargs, kwnames);
        if (!bound) return nullptr;
        // The node holds the double as double_argument read it, with no change to an integer or
        // rational node.
        std::optional<double> value = double_argument((*bound)[0], "value");
        if (!value) return nullptr;
        return wrap_expression(Expression::float_value(*value));
    });
}

PyObject* expression_complex(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kComplex, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<Expression> real = expression_argument((*bound)[0], "real");
        if (!real) return nullptr;
        std::optional<Expression> imag = expression_argument((*bound)[1], "imag");
        if (!imag) return nullptr;
        // The parts are taken as given: a zero imaginary part is kept, so the node is not reduced
        // to its real part the way simplify_complex reduces it.
        return wrap_expression(Expression::complex(std::move(*real), std::move(*imag)));
    });
}

// Each constant method ignores its second argument and returns a new wrapper around a constant
// node.
PyObject* expression_pi(PyObject*, PyObject*) { return constant(MathConstant::Pi); }
PyObject* expression_e(PyObject*, PyObject*) { return constant(MathConstant::E); }
PyObject* expression_i(PyObject*, PyObject*) { return constant(MathConstant::I); }
PyObject* expression_golden_ratio(PyObject*, PyObject*) { return constant(MathConstant::GoldenRatio); }
PyObject* expression_euler_gamma(PyObject*, PyObject*) { return constant(MathConstant::EulerGamma); }

}  // namespace zentrope::py
