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


// ---- B(a, b) = Gamma(a) Gamma(b) / Gamma(a + b) of doubles ----
//
// The quotient of the three gamma values serves while they stay in the
// long double range and a + b is small; beyond, their logarithms are huge
// and nearly equal (beta(1e116, 2) is 1e-232, its log-gammas 1e118), and
// their difference would keep nothing.  There the large parts of Stirling's
// series are subtracted in closed form, so that every term left is about
// the size of the result's own logarithm.

// B(a, n) = (n - 1)! / (a (a + 1) ... (a + n - 1)) for a whole n >= 1: one
// rounding per factor, for a of either sign.  It serves wherever no factor
// is 0: at a pole a = -m of Gamma(a) with m >= n too, where Gamma(a + n) has
// a pole as well and B is the finite quotient of their residues.
constexpr double kLargestProductOrder = 64;

bool is_product_order(double n) { return n >= 1 && n <= kLargestProductOrder && n == std::floor(n); }

bool product_serves(double a, double n) { return is_product_order(n) && !(is_pole(a) && a > -n); }

// Whether a + b is 0 or a negative integer, the sum taken in long double,
// where it is exact unless the two lie more than 11 binary places apart: a
// sum that only rounds onto an integer is none (-29.625... + -0.374... is
// -30 in double but not in fact, and B is 1e-14 there, not 0).
bool sum_is_pole(double a, double b) {
    const long double sum = static_cast<long double>(a) + b;
    return sum <= 0 && sum == std::floor(sum);
}

long double beta_of_whole_order(long double a, double n) {
    long double value = 1 / a;
    for (long double k = 1; k < n; k += 1) value *= k / (a + k);
    return value;
}

// Stirling's series is used from here on; below, the gamma values
// themselves, and a + b < 2·kStirlingFrom is small enough that its rounding
// moves Gamma(a + b) by less than 1e-18.
constexpr long double kStirlingFrom = 20;

// mu(x) = ln Gamma(x) - (x - 1/2) ln x + x - ln(2 pi)/2 for x >= 20: the
// correction terms B_2k / (2k (2k - 1) x^(2k - 1)), of which eight reach
// 1e-21 at 20 and fewer do beyond.
long double stirling_correction(long double x) {
    constexpr long double kCoefficients[] = {
        1.0L / 12, -1.0L / 360, 1.0L / 1260, -1.0L / 1680, 1.0L / 1188, -691.0L / 360360, 1.0L / 156, -3617.0L / 122400,
    };
    const long double v = 1 / (x * x);
    long double power = 1 / x, sum = 0;
    for (long double c : kCoefficients) {
        const long double term = c * power;
        sum += term;
        if (std::fabs(term) < 1e-22L * std::fabs(sum)) break;
        power *= v;
    }
    return sum;
}

constexpr long double kHalfLogTwoPi = 0.918938533204672741780329736405617639861L;

// ln Gamma(a) - ln Gamma(a + b) for a >= 20 and b > 0, with the terms
// (a - 1/2) ln a and (a + b - 1/2) ln(a + b) of Stirling's series combined
// into -(a - 1/2) log1p(b/a) - b ln(a + b): each of size b ln(a + b) or less.
long double log_gamma_ratio(long double a, long double b) {
    const long double s = a + b;
    return -(a - 0.5L) * std::log1p(b / a) - b * std::log(s) + b + stirling_correction(a) - stirling_correction(s);
}

// B(a, b) for a >= b > 0.
long double beta_of_positives(long double a, long double b) {
    if (a < kStirlingFrom) return std::tgamma(a) / std::tgamma(a + b) * std::tgamma(b);
    if (b < kStirlingFrom) return std::tgamma(b) * std::exp(log_gamma_ratio(a, b));
    // ln B = ln(2 pi)/2 - (a - 1/2) log1p(b/a) + (b - 1/2) ln(b/s) - ln(s)/2 + mu(a) + mu(b) - mu(s),
    // the three log-gammas' large terms combined as above.
    const long double s = a + b;
    const long double log_beta = kHalfLogTwoPi - (a - 0.5L) * std::log1p(b / a) + (b - 0.5L) * std::log(b / s) -
                                 0.5L * std::log(s) + stirling_correction(a) + stirling_correction(b) -
                                 stirling_correction(s);
    return std::exp(log_beta);
}

long double beta_of_ordered_positives(long double a, long double b) {
    return a >= b ? beta_of_positives(a, b) : beta_of_positives(b, a);
}

