// The limit as the variable grows without bound.

#include <functional>

#include "calculus/derivatives/derivative.hpp"
#include "calculus/limits/limit.hpp"
#include "calculus/limits/limit_values.hpp"
#include "calculus/limits/next_to_point.hpp"
#include "calculus/limits/node_memo.hpp"
#include "core/expression/notation.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/expression/tree_size.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/polynomial/cache.hpp"
#include "core/polynomial/properties.hpp"
#include "evaluation/complex_parts.hpp"
#include "functions/registry/function_id.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

using limits::is_infinite;
using limits::sign_of;
using limits::sign_of_infinity;
using limits::signed_infinity;
using limits::Vanishing;

Expression infinity() { return Expression::constant(MathConstant::Infinity); }

// Square roots and logarithms: the principal value jumps across the
// negative real axis.
bool has_branch_cut(FunctionId f) {
    return f == FunctionId::Sqrt || f == FunctionId::Ln || f == FunctionId::Log || f == FunctionId::Log10;
}

// The rules below re-enter the limit on a new expression (L'Hôpital's
// quotient of derivatives, the exponent of a 1^∞ form); `depth` counts these
// turns and stops them, like L'Hôpital's rule at a point.
//
// The rules ask for the limit of a part at every level above it (a root
// whose argument meets the cut asks whether the parts of its argument are
// positive for large values, by their limits): each answer is kept for the
// rest of the call (see node_memo.hpp), so that a nested expression costs
// time linear in its size.  v must outlive it.
class InfinityLimit {
public:
    explicit InfinityLimit(const Symbol& v)
        : v_(v),
          depends_(v),
          cut_parts_([this](const Expression& g) { return positive_for_large_values(g); }),
          value_parts_(limits::positive_by_sign()) {}
    InfinityLimit(const InfinityLimit&) = delete;
    InfinityLimit& operator=(const InfinityLimit&) = delete;

    // The answer limit_at_infinity gives for e, of at most kMaxLimitNodes
    // nodes written out as a tree.
    Expression answer(const Expression& e) {
        if (const Expression* known = answers_.find(e)) return *known;
        return answers_.remember(e, answered(e));
    }

    Expression of(const Expression& e, unsigned depth) {
        check_stack_depth();
        if (const Expression* known = limits_.find(e, depth)) return *known;
        Expression answer = taken(e, depth);
        return limits_.remember(e, std::move(answer), depth);
    }

    Expression lhopital(const Expression& numerator, const Expression& denominator, unsigned depth) {
        Expression quotient = Expression::mul(
            {derivative(numerator, v_), Expression::pow(derivative(denominator, v_), Expression::integer(-1))});
        if (depth >= kMaxLhopitalDepth) return undecided(quotient);
        return of(limits::distribute_integer_powers(quotient), depth + 1);
    }

    Expression undecided(const Expression& e) const { return unevaluated_limit(e, v_, infinity()); }

private:
    Expression answered(const Expression& e) {
        Expression answer = of(e, 0);
        if (is_unevaluated_limit(answer)) return answer;
        // An answer is a value: it does not depend on v and holds no ∞
        // arithmetic and nothing singular.
        if (is_decided(answer) && is_value(answer)) return limits::settled_value(answer);
        return undecided(e);
    }

    // degree_cached(e, v).  This and the other helpers kept out of line keep
    // their temporaries out of the frames the recursion stacks up (of,
    // of_product), so that deep trees reach as deep as they did.
    [[gnu::noinline]] std::optional<std::int64_t> degree(const Expression& e) {
        if (const std::optional<std::int64_t>* known = degrees_.find(e)) return *known;
        return degrees_.remember(e, degree_cached(e, v_));
    }

