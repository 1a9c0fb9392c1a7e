// Integration by parts: ∫ u dv = u·v − ∫ v du, for u the variable, a power
// of it, or a logarithm or inverse trigonometric function.  For u = x^n the
// rule is applied n times over when ∫ v du does not come out at once
// (∫ x^n dv = Σ (−1)^k (x^n)^(k) v_(k+1), each v_(k+1) = ∫ v_k), so that
// ∫ x²·e^x and ∫ x³·sin(x) need no deeper chain calls than ∫ x·e^x.

#include "calculus/derivatives/derivative.hpp"
#include "calculus/integrals/integrand_queries.hpp"
#include "calculus/integrals/search_strategies.hpp"
#include "core/expression/notation.hpp"
#include "functions/registry/function_id.hpp"

namespace zentrope {
namespace {

using namespace notation;

// Above this depth (as the chain passes it, its own depth + 1) by parts is
// not tried.
constexpr std::uint64_t kMaxPartsDepth = 2;
// The largest n of x^n integrated by repeated parts.
constexpr std::int64_t kMaxRepeatedParts = 16;

bool is_parts_factor(const Expression& u, const Symbol& x) {
    if (is_symbol(u, x) || (u.is_pow() && is_symbol(u.base(), x))) return true;
    return has(function_id_of(u), FunctionProperty::PartsFactor);
}

std::optional<Expression> integrated(const Expression& f, const Symbol& x, std::uint64_t depth) {
    Expression result = integrate(f, x, depth);
    if (contains_unevaluated_integral(result)) return std::nullopt;
    return result;
}

// n of u = x^n for a whole n from 2 to kMaxRepeatedParts.
std::optional<std::int64_t> repeatable_power(const Expression& u, const Symbol& x) {
    if (!u.is_pow() || !is_symbol(u.base(), x) || !u.exponent().is_number() || !u.exponent().as_number().is_integer())
        return std::nullopt;
    const std::int64_t n = u.exponent().as_number().as_integer();
    if (n < 2 || n > kMaxRepeatedParts) return std::nullopt;
    return n;
}

// Σ_{k=0..n} (−1)^k·n!/(n−k)!·x^(n−k)·v_(k+1) with v_1 = v.
std::optional<Expression> repeated_parts(std::int64_t n, Expression v, const Symbol& x, std::uint64_t depth) {
    ExprList terms;
    std::int64_t coefficient = 1;  // (−1)^k·n!/(n−k)!, at most 16!/1 in size
    for (std::int64_t k = 0; k <= n; ++k) {
        if (k > 0) {
            std::optional<Expression> next = integrated(v, x, depth + 1);
            if (!next) return std::nullopt;
            v = std::move(*next);
            coefficient *= -(n - k + 1);
        }
        const Expression power_of_x = power(Expression::symbol(x), integer(n - k));
        terms.push_back(times(integer(coefficient), power_of_x, v));
    }
    return Expression::add(std::move(terms));
}

}  // namespace

std::optional<Expression> integrate_by_parts(const Expression& u, const Expression& dv, const Symbol& x,
                                             std::uint64_t depth) {
    if (depth > kMaxPartsDepth || !is_parts_factor(u, x) || !is_small_enough_to_guess_on(u)) return std::nullopt;
    const Expression du = derivative(u, x);
    std::optional<Expression> v = integrated(dv, x, depth + 1);
    if (!v) return std::nullopt;
    ExprList factors = v->is_mul() ? v->operands() : ExprList{*v};
    factors.push_back(du);
    const Expression w = Expression::mul(std::move(factors)).simplify();
    if (std::optional<Expression> rest = integrated(w, x, depth + 1))
        return plus(times(u, *v), times(integer(-1), *rest));
    if (std::optional<std::int64_t> n = repeatable_power(u, x)) return repeated_parts(*n, std::move(*v), x, depth);
    return std::nullopt;
}

}  // namespace zentrope
