#pragma once
// sin, cos, tan, sec, csc and cot of an exact number that no double holds,
// worked out from the number itself.
//
// The double nearest to such a number is no stand-in for it: cos(2^53 + 1)
// is 0.4288, cos(2^53) -0.5285, and a fraction rounded to a double moves
// by half a unit of its last place, which the periodic functions magnify by
// the size of the number (tan(1000/3) was 380 units off).  So the number is
// reduced exactly: less the nearest multiple k of π/2, with as many bits of
// π as the number has before its point and enough after it that the rest r
// keeps 126 bits of its own (pi_bits.hpp).  r is carried as a long double
// pair, sin r and cos r come from their series in pairs, and the value from
// them by the quadrant k mod 4, rounded once to a double: within a unit in
// the last place of the true value (in practice its nearest double).

#include <gmpxx.h>

#include <cstdint>
#include <optional>

#include "core/expression/expression.hpp"
#include "core/expression/long_double_pair.hpp"

namespace zentrope::functions {

enum class Periodic : std::uint8_t { Sin, Cos, Tan, Sec, Csc, Cot };

// Arguments below 2^this in magnitude are reduced.  The reduction of a
// number of n bits before its point takes π to n bits and more, about a
// second at the bound; beyond it the call stays.
inline constexpr std::uint64_t kMaxReducedMagnitudeBits = std::uint64_t{1} << 22;

// The double nearest to f(q) for an exact q that is not 0 (within a unit
// in the last place): ±inf beyond the doubles, a subnormal or ±0 below the
// normal ones, as the value's nearest double is.  Nothing for 0 and where
// |q| reaches about 2^kMaxReducedMagnitudeBits (its parts' bit lengths
// differ by the bound less one or more).  Polls the stop request.
std::optional<double> periodic_value(Periodic f, const mpq_class& q);

// sin q and cos q of an exact q, each to about 2^-118 in absolute terms
// (the pair keeps what a phase built from them needs: cos(q - π/4) next to
// its zeros).  Nothing where |q| reaches about 2^kMaxReducedMagnitudeBits.
// Polls the stop request.
struct SineAndCosine {
    LongDoublePair sine, cosine;
};
std::optional<SineAndCosine> sine_and_cosine(const mpq_class& q);

// The value at an exact number that a double holds, from the C library's
// value `library` there: that value itself, unless it lies next to a zero
// or a pole of f (below 2^-20 or above 2^20 in magnitude), where the
// library's own reduction can be a hundred units off (cos(214112296674652)
// was 179): the value then comes from the number as above.
double periodic_value_at_double(Periodic f, double v, double library);

// Whether a function is one of sin, cos, tan, sec, csc and cot, whose
// values at exact numbers are worked out from the numbers themselves.
bool is_periodic(FunctionId id);

// Numeric evaluation of sin, cos, tan, sec, csc or cot at one exact number
// (an Integer, BigInteger or Rational): where no double holds it exactly,
// or where one does and the value lies next to a zero or a pole, the Float
// value where it is a normal double, otherwise the call (the value lies
// outside the normal doubles, or the number beyond the bound).  Nothing
// for any other call or argument, 0 and the other numbers a double holds
// included: those are read at their double as before.
std::optional<Expression> periodic_value_at_exact_number(const Expression& call, const ExprList& args);

}  // namespace zentrope::functions
