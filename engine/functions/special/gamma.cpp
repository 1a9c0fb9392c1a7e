// Gamma, digamma, polygamma and beta.
#include "functions/special/gamma.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

#include "core/expression/exact_numbers.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/stop_request.hpp"
#include "core/integer/stoppable_big_integers.hpp"
#include "functions/function_values.hpp"
#include "functions/number_theory_eval/number_theory.hpp"
#include "functions/real_kernels.hpp"
#include "functions/special/hurwitz_zeta.hpp"
#include "functions/special/numeric_kernels.hpp"

namespace zentrope::functions {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 0 and the negative integers, exactly: -2 + 1e-11 is no pole, and its gamma
// is a large finite number.
bool is_pole(double x) { return x <= 0.0 && x == std::floor(x); }

Expression euler_gamma() { return Expression::constant(MathConstant::EulerGamma); }

// ---- Gamma(k + 1/2) = (2k-1)!! sqrt(pi) / 2^k ----

// k for x = k + 1/2 with k >= 0, exactly (0.5 + 1e-12 is no half-integer).
std::optional<std::uint64_t> half_integer_index(double x) {
    if (!(x >= 0.5 && x < 0x1p52)) return std::nullopt;
    double twice = 2.0 * x;  // exact
    if (twice != std::floor(twice) || std::fmod(twice, 2.0) != 1.0) return std::nullopt;
    return static_cast<std::uint64_t>(twice - 1.0) / 2;
}

// log2 of (2k-1)!! = (2k)! / (2^k k!).
double double_factorial_bits(std::uint64_t k) {
    long double kd = static_cast<long double>(k);
    return static_cast<double>((log_gamma(2 * kd + 1) - log_gamma(kd + 1)) / std::log(2.0L) - kd);
}

std::optional<Expression> half_integer_gamma(double x) {
    std::optional<std::uint64_t> k = half_integer_index(x);
    if (!k) return std::nullopt;
    Expression root_pi = Expression::sqrt(Expression::constant(MathConstant::Pi));
    if (*k == 0) return root_pi;
    if (!result_within_reach(double_factorial_bits(*k))) return std::nullopt;
    mpz_class odd_factorial = big::double_factorial(static_cast<unsigned long>(2 * *k - 1));
    Expression numerator = Expression::mul({Expression::number(integer_number(std::move(odd_factorial))), root_pi});
    Expression denominator = Expression::pow(Expression::integer(2), Expression::integer(static_cast<std::int64_t>(*k)));
    return Expression::div(numerator, denominator);
}

// ---- psi(n) = H(n-1) - gamma at the positive integers ----

// 1/a + ... + 1/(b-1) = p/q by binary splitting, q the product a···(b-1):
// cheaper than reducing every partial sum; the caller reduces once.
void harmonic_range(std::uint64_t a, std::uint64_t b, mpz_class& p, mpz_class& q) {
    if (b - a == 1) {
        p = 1;
        q = static_cast<unsigned long>(a);
        return;
    }
    poll_stop_request();
    std::uint64_t middle = a + (b - a) / 2;
    mpz_class p2, q2;
    harmonic_range(a, middle, p, q);
    harmonic_range(middle, b, p2, q2);
    const mpz_class left = big::product(p, q2), right = big::product(p2, q);
    ensure_room_for(left, right, BigWork::Sum);
    p = left + right;
    q = big::product(q, q2);
}

// The bits of H(n)'s numerator and denominator before reduction: the
// product (n−1)! and as many again.
double harmonic_bits(std::int64_t n) {
    const long double m = static_cast<long double>(n);
    return static_cast<double>(2 * log_gamma(m) / std::log(2.0L)) + 128;
}

std::optional<Expression> integer_digamma(std::int64_t n) {
    Expression minus_gamma = Expression::mul({Expression::integer(-1), euler_gamma()});
    if (n == 1) return minus_gamma;
    // Built as a product tree and reduced by one gcd of its two halves.
    const double bits = harmonic_bits(n);
    if (!result_within_reach(bits) || estimated_seconds(BigWork::Gcd, bits / 2, bits / 2) > beyond_use_seconds())
        return std::nullopt;
    mpz_class numerator, denominator;
    harmonic_range(1, static_cast<std::uint64_t>(n), numerator, denominator);
    mpq_class harmonic = fraction_of(std::move(numerator), std::move(denominator));
    return Expression::add({minus_gamma, Expression::number(exact_number(std::move(harmonic)))});
}

// ---- psi of a positive real ----

// psi(x) for x >= 10: ln x - 1/(2x) - sum_k B_2k / (2k x^2k).
long double digamma_asymptotic(long double x) {
    constexpr long double kCoefficients[] = {
        0.08333333333333333333333333L,  -0.008333333333333333333333333L, 0.003968253968253968253968254L,
        -0.004166666666666666666666667L, 0.007575757575757575757575758L,  -0.0210927960927960927960928L,
        0.08333333333333333333333333L,  -0.4432598039215686274509804L,
    };
    long double v = 1 / (x * x);
    long double series = 0;
    for (int k = static_cast<int>(std::size(kCoefficients)) - 1; k >= 0; --k) series = (series + kCoefficients[k]) * v;
    return std::log(x) - 0.5L / x - series;
}

// psi(x) for x > 0: shifted up to 10 by psi(x) = psi(x + 1) - 1/x.
long double digamma_positive(long double x) {
    long double shift = 0;
    while (x < 10) {
        shift -= 1 / x;
        x += 1;
    }
    return shift + digamma_asymptotic(x);
}

// ---- psi^(n)(x) = (-1)^(n+1) n! zeta(n+1, x) ----

// n! · c^-(n+1) · bracket; through logarithms when n! or the power alone
// would leave the long double range.
long double factorial_over_power(std::int64_t n, long double c, long double bracket) {
    long double n1 = static_cast<long double>(n) + 1;
    long double log_factorial = log_gamma(n1);
    long double log_power = -n1 * std::log(c);
    constexpr long double kRange = 11000;  // well inside the long double exponent range
    if (log_factorial < kRange && std::fabs(log_power) < kRange) return std::tgamma(n1) * std::pow(c, -n1) * bracket;
    if (bracket == 0) return 0;
    long double sign = bracket < 0 ? -1 : 1;
    return sign * std::exp(log_factorial + log_power + std::log(std::fabs(bracket)));
}

// zeta(s, x) = c^-s · bracket for a negative non-integer x = f - m with f in
// (0, 1) and m >= 1.  Its terms are (x + k)^-s: for k < m the negatives of
// (g + i)^-s with g = 1 - f, then those of zeta(s, f).  c = min(f, g), the
// distance to the nearer pole, carries the scale.
long double hurwitz_negative_bracket(long double s, bool s_odd, long double x, long double& c) {
    // Both exact in long double, except f for |x| below 2^-12, where g = -x
    // is the distance that matters.
    const long double m = -std::floor(x);
    const long double f = x + m;
    const long double g = -(x + (m - 1));  // 1 - f
    c = std::min(f, g);
    auto scaled = [&](long double a) { return std::pow(c / a, s) * hurwitz_zeta_scaled(s, a); };
    if (s_odd) {
        // zeta(s, f) - [zeta(s, g) - zeta(s, g + m)]: terms of both signs,
        // which cancel exactly at a half-integer and nearly so next to one
        // (-2.5: ±2^s, ±(2/3)^s, ±(2/5)^s), leaving a value many orders
        // below them.  So the terms are subtracted in pairs of g + i and
        // f + i, each pair without loss: zeta(s, f + m) - Z(g, f) +
        // Z(g + m, f + m), Z(a, b) = zeta(s, a) - zeta(s, b).
        const long double d = g - f;
        return scaled(f + m) - hurwitz_zeta_difference_scaled(s, g, f, d, c) +
               hurwitz_zeta_difference_scaled(s, g + m, f + m, d, c);
    }
    // zeta(s, f) + sum over i < m of (g + i)^-s: every term positive.
    constexpr long double kExplicitTerms = 64;
    if (m <= kExplicitTerms) {
        long double sum = 0;
        for (long double i = m - 1; i >= 0; i -= 1) sum += std::pow(c / (g + i), s);
        return sum + scaled(f);
    }
    // zeta(s, f) + zeta(s, g) - zeta(s, g + m): bounded work for any m.
    return scaled(f) + scaled(g) - scaled(g + m);
}

bool is_integer_or_float(const Number* n) { return n && (n->is_integer() || n->is_float()); }

double beta_numeric(double a, double b) {
    if (is_pole(a) || is_pole(b) || is_pole(a + b)) return gamma_numeric(a) * gamma_numeric(b) / gamma_numeric(a + b);
    // In long double a + b is exact (a rounded sum would move Gamma(a + b)
    // by psi(a + b) times its rounding error) and the gamma values stay in
    // range far beyond the double range.
    long double x = a, y = b, sum = x + y;
    long double gx = std::tgamma(x), gy = std::tgamma(y), gsum = std::tgamma(sum);
    if (std::isfinite(gx) && std::isfinite(gy) && std::isfinite(gsum) && gx != 0 && gy != 0 && gsum != 0)
        return static_cast<double>(gx / gsum * gy);
    int sx = 1, sy = 1, ssum = 1;
    long double log_value = log_gamma(x, &sx) + log_gamma(y, &sy) - log_gamma(sum, &ssum);
    return static_cast<double>(sx * sy * ssum * std::exp(log_value));
}

}  // namespace

