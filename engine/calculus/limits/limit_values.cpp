#include "calculus/limits/limit_values.hpp"

#include <cmath>
#include <variant>

#include "calculus/limits/limit.hpp"
#include "core/expression/eval_numeric.hpp"
#include "core/expression/symbol_queries.hpp"

namespace zentrope {

Expression unevaluated_limit(const Expression& e, const Symbol& v, const Expression& point) {
    return Expression::function("limit", {e, Expression::symbol(v), point});
}

namespace limits {

Expression signed_infinity(int sign) {
    return Expression::constant(sign > 0 ? MathConstant::Infinity : MathConstant::NegativeInfinity);
}

bool is_infinite(const Expression& e) {
    return e.is_constant(MathConstant::Infinity) || e.is_constant(MathConstant::NegativeInfinity);
}

int sign_of_infinity(const Expression& e) { return e.is_constant(MathConstant::Infinity) ? 1 : -1; }

std::optional<int> sign_of(const Expression& value) {
    if (is_infinite(value)) return sign_of_infinity(value);
    if (value.is_zero()) return 0;
    std::variant<double, MathError> evaluated = evaluate_to_f64(value);
    const double* number = std::get_if<double>(&evaluated);
    // Rounding could hide the sign of a value this close to 0.
    if (!number || std::isnan(*number) || std::fabs(*number) <= kNumericTolerance) return std::nullopt;
    return *number > 0 ? 1 : -1;
}

bool is_decided(const Expression& answer, const Symbol& v) { return !contains_symbol(answer, v); }

}  // namespace limits
}  // namespace zentrope
