// exp, the hyperbolic functions and the logarithms.
#include <cmath>

#include "functions/elementary/elementary.hpp"
#include "functions/function_values.hpp"

namespace zentrope::functions {
namespace {

// exp, sinh, cosh and tanh share one rule: exact at the Integer 0, a float
// for any other Integer and for a Float, otherwise the call.
Expression exponential_family(const char* name, std::int64_t at_zero, double (*numeric)(double),
                              const Expression& x) {
    if (auto i = integer_of(x); i && *i == 0) return Expression::integer(at_zero);
    if (auto v = integer_or_float_of(x)) return float_result(numeric(*v));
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
    return exponential_family("exp", 1, [](double v) { return std::exp(v); }, x);
}
Expression evaluate_sinh(const Expression& x) {
    return exponential_family("sinh", 0, [](double v) { return std::sinh(v); }, x);
}
Expression evaluate_cosh(const Expression& x) {
    return exponential_family("cosh", 1, [](double v) { return std::cosh(v); }, x);
}
Expression evaluate_tanh(const Expression& x) {
    return exponential_family("tanh", 0, [](double v) { return std::tanh(v); }, x);
}

Expression evaluate_ln(const Expression& x) {
    if (x.is_integer(1)) return Expression::integer(0);
    if (x.is_constant(MathConstant::E)) return Expression::integer(1);
    if (auto v = logarithm([](double v) { return std::log(v); }, x)) return float_result(*v);
    return unevaluated("ln", x);
}

Expression evaluate_log10(const Expression& x) {
    if (x.is_integer(1)) return Expression::integer(0);
    if (x.is_integer(10)) return Expression::integer(1);
    if (auto v = logarithm([](double v) { return std::log10(v); }, x)) return float_result(*v);
    return unevaluated("log10", x);
}

}  // namespace zentrope::functions
