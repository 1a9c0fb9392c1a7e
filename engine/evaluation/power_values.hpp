#pragma once
// Powers of two numbers as evaluation computes them in doubles.

#include <optional>

#include "core/expression/expression.hpp"

namespace zentrope {

// A power of two numbers that the exact simplifier left standing (a float
// base or exponent, an irrational root such as 2^(1/2)) as a double.
// Absent when the power has no real double value: a negative base to a
// fractional exponent (a complex value), or, from finite operands, a result
// beyond the double range or below the normal doubles (0.5^2000 is no 0).
// The power then stays, and its value is read through the range
// (wide_forms.hpp).
//
// A power with an exact operand (3^0.5, 0.3^2, (98/99)^13996.5, 2.5^(1/3),
// (10^400)^(1/400)) is the double nearest to its exact value, the operands
// taken as they are (numbers_power.hpp): pow would round an exact operand
// first and magnify that rounding by the other, up to thousands of units,
// and is itself not always the nearest.  A power of two floats is the C
// library's pow, within a unit in the last place.
//
// A float to a negative whole exponent is a divisor standing alone (1/0.3^3
// is the power 0.3^-3): 1 divided by the double of its positive power, as
// every divisor of a product divides, so that 1/b^k is Python's 1/b**k.  A
// root (0.3^(-1/3)) is no quotient anyone wrote, and stays the nearest.
std::optional<Expression> power_in_doubles(const Expression& power);

// Whether a power has a float base or exponent: its value is inexact
// anyway, where an exact power such as 2^(1/2) stays exact.
bool involves_float(const Expression& power);

}  // namespace zentrope
