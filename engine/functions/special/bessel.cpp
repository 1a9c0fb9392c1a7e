// Bessel functions J_n and Y_n of integer order, accurate to a few units in
// the last place.  Three regimes, by where each method is stable:
//   - power series where its terms shrink from the start (|x| <= 2, or
//     x^2 <= n + 1, which includes every order far above |x|);
//   - Hankel's asymptotic expansion from x = 25 on, for orders 0 and 1 and
//     for every order with x >= 5 n^2; otherwise the upward recurrence from
//     J0 and J1 while n <= x (stable there), and from Y0 and Y1 for Y_n;
//   - Miller's backward recurrence in between, normalised by
//     J0 + 2(J2 + J4 + ...) = 1 (below 25) or by the asymptotic J0 and J1;
//     the same pass gives Y0 and Y1 through their Neumann series.
#include "functions/special/bessel.hpp"

#include <cmath>
#include <limits>

#include "core/expression/wide_real.hpp"
#include "core/guard/stop_request.hpp"
#include "functions/elementary/periodic_reduction.hpp"
#include "functions/function_values.hpp"
#include "functions/special/numeric_kernels.hpp"

namespace zentrope::functions {
namespace {

using Real = long double;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr Real kEulerGamma = 0.5772156649015328606065120900824024L;
constexpr Real kTwoOverPi = 2 / kPiLong;
constexpr Real kNegligible = 1e-21L;
constexpr double kAsymptoticStart = 25.0;
constexpr double kSeriesBound = 2.0;

// ---- Power series: J_n(x) = (x/2)^n / n! · sum_k (-x^2/4)^k / (k! (n+1)_k) ----

Real j_series(std::uint32_t n, Real x) {
    Real log_prefactor = n * std::log(x / 2) - log_gamma(static_cast<Real>(n) + 1);
    if (log_prefactor < -800) return 0;  // below the smallest double, with |J_n(x)| <= (x/2)^n / n!
    Real prefactor = std::pow(x / 2, static_cast<Real>(n)) / std::tgamma(static_cast<Real>(n) + 1);
    Real quarter_square = x * x / 4;
    Real term = 1, sum = 1;
    for (Real k = 1;; k += 1) {
        poll_stop_request();
        term *= -quarter_square / (k * (n + k));
        sum += term;
        if (std::fabs(term) < kNegligible * std::fabs(sum)) break;
    }
    return prefactor * sum;
}

// Y0(x) = (2/pi)(ln(x/2) + gamma) J0(x) + (2/pi) sum_{k>=1} (-1)^(k+1) H_k (x^2/4)^k / (k!)^2
Real y0_series(Real x) {
    Real quarter_square = x * x / 4;
    Real power = 1, harmonic = 0, sum = 0;
    for (Real k = 1;; k += 1) {
        poll_stop_request();
        power *= -quarter_square / (k * k);
        harmonic += 1 / k;
        Real term = -harmonic * power;
        sum += term;
        if (std::fabs(term) < kNegligible * std::fabs(sum)) break;
    }
    return kTwoOverPi * ((std::log(x / 2) + kEulerGamma) * j_series(0, x) + sum);
}

// Y1(x) = -2/(pi x) + (2/pi) ln(x/2) J1(x)
//         - (1/pi)(x/2) sum_{k>=0} (psi(k+1) + psi(k+2)) (-x^2/4)^k / (k! (k+1)!)
Real y1_series(Real x) {
    Real quarter_square = x * x / 4;
    Real power = 1, harmonic = 0;  // (-x^2/4)^k / (k!(k+1)!), H_k
    Real sum = 1 - 2 * kEulerGamma;  // k = 0: psi(1) + psi(2) = 1 - 2 gamma
    for (Real k = 1;; k += 1) {
        poll_stop_request();
        power *= -quarter_square / (k * (k + 1));
        harmonic += 1 / k;
        Real term = (2 * harmonic + 1 / (k + 1) - 2 * kEulerGamma) * power;
        sum += term;
        if (std::fabs(term) < kNegligible * std::fabs(sum)) break;
    }
    return -kTwoOverPi / x + kTwoOverPi * std::log(x / 2) * j_series(1, x) - x / (2 * kPiLong) * sum;
}

// ---- Hankel's expansion: with chi = x - (n/2 + 1/4) pi,
// J_n = sqrt(2/(pi x)) (P cos chi - Q sin chi), Y_n = sqrt(2/(pi x)) (P sin chi + Q cos chi).
// Accurate from x = 25 on for orders 0 and 1, and wherever x >= 5 n^2. ----

struct JAndY {
    Real j, y;
};

void hankel_pq(std::uint32_t n, Real x, Real& p, Real& q) {
    Real mu = 4 * static_cast<Real>(n) * n;
    Real term = 1, previous = std::numeric_limits<Real>::infinity();
    p = 1;
    q = 0;
    for (int k = 1; k < 200; ++k) {
        term *= (mu - Real(2 * k - 1) * (2 * k - 1)) / (k * 8 * x);
        if (std::fabs(term) > previous) break;  // the asymptotic series turns
        previous = std::fabs(term);
        int sign = ((k % 2 == 1 ? (k - 1) / 2 : k / 2) % 2 == 0) ? 1 : -1;
        (k % 2 == 1 ? q : p) += sign * term;
        if (std::fabs(term) < kNegligible) break;
    }
}

JAndY hankel(std::uint32_t n, double x) {
    // cos and sin of chi from those of x itself (the library reduces x
    // exactly; a shifted argument would not be), turned by n quarter turns.
    Real c = std::cos(x), s = std::sin(x);
    constexpr Real kRootHalf = 0.7071067811865475244008443621048490393L;
    Real cos_chi = (c + s) * kRootHalf, sin_chi = (s - c) * kRootHalf;  // chi = x - pi/4
    for (std::uint32_t turn = 0; turn < n % 4; ++turn) {
        Real rotated_cos = sin_chi;  // cos(t - pi/2) = sin t, sin(t - pi/2) = -cos t
        sin_chi = -cos_chi;
        cos_chi = rotated_cos;
    }
    Real scale = std::sqrt(kTwoOverPi / x);
    Real p, q;
    hankel_pq(n, x, p, q);
    return {scale * (p * cos_chi - q * sin_chi), scale * (p * sin_chi + q * cos_chi)};
}

bool hankel_holds(std::uint32_t n, Real x) {
    return x >= kAsymptoticStart && x >= 5 * static_cast<Real>(n) * n;
}

// ---- Miller's backward recurrence ----

struct MillerPass {
    Real j_n, j0, j1;
    Real neumann_even;  // sum_{k>=1} (-1)^k J_2k / k
    Real neumann_odd;   // sum_{k>=1} (-1)^k (J_2k-1 - J_2k+1) / k
};

// J_n(x) and the sums above, from the recurrence
// J_{k-1} = (2k/x) J_k - J_{k+1} run down from an even start far above
// max(n, x), where the true J is negligible.
MillerPass miller(std::uint32_t n, Real x) {
    Real top = std::max(static_cast<Real>(n), x);
    std::uint64_t start = static_cast<std::uint64_t>(top + 20 + std::sqrt(40 * top));
    start += start % 2;
    Real next = 0, current = 1e-30L;  // J_{k+1}, J_k up to a common factor
    Real j_n = 0, normaliser = 0, even = 0, odd = 0, j1 = 0;
    for (std::uint64_t k = start;; --k) {
        poll_stop_request();
        if (k == n) j_n = current;
        if (k == 1) j1 = current;
        if (k > 0 && k % 2 == 0) {
            Real half = static_cast<Real>(k / 2);
            normaliser += 2 * current;
            even += ((k / 2) % 2 == 0 ? 1 : -1) * current / half;
        }
        if (k % 2 == 1) {
            // J_k enters term (k+1)/2 with (-1)^((k+1)/2)/((k+1)/2) and term
            // (k-1)/2 with the opposite sign over (k-1)/2.
            Real sign = ((k + 1) / 2) % 2 == 0 ? 1 : -1;
            Real weight = 2 / static_cast<Real>(k + 1) + (k >= 3 ? 2 / static_cast<Real>(k - 1) : 0);
            odd += sign * weight * current;
        }
        if (k == 0) break;
        Real previous = (2 * static_cast<Real>(k) / x) * current - next;
        next = current;
        current = previous;
        if (std::fabs(current) > 1e200L) {
            // Keep the unnormalised values in range; every sum scales alike.
            constexpr Real kShrink = 1e-200L;
            current *= kShrink, next *= kShrink, j_n *= kShrink, normaliser *= kShrink;
            even *= kShrink, odd *= kShrink, j1 *= kShrink;
        }
    }
    Real j0 = current;
    normaliser += j0;
    Real scale;
    if (x < kAsymptoticStart) {
        scale = 1 / normaliser;
    } else {
        // The sum J0 + 2(J2 + ...) cancels heavily for large x: match the
        // asymptotic J0 and J1 instead (least squares, safe near a zero of either).
        Real exact0 = hankel(0, static_cast<double>(x)).j, exact1 = hankel(1, static_cast<double>(x)).j;
        scale = (exact0 * j0 + exact1 * j1) / (j0 * j0 + j1 * j1);
    }
    return {j_n * scale, j0 * scale, j1 * scale, even * scale, odd * scale};
}

// ---- J and Y for x > 0 and n >= 0 ----

bool in_series_regime(std::uint32_t n, Real x) { return x <= kSeriesBound || x * x <= static_cast<Real>(n) + 1; }

Real j_positive(std::uint32_t n, Real x) {
    if (in_series_regime(n, x)) return j_series(n, x);
    if (hankel_holds(n, x)) return hankel(n, static_cast<double>(x)).j;
    if (x >= kAsymptoticStart && n <= x) {
        // Upward from J0 and J1: stable while the order stays below x.
        Real previous = hankel(0, static_cast<double>(x)).j, current = hankel(1, static_cast<double>(x)).j;
        for (std::uint32_t k = 1; k < n; ++k) {
            poll_stop_request();
            Real following = (2 * static_cast<Real>(k) / x) * current - previous;
            previous = current;
            current = following;
        }
        return current;
    }
    return miller(n, x).j_n;
}

// Y0 and Y1 at x > 0.
std::pair<Real, Real> y_zero_and_one(Real x) {
    if (x <= kSeriesBound) return {y0_series(x), y1_series(x)};
    if (x >= kAsymptoticStart) return {hankel(0, static_cast<double>(x)).y, hankel(1, static_cast<double>(x)).y};
    MillerPass pass = miller(1, x);
    Real log_term = std::log(x / 2) + kEulerGamma;
    Real y0 = kTwoOverPi * (log_term * pass.j0 - 2 * pass.neumann_even);
    Real y1 = kTwoOverPi * (-pass.j0 / x + log_term * pass.j1 + pass.neumann_odd);
    return {y0, y1};
}

Real y_positive(std::uint32_t n, Real x) {
    if (hankel_holds(n, x)) return hankel(n, static_cast<double>(x)).y;
    auto [previous, current] = y_zero_and_one(x);
    if (n == 0) return previous;
    // Upward recurrence, stable for Y; it stops once the value overflows.
    for (std::uint32_t k = 1; k < n && std::isfinite(current); ++k) {
        poll_stop_request();
        Real following = (2 * static_cast<Real>(k) / x) * current - previous;
        previous = current;
        current = following;
    }
    return current;
}

// |n| without overflow (2^31 for the least 32-bit order) and (-1)^n.
std::uint32_t order_magnitude(std::int32_t n) {
    return n < 0 ? std::uint32_t{0} - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
}
Real parity_sign(std::uint32_t magnitude) { return magnitude % 2 == 0 ? 1 : -1; }

}  // namespace

double bessel_j_numeric(std::int32_t order, double x) {
    if (!std::isfinite(x)) return kNaN;
    std::uint32_t n = order_magnitude(order);
    if (x == 0) return n == 0 ? 1.0 : 0.0;
    // J_-n = (-1)^n J_n and J_n(-x) = (-1)^n J_n(x).
    Real sign = (order < 0 ? parity_sign(n) : 1) * (x < 0 ? parity_sign(n) : 1);
    return static_cast<double>(sign * j_positive(n, std::fabs(x)));
}

double bessel_y_numeric(std::int32_t order, double x) {
    if (!std::isfinite(x)) return kNaN;
    // Y_n is real only on the positive half-line: at a negative point it has
    // an imaginary part, and -inf is its limit at 0 alone.
    if (x < 0) return kNaN;
    if (x == 0) return -std::numeric_limits<double>::infinity();
    std::uint32_t n = order_magnitude(order);
    Real sign = order < 0 ? parity_sign(n) : 1;
    return static_cast<double>(sign * y_positive(n, x));
}

std::optional<double> bessel_at_exact_number(bool second_kind, std::int32_t order, const mpq_class& x) {
    if (second_kind && sgn(x) < 0) return std::nullopt;
    const mpq_class magnitude = abs(x);
    const std::optional<LongDoublePair> at = pair_of(magnitude);
    const std::uint32_t n = order_magnitude(order);
    if (!at || !hankel_holds(n, at->hi)) return std::nullopt;
    const std::optional<SineAndCosine> turn = sine_and_cosine(magnitude);
    if (!turn) return std::nullopt;
    // √2 cos(x - π/4) = cos x + sin x and √2 sin(x - π/4) = sin x - cos x,
    // in pairs, which keep them next to their zeros; then n quarter turns
    // back, as in hankel().
    const LongDoublePair sum = turn->cosine + turn->sine, difference = turn->sine - turn->cosine;
    Real root2_cos_chi = sum.hi + sum.lo, root2_sin_chi = difference.hi + difference.lo;
    for (std::uint32_t k = 0; k < n % 4; ++k) {
        const Real rotated_cos = root2_sin_chi;
        root2_sin_chi = -root2_cos_chi;
        root2_cos_chi = rotated_cos;
    }
    Real p, q;
    hankel_pq(n, at->hi, p, q);
    // sqrt(2/(pi x)) (P cos chi - Q sin chi) = (P √2 cos chi - Q √2 sin chi) / sqrt(pi x).
    const Real scale = 1 / std::sqrt(kPiLong * at->hi);
    Real value = second_kind ? scale * (p * root2_sin_chi + q * root2_cos_chi)
                             : scale * (p * root2_cos_chi - q * root2_sin_chi);
    if (order < 0) value *= parity_sign(n);
    if (!second_kind && sgn(x) < 0) value *= parity_sign(n);
    return static_cast<double>(value);
}

namespace {

// J_n or Y_n at an Integer: beyond 2^53, where its double may be another
// integer, with the phase taken from the Integer itself.
double at_integer(bool second_kind, std::int32_t order, std::int64_t i) {
    constexpr std::int64_t kExactInDoubles = std::int64_t{1} << 53;
    if (i < -kExactInDoubles || i > kExactInDoubles)
        if (std::optional<double> value = bessel_at_exact_number(second_kind, order, mpq_class(mpz_class(static_cast<long>(i)))))
            return *value;
    const double v = static_cast<double>(i);
    return second_kind ? bessel_y_numeric(order, v) : bessel_j_numeric(order, v);
}

}  // namespace

// At a non-zero Integer argument the values are never 0 and keep the call
// where a double cannot hold them (J_300(1) underflows, Y_300(1) overflows),
// and Y_n keeps it at a negative one, where it has no real value.
Expression evaluate_bessel_j(std::int32_t order, const Expression& x) {
    if (x.is_integer(0)) return Expression::integer(order == 0 ? 1 : 0);
    if (auto i = integer_of(x)) return float_or_call(at_integer(false, order, *i), "bessel_j", Expression::integer(order), x);
    if (auto v = float_of(x)) {
        // J_300(1.0) is below the normal doubles: the call stays.
        if (is_normal_argument(*v))
            return float_or_call(bessel_j_numeric(order, *v), "bessel_j", Expression::integer(order), x);
        return float_result(bessel_j_numeric(order, *v));
    }
    return unevaluated("bessel_j", Expression::integer(order), x);
}

Expression evaluate_bessel_y(std::int32_t order, const Expression& x) {
    if (auto i = integer_of(x); i && *i != 0)
        return float_or_call(at_integer(true, order, *i), "bessel_y", Expression::integer(order), x);
    if (auto v = float_of(x)) {
        // At a negative point there is no real value (NaN): the call stays.
        // 0.0 of either sign gives -inf, NaN and the infinities NaN.
        if (std::isfinite(*v) && *v != 0.0)
            return float_or_call(bessel_y_numeric(order, *v), "bessel_y", Expression::integer(order), x);
        return float_result(bessel_y_numeric(order, *v));
    }
    return unevaluated("bessel_y", Expression::integer(order), x);
}

}  // namespace zentrope::functions
