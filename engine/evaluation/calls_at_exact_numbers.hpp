#pragma once
// Calls at numbers that the function library has no value for as they
// stand (an exact number where it takes a double): the readings of the
// call at the numbers' doubles, and when such a reading may stand for the
// call at the numbers themselves.

#include <optional>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

// Whether two lists hold the very same nodes.
bool same_nodes(const ExprList& a, const ExprList& b);

// A call with its exact number arguments read as the nearest doubles.  An
// exact number that has no double to compute with is read at its nearest
// double all the same, and `beside` holds the arguments again with each
// such number at the double beside it: the reading holds only where the
// function takes the same normal double at both (numeric_call_value).
struct FloatReading {
    ExprList args;
    std::optional<ExprList> beside;
};

// The readings of a call whose arguments are all numbers: all of them as
// doubles, or all but a leading Integer (an order, a degree), which several
// functions take only as an Integer.
std::vector<FloatReading> float_readings(const ExprList& args);

// The one normal double that a function's values at a number's double and
// at the double beside it round to.  Over the numbers between those two
// points (0 and DBL_MIN, DBL_MAX and infinity) a function here that takes
// one normal double at both is monotonic (one that oscillates out there,
// such as bessel_j, is 0 or has no value at infinity), so its value at the
// number rounds to that double too (atan(2^1100) is pi/2, acos(1/10^400)
// is pi/2): a double, not an exact value (zeta(0.0) is -1/2, zeta(1/10^400)
// is not).  Nothing where the values are 0 or subnormal (sin(1/10^400) is
// 1e-400, no double), or differ: a pole, or a jump (arccot at -1/10^400,
// a function of two arguments at (tiny, 0)).
std::optional<double> one_normal_double(const Expression& value, const Expression& beside);

}  // namespace zentrope
