#pragma once
// Small real kernels shared by the special functions.

#include <math.h>  // lgammal_r

#include <cmath>
#include <concepts>
#include <limits>

namespace zentrope::functions {

// ---- sin(pi·x), cos(pi·x), cot(pi·x) for the reflection formulas, in double
// or long double.  The argument is reduced exactly before pi multiplies it,
// so large x and x near an integer keep full relative accuracy (sin(pi·x)
// for x = 3 + 1e-12 is about pi·1e-12, not the rounding noise of
// sin(3·pi)). ----

inline constexpr double kPi = 3.141592653589793;
inline constexpr long double kPiLong = 3.141592653589793238462643383279502884L;

// sin(pi·x); 0 at the integers, NaN for NaN and the infinities.
template <std::floating_point Real>
Real sin_pi(Real x) {
    if (!std::isfinite(x)) return std::numeric_limits<Real>::quiet_NaN();
    constexpr Real pi = static_cast<Real>(kPiLong);
    Real r = std::remainder(x, Real{2});  // exact, in [-1, 1]
    Real sign = r < 0 ? -1 : 1;
    r = std::fabs(r);
    if (r > Real{0.5}) r = 1 - r;  // sin(pi(1 - r)) = sin(pi r); exact
    return sign * (r <= Real{0.25} ? std::sin(pi * r) : std::cos(pi * (Real{0.5} - r)));
}

// cos(pi·x); NaN for NaN and the infinities.
template <std::floating_point Real>
Real cos_pi(Real x) {
    if (!std::isfinite(x)) return std::numeric_limits<Real>::quiet_NaN();
    constexpr Real pi = static_cast<Real>(kPiLong);
    Real r = std::fabs(std::remainder(x, Real{2}));  // exact, in [0, 1]
    Real sign = 1;
    if (r > Real{0.5}) {
        r = 1 - r;  // cos(pi(1 - r)) = -cos(pi r)
        sign = -1;
    }
    return sign * (r <= Real{0.25} ? std::cos(pi * r) : std::sin(pi * (Real{0.5} - r)));
}

// cot(pi·x) for a non-integer x.
template <std::floating_point Real>
Real cot_pi(Real x) {
    return cos_pi(x) / sin_pi(x);
}

// ln|Gamma(x)| and the sign of Gamma(x), without touching the global
// `signgam` that plain lgamma writes (so safe from any thread).
inline long double log_gamma(long double x, int* sign = nullptr) {
    int s = 1;
    long double value = ::lgammal_r(x, &s);
    if (sign) *sign = s;
    return value;
}

}  // namespace zentrope::functions
