// The complex-number methods of PyExpression.  Only a Complex node (as
// PyExpression.complex makes it) counts as complex; see
// evaluation/complex_values.hpp for the rules.

#include "evaluation/complex_values.hpp"
#include "expression/expression_methods.hpp"
#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"
#include "kit/errors.hpp"
#include "kit/owned_ref.hpp"

namespace zentrope::py {
namespace {

using Unary = Expression (*)(const Expression&);
using Binary = Expression (*)(const Expression&, const Expression&);
using Question = bool (*)(const Expression&);

// Applies a one-argument complex operation to the receiver's expression and wraps its result as a
// new PyExpression.
PyObject* unary(Unary operation, PyObject* self) {
    return with_receiver(self, [&](const Expression& e) { return wrap_expression(operation(e)); });
}

// Turns a predicate on the receiver into a Python bool; the bool becomes 1 or 0, and
// PyBool_FromLong maps these to True and False.
PyObject* question(Question ask, PyObject* self) {
    return with_receiver(self, [&](const Expression& e) { return PyBool_FromLong(ask(e)); });
}

// `other` is declared PyExpression: nothing else is converted.
PyObject* binary(Binary operation, const Parameters<1>& parameters, PyObject* self, PyObject* const* args,
                 Py_ssize_t nargs, PyObject* kwnames) {
    // The arguments are bound first, then the receiver is borrowed, and only then is `other`
    // converted, so a binding error is reported before either object is looked at.
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(parameters, args, nargs, kwnames);
        if (!bound) return nullptr;
        BorrowedExpression receiver(self);
        if (!receiver.held()) return nullptr;
        std::optional<Expression> other = expression_argument((*bound)[0], "other");
        if (!other) return nullptr;
        return wrap_expression(operation(*receiver, *other));
    });
}

// Binding tables for the four complex arithmetic methods; each one takes a single argument named
// other.
constexpr Parameters<1> kAdd{"complex_add", {"other"}};
constexpr Parameters<1> kSubtract{"complex_subtract", {"other"}};
constexpr Parameters<1> kMultiply{"complex_multiply", {"other"}};
constexpr Parameters<1> kDivide{"complex_divide", {"other"}};

}  // namespace

// Each of these calls its complex_values function on the receiver alone; that function decides
// what the result is for a node that is not a Complex node.
PyObject* expression_complex_conjugate(PyObject* self, PyObject*) { return unary(complex_conjugate, self); }
PyObject* expression_complex_modulus(PyObject* self, PyObject*) { return unary(complex_modulus, self); }
PyObject* expression_complex_argument(PyObject* self, PyObject*) { return unary(complex_argument, self); }

// Returns the tuple (modulus, argument). The two parts are computed by separate calls on the same
// receiver, and the OwnedRefs release the first wrapper if the second one fails.
PyObject* expression_to_polar_form(PyObject* self, PyObject*) {
    return with_receiver(self, [](const Expression& e) -> PyObject* {
        OwnedRef modulus = OwnedRef::steal(wrap_expression(complex_modulus(e)));
        if (!modulus) return nullptr;
        OwnedRef argument = OwnedRef::steal(wrap_expression(complex_argument(e)));
        if (!argument) return nullptr;
        // PyTuple_Pack adds its own references, so the OwnedRefs can drop theirs when the lambda
        // returns.
        return PyTuple_Pack(2, modulus.get(), argument.get());
    });
}

// The receiver is always the left operand, so for example a.complex_subtract(b) is
// complex_subtract(a, b) and a.complex_divide(b) is complex_divide(a, b).
PyObject* expression_complex_add(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary(complex_add, kAdd, self, args, nargs, kwnames);
}
PyObject* expression_complex_subtract(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary(complex_subtract, kSubtract, self, args, nargs, kwnames);
}
PyObject* expression_complex_multiply(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary(complex_multiply, kMultiply, self, args, nargs, kwnames);
}
PyObject* expression_complex_divide(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary(complex_divide, kDivide, self, args, nargs, kwnames);
}

// Three separate predicates from complex_values; which nodes count as real, imaginary or pure
// imaginary is decided there, not here.
PyObject* expression_is_real(PyObject* self, PyObject*) { return question(is_real_value, self); }
PyObject* expression_is_imaginary(PyObject* self, PyObject*) { return question(is_imaginary_value, self); }
PyObject* expression_is_pure_imaginary(PyObject* self, PyObject*) { return question(is_pure_imaginary_value, self); }

}  // namespace zentrope::py
