// Arithmetic of PyExpression: the named methods, simplify and the operator
// slots.  Every result is built through the canonical constructors, so it
// comes back simplified as far as sums, products and powers go.

#include <optional>

#include "expression/conversion.hpp"
#include "expression/expression_methods.hpp"
#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"
#include "kit/errors.hpp"

namespace zentrope::py {
namespace {

// One node for every negation and difference.
const Expression& minus_one() {
    static const Expression* const value = new Expression(Expression::integer(-1));
    return *value;
}

Expression sum(const Expression& a, const Expression& b) { return Expression::add({a, b}); }
Expression product(const Expression& a, const Expression& b) { return Expression::mul({a, b}); }
Expression power(const Expression& base, const Expression& exponent) { return Expression::pow(base, exponent); }
Expression difference(const Expression& a, const Expression& b) {
    return Expression::add({a, Expression::mul({minus_one(), b})});
}
Expression quotient(const Expression& a, const Expression& b) { return Expression::div(a, b); }
Expression negation(const Expression& a) { return Expression::mul({minus_one(), a}); }

using Combine = Expression (*)(const Expression&, const Expression&);

// A named method: the receiver combined with its one converted argument.
PyObject* binary_method(Combine combine, const Parameters<1>& parameters, PyObject* self, PyObject* const* args,
                        Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(parameters, args, nargs, kwnames);
        if (!bound) return nullptr;
        BorrowedExpression receiver(self);
        if (!receiver.held()) return nullptr;
        std::optional<Expression> other = convert_to_expression((*bound)[0]);
        if (!other) return nullptr;
        return wrap_expression(combine(*receiver, *other));
    });
}

// How a reflected call (only the right operand is a PyExpression) orders
// its operands.  Sums and products put the expression first, as in
// x.add(2); differences, quotients and powers keep the written order.
enum class Reflected { ExpressionFirst, WrittenOrder };

// An operator slot, called by the interpreter for both operand orders.  A
// value that cannot be converted raises TypeError here instead of returning
// NotImplemented, so the other operand's reflected method is never tried.
PyObject* binary_slot(Combine combine, Reflected reflected, PyObject* a, PyObject* b) {
    return guarded([&]() -> PyObject* {
        if (is_expression(a)) {
            BorrowedExpression left(a);
            if (!left.held()) return nullptr;
            std::optional<Expression> right = convert_to_expression(b);
            if (!right) return nullptr;
            return wrap_expression(combine(*left, *right));
        }
        if (!is_expression(b)) Py_RETURN_NOTIMPLEMENTED;
        BorrowedExpression right(b);
        if (!right.held()) return nullptr;
        std::optional<Expression> left = convert_to_expression(a);
        if (!left) return nullptr;
        return wrap_expression(reflected == Reflected::ExpressionFirst ? combine(*right, *left)
                                                                       : combine(*left, *right));
    });
}

// A method of the receiver alone.
PyObject* unary_method(Expression (*operation)(const Expression&), PyObject* self) {
    return guarded([&]() -> PyObject* {
        BorrowedExpression receiver(self);
        if (!receiver.held()) return nullptr;
        return wrap_expression(operation(*receiver));
    });
}

constexpr Parameters<1> kAdd{"add", {"other"}};
constexpr Parameters<1> kMultiply{"multiply", {"other"}};
constexpr Parameters<1> kPow{"pow", {"exponent"}};
constexpr Parameters<1> kSubtract{"subtract", {"other"}};
constexpr Parameters<1> kDivide{"divide", {"other"}};

}  // namespace

PyObject* expression_add(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary_method(sum, kAdd, self, args, nargs, kwnames);
}
PyObject* expression_multiply(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary_method(product, kMultiply, self, args, nargs, kwnames);
}
PyObject* expression_pow(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary_method(power, kPow, self, args, nargs, kwnames);
}
PyObject* expression_subtract(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary_method(difference, kSubtract, self, args, nargs, kwnames);
}
PyObject* expression_divide(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return binary_method(quotient, kDivide, self, args, nargs, kwnames);
}
PyObject* expression_negate(PyObject* self, PyObject*) { return unary_method(negation, self); }
PyObject* expression_simplify(PyObject* self, PyObject*) {
    return unary_method([](const Expression& e) { return e.simplify(); }, self);
}

PyObject* expression_slot_add(PyObject* a, PyObject* b) {
    return binary_slot(sum, Reflected::ExpressionFirst, a, b);
}
PyObject* expression_slot_multiply(PyObject* a, PyObject* b) {
    return binary_slot(product, Reflected::ExpressionFirst, a, b);
}
PyObject* expression_slot_subtract(PyObject* a, PyObject* b) {
    return binary_slot(difference, Reflected::WrittenOrder, a, b);
}
PyObject* expression_slot_true_divide(PyObject* a, PyObject* b) {
    return binary_slot(quotient, Reflected::WrittenOrder, a, b);
}
// The modulus of three-argument pow() is ignored.
PyObject* expression_slot_power(PyObject* a, PyObject* b, PyObject*) {
    return binary_slot(power, Reflected::WrittenOrder, a, b);
}
PyObject* expression_slot_negative(PyObject* self) { return unary_method(negation, self); }

}  // namespace zentrope::py
