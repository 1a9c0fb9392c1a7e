#pragma once
// Small real kernels shared by the special functions.

#include <math.h>  // lgammal_r

#include <cmath>

namespace zentrope::functions {

// ---- sin(pi·x), cos(pi·x), cot(pi·x) for the reflection formulas.  The
// argument is reduced exactly before pi multiplies it, so large x and x near
// an integer keep full relative accuracy (sin(pi·x) for x = 3 + 1e-12 is
// about pi·1e-12, not the rounding noise of sin(3·pi)). ----

inline constexpr double kPi = 3.141592653589793;
inline constexpr long double kPiLong = 3.141592653589793238462643383279502884L;

// sin(pi·x); 0 at the integers, NaN for NaN and the infinities.
inline double sin_pi(double x) {
    if (!std::isfinite(x)) return std::nan("");
    double r = std::remainder(x, 2.0);  // exact, in [-1, 1]
    double sign = r < 0 ? -1.0 : 1.0;
    r = std::fabs(r);
    if (r > 0.5) r = 1.0 - r;  // sin(pi(1 - r)) = sin(pi r); exact
    return sign * (r <= 0.25 ? std::sin(kPi * r) : std::cos(kPi * (0.5 - r)));
}

// cos(pi·x); NaN for NaN and the infinities.
inline double cos_pi(double x) {
    if (!std::isfinite(x)) return std::nan("");
    double r = std::fabs(std::remainder(x, 2.0));  // exact, in [0, 1]
    double sign = 1.0;
    if (r > 0.5) {
        r = 1.0 - r;  // cos(pi(1 - r)) = -cos(pi r)
        sign = -1.0;
    }
    return sign * (r <= 0.25 ? std::cos(kPi * r) : std::sin(kPi * (0.5 - r)));
}

// cot(pi·x) for a non-integer x.
inline double cot_pi(double x) { return cos_pi(x) / sin_pi(x); }

// ln|Gamma(x)| and the sign of Gamma(x), without touching the global
// `signgam` that plain lgamma writes (so safe from any thread).
inline long double log_gamma(long double x, int* sign = nullptr) {
    int s = 1;
    long double value = ::lgammal_r(x, &s);
    if (sign) *sign = s;
    return value;
}

}  // namespace zentrope::functions
