/*
 * Sorts expressions into undefined and unbounded values for the arithmetic simplifiers;
 * undefined_rank gives each undefined kind a fixed rank, and absorbing_undefined picks the lowest
 * rank, so operand order never changes the result.
 */
#include "simplify/arithmetic/helpers/undefined_values.hpp"

#include <algorithm>
#include <cmath>

#include "functions/registry/function_id.hpp"

namespace zentrope {
namespace {

// The order among undefined values; -1 for any other expression.
int undefined_rank(const Expression& e) {
    if (is_nan_float(e)) return 0;
    if (e.is_constant(MathConstant::Undefined)) return 1;
    // Only undefined() with no arguments ranks; a call with arguments gets -1.
    if (is_call(e, FunctionId::Undefined) && e.function_args().empty()) return 2;
    return -1;
}

bool is_exact_or_float_zero(const Expression& e) { return e.is_number() && e.as_number().is_exactly(0); }

bool is_unbounded_factor(const Expression& e) {
    if (e.is_constant(MathConstant::Infinity) || e.is_constant(MathConstant::NegativeInfinity)) return true;
    if (e.is_number()) return e.as_number().is_float() && std::isinf(e.as_number().as_float());
    // A base that is exact or float zero to a negative number exponent, as in 0^-1 or 0.0^-2.
    return e.is_pow() && is_exact_or_float_zero(e.base()) && e.exponent().is_number() &&
           e.exponent().as_number().is_negative();
}

}  // namespace

bool is_nan_float(const Expression& e) {
    return e.is_number() && e.as_number().is_float() && std::isnan(e.as_number().as_float());
}

bool is_undefined_value(const Expression& e) { return undefined_rank(e) >= 0; }

std::optional<Expression> absorbing_undefined(const ExprList& operands) {
    const Expression* chosen = nullptr;
    int chosen_rank = 0;
    for (const Expression& e : operands) {
        int rank = undefined_rank(e);
        // Strict less-than keeps the first of equal ranks, so two NaNs give the first one.
        if (rank >= 0 && (!chosen || rank < chosen_rank)) {
            chosen = &e;
            chosen_rank = rank;
        }
    }
    if (!chosen) return std::nullopt;
    return *chosen;
}

bool is_unbounded(const Expression& e) {
    // A product is unbounded when a direct factor is; a product nested as a factor is not
    // searched.
    if (!e.is_mul()) return is_unbounded_factor(e);
    const ExprList& factors = e.operands();
    return std::any_of(factors.begin(), factors.end(), is_unbounded_factor);
}

}  // namespace zentrope