double gamma_numeric(double x) {
    if (!std::isfinite(x)) return kNaN;
    if (is_pole(x)) return std::numeric_limits<double>::infinity();
    return std::tgamma(x);
}

double digamma_numeric(double x) {
    if (!std::isfinite(x) || is_pole(x)) return kNaN;
    // Reflection, psi(x) = psi(1 - x) - pi cot(pi x): bounded work for every
    // negative x.  cot(pi x) in long double: next to the zeros of psi the
    // two terms cancel, and the rounding of a double cot would show.
    if (x < 0) {
        const long double cotangent = cot_pi(static_cast<long double>(x));
        return static_cast<double>(digamma_positive(1.0L - x) - kPiLong * cotangent);
    }
    return static_cast<double>(digamma_positive(x));
}

double polygamma_numeric(std::int64_t order, double x) {
    if (order < 0 || !std::isfinite(x) || is_pole(x)) return kNaN;
    if (order == 0) return digamma_numeric(x);
    long double s = static_cast<long double>(order) + 1;
    bool s_odd = order % 2 == 0;
    long double c = x;
    long double bracket = x > 0 ? hurwitz_zeta_scaled(s, x) : hurwitz_negative_bracket(s, s_odd, x, c);
    long double magnitude = factorial_over_power(order, c, bracket);
    return static_cast<double>(order % 2 == 1 ? magnitude : -magnitude);
}

