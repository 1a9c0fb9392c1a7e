// The Riemann zeta function.
#include "functions/special/zeta.hpp"

#include <cmath>
#include <iterator>
#include <limits>

#include "functions/function_values.hpp"
#include "functions/special/hurwitz_zeta.hpp"
#include "functions/special/numeric_kernels.hpp"

namespace zentrope::functions {
namespace {

// pi^n / d
Expression pi_power_over(std::int64_t n, std::int64_t d) {
    return Expression::mul({Expression::pow(Expression::constant(MathConstant::Pi), Expression::integer(n)),
                                    Expression::pow(Expression::integer(d), Expression::integer(-1))});
}

// zeta(s) for s < 0 by the functional equation
// zeta(s) = (2 pi)^s / pi · sin(pi s / 2) · Gamma(1 - s) · zeta(1 - s).
long double zeta_negative(double s) {
    long double sine = sin_pi(static_cast<long double>(s) / 2);  // s / 2 is exact
    if (sine == 0) return 0;  // the trivial zeros
    long double t = 1.0L - s;
    long double zeta_t = hurwitz_zeta_scaled(t, 1);
    constexpr long double kTwoPi = 2 * kPiLong;
    if (t < 1700) return std::pow(kTwoPi, static_cast<long double>(s)) / kPiLong * sine * std::tgamma(t) * zeta_t;
    // Gamma(1 - s) alone would leave the long double range.
    long double log_magnitude = s * std::log(kTwoPi) - std::log(kPiLong) + std::log(std::fabs(sine)) + log_gamma(t) +
                                std::log(zeta_t);
    return (sine < 0 ? -1 : 1) * std::exp(log_magnitude);
}

// Within this distance of 0 zeta is taken from its series there.  The
// functional equation cancels next to 0: it needs zeta(1 - s) at the pole,
// and 1 - s rounds away the digits of s that decide it (zeta(-1e-17) came
// out 0.25 % off), a loss of about 1e-19/|s| that this radius keeps below
// a unit in the last place of a long double on either side.
constexpr double kSeriesRadius = 0.25;

// zeta(s) next to 0: the pole part 1/(s - 1) plus the Taylor series at 0 of
// the entire function zeta(s) - 1/(s - 1).  Its coefficients are those of
// zeta at 0, zeta^(k)(0)/k!, plus the 1 of 1/(s - 1) = -(1 + s + s^2 + ...),
// worked out with mpmath at 80 digits; they fall fast, and up to |s| = 1/4
// the terms left out are below 1e-21.
long double zeta_near_zero(long double s) {
    constexpr long double kCoefficients[] = {
        5.0e-1L,
        8.106146679532725821967026e-2L,
        -3.178227954292425605050013e-3L,
        -7.851944770424079601768022e-4L,
        1.207004994288350421991863e-4L,
        -1.940896320456037799881982e-6L,
        -1.301146013959624311504873e-6L,
        1.68615826389220069782942e-7L,
        -5.764675979949394416063742e-9L,
        -9.110164892314165709218674e-10L,
        1.497007594190113735207201e-10L,
        -9.40689566566617690964784e-12L,
        -4.092582630415831547636589e-14L,
        6.539904805891015225645647e-14L,
        -6.543968749891919373171785e-15L,
    };
    long double series = 0;
    for (int k = static_cast<int>(std::size(kCoefficients)) - 1; k >= 0; --k) series = series * s + kCoefficients[k];
    return 1 / (s - 1) + series;
}

}  // namespace

double zeta_numeric(double s) {
    if (!std::isfinite(s)) return std::numeric_limits<double>::quiet_NaN();
    if (s == 1.0) return std::numeric_limits<double>::infinity();
    if (std::fabs(s) < kSeriesRadius) return static_cast<double>(zeta_near_zero(s));
    if (s < 0) return static_cast<double>(zeta_negative(s));
    return static_cast<double>(hurwitz_zeta_scaled(s, 1));
}

Expression zeta_exact(std::int64_t n) {
    switch (n) {
        case 1: return unevaluated("zeta", Expression::integer(1));
        case 0: return exact_rational(-1, 2);
        case -1: return exact_rational(-1, 12);
        case -3: return exact_rational(1, 120);
        case -5: return exact_rational(-1, 252);
        case -7: return exact_rational(1, 240);
        case 2: return pi_power_over(2, 6);
        case 4: return pi_power_over(4, 90);
        case 6: return pi_power_over(6, 945);
        case 8: return pi_power_over(8, 9450);
        case 10: return pi_power_over(10, 93555);
        default: break;
    }
    if (n < 0 && n % 2 == 0) return Expression::integer(0);
    return float_result(zeta_numeric(static_cast<double>(n)));
}

Expression evaluate_zeta(const Expression& s) {
    if (auto n = integer_of(s)) {
        // zeta(-301) is beyond the double range: the call stays.
        Expression value = zeta_exact(*n);
        if (value.is_number() && value.as_number().is_float())
            return float_or_call(value.as_number().as_float(), "zeta", s);
        return value;
    }
    if (auto v = float_of(s)) {
        // An integral float takes the exact path (2.0 gives pi^2/6); only an
        // exact integer does: 2.0 + 1e-11 is a float argument like any other.
        if (auto n = integral_int64(*v)) {
            // zeta(-301.0) is beyond the double range: the call stays.
            Expression value = zeta_exact(*n);
            if (value.is_number() && value.as_number().is_float())
                return float_or_call(value.as_number().as_float(), "zeta", s);
            return value;
        }
        // The trivial zeros beyond the 64-bit integers are zeros all the same.
        if (*v < 0 && std::fmod(*v, 2.0) == 0) return Expression::integer(0);
        if (std::isfinite(*v)) return float_or_call(zeta_numeric(*v), "zeta", s);
        return float_result(zeta_numeric(*v));
    }
    return unevaluated("zeta", s);
}

}  // namespace zentrope::functions
