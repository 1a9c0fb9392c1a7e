#include "core/expression/wide_real.hpp"

#include <cmath>
#include <limits>

namespace zentrope {
namespace {

// Exponents beyond 2^40 are refused: no value that far out comes back into
// the double range by any product a tree of reasonable size can hold.
constexpr std::int64_t kMaxExponent = std::int64_t{1} << 40;
constexpr long double kLn2 = 0.693147180559945309417232121458176568L;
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

long double WideReal::log() const {
    return std::log(std::fabs(mantissa_)) + static_cast<long double>(exponent_) * kLn2;
}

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

std::optional<WideReal> power(const WideReal& base, std::int64_t k) {
    if (k == 0) return WideReal::of(1.0L);
    if (base.is_zero()) return k > 0 ? std::optional<WideReal>(WideReal{}) : std::nullopt;
    // |k| without overflow for the most negative k.
    std::uint64_t remaining = k < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(k) : static_cast<std::uint64_t>(k);
    std::optional<WideReal> result = WideReal::of(1.0L);
    std::optional<WideReal> square = base;
    while (remaining != 0) {
        if (remaining & 1) result = *result * *square;
        if (!result) return std::nullopt;
        remaining >>= 1;
        if (remaining != 0) square = *square * *square;
        if (!square) return std::nullopt;
    }
    if (k < 0) return *WideReal::of(1.0L) / *result;
    return result;
}

// 2^t as a wide real.
std::optional<WideReal> power_of_two(long double t) {
    if (!std::isfinite(t) || std::fabs(t) > static_cast<long double>(kMaxExponent)) return std::nullopt;
    const long double whole = std::floor(t);
    return WideReal::normalized(std::exp2(t - whole), static_cast<std::int64_t>(whole));
}

std::optional<WideReal> power(const WideReal& base, long double exponent) {
    if (!std::isfinite(exponent)) return std::nullopt;
    if (base.is_zero()) return exponent > 0 ? std::optional<WideReal>(WideReal{}) : std::nullopt;
    if (base.is_negative()) {
        if (std::floor(exponent) != exponent) return std::nullopt;  // no real value
        std::optional<WideReal> magnitude = power(-base, exponent);
        // Every long double from 2^64 on is even.
        const bool odd = std::fabs(exponent) < 0x1p64L && std::fmod(exponent, 2.0L) != 0;
        if (magnitude && odd) return -*magnitude;
        return magnitude;
    }
    const long double log2_base = static_cast<long double>(base.exponent_) + std::log2(base.mantissa_);
    return power_of_two(exponent * log2_base);
}

std::optional<WideReal> exp_of(long double x) {
    if (!std::isfinite(x)) return std::nullopt;
    // Inside the long double range the library's own exp is the most exact.
    if (std::fabs(x) < 11000) return WideReal::of(std::exp(x));
    return power_of_two(x * kLog2E);
}

std::optional<WideReal> gamma_of(long double x) {
    if (!std::isfinite(x) || (x <= 0 && x == std::floor(x))) return std::nullopt;
    // Inside the long double range the library's own gamma is the most exact.
    constexpr long double kLongDoubleReach = 1700;
    if (std::fabs(x) < kLongDoubleReach) return WideReal::of(std::tgamma(x));
    int sign = 1;
    std::optional<WideReal> magnitude = exp_of(::lgammal_r(x, &sign));
    if (magnitude && sign < 0) return -*magnitude;
    return magnitude;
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
    // x² as high and low parts (x is a double: its square has 106 bits),
    // so that the exponent of e carries all of it.
    const long double high = x * x;
    const long double low = std::fma(x, x, -high);
    std::optional<WideReal> e = exp_of(-high);
    if (!e) return std::nullopt;
    constexpr long double kSqrtPi = 1.772453850905516027298167483341145183L;
    return *e * *WideReal::of(std::exp(-low) * series / (x * kSqrtPi));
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
