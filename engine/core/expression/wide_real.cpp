#include "core/expression/wide_real.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/guard/big_number_memory.hpp"

namespace zentrope {
namespace {

// Exponents beyond 2^40 are refused: no value that far out comes back into
// the double range by any product a tree of reasonable size can hold.
constexpr std::int64_t kMaxExponent = std::int64_t{1} << 40;
constexpr long double kLog2E = 1.442695040888963407359924681001892137L;

// |n| as top·2^shift with top holding its leading 64 bits (truncated).
long double leading_bits(const mpz_class& n, std::int64_t& shift) {
    const std::size_t bits = mpz_sizeinbase(n.get_mpz_t(), 2);
    shift = 0;
    if (bits <= 64) {
        mpz_class magnitude = abs(n);
        return static_cast<long double>(mpz_get_ui(magnitude.get_mpz_t()));
    }
    shift = static_cast<std::int64_t>(bits) - 64;
    mpz_class top;
    mpz_tdiv_q_2exp(top.get_mpz_t(), n.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
    top = abs(top);
    return static_cast<long double>(mpz_get_ui(top.get_mpz_t()));
}

}  // namespace

std::optional<WideReal> WideReal::normalized(long double mantissa, std::int64_t exponent) {
    if (mantissa == 0) return WideReal{};
    if (!std::isfinite(mantissa)) return std::nullopt;
    int k = 0;
    mantissa = std::frexp(mantissa, &k);
    exponent += k;
    if (exponent > kMaxExponent || exponent < -kMaxExponent) return std::nullopt;
    return WideReal(mantissa, exponent);
}

std::optional<WideReal> WideReal::of(long double v) { return normalized(v, 0); }

std::optional<WideReal> WideReal::of(const mpq_class& v) {
    if (sgn(v) == 0) return WideReal{};
    std::int64_t numerator_shift = 0, denominator_shift = 0;
    const long double numerator = leading_bits(v.get_num(), numerator_shift);
    const long double denominator = leading_bits(v.get_den(), denominator_shift);
    const long double quotient = sgn(v) < 0 ? -(numerator / denominator) : numerator / denominator;
    return normalized(quotient, numerator_shift - denominator_shift);
}

std::optional<long double> WideReal::as_long_double() const {
    if (exponent_ > std::numeric_limits<long double>::max_exponent ||
        exponent_ < std::numeric_limits<long double>::min_exponent)
        return std::nullopt;
    return std::ldexp(mantissa_, static_cast<int>(exponent_));
}

std::optional<double> WideReal::as_double() const {
    if (mantissa_ == 0) return 0.0;
    if (exponent_ > 1100 || exponent_ < -1100) return std::nullopt;
    const double v = static_cast<double>(std::ldexp(mantissa_, static_cast<int>(exponent_)));
    if (std::isnormal(v)) return v;
    return std::nullopt;
}

double WideReal::nearest_double() const {
    if (mantissa_ == 0) return 0.0;
    if (exponent_ > 1100) return mantissa_ < 0 ? -std::numeric_limits<double>::infinity()
                                               : std::numeric_limits<double>::infinity();
    if (exponent_ < -1100) return mantissa_ < 0 ? -0.0 : 0.0;
    return static_cast<double>(std::ldexp(mantissa_, static_cast<int>(exponent_)));
}

long double WideReal::log() const { return log_of(*this).hi; }

std::optional<WideReal> operator*(const WideReal& a, const WideReal& b) {
    return WideReal::normalized(a.mantissa_ * b.mantissa_, a.exponent_ + b.exponent_);
}

std::optional<WideReal> operator/(const WideReal& a, const WideReal& b) {
    if (b.is_zero()) return std::nullopt;
    return WideReal::normalized(a.mantissa_ / b.mantissa_, a.exponent_ - b.exponent_);
}

std::optional<WideReal> operator+(const WideReal& a, const WideReal& b) {
    if (a.is_zero()) return b;
    if (b.is_zero()) return a;
    const WideReal& big = a.exponent_ >= b.exponent_ ? a : b;
    const WideReal& small = a.exponent_ >= b.exponent_ ? b : a;
    const std::int64_t gap = big.exponent_ - small.exponent_;
    if (gap > 130) return big;  // far below the last place of the mantissa
    return WideReal::normalized(big.mantissa_ + std::ldexp(small.mantissa_, -static_cast<int>(gap)), big.exponent_);
}

namespace {

// ln 2 in three parts, about 110 bits in all: the first two of 23 bits, so
// that their products with any whole n below 2^41 are exact, the third
// rounded to the 64 bits of a long double.
constexpr long double kLn2High = 0x5.8B90Bp-3L;
constexpr long double kLn2Middle = 0x7.DF473p-26L;
constexpr long double kLn2Low = 0xD.E6AF278ECE600FDp-50L;
constexpr long double kSqrtHalf = 0xB.504F333F9DE6484p-4L;
constexpr long double kPi = 0xC.90FDAA22168C235p-2L;
constexpr long double kSqrtPi = 0xE.2DFC48DA77B553Dp-3L;
constexpr LongDoublePair kHalfLogTwoPi{0xE.B3F8E4325F5A535p-4L, -0xD.686DFFD77CDBFB8p-69L};

// n·ln 2 for a whole n below 2^41 in magnitude, to about 2^-110 of itself.
LongDoublePair ln2_times(long double n) {
    return two_sum(n * kLn2High, n * kLn2Middle) + two_product(n, kLn2Low);
}

// 1/d for a small whole d, as a pair.
LongDoublePair reciprocal(int d) {
    const long double first = 1.0L / d;
    const LongDoublePair taken = two_product(first, d);
    return fast_two_sum(first, ((1 - taken.hi) - taken.lo) / d);
}

// 1/(2k + 1) for k up to 22, as pairs.
const LongDoublePair& odd_reciprocal(int k) {
    static const std::array<LongDoublePair, 23> kOddReciprocals = [] {
        std::array<LongDoublePair, 23> reciprocals;
        for (int i = 0; i < 23; ++i) reciprocals[i] = reciprocal(2 * i + 1);
        return reciprocals;
    }();
    return kOddReciprocals[k];
}

// 1/n! for n up to 11, as pairs.
const LongDoublePair& inverse_factorial(int n) {
    static const std::array<LongDoublePair, 12> kInverseFactorials = [] {
        std::array<LongDoublePair, 12> inverses;
        int factorial = 1;
        inverses[0] = {1, 0};
        for (int i = 1; i < 12; ++i) {
            factorial *= i;
            inverses[i] = reciprocal(factorial);
        }
        return inverses;
    }();
    return kInverseFactorials[n];
}

// 2·atanh(s) = ln((1 + s)/(1 - s)) = 2·Σ s^(2k+1)/(2k+1), the terms from
// k = `first_in_long_double` on (below 2^-50 of the sum) summed in long
// double, the others in pairs, up to k = `last`.
LongDoublePair atanh_series(LongDoublePair s, int first_in_long_double, int last) {
    const LongDoublePair u = s * s;
    long double tail = 0;
    for (int k = last; k >= first_in_long_double; --k) tail = tail * u.hi + odd_reciprocal(k).hi;
    LongDoublePair sum{tail, 0};
    for (int k = first_in_long_double - 1; k >= 0; --k) sum = sum * u + odd_reciprocal(k);
    const LongDoublePair half = s * sum;
    return {2 * half.hi, 2 * half.lo};
}

// 2·atanh(s) for |s| up to 0.172, to about 2^-112 of itself: the terms
// fall by s² < 0.0295, so 22 of them reach 2^-112 of the sum, those from
// k = 10 on below 2^-50 of it.  An s below the normal long doubles
// (2^-16382) keeps only the places its subnormal pair holds.
LongDoublePair two_atanh(LongDoublePair s) { return atanh_series(s, 10, 22); }

// ln m for m in [√½, √2), to about 2^-112 of itself: ln c + 2·atanh(s) for
// the point c = 1 + j/64 nearest to m and s = (m - c)/(m + c), m - c
// exact.  |s| is below 2^-7.5, so the terms fall by 2^-15 and eight of them
// reach 2^-123 of the sum, those from k = 3 on below 2^-47 of it.  Near 1,
// c is 1 and the logarithm keeps every place of m - 1.  ln c comes from a
// table made once by the longer series.
LongDoublePair log_near_one(LongDoublePair m) {
    constexpr int kLowest = -19, kHighest = 27;  // c from 0.703 to 1.422
    static const std::array<LongDoublePair, kHighest - kLowest + 1> kLogs = [] {
        std::array<LongDoublePair, kHighest - kLowest + 1> logs;
        for (int j = kLowest; j <= kHighest; ++j) {
            const long double c = 1 + j / 64.0L;
            logs[j - kLowest] = two_atanh(LongDoublePair{c - 1, 0} / LongDoublePair{c + 1, 0});
        }
        return logs;
    }();
    const long double j = std::round((m.hi - 1) * 64);
    const long double c = 1 + j / 64;
    const LongDoublePair s = two_sum(m.hi - c, m.lo) / (two_sum(m.hi, c) + LongDoublePair{m.lo, 0});
    return kLogs[static_cast<int>(j) - kLowest] + atanh_series(s, 3, 7);
}

// m·2^e with m in [1/2, 1) taken into [√½, √2): there its logarithm is at
// most ln 2/2, and no place is lost where it meets e·ln 2 of the other sign.
void into_root_two_range(LongDoublePair& m, std::int64_t& e) {
    if (m.hi < kSqrtHalf) {
        m = {2 * m.hi, 2 * m.lo};
        --e;
    }
}

// ln(m·2^e) for m in [1/2, 1).
LongDoublePair log_of_scaled(LongDoublePair m, std::int64_t e) {
    into_root_two_range(m, e);
    return ln2_times(static_cast<long double>(e)) + log_near_one(m);
}

// m·2^exponent as a wide pair, m finite and not 0: its hi taken into
// [1/2, 1); nothing beyond the exponents kept.
std::optional<WidePair> normalized_pair(LongDoublePair m, std::int64_t exponent) {
    int k = 0;
    const long double hi = std::frexp(m.hi, &k);
    exponent += k;
    if (exponent > kMaxExponent || exponent < -kMaxExponent) return std::nullopt;
    return WidePair{{hi, std::ldexp(m.lo, -k)}, exponent};
}

// e^r for |r| up to 0.7, to about 2^-112 of itself, the slow way: e^t - 1
// for t = r/256 (|t| below 2^-8.5) by its Taylor series to t^11/11!, then
// e^r = (e^t)^256 by eight squarings of u = e^t - 1 (u·(u + 2)), each of
// which doubles the relative error.  For the table of exp_pair.
LongDoublePair exp_by_squaring(LongDoublePair r) {
    const LongDoublePair t{std::ldexp(r.hi, -8), std::ldexp(r.lo, -8)};
    LongDoublePair series = inverse_factorial(11);
    for (int n = 10; n >= 1; --n) series = series * t + inverse_factorial(n);
    LongDoublePair u = series * t;
    for (int k = 0; k < 8; ++k) u = u * (u + LongDoublePair{2, 0});
    return u + LongDoublePair{1, 0};
}

// |n| as a pair of its leading 128 bits (truncated) times 2^exponent, the
// pair in [1/2, 1).
LongDoublePair leading_pair(const mpz_class& n, std::int64_t& exponent) {
    const std::int64_t bits = static_cast<std::int64_t>(mpz_sizeinbase(n.get_mpz_t(), 2));
    exponent = bits;
    // One limb: a long double holds it exactly.
    if (mpz_size(n.get_mpz_t()) <= 1)
        return {std::ldexp(static_cast<long double>(mpz_getlimbn(n.get_mpz_t(), 0)), static_cast<int>(-bits)), 0};
    mpz_class top;
    if (bits >= 128) mpz_tdiv_q_2exp(top.get_mpz_t(), n.get_mpz_t(), static_cast<mp_bitcnt_t>(bits - 128));
    else mpz_mul_2exp(top.get_mpz_t(), n.get_mpz_t(), static_cast<mp_bitcnt_t>(128 - bits));
    top = abs(top);
    mpz_class low;
    mpz_fdiv_r_2exp(low.get_mpz_t(), top.get_mpz_t(), 64);
    mpz_tdiv_q_2exp(top.get_mpz_t(), top.get_mpz_t(), 64);
    return {std::ldexp(static_cast<long double>(mpz_get_ui(top.get_mpz_t())), -64),
            std::ldexp(static_cast<long double>(mpz_get_ui(low.get_mpz_t())), -128)};
}

// |a|/|b| as a pair in (1/2, 2) times 2^exponent, to about 2^-125 of
// itself: a and b not 0.
LongDoublePair quotient_pair(const mpz_class& a, const mpz_class& b, std::int64_t& exponent) {
    std::int64_t a_exponent = 0, b_exponent = 0;
    const LongDoublePair a_part = leading_pair(a, a_exponent);
    const LongDoublePair b_part = leading_pair(b, b_exponent);
    exponent = a_exponent - b_exponent;
    return a_part / b_part;
}

// ln|q| for |q| = n/d next to 1 (in about [√½, √2)): 2·atanh(s) with
// s = (n - d)/(n + d), the difference and the sum exact.  Every place of
// q - 1 is kept, however far below 1 it lies, where the leading places of
// n/d that the other logarithms read would hold none of it; a power to an
// exponent of 2^k magnifies q - 1 = 2^-k into a factor of e.
LongDoublePair log_next_to_one(const mpq_class& q) {
    // Parts of one limb: their difference is exact in a long double, their
    // sum in a pair.
    if (mpz_size(q.get_num_mpz_t()) <= 1 && mpz_size(q.get_den_mpz_t()) <= 1) {
        const mp_limb_t n = mpz_getlimbn(q.get_num_mpz_t(), 0), d = mpz_getlimbn(q.get_den_mpz_t(), 0);
        if (n == d) return {};
        const long double difference = n > d ? static_cast<long double>(n - d) : -static_cast<long double>(d - n);
        const LongDoublePair sum = two_sum(static_cast<long double>(n), static_cast<long double>(d));
        return two_atanh(LongDoublePair{difference, 0} / sum);
    }
    const mpz_class& d = q.get_den();
    ensure_room_for(q.get_num(), d, BigWork::Sum);
    const mpz_class n = abs(q.get_num());
    const mpz_class difference = n - d;
    if (sgn(difference) == 0) return {};
    std::int64_t exponent = 0;
    const LongDoublePair s = quotient_pair(difference, n + d, exponent);
    // |s| is below 1: exponent <= 1.  Far below the long doubles ldexp
    // gives their subnormals, or 0.
    const int shift = static_cast<int>(std::max<std::int64_t>(exponent, -20000));
    const long double sign = sgn(difference) < 0 ? -1 : 1;
    return two_atanh({sign * std::ldexp(s.hi, shift), sign * std::ldexp(s.lo, shift)});
}

// Γ(x) for x from 1700 on, by Stirling's series:
//   ln Γ(x) = (x - 1/2)·ln x - x + ln(2π)/2 + 1/(12x) - 1/(360x³) + 1/(1260x⁵) - 1/(1680x⁷),
// whose next term is below 2^-100 there.  The leading terms, about x·ln x,
// are carried in pairs: e^(ln Γ) magnifies their rounding by that much.
std::optional<WideReal> gamma_by_stirling(long double x) {
    // From 2^36 on, Γ(x) lies beyond the exponents this type keeps (and up
    // to there x - 1/2 is exact).
    if (x >= 0x1p36L) return std::nullopt;
    const long double r = 1 / x, r2 = r * r;
    const long double series = r * (1.0L / 12 - r2 * (1.0L / 360 - r2 * (1.0L / 1260 - r2 / 1680)));
    const LongDoublePair log_gamma = LongDoublePair{x - 0.5L, 0} * log_of(*WideReal::of(x)) - LongDoublePair{x, 0} +
                                     kHalfLogTwoPi + LongDoublePair{series, 0};
    return exp_of(log_gamma);
}

}  // namespace

LongDoublePair log_of(const WideReal& v) { return log_of_scaled({std::fabs(v.mantissa_), 0}, v.exponent_); }

LongDoublePair log_of(const mpq_class& q) {
    std::int64_t exponent = 0;
    const LongDoublePair quotient = quotient_pair(q.get_num(), q.get_den(), exponent);
    int k = 0;
    LongDoublePair m{std::frexp(quotient.hi, &k), std::ldexp(quotient.lo, -k)};
    exponent += k;
    into_root_two_range(m, exponent);
    // With a power of two to take out, |ln q| is at least ln 2/2 and the
    // leading 128 bits of q hold it to their last place.
    if (exponent != 0) return ln2_times(static_cast<long double>(exponent)) + log_near_one(m);
    return log_next_to_one(q);
}

std::optional<LongDoublePair> pair_of(const mpq_class& q) {
    if (sgn(q) == 0) return LongDoublePair{};
    std::int64_t exponent = 0;
    const LongDoublePair quotient = quotient_pair(q.get_num(), q.get_den(), exponent);
    // Well inside the long double exponents, so that neither half of the
    // pair leaves them.
    if (exponent > 16000 || exponent < -16000) return std::nullopt;
    const int shift = static_cast<int>(exponent);
    const long double sign = sgn(q) < 0 ? -1 : 1;
    return LongDoublePair{sign * std::ldexp(quotient.hi, shift), sign * std::ldexp(quotient.lo, shift)};
}

std::optional<WidePair> wide_pair_of(const mpq_class& q) {
    if (sgn(q) == 0) return std::nullopt;
    std::int64_t exponent = 0;
    const LongDoublePair quotient = quotient_pair(q.get_num(), q.get_den(), exponent);
    const long double sign = sgn(q) < 0 ? -1 : 1;
    return normalized_pair({sign * quotient.hi, sign * quotient.lo}, exponent);
}

std::optional<WidePair> wide_pair_of(long double v) {
    if (v == 0 || !std::isfinite(v)) return std::nullopt;
    return normalized_pair({v, 0}, 0);
}

std::optional<WidePair> operator*(const WidePair& a, const WidePair& b) {
    // The product of two mantissas in [1/2, 1) lies in [1/4, 1): doubled at
    // most once, exactly.
    LongDoublePair mantissa = a.mantissa * b.mantissa;
    std::int64_t exponent = a.exponent + b.exponent;
    if (std::fabs(mantissa.hi) < 0.5L) {
        mantissa = {2 * mantissa.hi, 2 * mantissa.lo};
        --exponent;
    }
    if (exponent > kMaxExponent || exponent < -kMaxExponent) return std::nullopt;
    return WidePair{mantissa, exponent};
}

std::optional<WideReal> rounded(const WidePair& v) { return WideReal::normalized(v.mantissa.hi, v.exponent); }

std::optional<WidePair> power(const WidePair& base, std::int64_t k) {
    // |k| without overflow for the most negative k.
    std::uint64_t remaining = k < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(k) : static_cast<std::uint64_t>(k);
    std::optional<WidePair> result = WidePair{{0.5L, 0}, 1};
    std::optional<WidePair> square = base;
    while (remaining != 0) {
        if (remaining & 1) result = *result * *square;
        if (!result) return std::nullopt;
        remaining >>= 1;
        if (remaining != 0) square = *square * *square;
        if (!square) return std::nullopt;
    }
    if (k < 0) return normalized_pair(LongDoublePair{1, 0} / result->mantissa, -result->exponent);
    return result;
}

std::optional<WideReal> power(const WideReal& base, std::int64_t k) {
    if (k == 0) return WideReal::of(1.0L);
    if (base.is_zero()) return k > 0 ? std::optional<WideReal>(WideReal{}) : std::nullopt;
    // Up to 2^40 squarings compound the rounding of each: in pairs it stays
    // far below the last place of the long double.
    std::optional<WidePair> value = power(WidePair{{base.mantissa_, 0}, base.exponent_}, k);
    if (!value) return std::nullopt;
    return rounded(*value);
}

std::optional<WideReal> power(const WideReal& base, long double exponent) {
    if (!std::isfinite(exponent)) return std::nullopt;
    if (base.is_zero()) return exponent > 0 ? std::optional<WideReal>(WideReal{}) : std::nullopt;
    if (std::floor(exponent) == exponent && std::fabs(exponent) < 0x1p63L)
        return power(base, static_cast<std::int64_t>(exponent));
    return power_by_log(log_of(base), base.is_negative(), exponent);
}

namespace {

// The sign of value^exponent for a value of the sign `negative`: -1 or 1,
// and 0 where it has no real value (a negative value to a fractional
// exponent).  A whole pair's parity is that of its low part once the high
// one is even, as every long double from 2^64 on is.
int sign_of_power(bool negative, LongDoublePair exponent) {
    if (!negative) return 1;
    const bool whole = std::floor(exponent.hi) == exponent.hi && std::floor(exponent.lo) == exponent.lo;
    if (!whole) return 0;
    const long double last = std::fabs(exponent.hi) < 0x1p64L ? exponent.hi : exponent.lo;
    return std::fabs(last) < 0x1p64L && std::fmod(last, 2.0L) != 0 ? -1 : 1;
}

}  // namespace

std::optional<WidePair> power_pair_by_log(LongDoublePair log_magnitude, bool negative, LongDoublePair exponent) {
    if (!std::isfinite(exponent.hi) || !std::isfinite(exponent.lo)) return std::nullopt;
    const int sign = sign_of_power(negative, exponent);
    if (sign == 0) return std::nullopt;
    // |value| = 1 has every power 1, however large the exponent.
    std::optional<WidePair> magnitude =
        log_magnitude.hi == 0 ? WidePair{{0.5L, 0}, 1} : exp_pair(exponent * log_magnitude);
    if (magnitude && sign < 0) magnitude->mantissa = -magnitude->mantissa;
    return magnitude;
}

std::optional<WideReal> power_by_log(LongDoublePair log_magnitude, bool negative, long double exponent) {
    return power_by_log(log_magnitude, negative, LongDoublePair{exponent, 0});
}

std::optional<WideReal> power_by_log(LongDoublePair log_magnitude, bool negative, LongDoublePair exponent) {
    if (!std::isfinite(exponent.hi) || !std::isfinite(exponent.lo)) return std::nullopt;
    const int sign = sign_of_power(negative, exponent);
    if (sign == 0) return std::nullopt;
    std::optional<WideReal> magnitude =
        log_magnitude.hi == 0 ? WideReal::of(1.0L) : exp_of(exponent * log_magnitude);
    if (magnitude && sign < 0) return -*magnitude;
    return magnitude;
}

std::optional<WidePair> exp_pair(LongDoublePair x) {
    if (!std::isfinite(x.hi) || !std::isfinite(x.lo)) return std::nullopt;
    // Beyond 2^40, e^x is beyond the exponents this type keeps; up to there
    // n stays below 2^41, as ln2_times needs.
    if (std::fabs(x.hi) > static_cast<long double>(kMaxExponent)) return std::nullopt;
    // e^x = 2^n·2^(j/128)·e^r, for N = 128·n + j the nearest whole number
    // to 128·x/ln 2 and r = x - n·ln 2 - (j/128)·ln 2, |r| below 2^-8.5:
    // ln 2 to 110 bits keeps r to (|n| + 1)·2^-111.  e^r - 1 by its Taylor
    // series to r^11/11!, the next term below 2^-130, those from r^6 on
    // below 2^-60 and summed in long double; 2^(j/128) from a table made
    // once the slow way.
    static const std::array<LongDoublePair, 128> kPowersOfTwo = [] {
        std::array<LongDoublePair, 128> powers;
        for (int j = 0; j < 128; ++j) powers[j] = exp_by_squaring(ln2_times(1) * LongDoublePair{j / 128.0L, 0});
        return powers;
    }();
    const long double whole = std::round(x.hi * (128 * kLog2E));
    const long double n = std::floor(whole / 128);
    const int j = static_cast<int>(whole - 128 * n);
    const LongDoublePair r = (x - ln2_times(n)) - ln2_times(1) * LongDoublePair{j / 128.0L, 0};
    long double tail = 0;
    for (int k = 11; k >= 6; --k) tail = tail * r.hi + inverse_factorial(k).hi;
    LongDoublePair series{tail, 0};
    for (int k = 5; k >= 1; --k) series = series * r + inverse_factorial(k);
    const LongDoublePair& power = kPowersOfTwo[j];
    return normalized_pair(power + power * (series * r), static_cast<std::int64_t>(n));
}

std::optional<WideReal> exp_of(long double x) { return exp_of(LongDoublePair{x, 0}); }

std::optional<WideReal> exp_of(LongDoublePair x) {
    if (!std::isfinite(x.hi) || !std::isfinite(x.lo)) return std::nullopt;
    // Beyond 2^40, e^x is beyond the exponents this type keeps; up to there
    // n stays below 2^41, as ln2_times needs.
    if (std::fabs(x.hi) > static_cast<long double>(kMaxExponent)) return std::nullopt;
    // e^x = 2^n·e^r with r = x - n·ln 2 in [-0.35, 0.35]: ln 2 to 110 bits
    // keeps r to about 2^-70 however large n is, and e^r is the long
    // double's, to a unit or so in its last place.
    const long double n = std::round(x.hi * kLog2E);
    const LongDoublePair r = x - ln2_times(n);
    const long double e = std::exp(r.hi);
    return WideReal::normalized(e + e * r.lo, static_cast<std::int64_t>(n));
}

std::optional<WideReal> gamma_of(long double x) {
    if (!std::isfinite(x) || (x <= 0 && x == std::floor(x))) return std::nullopt;
    // Inside the long double range the library's own gamma is the most exact.
    constexpr long double kLongDoubleReach = 1700;
    if (std::fabs(x) < kLongDoubleReach) return WideReal::of(std::tgamma(x));
    if (x > 0) return gamma_by_stirling(x);
    // Γ(x)·Γ(-x) = -π/(x·sin(πx)), with sin(πx) = ±sin(π·f) from the exact
    // fraction f of x: no place of x is lost to the period.
    const long double whole = std::round(x);
    long double sine = std::sin(kPi * (x - whole));
    if (std::fmod(whole, 2.0L) != 0) sine = -sine;
    std::optional<WideReal> reflected = gamma_by_stirling(-x);
    if (!reflected) return std::nullopt;
    std::optional<WideReal> denominator = *WideReal::of(x * sine) * *reflected;
    if (!denominator) return std::nullopt;
    return *WideReal::of(-kPi) / *denominator;
}

std::optional<WideReal> erfc_of(long double x) {
    if (!std::isfinite(x)) return std::nullopt;
    // Up to 100 the long double erfc holds the value (erfc(100) is 6e-4346).
    if (x < 100) return WideReal::of(std::erfc(x));
    // Far out, erfc(x) = e^(-x²)/(x·√π) · Σ (-1)^n (2n-1)!!/(2x²)^n, whose
    // terms fall by 1/(2x²) ≤ 5e-5 at least: six reach the last place.
    long double series = 1, term = 1;
    const long double r = 1 / (2 * x * x);
    for (int n = 1; n <= 6; ++n) {
        term *= -(2 * n - 1) * r;
        series += term;
    }
    // x² as a pair (x has 64 bits, its square 128), so that the exponent of
    // e carries every place of it.
    std::optional<WideReal> e = exp_of(-two_product(x, x));
    if (!e) return std::nullopt;
    return *e * *WideReal::of(series / (x * kSqrtPi));
}

std::optional<WideReal> square_root(const WideReal& v) {
    if (v.is_zero()) return WideReal{};
    if (v.is_negative()) return std::nullopt;
    // mantissa·2^exponent with an even exponent: the root halves it.
    long double mantissa = v.mantissa_;
    std::int64_t exponent = v.exponent_;
    if (exponent % 2 != 0) {
        mantissa *= 2;
        exponent -= 1;
    }
    return WideReal::normalized(std::sqrt(mantissa), exponent / 2);
}

}  // namespace zentrope
