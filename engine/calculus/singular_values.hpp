#pragma once
// What is no value: the forms that substituting a point into an expression
// leaves where the expression is singular there.  Limits and Taylor series
// give such a result neither as an answer nor as a coefficient.

#include "core/expression/expression.hpp"

namespace zentrope {

// Whether some part of `e` is singular: 0 to a negative power, undefined,
// NaN, a call at a pole of its function (ln(0), log(0, b), coth(0),
// csc(pi), tan(pi/2), gamma(-1), zeta(1), tan at the double of pi/2), or a
// call the real-domain evaluation reports as a pole or a division by zero.
// Parts are searched through sums, products, powers and call arguments.
bool holds_singular_value(const Expression& e);

// Whether ∞ or −∞ (the constants, or an infinite Float) occurs in `e`.
bool holds_infinity(const Expression& e);

// The tests the two searches above make of each part: whether `e` itself,
// as a node, is singular (respectively ∞, −∞ or an infinite Float), its
// parts not searched.
bool is_singular_node(const Expression& e);
bool is_infinite_node(const Expression& e);

// ∞ or −∞ itself.
bool is_signed_infinity(const Expression& e);

// Whether `e` is an answer a limit may give: ∞ or −∞ on its own, or an
// expression with nothing singular and no infinity in it (so no ∞
// arithmetic such as exp(-1·∞) or ∞^2).
bool is_limit_value(const Expression& e);

}  // namespace zentrope
