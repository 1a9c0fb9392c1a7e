#pragma once
// Powers of two numbers ((98/99)^13996.5, 2.5^(1/3), 3^0.5, 0.3^2,
// ((10^40 + 1)/10^40)^1e40): their value to about 2^-100 of itself, and the
// double nearest to it.
//
// The value is the power of ln|base| taken to about 2^-110, an exact base
// and an exact exponent carried as they are, so that no rounding of one
// operand is magnified by the other (98/99 is not rounded in (98/99)^13996.5,
// nor 1/3 in 2.5^(1/3)); a whole exponent up to 2^16 is the repeated square
// of the base instead.

#include <optional>

#include "core/expression/number.hpp"
#include "core/expression/wide_real.hpp"

namespace zentrope {

struct PowerValue {
    WidePair value;
    // A bound on the relative error of `value`.
    long double error = 0;
};

// base^exponent of two numbers.  Nothing for a base 0, where the power has
// no real value (a negative base to a fractional exponent), for an operand
// ±inf or NaN, for an exponent beyond 2^16000, and beyond the exponents the
// wide reals keep.
std::optional<PowerValue> numbers_power_value(const Number& base, const Number& exponent);

// The same as a wide real, to a few units in the last place of its long
// double mantissa (e^y taken in long double rather than in pairs): the
// reading of a power beyond the double range.
std::optional<WideReal> numbers_power(const Number& base, const Number& exponent);

// The double nearest to the power `power` of base^exponent (ties to even),
// where a normal double holds it; nothing where it lies beyond the largest
// double or below the normal doubles.  Where `power` lies within its error
// bound of a midpoint between two doubles, the side is decided exactly: for
// the exponent a/c in lowest terms, |base|^a against the midpoint^c, in
// integers of up to 2^20 bits.  Beyond that size (an exponent with a long
// binary fraction, such as the float 0.3, at a base whose power lies within
// about 2^-86 of a midpoint, which no power drawn at random comes near),
// the double is the one `power` rounds to: one of the two neighbours of
// the value, within one unit in the last place.
std::optional<double> nearest_normal_double(const PowerValue& power, const Number& base, const Number& exponent);

}  // namespace zentrope
