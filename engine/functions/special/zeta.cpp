// The Riemann zeta function.
#include "functions/special/zeta.hpp"

#include <cmath>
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
    long double sine = sin_pi(s / 2);  // s / 2 is exact
    if (sine == 0) return 0;           // the trivial zeros
    long double t = 1.0L - s;
    long double zeta_t = hurwitz_zeta_scaled(t, 1);
    constexpr long double kTwoPi = 2 * kPiLong;
    if (t < 1700) return std::pow(kTwoPi, static_cast<long double>(s)) / kPiLong * sine * std::tgamma(t) * zeta_t;
    // Gamma(1 - s) alone would leave the long double range.
    long double log_magnitude = s * std::log(kTwoPi) - std::log(kPiLong) + std::log(std::fabs(sine)) + log_gamma(t) +
                                std::log(zeta_t);
    return (sine < 0 ? -1 : 1) * std::exp(log_magnitude);
}

}  // namespace

double zeta_numeric(double s) {
    if (!std::isfinite(s)) return std::numeric_limits<double>::quiet_NaN();
    if (s == 1.0) return std::numeric_limits<double>::infinity();
    if (s == 0.0) return -0.5;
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
        if (std::isfinite(*v)) return float_or_call(zeta_numeric(*v), "zeta", s);
        return float_result(zeta_numeric(*v));
    }
    return unevaluated("zeta", s);
}

}  // namespace zentrope::functions
