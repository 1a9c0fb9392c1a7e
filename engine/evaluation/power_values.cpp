/*
 * Tries three routes in order for a power of two numbers. A float base to a negative integer
 * exponent goes through the reciprocal of its positive power. A power with an exact operand goes
 * through its exact value. Anything else gets std::pow on the operands' doubles.
 */
#include "evaluation/power_values.hpp"

#include <cmath>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/numbers_power.hpp"

namespace zentrope {
namespace {

// 1 divided by the double of b^-e, for a power b^e of a float b to a
// negative exponent e: nothing where a double on the way is no normal one
// (the power then keeps its own value).
std::optional<double> reciprocal_of_positive_power(const Expression& power) {
    // Rebuilds the power with exponent -1·x, which may simplify to a number; otherwise it recurses
    // with a positive exponent, so the first route is not taken again.
    std::optional<Expression> positive =
        Expression::pow(power.base(), Expression::mul({Expression::integer(-1), power.exponent()}));
    if (!positive->is_number()) positive = power_in_doubles(*positive);
    if (!positive || !positive->is_number() || !positive->as_number().is_float()) return std::nullopt;
    const double d = positive->as_number().as_float();
    const double reciprocal = 1.0 / d;
    // A zero or subnormal d, or an overflowing reciprocal, falls through to the later routes.
    if (!std::isnormal(d) || !std::isnormal(reciprocal)) return std::nullopt;
    return reciprocal;
}

}  // namespace

std::optional<Expression> power_in_doubles(const Expression& power) {
    if (!power.is_pow() || !power.base().is_number() || !power.exponent().is_number()) return std::nullopt;
    const Number& b = power.base().as_number();
    const Number& x = power.exponent().as_number();
    if (b.is_float() && x.is_integer() && x.as_integer() < 0)
        if (std::optional<double> reciprocal = reciprocal_of_positive_power(power)) return Expression::float_value(*reciprocal);
    // A zero exact base, or two floats, goes straight to std::pow.
    if ((!b.is_float() || !x.is_float()) && !b.is_exactly(0))
        if (std::optional<PowerValue> exact = numbers_power_value(b, x)) {
            std::optional<double> value = nearest_normal_double(*exact, b, x);
            if (!value) return std::nullopt;
            return Expression::float_value(*value);
        }
    double base = nearest_double(b);
    double exponent = nearest_double(x);
    if (!has_double_to_compute_with(b, base) || !has_double_to_compute_with(x, exponent)) return std::nullopt;
    double value = std::pow(base, exponent);
    bool finite_operands = std::isfinite(base) && std::isfinite(exponent);
    // A zero base or an infinite operand lets a zero or infinite result stand.
    if (finite_operands && base != 0.0 && !std::isnormal(value)) return std::nullopt;
    return Expression::float_value(value);
}

bool involves_float(const Expression& power) {
    return power.is_pow() && ((power.base().is_number() && power.base().as_number().is_float()) ||
                              (power.exponent().is_number() && power.exponent().as_number().is_float()));
}

}  // namespace zentrope
