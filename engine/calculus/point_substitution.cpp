/*
 * Replaces a variable by a point value throughout an expression. It recurses through sums,
 * products, powers and calls, rebuilding each level from its substituted children.
 * check_stack_depth runs on every call. The two flags of PointSubstitution choose whether calls
 * are simplified, and whether a product holding both an exact zero and a singular factor skips
 * simplification.
 */
#include "calculus/point_substitution.hpp"

#include <algorithm>
#include <utility>

#include "calculus/singular_values.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/polynomial/properties.hpp"

namespace zentrope {
namespace {

// Only a number node whose value is exactly zero counts; no other kind of node ever does.
bool is_exact_zero(const Expression& e) { return e.is_number() && e.as_number().is_exactly(0); }

}  // namespace

Expression substitute_point(const Expression& e, const Symbol& x, const Expression& a, PointSubstitution how) {
    check_stack_depth();
    auto substituted = [&](const ExprList& list) {
        ExprList out;
        out.reserve(list.size());
        for (const Expression& item : list) out.push_back(substitute_point(item, x, a, how));
        return out;
    };
    switch (e.kind()) {
        // A matching symbol becomes the point `a`, which is returned as is and not searched
        // further.
        case ExprKind::Symbol: return is_symbol(e, x) ? a : e;
        case ExprKind::Add: return Expression::add(substituted(e.operands())).simplify();
        case ExprKind::Mul: {
            ExprList factors = substituted(e.operands());
            // Both tests run on the substituted factors: with x at 0, x · x^-1 yields the factors
            // 0 and 0^-1 and is kept by make_mul instead of being simplified.
            if (how.keep_zero_times_pole && std::any_of(factors.begin(), factors.end(), is_exact_zero) &&
                std::any_of(factors.begin(), factors.end(), [](const Expression& f) { return holds_singular_value(f); }))
                return Expression::make_mul(std::move(factors));
            return Expression::mul(std::move(factors)).simplify();
        }
        case ExprKind::Pow:
            // Base and exponent are both substituted, so x^x at 2 becomes 2^2 before simplify
            // runs.
            return Expression::pow(substitute_point(e.base(), x, a, how), substitute_point(e.exponent(), x, a, how))
                .simplify();
        case ExprKind::Function: {
            Expression call = Expression::function(e.function_name(), substituted(e.function_args()));
            // With simplify_calls off, a call such as sin(0) stays a call with its new argument.
            return how.simplify_calls ? call.simplify() : call;
        }
        // Numbers, constants and every other node kind come back unchanged.
        default: return e;
    }
}

}  // namespace zentrope
