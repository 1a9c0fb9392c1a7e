#pragma once
// Real numbers with a wide exponent: a long double mantissa and a separate
// 64-bit binary exponent.  Numeric evaluation carries them through the
// products, quotients, powers and sums whose doubles would overflow or
// underflow on the way, so that a value inside the double range comes out
// right however far outside it a factor or a partial product lies
// (0.5^2000·2^1990 is 2^-10).  A mantissa of 64 bits keeps the rounding of
// a few operations within a few units in the last place of a double.

#include <cstdint>
#include <optional>

#include <gmpxx.h>

#include "core/expression/long_double_pair.hpp"

namespace zentrope {

class WideReal {
public:
    WideReal() = default;
    // A finite long double (an infinity or a NaN is no wide real: nothing).
    static std::optional<WideReal> of(long double v);
    // The exact value, to about a unit in the last place of the mantissa
    // (its numerator and denominator cut to 64 bits); nothing when its binary
    // exponent lies beyond the range this type keeps (2^40), as no number
    // that memory holds does.
    static std::optional<WideReal> of(const mpq_class& v);
    // mantissa·2^exponent; nothing when that leaves the range this type
    // keeps (binary exponents up to 2^40).
    static std::optional<WideReal> normalized(long double mantissa, std::int64_t exponent);

    bool is_zero() const { return mantissa_ == 0; }
    bool is_negative() const { return mantissa_ < 0; }
    WideReal operator-() const { return WideReal(-mantissa_, exponent_); }
    // The binary exponent: |value| lies in [2^(exponent-1), 2^exponent).
    std::int64_t exponent() const { return exponent_; }

    // The value as a long double where it lies in that range.
    std::optional<long double> as_long_double() const;
    // The double that holds the value: a normal double, or 0 for 0.  Nothing
    // beyond the double range and below the normal doubles.
    std::optional<double> as_double() const;
    // The nearest double: ±inf beyond the range, a subnormal or ±0 below.
    double nearest_double() const;
    // The natural logarithm of a positive value.
    long double log() const;

    friend std::optional<WideReal> operator*(const WideReal& a, const WideReal& b);
    friend std::optional<WideReal> operator/(const WideReal& a, const WideReal& b);
    friend std::optional<WideReal> operator+(const WideReal& a, const WideReal& b);

private:
    WideReal(long double mantissa, std::int64_t exponent) : mantissa_(mantissa), exponent_(exponent) {}

    long double mantissa_ = 0;  // 0, or |mantissa| in [0.5, 1)
    std::int64_t exponent_ = 0;

    friend std::optional<WideReal> power(const WideReal& base, std::int64_t k);
    friend LongDoublePair log_of(const WideReal& v);
    friend std::optional<WideReal> square_root(const WideReal& v);
};

// A wide real with a pair for its mantissa, about 2^-110 of itself where
// the long double mantissa keeps 2^-64: the partial products of a power,
// and the powers and exponentials that are rounded to the nearest double
// (numbers_power.hpp).
struct WidePair {
    LongDoublePair mantissa;  // |hi| in [1/2, 1)
    std::int64_t exponent = 0;
};

// The function values below are computed to a few units in the last place
// of the long double mantissa, so that a value brought back into the double
// range is within a unit or so of the last place of its double: the steps
// whose rounding a large argument would magnify (the reduction of e^x by
// multiples of ln 2, a logarithm times an exponent, the square in erfc, the
// thousands of squarings of a power) are carried in long double pairs.

// ln 2 and ln 10 to about 2^-128 of themselves.
inline constexpr LongDoublePair kLn2{0xB.17217F7D1CF79ACp-4L, -0xD.871319FF0342543p-70L};
inline constexpr LongDoublePair kLn10{0x9.35D8DDDAAA8AC17p-2L, -0xA.D494EA3E967AEB9p-69L};

// ln|v| of a non-zero value, to about 2^-110 of itself: a power with an
// exponent up to 2^40 keeps every place of its result.
LongDoublePair log_of(const WideReal& v);
// ln|q| of a non-zero exact number, to about 2^-110 of itself: from its
// leading 128 bits, and next to 1 from q - 1 taken exactly, so that the
// logarithm of a base 1 ± 2^-k keeps every place for k up to about 16300.
// Beyond, where the long doubles end, the pair keeps fewer places: only an
// exponent beyond 2^16300 makes a power of such a base differ from 1.
LongDoublePair log_of(const mpq_class& q);
// q to about 2^-110 of itself, where it lies in the long double range: an
// exact exponent (1/3, 13996/3) that a long double would round.
std::optional<LongDoublePair> pair_of(const mpq_class& q);
// A non-zero exact number, or a finite non-zero long double, as a wide
// pair (the number to about 2^-125 of itself, the long double exactly).
std::optional<WidePair> wide_pair_of(const mpq_class& q);
std::optional<WidePair> wide_pair_of(long double v);
// Products of wide pairs, to about 2^-124 of themselves; nothing beyond the
// exponents kept.
std::optional<WidePair> operator*(const WidePair& a, const WidePair& b);
// A wide pair rounded to the long double mantissa.
std::optional<WideReal> rounded(const WidePair& v);

// base^k for an integer k, by repeated squaring in pairs: to about
// (2|k| + 64)·2^-124 of itself, each squaring doubling the relative error
// of what it squares.
std::optional<WidePair> power(const WidePair& base, std::int64_t k);
std::optional<WideReal> power(const WideReal& base, std::int64_t k);
// base^exponent for a real exponent: a whole one below 2^63 is the integer
// power (2.0^1025.0 is exact), any other goes through the logarithm of
// |base|; a negative base takes its sign from a whole exponent's parity and
// has no real power to a fractional one.
std::optional<WideReal> power(const WideReal& base, long double exponent);
// The same power of a value known by ln|value| and its sign: a constant or
// an exact number, which a long double mantissa would round.
std::optional<WideReal> power_by_log(LongDoublePair log_magnitude, bool negative, long double exponent);
// The same to an exponent given as a pair (an exact one, see pair_of).
std::optional<WideReal> power_by_log(LongDoublePair log_magnitude, bool negative, LongDoublePair exponent);
// The same as a pair: e^(exponent·ln|value|) by exp_pair, within about
// 2^-110 of itself plus what the errors of the logarithm and of the
// exponent, times their product, add.
std::optional<WidePair> power_pair_by_log(LongDoublePair log_magnitude, bool negative, LongDoublePair exponent);
// e^(hi + lo) as a pair, to about 2^-110 + |n|·2^-111 of itself, where n is
// the power of two taken out (about 1.44·x); nothing beyond the exponents
// kept.
std::optional<WidePair> exp_pair(LongDoublePair x);
// e^x, and e^(hi + lo), to a few units in the last place of the long
// double mantissa: the reduction by multiples of ln 2 in pairs, e^r of the
// rest in long double.
std::optional<WideReal> exp_of(long double x);
std::optional<WideReal> exp_of(LongDoublePair x);
// Gamma(x); nothing at the poles (0 and the negative integers).
std::optional<WideReal> gamma_of(long double x);
// erfc(x), which far out is below every double long before it is 0.
std::optional<WideReal> erfc_of(long double x);
// The square root of a non-negative value.
std::optional<WideReal> square_root(const WideReal& v);

}  // namespace zentrope
