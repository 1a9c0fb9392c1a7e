#pragma once
// Long double pairs: hi + lo, lo below half a unit in the last place of hi,
// about 128 bits in all.  The wide reals compute in them where a long double
// would lose the last places of a value: the reduction of a large argument
// of e^x by multiples of ln 2, a logarithm multiplied by a large exponent,
// the square of an argument, a power by thousands of squarings.
//
// The error-free sums and products below rely on rounding to nearest and on
// long double being computed as itself, with no wider intermediate (the x87
// extended type, 64-bit mantissa) and no fused multiply-add (the build keeps
// them unfused).  A product is split by Dekker's method rather than by
// fmal, which the C library computes in software at many times the cost.
// The operands are finite and far from the ends of the long double range.

namespace zentrope {

struct LongDoublePair {
    long double hi = 0;
    long double lo = 0;
};

// a + b exactly, where |a| >= |b| or a is 0.
inline LongDoublePair fast_two_sum(long double a, long double b) {
    const long double sum = a + b;
    return {sum, b - (sum - a)};
}

// a + b exactly.
inline LongDoublePair two_sum(long double a, long double b) {
    const long double sum = a + b;
    const long double b_part = sum - a;
    return {sum, (a - (sum - b_part)) + (b - b_part)};
}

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

}  // namespace zentrope