// B(a, b) where a or b is negative and neither a nor a + b nor b is a pole.
// The reflection Gamma(x) Gamma(1 - x) = pi / sin(pi x) turns each gamma of
// a negative argument into one of a positive argument, and the three that
// remain into a beta of positive arguments:
// - a < 0 < b, a + b > 0: B(a, b) = pi / (b sin(pi a) B(a + b, 1 - a));
// - a < 0 < b, a + b < 0: B(a, b) = sin(pi (a + b)) / sin(pi a) · B(b, 1 - a - b);
// - a, b < 0: B(a, b) = pi sin(pi (a + b)) / (sin(pi a) sin(pi b) (1 - a - b) B(1 - a, 1 - b)).
long double beta_with_negatives(long double a, long double b) {
    if (a > b) std::swap(a, b);  // a < 0
    const long double s = a + b;
    if (b > 0 && s > 0) return kPiLong / (b * sin_pi(a) * beta_of_ordered_positives(s, 1 - a));
    if (b > 0) return sin_pi(s) / sin_pi(a) * beta_of_ordered_positives(b, 1 - s);
    return kPiLong * sin_pi(s) / (sin_pi(a) * sin_pi(b) * (1 - s) * beta_of_ordered_positives(1 - a, 1 - b));
}

// Whether B(a, b) is finite and not 0: no pole of Gamma(a) or Gamma(b)
// that Gamma(a + b) does not cancel, and none of Gamma(a + b) alone.
bool beta_is_finite_and_not_zero(double a, double b) {
    return product_serves(a, b) || product_serves(b, a) || (!is_pole(a) && !is_pole(b) && !sum_is_pole(a, b));
}

double beta_numeric(double a, double b) {
    if (product_serves(a, b)) return static_cast<double>(beta_of_whole_order(a, b));
    if (product_serves(b, a)) return static_cast<double>(beta_of_whole_order(b, a));
    if (is_pole(a) || is_pole(b) || sum_is_pole(a, b))
        return gamma_numeric(a) * gamma_numeric(b) / gamma_numeric(a + b);
    if (a > 0 && b > 0) return static_cast<double>(beta_of_ordered_positives(a, b));
    return static_cast<double>(beta_with_negatives(a, b));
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

// The double of a number beside a float: a Float itself, or an exact
// number that a double holds.  Nothing for any other: its double is no
// stand-in for it where beta is steep (next to a pole, beta(-1 + 1/10^12,
// 0.5) would be 10^-4 off), and numeric evaluation works the value out
// from the number itself.
std::optional<double> double_beside_a_float(const Number& n) {
    const double v = nearest_double(n);
    if (n.is_float() || (std::isfinite(v) && exact_value(n) == mpq_class(v))) return v;
    return std::nullopt;
}

// Whether gamma stays a call at a positive whole number: one whose
// factorial is beyond reach (gamma(10^18)).
bool gamma_beyond_reach(const Expression& x, const Expression& gamma) {
    const Number* n = number_of(x);
    return n && is_exact_integer(*n) && sgn(integer_value(*n)) > 0 && gamma.is_function("gamma");
}

Expression evaluate_beta(const Expression& a, const Expression& b) {
    const Number* na = number_of(a);
    const Number* nb = number_of(b);
    // A float argument makes the value a float, at an exact argument that a
    // double holds too; at one that none holds the call stays.  The product
    // of gammas would take gamma at the float a + b, whose rounding gamma
    // magnifies there by (a + b)·psi(a + b) (beta(100/3, 0.5) would be 46
    // units off so).
    if (na && nb && (na->is_float() || nb->is_float())) {
        const std::optional<double> x = double_beside_a_float(*na), y = double_beside_a_float(*nb);
        if (!x || !y) return unevaluated("beta", a, b);
        // Away from the poles of its gamma values beta is finite and not 0.
        if (std::isfinite(*x) && std::isfinite(*y) && beta_is_finite_and_not_zero(*x, *y))
            return float_or_call(real_beta(*x, *y), "beta", a, b);
        return float_result(real_beta(*x, *y));
    }
    const Expression gamma_a = evaluate_gamma(a), gamma_b = evaluate_gamma(b);
    Expression gamma_of_sum = evaluate_gamma(Expression::add({a, b}));
    // Where gamma of a whole number is beyond reach the product would hold
    // calls of gamma whose quotient is a plain number (beta(10^18 + 1, 7/2)
    // is about 10^-63): the call stays, for numeric evaluation to take.
    if (gamma_beyond_reach(a, gamma_a) || gamma_beyond_reach(b, gamma_b)) return unevaluated("beta", a, b);
    return Expression::mul({gamma_a, gamma_b, Expression::pow(gamma_of_sum, Expression::integer(-1))});
}

}  // namespace zentrope::functions