double real_beta(double a, double b) {
    if (!std::isfinite(a) || !std::isfinite(b)) return kNaN;
    return beta_numeric(a, b);
}

Expression evaluate_gamma(const Expression& x) {
    if (auto n = integer_of(x)) {
        if (*n >= 1) {
            if (auto value = factorial_bigint(static_cast<std::uint64_t>(*n - 1)))
                return Expression::number(std::move(*value));
        }
        return unevaluated("gamma", x);
    }
    if (auto v = float_of(x)) {
        if (auto exact = half_integer_gamma(*v)) return *exact;
        // Away from the poles gamma is finite and not 0: gamma(200.0) keeps the call.
        if (std::isfinite(*v) && !is_pole(*v)) return float_or_call(gamma_numeric(*v), "gamma", x);
        return float_result(gamma_numeric(*v));
    }
    return unevaluated("gamma", x);
}

Expression evaluate_digamma(const Expression& x) {
    if (auto n = integer_of(x)) {
        if (*n >= 1) {
            if (auto value = integer_digamma(*n)) return *value;
        }
        return unevaluated("digamma", x);
    }
    if (auto v = float_of(x)) return float_result(digamma_numeric(*v));
    return unevaluated("digamma", x);
}

Expression evaluate_polygamma(std::int64_t order, const Expression& x) {
    if (order == 0) return evaluate_digamma(x);
    if (order == 1 && x.is_integer(1)) {
        Expression pi_squared = Expression::pow(Expression::constant(MathConstant::Pi), Expression::integer(2));
        return Expression::mul({pi_squared, Expression::pow(Expression::integer(6), Expression::integer(-1))});
    }
    if (auto v = float_of(x)) {
        // Of order 1 and above polygamma is finite and not 0 away from the poles.
        if (order >= 1 && std::isfinite(*v) && !is_pole(*v))
            return float_or_call(polygamma_numeric(order, *v), "polygamma", Expression::integer(order), x);
        return float_result(polygamma_numeric(order, *v));
    }
    return unevaluated("polygamma", Expression::integer(order), x);
}

Expression evaluate_beta(const Expression& a, const Expression& b) {
    const Number* na = number_of(a);
    const Number* nb = number_of(b);
    if (is_integer_or_float(na) && is_integer_or_float(nb) && (na->is_float() || nb->is_float())) {
        double x = *integer_or_float_of(a), y = *integer_or_float_of(b);
        // Away from the poles of its gamma values beta is finite and not 0.
        if (std::isfinite(x) && std::isfinite(y) && !is_pole(x) && !is_pole(y) && !is_pole(x + y))
            return float_or_call(real_beta(x, y), "beta", a, b);
        return float_result(real_beta(x, y));
    }
    Expression gamma_of_sum = evaluate_gamma(Expression::add({a, b}));
    return Expression::mul(
        {evaluate_gamma(a), evaluate_gamma(b), Expression::pow(gamma_of_sum, Expression::integer(-1))});
}

}  // namespace zentrope::functions
