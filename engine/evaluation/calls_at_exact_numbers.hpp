#pragma once
// A function of an exact number is its value at that number.
//
// The function library computes in doubles.  Where an exact number (1/3,
// 2^53 + 1, 1 - 1/10^30, 1/10^400) has no double that holds it, the double
// nearest to it may stand in for it only where that is certain to give the
// same result: where the function's values at the doubles around the number
// lie within a unit of each other, so that its value at the number, which
// lies between them, is within a unit or two of the value at its double
// (exp(1/3), atan(2/3)).  Where the doubles around the number lie far apart
// (beyond the largest double, below the normal ones) the values there must
// be one and the same double.  Elsewhere the function is steep at the
// number's scale, and the value is worked out from the exact number:
//   - sin, cos, tan, sec, csc and cot by an exact reduction by π/2, and the
//     logarithms from the exact logarithm, always (their own methods);
//   - next to a point where the function's doubles say nothing (±1 for the
//     inverse sine and its kin, the poles of gamma, digamma and zeta, a
//     Bessel function's phase far out) from the exact distance to that
//     point (values_next_to_singular_points.hpp);
//   - where the function is smooth at the scale of one double but steep
//     (exp(1000/3), beta(2^53 + 1, 2)), by interpolating between its values
//     at the doubles around the number, once the values at the next doubles
//     out show that it is straight there to within a unit;
// and where none of these holds, the call stays.  A number outside the
// function's real domain is decided by the number, never by its double:
// arcsin(1 + 1/10^17) is what arcsin(2) is.

#include <functional>
#include <optional>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

// Whether two lists hold the very same nodes.
bool same_nodes(const ExprList& a, const ExprList& b);

// Whether an argument is an exact number (an Integer, BigInteger or
// Rational) that no double holds exactly: 1/3, 2^53 + 1, 1/10^400 (but not
// 1/2 or 2^1000, which doubles hold).
bool is_exact_number_without_double(const Expression& arg);
bool holds_exact_number_without_double(const ExprList& args);

// The call's value at other arguments (floats in place of the exact
// numbers), evaluated: a number, or what the library makes of it.
using ValueAt = std::function<Expression(const ExprList& args)>;

// The value of `call` at `args`, numbers all of them, as numeric evaluation
// gives it where the library has given no number of its own (or a float of
// the double of an exact number that no double holds):
// - where every exact number has a double that holds it (3/2, a leading
//   Integer order or degree), the value at those doubles when that is a
//   finite number (gamma(3/2), polygamma(1, 2));
// - where one has none, its value by the rule above: a Float, or the call.
// Nothing where the arguments are not all numbers, or where the function
// has no value at any reading of them at doubles and no other way to one.
std::optional<Expression> value_at_exact_numbers(const Expression& call, const ExprList& args, const ValueAt& value_at);

}  // namespace zentrope