    // Whether a real g is positive for large values: by its limit.
    bool positive_for_large_values(const Expression& g) {
        if (const bool* known = positive_.find(g)) return *known;
        // A part of what the rules built (a quotient of derivatives) may be
        // too large for limit_at_infinity, which leaves it undecided.
        Expression lg = sizes_.of(g) > kMaxLimitNodes ? undecided(g) : answer(g);
        bool positive = false;
        if (is_infinite(lg)) {
            positive = sign_of_infinity(lg) > 0;
        } else if (!is_unevaluated_limit(lg) && is_decided(lg)) {
            std::optional<int> s = sign_of(lg);
            positive = s && *s > 0;
        }
        return positive_.remember(g, positive);
    }

    [[gnu::noinline]] limits::BranchCutApproach branch_cut_approach(const Expression& u, const Expression& l) {
        return limits::branch_cut_approach_at_infinity(u, l, v_, cut_parts_, value_parts_,
                                                       [this](const Expression& e) { return depends_.of(e); });
    }

    Expression taken(const Expression& e, unsigned depth) {
        switch (e.kind()) {
            case ExprKind::Number:
            case ExprKind::Constant: return e;
            case ExprKind::Symbol: return is_symbol(e, v_) ? infinity() : undecided(e);
            case ExprKind::Add: return of_polynomial(e, depth);
            case ExprKind::Mul: {
                Expression answer = of_product(e, depth);
                if (!is_unevaluated_limit(answer)) return answer;
                std::optional<Expression> zero = bounded_times_vanishing(e, depth);
                return zero ? *zero : answer;
            }
            case ExprKind::Pow: return of_power(e, depth);
            case ExprKind::Function: return of_call(e, depth);
            default: return undecided(e);
        }
    }

    // The limit of a part when it is decided: a value or ±∞.
    std::optional<Expression> decided(const Expression& part, unsigned depth) {
        Expression l = of(part, depth);
        if (is_unevaluated_limit(l) || !is_decided(l) || !is_value(l)) return std::nullopt;
        return l;
    }

    // Whether an intermediate answer no longer depends on v (is_decided).
    bool is_decided(const Expression& l) { return !depends_.of(l); }
    bool is_value(const Expression& e) { return value_test_.is_value(e); }

    // Whether a real expression is positive for large values of v.
    bool positive(const Expression& g, unsigned depth) {
        std::optional<Expression> l = decided(g, depth);
        if (!l) return false;
        if (is_infinite(*l)) return sign_of_infinity(*l) > 0;
        std::optional<int> s = sign_of(*l);
        return s && *s > 0;
    }

    // A product with factors that have no limit but stay bounded (sin(x),
    // sign(x)), whose other factors tend to 0, tends to 0.
    [[gnu::noinline]] std::optional<Expression> bounded_times_vanishing(const Expression& e, unsigned depth) {
        const PositiveTest positive = [&](const Expression& g) { return this->positive(g, depth); };
        return limits::bounded_times_vanishing(
            e, [this](const Expression& g) { return depends_.of(g); },
            [this](const Expression& g) { return is_value(g); },
            [&](const Expression& g) { return is_real_by_form(g, positive); },
            [&](const Expression& g) { return decided(g, depth); },
            [](const Expression& l) { return limits::vanishing_value(l) == Vanishing::Yes; });
    }

    // f(u) from the limit of u: the function's limit where u grows without
    // bound (exp(−∞) = 0, arctan(∞) = π/2), its value where u tends to a
    // point at which it has one.
    Expression of_call(const Expression& e, unsigned depth) {
        if (e.function_args().size() != 1) return undecided(e);
        const Expression& u = e.function_args().front();
        std::optional<Expression> l = decided(u, depth);
        if (!l) return undecided(e);
        if (has_branch_cut(e.function_id()))
            switch (branch_cut_approach(u, *l)) {
                case limits::BranchCutApproach::Continuous: break;
                case limits::BranchCutApproach::FromBelow:
                    return from_below(Expression::function(e.function_name(), {*l}), e);
                case limits::BranchCutApproach::Undecided: return undecided(e);
            }
        std::optional<Expression> value = limits::limit_of_call(e, *l, value_test_);
        return value ? *value : undecided(e);
    }

