// sec, csc and cot, their hyperbolic kin sech, csch and coth, and the
// inverses arcsec, arccsc and arccot.
//
// A Float argument gets its Float value wherever the function has a finite
// real one; at a pole (csc, cot, csch, coth at 0.0) or outside the real
// domain (arcsec, arccsc inside (-1, 1)) the call stays.  Exact arguments
// keep the call except where the value is exact too: sec, csc and cot are
// the reciprocals of the exact values of cos, sin and tan (sec(0) = 1,
// sec(pi) = -1, cot(pi/4) = 1), and the inverses have their exact values
// at -1, 0 and 1.  arccot is atan(1/x) (values in (-pi/2, pi/2], with
// arccot(0) = pi/2), the convention of SymPy and mpmath.
#include <cmath>
#include <numbers>

#include "functions/elementary/elementary.hpp"
#include "functions/function_values.hpp"
#include "functions/real_kernels.hpp"

namespace zentrope::functions {
namespace {

// An exact value of sin, cos or tan: neither a float nor a call.
bool is_exact_value(const Expression& v) {
    return !v.is_function() && !(v.is_number() && v.as_number().is_float());
}

// 1/value for an exact, non-zero value of the partner function.
std::optional<Expression> exact_reciprocal(const Expression& value) {
    if (!is_exact_value(value) || value.is_exact_zero()) return std::nullopt;
    return Expression::pow(value, Expression::integer(-1)).simplify();
}

// 2·e^-|v| / (1 ± e^-2|v|): the reciprocals of cosh and sinh without the
// overflow of cosh and sinh for large |v|.
double reciprocal_cosh(double v) {
    double t = std::exp(-std::fabs(v));
    return 2.0 * t / (1.0 + t * t);
}

// The inverse secant and cosecant read the argument through
// s = sqrt(x² − 1), formed as (|x| − 1)(|x| + 1) so that nothing cancels
// near ±1.  Beyond 2^27 it is |x| to within a quarter of a unit
// (sqrt(x² − 1) = |x|·(1 − 1/(2x²) − ...)), and is taken as |x|: the
// product overflows from about 1e154, which made arccsc 0 and arcsec's
// angle come from an infinity.
double secant_root(double v) {
    double a = std::fabs(v);
    if (a > 0x1p27) return a;
    return std::sqrt((a - 1.0) * (a + 1.0));
}

}  // namespace

double real_sec(double v) { return 1.0 / std::cos(v); }

double real_csc(double v) { return 1.0 / std::sin(v); }

double real_cot(double v) { return std::cos(v) / std::sin(v); }

double real_sech(double v) { return reciprocal_cosh(v); }

double real_csch(double v) {
    double a = std::fabs(v);
    // 1/sinh is exact enough below 1; beyond, 2e^-a/(1 − e^-2a) cannot overflow.
    double magnitude = a < 1.0 ? 1.0 / std::sinh(a) : 2.0 * std::exp(-a) / -std::expm1(-2.0 * a);
    return std::copysign(magnitude, v);
}

double real_coth(double v) { return 1.0 / std::tanh(v); }

double real_arcsec(double v) { return std::atan2(secant_root(v), v > 0.0 ? 1.0 : -1.0); }

double real_arccsc(double v) { return std::copysign(std::atan2(1.0, secant_root(v)), v); }

double real_arccot(double v) { return v == 0.0 ? std::numbers::pi / 2 : std::atan(1.0 / v); }

Expression evaluate_sec(const Expression& x) {
    if (auto v = float_of(x)) return float_result(real_sec(*v));
    if (auto exact = exact_reciprocal(evaluate_cos(x))) return *exact;
    return unevaluated("sec", x);
}

Expression evaluate_csc(const Expression& x) {
    if (auto v = float_of(x)) {
        if (std::sin(*v) == 0.0) return unevaluated("csc", x);
        return float_result(real_csc(*v));
    }
    if (auto exact = exact_reciprocal(evaluate_sin(x))) return *exact;
    return unevaluated("csc", x);
}

Expression evaluate_cot(const Expression& x) {
    if (auto v = float_of(x)) {
        if (std::sin(*v) == 0.0) return unevaluated("cot", x);
        return float_result(real_cot(*v));
    }
    // cot is 0 where cos is (tan has a pole there), else 1/tan.
    Expression cosine = evaluate_cos(x);
    if (is_exact_value(cosine) && cosine.is_exact_zero()) return Expression::integer(0);
    if (auto exact = exact_reciprocal(evaluate_tan(x))) return *exact;
    return unevaluated("cot", x);
}

Expression evaluate_sech(const Expression& x) {
    if (x.is_integer(0)) return Expression::integer(1);
    if (auto v = float_of(x)) {
        // sech(800.0) is below the normal doubles: the call stays.
        if (is_finite_argument(*v)) return float_or_call(real_sech(*v), "sech", x);
        return float_result(real_sech(*v));
    }
    return unevaluated("sech", x);
}

Expression evaluate_csch(const Expression& x) {
    if (auto v = float_of(x)) {
        if (*v == 0.0) return unevaluated("csch", x);
        if (is_normal_argument(*v)) return float_or_call(real_csch(*v), "csch", x);
        return float_result(real_csch(*v));
    }
    return unevaluated("csch", x);
}

Expression evaluate_coth(const Expression& x) {
    if (auto v = float_of(x)) {
        if (*v == 0.0) return unevaluated("coth", x);
        return float_result(real_coth(*v));
    }
    return unevaluated("coth", x);
}

Expression evaluate_arcsec(const Expression& x) {
    if (auto i = integer_of(x)) {
        if (*i == 1) return Expression::integer(0);
        if (*i == -1) return Expression::constant(MathConstant::Pi);
    }
    // NaN fails the test too.
    if (auto v = float_of(x); v && std::fabs(*v) >= 1.0) return float_result(real_arcsec(*v));
    return unevaluated("arcsec", x);
}

Expression evaluate_arccsc(const Expression& x) {
    if (auto i = integer_of(x)) {
        if (*i == 1) return pi_times(1, 2);
        if (*i == -1) return pi_times(-1, 2);
    }
    if (auto v = float_of(x); v && std::fabs(*v) >= 1.0) return float_result(real_arccsc(*v));
    return unevaluated("arccsc", x);
}

Expression evaluate_arccot(const Expression& x) {
    if (auto i = integer_of(x)) {
        if (*i == 0) return pi_times(1, 2);
        if (*i == 1) return pi_times(1, 4);
        if (*i == -1) return pi_times(-1, 4);
    }
    if (auto v = float_of(x)) return float_result(real_arccot(*v));
    return unevaluated("arccot", x);
}

}  // namespace zentrope::functions
