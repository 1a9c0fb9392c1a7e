// exp, the hyperbolic functions and their inverses, and the logarithms.
#include <cmath>
#include <limits>

#include "functions/elementary/elementary.hpp"
#include "functions/function_values.hpp"
#include "functions/real_kernels.hpp"

namespace zentrope::functions {
namespace {

// exp, sinh, cosh and tanh share one rule: exact at the Integer 0, a float
// for any other Integer whose value a double holds (exp(800) and exp(-800)
// keep the call) and for a Float the same, where `value_is_non_zero` says
// the value is finite and not 0 (exp(800.0) keeps the call; exp(inf) is
// inf); otherwise the call.
Expression exponential_family(const char* name, std::int64_t at_zero, double (*numeric)(double),
                              bool (*value_is_non_zero)(double), const Expression& x) {
    if (auto i = integer_of(x)) {
        if (*i == 0) return Expression::integer(at_zero);
        return float_or_call(numeric(static_cast<double>(*i)), name, x);
    }
    if (auto v = float_of(x)) {
        if (value_is_non_zero && value_is_non_zero(*v)) return float_or_call(numeric(*v), name, x);
        return float_result(numeric(*v));
    }
    return unevaluated(name, x);
}

// The logarithm of an Integer >= 2 or a positive Float; nothing otherwise.
std::optional<double> logarithm(double (*numeric)(double), const Expression& x) {
    if (auto i = integer_of(x); i && *i >= 2) return numeric(static_cast<double>(*i));
    if (auto v = float_of(x); v && *v > 0.0) return numeric(*v);
    return std::nullopt;
}

}  // namespace

Expression evaluate_exp(const Expression& x) {
    return exponential_family("exp", 1, real_exp, is_finite_argument, x);
}
Expression evaluate_sinh(const Expression& x) {
    return exponential_family("sinh", 0, real_sinh, is_normal_argument, x);
}
Expression evaluate_cosh(const Expression& x) {
    return exponential_family("cosh", 1, real_cosh, is_finite_argument, x);
}
Expression evaluate_tanh(const Expression& x) {
    return exponential_family("tanh", 0, real_tanh, nullptr, x);  // never leaves the range
}

// The inverse hyperbolic functions: exact where the value is 0, a Float
// inside the real domain, otherwise the call.
Expression evaluate_asinh(const Expression& x) {
    if (x.is_integer(0)) return Expression::integer(0);
    if (auto v = float_of(x)) return float_result(real_asinh(*v));
    return unevaluated("asinh", x);
}

Expression evaluate_acosh(const Expression& x) {
    if (x.is_integer(1)) return Expression::integer(0);
    if (auto v = float_of(x); v && *v >= 1.0) return float_result(real_acosh(*v));
    return unevaluated("acosh", x);
}

Expression evaluate_atanh(const Expression& x) {
    if (x.is_integer(0)) return Expression::integer(0);
    if (auto v = float_of(x); v && std::fabs(*v) < 1.0) return float_result(real_atanh(*v));
    return unevaluated("atanh", x);
}

Expression evaluate_ln(const Expression& x) {
    if (x.is_integer(1)) return Expression::integer(0);
    if (x.is_constant(MathConstant::E)) return Expression::integer(1);
    if (auto v = logarithm(real_ln, x)) return float_result(*v);
    return unevaluated("ln", x);
}

Expression evaluate_log10(const Expression& x) {
    if (x.is_integer(1)) return Expression::integer(0);
    if (x.is_integer(10)) return Expression::integer(1);
    if (auto v = logarithm(real_log10, x)) return float_result(*v);
    return unevaluated("log10", x);
}

double real_log_base(double x, double base) {
    // NaN fails the comparisons.
    if (x > 0.0 && base > 0.0 && base != 1.0) return std::log(x) / std::log(base);
    return std::numeric_limits<double>::quiet_NaN();
}

Expression evaluate_log_base(const Expression& x, const Expression& base) {
    auto v = integer_or_float_of(x);
    auto b = integer_or_float_of(base);
    const bool inexact = float_of(x) || float_of(base);
    if (v && b && inexact) {
        double value = real_log_base(*v, *b);
        if (!std::isnan(value)) return float_result(value);
    }
    return unevaluated("log", x, base);
}

}  // namespace zentrope::functions