    // A sum or product that has no degree in v, from the limits of its
    // parts: ∞ − ∞ stays undecided, 0·∞ is tried as a quotient for
    // L'Hôpital's rule.
    Expression of_sum_of_limits(const Expression& e, unsigned depth) {
        ExprList term_limits;
        for (const Expression& term : e.operands()) {
            std::optional<Expression> l = decided(term, depth);
            if (!l) return undecided(e);
            term_limits.push_back(std::move(*l));
        }
        std::optional<Expression> sum = limits::limit_of_sum(term_limits, value_test_);
        return sum ? *sum : undecided(e);
    }

    Expression of_product_of_limits(const Expression& e, unsigned depth) {
        ExprList factor_limits;
        for (const Expression& factor : e.operands()) {
            std::optional<Expression> l = decided(factor, depth);
            if (!l) return undecided(e);
            factor_limits.push_back(std::move(*l));
        }
        auto core_limit = [&](const ExprList& core, std::size_t zero, std::size_t infinite) -> std::optional<Expression> {
            for (const limits::ProductQuotient& q : limits::zero_times_infinity(core, zero, infinite)) {
                Expression answer = lhopital(q.numerator, q.denominator, depth);
                if (!is_unevaluated_limit(answer) && is_decided(answer) && is_value(answer)) return answer;
            }
            return std::nullopt;
        };
        std::optional<Expression> product = limits::limit_of_product(e.operands(), factor_limits, core_limit);
        return product ? *product : undecided(e);
    }

    // ∞ with the sign of `coefficient` times `sign`; undecided when the sign
    // of the coefficient is unknown.
    Expression infinity_signed_by(const Expression& coefficient, int sign, const Expression& e) const {
        std::optional<int> s = sign_of(coefficient);
        if (!s || *s == 0) return undecided(e);
        return signed_infinity(*s * sign);
    }

    // A polynomial (or a product of Integer powers of polynomials) by its
    // leading term c·x^d: ±∞ by the sign of c for d > 0, c for d = 0.  A
    // term without a degree, or top terms that cancel, leave it undecided.
    // Inlined where the rules recurse through it: one frame fewer per level
    // of a nested product lets deep trees reach as deep as they did.
    [[gnu::always_inline]] Expression of_polynomial(const Expression& e, unsigned depth) {
        if (!degree(e)) {
            if (e.is_add()) return of_sum_of_limits(e, depth);
            if (e.is_mul()) return of_product_of_limits(e, depth);
            return undecided(e);
        }
        std::optional<LeadingTerm> leading = exact_leading_term(e, v_);
        // Only negative powers (x^-1 + x^-2), or a coefficient that holds v
        // inside a call (exp(x) + 1, whose degree counts exp(x) as a
        // constant): the limits of the parts.
        if (!leading || leading->degree < 0 || depends_.of(leading->coefficient)) {
            if (e.is_add()) return of_sum_of_limits(e, depth);
            if (e.is_mul()) return of_product_of_limits(e, depth);
            return undecided(e);
        }
        if (leading->degree == 0) return leading->coefficient;
        return infinity_signed_by(leading->coefficient, 1, e);
    }

    Expression of_product(const Expression& e, unsigned depth) {
        ExprList numerators;
        ExprList denominators;
        for (const Expression& factor : e.operands()) {
            if (factor.is_pow() && factor.exponent().is_integer(-1))
                denominators.push_back(factor.base());
            else
                numerators.push_back(factor);
        }
        if (denominators.empty()) return of_polynomial(e, depth);
        Expression numerator = notation::product_of(std::move(numerators));
        Expression denominator = notation::product_of(std::move(denominators));
        const bool numerator_has_degree = degree(numerator).has_value();
        const bool denominator_has_degree = degree(denominator).has_value();
        if (numerator_has_degree && denominator_has_degree) return of_rational(numerator, denominator, e, depth);
        if (numerator_has_degree || denominator_has_degree)
            return of_quotient_of_limits(numerator, denominator, e, depth);
        return of_polynomial(e, depth);
    }

