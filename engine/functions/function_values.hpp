#pragma once
// What the function-value routines build their answers from: the
// unevaluated call, floats, exact multiples of pi, and the reading of number
// arguments.  Every routine answers with a new expression; none fails.

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/expression.hpp"
#include "core/integer/int64_arithmetic.hpp"

namespace zentrope::functions {

// name(args...) as a call node, nothing simplified or evaluated.
template <typename... Args>
Expression unevaluated(std::string_view name, const Args&... args) {
    return Expression::function(std::string(name), ExprList{args...});
}

inline Expression float_result(double value) { return Expression::float_value(value); }

// The float value of a function, or the call itself when the double cannot
// stand for the value: beyond the double range (an infinity or a NaN), or so
// small that it underflowed to a subnormal or to 0.  The routines use it
// only where the true value is finite and never 0 (no pole, no zero of the
// function, finite arguments), so every double that is not normal is such a
// failure; at exact arguments and at float ones alike, a value that leaves
// the range keeps the call rather than turning into ±inf or 0.
template <typename... Args>
Expression float_or_call(double value, std::string_view name, const Args&... args) {
    if (std::isnormal(value)) return float_result(value);
    return unevaluated(name, args...);
}

// A float argument that is a normal double: a function whose value there is
// finite and not 0 keeps the call where its double leaves the range.  (A
// subnormal argument is as small as it is; what it gives keeps its IEEE
// value.)
inline bool is_normal_argument(double v) { return std::isnormal(v); }
inline bool is_finite_argument(double v) { return std::isfinite(v); }

// The Rational numerator/denominator (denominator non-zero), reduced.
inline Expression exact_rational(std::int64_t numerator, std::int64_t denominator) {
    return *Expression::rational(numerator, denominator);
}

// numerator/denominator · pi in canonical form (the rational first).
inline Expression pi_times(std::int64_t numerator, std::int64_t denominator) {
    return Expression::mul({exact_rational(numerator, denominator), Expression::constant(MathConstant::Pi)});
}

inline const Number* number_of(const Expression& e) { return e.is_number() ? &e.as_number() : nullptr; }

inline std::optional<std::int64_t> integer_of(const Expression& e) {
    if (const Number* n = number_of(e); n && n->is_integer()) return n->as_integer();
    return std::nullopt;
}

inline std::optional<double> float_of(const Expression& e) {
    if (const Number* n = number_of(e); n && n->is_float()) return n->as_float();
    return std::nullopt;
}

// The double of an Integer or a Float argument (the numeric evaluation of
// most special functions takes both).
inline std::optional<double> integer_or_float_of(const Expression& e) {
    if (auto f = float_of(e)) return f;
    if (auto i = integer_of(e)) return static_cast<double>(*i);
    return std::nullopt;
}

// An integral double as a 64-bit integer, when it is one in range.
inline std::optional<std::int64_t> integral_int64(double v) {
    constexpr double kTwo63 = 9223372036854775808.0;
    if (!(v >= -kTwo63 && v < kTwo63) || v != std::floor(v)) return std::nullopt;  // NaN fails too
    return static_cast<std::int64_t>(v);
}

// The exact value of a Rational with a non-zero denominator.
inline std::optional<mpq_class> rational_of(const Expression& e) {
    if (const Number* n = number_of(e); n && n->is_rational()) return rational_value(*n);
    return std::nullopt;
}

}  // namespace zentrope::functions
