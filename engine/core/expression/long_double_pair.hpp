#pragma once
// Long double pairs: hi + lo, lo below half a unit in the last place of hi,
// about 128 bits in all.  The wide reals compute in them where a long double
// would lose the last places of a value: the reduction of a large argument
// of e^x by multiples of ln 2, a logarithm multiplied by a large exponent,
// the square of an argument, a power by thousands of squarings.
//
// They rely on the x87 extended format of long double (a 64-bit mantissa,
// binary exponents to ±16383), checked below: a product is split into
// halves of 32 bits (Dekker's method rather than fmal, which the C library
// computes in software at many times the cost), the constants of the wide
// reals are written to 64 bits, and their ranges reach 2^±16000.  The sums
// are error-free sums (error_free_sums.hpp); no fused multiply-add may join
// the products (the build keeps them unfused).  The operands are finite and
// far from the ends of the long double range.

#include <cmath>
#include <limits>

#include "core/expression/error_free_sums.hpp"

namespace zentrope {

static_assert(std::numeric_limits<long double>::radix == 2 && std::numeric_limits<long double>::digits == 64,
              "long double pairs split a 64-bit mantissa into halves of 32 bits: they need the x87 extended "
              "format of long double");
static_assert(std::numeric_limits<long double>::max_exponent >= 16384 &&
                  std::numeric_limits<long double>::min_exponent <= -16381,
              "the wide reals keep pairs with binary exponents to 2^±16000");

using LongDoublePair = FloatPair<long double>;

// a as two halves of 32 bits, whose products with each other are exact.
inline LongDoublePair split(long double a) {
    constexpr long double kSplitter = 4294967297.0L;  // 2^32 + 1
    const long double scaled = kSplitter * a;
    const long double high = scaled - (scaled - a);
    return {high, a - high};
}

// a·b exactly.
inline LongDoublePair two_product(long double a, long double b) {
    const long double product = a * b;
    const LongDoublePair x = split(a), y = split(b);
    return {product, ((x.hi * y.hi - product) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

inline LongDoublePair operator-(LongDoublePair a) { return {-a.hi, -a.lo}; }

inline LongDoublePair operator+(LongDoublePair a, LongDoublePair b) {
    const LongDoublePair sum = two_sum(a.hi, b.hi);
    return fast_two_sum(sum.hi, sum.lo + a.lo + b.lo);
}

inline LongDoublePair operator-(LongDoublePair a, LongDoublePair b) { return a + -b; }

inline LongDoublePair operator*(LongDoublePair a, LongDoublePair b) {
    const LongDoublePair product = two_product(a.hi, b.hi);
    return fast_two_sum(product.hi, product.lo + (a.hi * b.lo + a.lo * b.hi));
}

// a/b, to about a unit in the last place of the pair.
inline LongDoublePair operator/(LongDoublePair a, LongDoublePair b) {
    const long double first = a.hi / b.hi;
    const LongDoublePair taken = two_product(first, b.hi);
    const long double remainder = (((a.hi - taken.hi) - taken.lo) + a.lo) - first * b.lo;
    return fast_two_sum(first, remainder / b.hi);
}

// The double nearest to hi + lo, ties to even, in one rounding: the double
// of hi alone rounds twice where hi lies on a midpoint between two doubles
// and lo says on which side of it the value lies.  Off a midpoint, hi is
// nearer to its double than half the gap by a unit of its own at least,
// more than lo can make up.
inline double nearest_double(LongDoublePair a) {
    const double nearest = static_cast<double>(a.hi);
    // hi is within half a unit of its double: their difference is exact.
    const long double off = a.hi - nearest;
    if (off == 0 || a.lo == 0 || !std::isfinite(nearest)) return nearest;
    const double neighbour = std::nextafter(nearest, off > 0 ? HUGE_VAL : -HUGE_VAL);
    const bool on_a_midpoint = std::fabs(off) == std::fabs(static_cast<long double>(neighbour) - nearest) / 2;
    // The double of a midpoint is the even one; lo beyond it is the other.
    return on_a_midpoint && (a.lo > 0) == (off > 0) ? neighbour : nearest;
}

}  // namespace zentrope