    // N/D with both polynomial: compare the degrees of the leading terms.
    Expression of_rational(const Expression& numerator, const Expression& denominator, const Expression& e,
                           unsigned depth) {
        std::optional<LeadingTerm> n = exact_leading_term(numerator, v_);
        std::optional<LeadingTerm> d = exact_leading_term(denominator, v_);
        if (!n || !d) return undecided(e);
        if (depends_.of(n->coefficient) || depends_.of(d->coefficient))
            return of_quotient_of_limits(numerator, denominator, e, depth);
        // A leading coefficient that is 0 after all (1 − sin(a)^2 − cos(a)^2)
        // leads nothing.
        if (limits::vanishing_value(n->coefficient) != Vanishing::No ||
            limits::vanishing_value(d->coefficient) != Vanishing::No)
            return undecided(e);
        if (n->degree < d->degree) return Expression::integer(0);
        if (n->degree == d->degree)
            return Expression::mul({n->coefficient, Expression::pow(d->coefficient, Expression::integer(-1))});
        std::optional<int> denominator_sign = sign_of(d->coefficient);
        if (!denominator_sign || *denominator_sign == 0) return undecided(e);
        return infinity_signed_by(n->coefficient, *denominator_sign, e);
    }

    // N/D where only one of them is polynomial: the limits of both, and
    // L'Hôpital's rule when both grow without bound.
    Expression of_quotient_of_limits(const Expression& numerator, const Expression& denominator,
                                     const Expression& e, unsigned depth) {
        Expression ln = of(numerator, depth);
        Expression ld = of(denominator, depth);
        if (is_infinite(ln) && is_infinite(ld)) return lhopital(numerator, denominator, depth);
        if (!is_decided(ln) || !is_decided(ld)) return undecided(e);
        if (is_infinite(ld)) return Expression::integer(0);
        std::optional<int> ld_sign = sign_of(ld);
        if (!ld_sign) return undecided(e);
        if (*ld_sign == 0) return over_vanishing_denominator(ln, denominator, e);
        if (is_infinite(ln)) return signed_infinity(sign_of_infinity(ln) * *ld_sign);
        return simplify_multiplication({ln, simplify_power(ld, Expression::integer(-1))}).simplify();
    }

    // L/D with D → 0: ±∞ when L is non-zero and D keeps one sign for large
    // x (that of its leading coefficient); undecided otherwise.
    Expression over_vanishing_denominator(const Expression& ln, const Expression& denominator,
                                          const Expression& e) {
        std::optional<int> numerator_sign = sign_of(ln);
        std::optional<LeadingTerm> d = exact_leading_term(denominator, v_);
        if (!numerator_sign || *numerator_sign == 0 || !d) return undecided(e);
        return infinity_signed_by(d->coefficient, *numerator_sign, e);
    }

    Expression of_power(const Expression& e, unsigned depth) {
        const Expression& b = e.base();
        const Expression& p = e.exponent();
        if (is_symbol(p, v_)) {
            Expression one_to_infinity = of_variable_power(e, depth);
            if (!is_unevaluated_limit(one_to_infinity)) return one_to_infinity;
        }
        if (is_symbol(b, v_) && p.is_number() && p.as_number().is_integer()) {
            const std::int64_t k = p.as_number().as_integer();
            if (k > 0) return infinity();
            if (k < 0) return Expression::integer(0);
        }
        if (std::optional<std::int64_t> d = degree(e); d && *d >= 0) return of_polynomial(e, depth);
        return of_power_of_limits(e, depth);
    }

