/*
 * Helpers for quotients in a product: spotting a power with a negative number exponent, dividing a
 * number's double by each divisor in turn, and folding a factor list's numbers.
 */
#include "simplify/arithmetic/helpers/quotient_rule.hpp"

#include "core/expression/exact_numbers.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {

bool is_divisor(const Expression& factor) {
    return factor.is_pow() && factor.exponent().is_number() && factor.exponent().as_number().is_negative();
}

std::optional<double> divided(const Expression& dividend, std::span<const Divisor> divisors) {
    if (!dividend.is_number()) return std::nullopt;
    double quotient = nearest_double(dividend.as_number());
    // A quotient that is 0, subnormal, infinite or NaN stops the division at once, so each divisor
    // falls back to its own value.
    if (!std::isnormal(quotient)) return std::nullopt;
    for (const Divisor& divisor : divisors) {
        quotient /= divisor.value;
        if (!std::isnormal(quotient)) return std::nullopt;
    }
    return quotient;
}

Expression folded_numbers(const ExprList& values) {
    ExprList numbers;
    for (const Expression& f : values)
        if (f.is_number()) numbers.push_back(f);
    return simplify_multiplication(numbers);
}

}  // namespace zentrope
