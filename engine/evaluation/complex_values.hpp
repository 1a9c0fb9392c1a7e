#pragma once
// Arithmetic and questions on complex values held as Complex nodes (a real
// and an imaginary part).  Results are built symbolically through the
// simplifiers, so the parts may be numbers or any expression.  A Complex
// result is built from its two separately simplified parts and is not
// collapsed as a whole (a zero imaginary part stays).
//
// Only a Complex node counts as complex, with two exceptions: the constant I
// is the imaginary unit itself, and the argument reads the real and
// imaginary parts of an expression written with I (1 + 2*I).  Everything
// else is treated as a real value (a sum written with I included), by the
// fixed rules of each operation.

#include "core/expression/expression.hpp"

namespace zentrope {

// sqrt(re^2 + im^2), the square root left as an unevaluated call; abs(e)
// (unevaluated) for anything else.
Expression complex_modulus(const Expression& e);

// atan2(im, re), unevaluated, for a Complex node; pi/2 for I; for another
// expression that holds I, atan2(b, a) where it splits into a + b*I with a
// and b real (complex_parts.hpp: its symbols real), else the call arg(e)
// unevaluated; for a real number 0 when it is not negative and pi when it
// is (a NaN or an undefined value stays itself); 0 for any other
// expression.
Expression complex_argument(const Expression& e);

// The complex product: (ac - bd) + (ad + bc)i when both are Complex, each
// part of the one Complex operand times the other operand, or the plain
// canonical product when neither is Complex.
Expression complex_multiply(const Expression& a, const Expression& b);

// The parts of a Complex node with the imaginary one negated; -I for I;
// anything else unchanged.
Expression complex_conjugate(const Expression& e);

// The sum of two Complex nodes, part by part; undefined() when either is not
// a Complex node.
Expression complex_add(const Expression& a, const Expression& b);

// a - b: part by part as far as the operands are Complex nodes, the canonical
// difference when neither is.
Expression complex_subtract(const Expression& a, const Expression& b);

// a / b: a times the conjugate of b over |b|^2 when b is Complex, each part
// of a over b when only a is, the canonical quotient otherwise.  A zero
// divisor gives what the simplifier makes of 0^(-1).
Expression complex_divide(const Expression& a, const Expression& b);

// Whether the imaginary part of a Complex node is zero (tested after
// simplification, to the numeric tolerance); I is not real, and every other
// expression is.
bool is_real_value(const Expression& e);
// A Complex node whose imaginary part is not zero, or I.
bool is_imaginary_value(const Expression& e);
// A Complex node with a zero real and a non-zero imaginary part, or I.
bool is_pure_imaginary_value(const Expression& e);

}  // namespace zentrope