    // b^p from the limits of b and p (2^x, e^-x, x^(1/2)); 1^∞ by its own rule.
    Expression of_power_of_limits(const Expression& e, unsigned depth) {
        std::optional<Expression> lb = decided(e.base(), depth);
        std::optional<Expression> lp = decided(e.exponent(), depth);
        if (!lb || !lp) return undecided(e);
        if (is_infinite(*lp) && lb->is_number() && lb->as_number().is_exactly(1)) return of_one_to_infinity(e, depth);
        const Expression& p = e.exponent();
        const bool integer_exponent = p.is_number() && p.as_number().is_integer();
        if (!integer_exponent && !is_infinite(*lp))
            switch (branch_cut_approach(e.base(), *lb)) {
                case limits::BranchCutApproach::Continuous: break;
                case limits::BranchCutApproach::FromBelow: return from_below(Expression::pow(*lb, *lp), e);
                case limits::BranchCutApproach::Undecided: return undecided(e);
            }
        // 0 to a negative power: the side the base comes from decides.
        if (!is_infinite(*lb) && !is_infinite(*lp) && limits::vanishing_value(*lb) == Vanishing::Yes) {
            std::optional<int> s = sign_of(*lp);
            if (s && *s < 0) {
                std::optional<Expression> value =
                    limits::zero_to_negative_power(limits::sign_for_large_values(e.base(), v_), *lp);
                return value ? *value : undecided(e);
            }
        }
        std::optional<Expression> value = limits::limit_of_power(*lb, *lp, value_test_);
        return value ? *value : undecided(e);
    }

    // The limit of e, a square root, logarithm or power whose argument tends
    // to its branch cut from below: `at_limit` built of the limits, as the
    // value from below.
    Expression from_below(const Expression& at_limit, const Expression& e) {
        std::optional<Expression> value = limits::value_from_below(at_limit);
        return value && is_value(*value) ? *value : undecided(e);
    }

    // b^x with b → 1: b^x = e^(x·ln b) and x·ln b behaves like x·(b − 1), so
    // the limit is e^c for c = lim x·(b − 1) (∞ and 0 for c = ±∞).  Any
    // other base is undecided.
    Expression of_variable_power(const Expression& e, unsigned depth) {
        Expression base_limit = of(e.base(), depth);
        const bool tends_to_one = base_limit.is_number() && base_limit.as_number().is_exactly(1);
        if (!tends_to_one) return undecided(e);
        return of_one_to_infinity(e, depth);
    }

    // b^p with b → 1 and p → ±∞: e^c for c = lim p·(b − 1), as above.
    Expression of_one_to_infinity(const Expression& e, unsigned depth) {
        if (depth >= kMaxLhopitalDepth) return undecided(e);
        Expression exponent = simplify_multiplication(
            {e.exponent(), simplify_addition({e.base(), Expression::integer(-1)})}).simplify();
        Expression c = of(exponent, depth + 1);
        if (is_infinite(c)) return sign_of_infinity(c) > 0 ? infinity() : Expression::integer(0);
        if (!is_decided(c)) return undecided(e);
        return simplify_power(Expression::constant(MathConstant::E), c).simplify();
    }

    const Symbol& v_;
    limits::VariableDependence depends_;
    limits::ValueTest value_test_;
    ComplexPartsReader cut_parts_;
    ComplexPartsReader value_parts_;  // of limits
    NodeMemo<Expression> limits_;  // at each depth
    NodeMemo<Expression> answers_;
    NodeMemo<bool> positive_;
    NodeMemo<std::optional<std::int64_t>> degrees_;
    limits::TreeSizes sizes_;
};

}  // namespace

Expression limit_at_infinity(const Expression& e, const Symbol& v) {
    // Measured at once, without the walks of the rules: a large tree (or a
    // small graph standing for one) is refused before any work.
    if (tree_size_exceeds(e, kMaxLimitNodes)) return unevaluated_limit(e, v, infinity());
    return InfinityLimit(v).answer(e);
}

Expression lhopital_at_infinity(const Expression& numerator, const Expression& denominator, const Symbol& v) {
    return InfinityLimit(v).lhopital(numerator, denominator, 0);
}

}  // namespace zentrope
