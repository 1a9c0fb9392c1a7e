// The limit as the variable approaches a point.

#include <algorithm>
#include <functional>
#include <string>

#include "calculus/derivatives/derivative.hpp"
#include "calculus/limits/limit.hpp"
#include "calculus/limits/limit_values.hpp"
#include "calculus/limits/next_to_point.hpp"
#include "core/expression/notation.hpp"
#include "core/expression/substitution.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/expression/tree_size.hpp"
#include "core/guard/depth_guard.hpp"
#include "functions/registry/function_id.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

using limits::is_infinite;
using limits::sign_of;
using limits::sign_of_infinity;
using limits::signed_infinity;
using limits::Vanishing;

// Limits taken within limits (of the parts of an expression, of a quotient
// of derivatives) nest at most this deep; deeper, the limit is undecided.
constexpr unsigned kMaxLimitNesting = 8;

bool is_negative_integer(const Expression& e) {
    return e.is_number() && e.as_number().is_integer() && e.as_number().as_integer() < 0;
}


Expression simplified_quotient(const Expression& n, const Expression& d) {
    return simplify_multiplication({n, simplify_power(d, Expression::integer(-1))}).simplify();
}

struct Quotient {
    Expression numerator;
    Expression denominator;
};

// f as N/D when it holds negative Integer powers: the factors of a product
// with a negative Integer exponent make up the denominator (raised to the
// opposite exponent), the others the numerator; a lone such power is 1 over
// the positive power.
std::optional<Quotient> as_quotient(const Expression& f) {
    auto positive = [](const Expression& power) {
        return Expression::pow(power.base(), simplify_multiplication({Expression::integer(-1), power.exponent()}));
    };
    if (f.is_pow() && is_negative_integer(f.exponent())) return Quotient{Expression::integer(1), positive(f)};
    if (!f.is_mul()) return std::nullopt;
    ExprList numerator;
    ExprList denominator;
    for (const Expression& factor : f.operands()) {
        if (factor.is_pow() && is_negative_integer(factor.exponent()))
            denominator.push_back(positive(factor));
        else
            numerator.push_back(factor);
    }
    if (denominator.empty()) return std::nullopt;
    return Quotient{notation::product_of(std::move(numerator)), notation::product_of(std::move(denominator))};
}

// A derivative that could not be taken (of sign(x)) leaves L'Hôpital's rule
// nothing to work with.
bool holds_unevaluated_derivative(const Expression& e) {
    return any_reachable_node(e, [](const Expression& node) { return node.kind() == ExprKind::Calculus; });
}

// The limit at one point a of v.  `of` gives the answer or the unevaluated
// limit of what it was asked; the rules for the parts of an expression give
// nothing where they cannot decide.
//
// The rules ask the same questions of a part at every level above it (its
// limit, its value at the point, how it is next to the point): each answer
// is kept for the rest of the call (see node_memo.hpp), so that a nested
// expression costs time linear in its size.  v and a must outlive it.
class PointLimit {
public:
    PointLimit(const Symbol& v, const Expression& a) : v_(v), a_(a), near_(v, a), hidden_zero_(HiddenZero{*this}) {}
    PointLimit(const PointLimit&) = delete;
    PointLimit& operator=(const PointLimit&) = delete;

    Expression of(const Expression& f, unsigned nesting) {
        check_stack_depth();
        if (nesting > kMaxLimitNesting) return undecided(f);
        if (const Expression* known = limits_.find(f, nesting)) return *known;
        Expression answer = taken(f, nesting);
        return limits_.remember(f, std::move(answer), nesting);
    }

    // lim N/D: substitution where D does not vanish, ±∞ where only D does
    // (when both sides agree), L'Hôpital's rule where both do.  Where either
    // is singular at the point, the limits of both decide.  A denominator
    // that may vanish, as far as can be told, decides nothing.
    Expression of_quotient(const Expression& numerator, const Expression& denominator, unsigned nesting) {
        std::optional<Expression> n = value_at(numerator);
        std::optional<Expression> d = value_at(denominator);
        if (!n || !d) return of_quotient_of_limits(numerator, denominator, nesting);
        return of_values(numerator, denominator, *n, *d, nesting, 0);
    }

    // lim N/D where N(a) = D(a) = 0, the rule applied `applications` times.
    Expression lhopital(const Expression& numerator, const Expression& denominator, unsigned nesting,
                        unsigned applications) {
        if (applications >= kMaxLhopitalDepth) return undecided(notation::over(numerator, denominator));
        Expression dn = derivative(numerator, v_);
        Expression dd = derivative(denominator, v_);
        if (holds_unevaluated_derivative(dn) || holds_unevaluated_derivative(dd))
            return undecided(notation::over(numerator, denominator));
        std::optional<Expression> n = value_at(dn);
        std::optional<Expression> d = value_at(dd);
        // The derivatives are singular at the point (ln(x)/(1/x)): their
        // quotient, simplified, may not be.
        if (!n || !d) return of_ratio(dn, dd, nesting);
        return of_values(dn, dd, *n, *d, nesting, applications + 1);
    }

    Expression undecided(const Expression& f) const { return unevaluated_limit(f, v_, a_); }

private:
    Expression taken(const Expression& f, unsigned nesting) {
        // Parts that jump at the point or meet a branch cut there are
        // written as they are next to it, or kept from substitution.
        limits::NextToPoint near = near_.of(f);
        if (near.jump_at_root) return undecided(f);
        const Expression& g = near.expression;
        Expression answer = of_continuous(g, near.jump_inside, nesting);
        if (!is_unevaluated_limit(answer)) return answer;
        if (g.is_mul())
            if (std::optional<Expression> zero = bounded_times_vanishing(g, nesting)) return *zero;
        return near.changed ? undecided(f) : answer;
    }

    // lim N/D from the values n and d of N and D at the point: n/d where d
    // is not 0, ±∞ where only d is, L'Hôpital's rule (applied
    // `applications` times so far) where both are.
    Expression of_values(const Expression& numerator, const Expression& denominator, const Expression& n,
                         const Expression& d, unsigned nesting, unsigned applications) {
        switch (vanishes(denominator, d)) {
            case Vanishing::No: return simplified_quotient(n, d);
            case Vanishing::Maybe: return undecided(notation::over(numerator, denominator));
            case Vanishing::Yes: break;
        }
        switch (vanishes(numerator, n)) {
            case Vanishing::No: return pole(n, numerator, denominator);
            case Vanishing::Maybe: return undecided(notation::over(numerator, denominator));
            case Vanishing::Yes: break;
        }
        return lhopital(numerator, denominator, nesting, applications);
    }

    // f where nothing jumps or meets a branch cut: substitution where it
    // gives a value, else the limits of the parts.
    Expression of_continuous(const Expression& g, bool jump_inside, unsigned nesting) {
        if (std::optional<Quotient> q = as_quotient(g)) return of_quotient(q->numerator, q->denominator, nesting);
        if (!jump_inside)
            if (std::optional<Expression> s = value_at(g)) return *s;
        if (std::optional<Expression> through = through_parts(g, nesting)) return *through;
        if (g.is_mul() || g.is_function()) return special_limit(g, v_, a_);
        return undecided(g);
    }

    Expression substituted(const Expression& e) { return near_.substituted(e); }

    // e at the point, where that is its limit: nothing where a part jumps
    // or the value is singular, shown or hidden.
    std::optional<Expression> value_at(const Expression& e) {
        if (const std::optional<Expression>* known = values_.find(e)) return *known;
        return values_.remember(e, value_at_point(e));
    }

    std::optional<Expression> value_at_point(const Expression& e) {
        limits::NextToPoint near = near_.of(e);
        if (near.holds_jump() || hidden_zero_.any(near.expression)) return std::nullopt;
        Expression s = substituted(near.expression);
        // A substituted value that is no answer: a pole or another singular
        // value anywhere (−1·0^-2 and abs(ln(0)) are no answers either), or
        // an infinity inside arithmetic (a product in which a zero meets ∞).
        if (!is_value(substituted(s))) return std::nullopt;
        return s;
    }

    // Whether a power of e (to an exponent not known to be positive) or a
    // logarithm has an argument that vanishes at the point.  Where the 0 is
    // one the simplifier does not see (1 − sin(a)^2 − cos(a)^2), the
    // substituted product 0·(1 − sin(a)^2 − cos(a)^2)^-1 is 0 to it, and the
    // pole would be lost.
    bool is_hidden_zero(const Expression& node) {
        if (!near_.depends(node)) return false;
        const Expression* argument = nullptr;
        if (node.is_pow()) {
            std::optional<int> s = sign_of(substituted(node.exponent()));
            if (s && *s > 0) return false;
            argument = &node.base();
        } else if (node.is_function() && node.function_args().size() == 1 &&
                   has(node.function_id(), FunctionProperty::Logarithm)) {
            argument = &node.function_args().front();
        } else {
            return false;
        }
        Expression value = substituted(*argument);
        if (!is_value(value) || is_infinite(value)) return false;
        return vanishes(*argument, value) != Vanishing::No;
    }
    struct HiddenZero {
        PointLimit& limit;
        bool operator()(const Expression& node) { return limit.is_hidden_zero(node); }
    };

    Vanishing vanishes(const Expression& e, const Expression& value) { return near_.vanishes(e, value); }

    // A limit of a part, when it is decided: a value or ±∞.
    std::optional<Expression> decided_limit(const Expression& part, unsigned nesting) {
        Expression l = of(part, nesting + 1);
        if (is_unevaluated_limit(l) || !is_decided(l) || !is_value(l)) return std::nullopt;
        return l;
    }

    bool is_decided(const Expression& l) { return !near_.depends(l); }
    bool is_value(const Expression& e) { return near_.value_test().is_value(e); }

    Vanishing zero_limit(const Expression& l) { return is_infinite(l) ? Vanishing::No : vanishes(l, l); }

    // lim N/D where N tends to n ≠ 0 and D to 0: ±∞ with the sign of n
    // times that of D next to the point, where D keeps one sign there (the
    // order of its zero is even); undecided otherwise, or when a sign cannot
    // be told.
    Expression pole(const Expression& n, const Expression& numerator, const Expression& denominator) {
        Expression undecided_quotient = undecided(notation::over(numerator, denominator));
        std::optional<int> numerator_sign = is_infinite(n) ? sign_of_infinity(n) : sign_of(n);
        if (!numerator_sign || *numerator_sign == 0) return undecided_quotient;
        switch (near_.sign_of_real(denominator, limits::Sides::Both)) {
            case limits::SideSign::Positive: return signed_infinity(*numerator_sign);
            case limits::SideSign::Negative: return signed_infinity(-*numerator_sign);
            default: return undecided_quotient;
        }
    }

    // A product with factors that have no limit but stay bounded (sin(1/x),
    // sign(x)), whose other factors tend to 0, tends to 0.
    std::optional<Expression> bounded_times_vanishing(const Expression& g, unsigned nesting) {
        return limits::bounded_times_vanishing(
            g, [this](const Expression& e) { return near_.depends(e); },
            [this](const Expression& e) { return is_value(e); },
            [this](const Expression& e) { return near_.is_real(e); },
            [&](const Expression& e) { return decided_limit(e, nesting); },
            [this](const Expression& l) { return zero_limit(l) == Vanishing::Yes; });
    }

    // N/D with N or D singular at the point: from the limits of both.
    Expression of_quotient_of_limits(const Expression& numerator, const Expression& denominator,
                                     unsigned nesting) {
        Expression undecided_quotient = undecided(notation::over(numerator, denominator));
        std::optional<Expression> ln = decided_limit(numerator, nesting);
        std::optional<Expression> ld = decided_limit(denominator, nesting);
        if (!ln || !ld) return undecided_quotient;
        if (is_infinite(*ln) && is_infinite(*ld)) return of_ratio_of_derivatives(numerator, denominator, nesting);
        if (is_infinite(*ld)) return Expression::integer(0);
        switch (zero_limit(*ld)) {
            case Vanishing::Maybe: return undecided_quotient;
            case Vanishing::Yes:
                switch (zero_limit(*ln)) {
                    case Vanishing::Yes: return lhopital(numerator, denominator, nesting, 0);
                    case Vanishing::Maybe: return undecided_quotient;
                    case Vanishing::No: return pole(*ln, numerator, denominator);
                }
                break;
            case Vanishing::No: break;
        }
        if (is_infinite(*ln)) {
            std::optional<int> s = sign_of(*ld);
            if (!s || *s == 0) return undecided_quotient;
            return signed_infinity(sign_of_infinity(*ln) * *s);
        }
        return simplified_quotient(*ln, *ld);
    }

    // L'Hôpital's rule for ∞/∞: the limit of the quotient of the derivatives.
    Expression of_ratio_of_derivatives(const Expression& numerator, const Expression& denominator,
                                       unsigned nesting) {
        Expression dn = derivative(numerator, v_);
        Expression dd = derivative(denominator, v_);
        if (holds_unevaluated_derivative(dn) || holds_unevaluated_derivative(dd))
            return undecided(notation::over(numerator, denominator));
        return of_ratio(dn, dd, nesting);
    }

    // The limit of n/d taken afresh, once the quotient has cancelled what it can.
    Expression of_ratio(const Expression& n, const Expression& d, unsigned nesting) {
        return of(limits::distribute_integer_powers(simplified_quotient(n, d)), nesting + 1);
    }

    // Where substitution meets a singular value, the limits of the parts:
    // a function of a part that tends to ∞ or to a regular point, an
    // integer power, a sum or a product of parts with limits.
    std::optional<Expression> through_parts(const Expression& f, unsigned nesting) {
        switch (f.kind()) {
            case ExprKind::Function: return of_call(f, nesting);
            case ExprKind::Pow: return of_power(f, nesting);
            case ExprKind::Add: return of_sum(f, nesting);
            case ExprKind::Mul: return of_product(f, nesting);
            default: return std::nullopt;
        }
    }

    std::optional<Expression> of_call(const Expression& f, unsigned nesting) {
        if (f.function_args().size() != 1) return std::nullopt;
        const Expression& u = f.function_args().front();
        std::optional<Expression> l = decided_limit(u, nesting);
        if (!l) return std::nullopt;
        // The logarithm of what tends to 0 through positive values.
        if (has(f.function_id(), FunctionProperty::Logarithm) && !is_infinite(*l)) {
            switch (zero_limit(*l)) {
                case Vanishing::Yes:
                    if (limits::positive_next_to_point(u, v_, a_)) return signed_infinity(-1);
                    return std::nullopt;
                case Vanishing::Maybe: return std::nullopt;
                case Vanishing::No: break;
            }
        }
        return limits::limit_of_call(f, *l, near_.value_test());
    }

    std::optional<Expression> of_power(const Expression& f, unsigned nesting) {
        std::optional<Expression> lb = decided_limit(f.base(), nesting);
        std::optional<Expression> lp = decided_limit(f.exponent(), nesting);
        if (!lb || !lp) return std::nullopt;
        // 0 to a negative power: the side the base comes from decides.
        if (!is_infinite(*lp) && zero_limit(*lb) == Vanishing::Yes) {
            std::optional<int> s = sign_of(*lp);
            if (s && *s < 0)
                return limits::zero_to_negative_power(near_.sign_of_real(f.base(), limits::Sides::Both), *lp);
        }
        return limits::limit_of_power(*lb, *lp, near_.value_test());
    }

    std::optional<Expression> of_sum(const Expression& f, unsigned nesting) {
        ExprList term_limits;
        for (const Expression& term : f.operands()) {
            std::optional<Expression> l = decided_limit(term, nesting);
            if (!l) return std::nullopt;
            term_limits.push_back(std::move(*l));
        }
        return limits::limit_of_sum(term_limits, near_.value_test());
    }

    // A product without negative Integer powers.  A factor tending to 0
    // against one tending to ±∞ makes it a quotient for L'Hôpital's rule
    // (x·ln(x) = ln(x)/x^-1).
    std::optional<Expression> of_product(const Expression& f, unsigned nesting) {
        ExprList factor_limits;
        for (const Expression& factor : f.operands()) {
            std::optional<Expression> l = decided_limit(factor, nesting);
            if (!l) return std::nullopt;
            factor_limits.push_back(std::move(*l));
        }
        auto core_limit = [&](const ExprList& core, std::size_t zero, std::size_t infinite) -> std::optional<Expression> {
            for (const limits::ProductQuotient& q : limits::zero_times_infinity(core, zero, infinite)) {
                Expression answer = of_ratio_of_derivatives(q.numerator, q.denominator, nesting);
                if (!is_unevaluated_limit(answer) && is_decided(answer) && is_value(answer))
                    return answer;
            }
            return std::nullopt;
        };
        std::optional<Expression> product = limits::limit_of_product(f.operands(), factor_limits, core_limit);
        if (!product || !is_value(*product)) return std::nullopt;
        return product;
    }

    const Symbol& v_;
    const Expression& a_;
    limits::Continuation near_;
    limits::PartSearch<HiddenZero> hidden_zero_;
    NodeMemo<Expression> limits_;  // at each level of nesting
    NodeMemo<std::optional<Expression>> values_;
};

// The limit at −∞: at +∞ with v replaced by −v.
Expression limit_at_negative_infinity(const Expression& f, const Symbol& v, const Expression& a) {
    Expression reflected =
        substitute(f, SubstitutionMap{{std::string(v.text()),
                                       Expression::mul({Expression::integer(-1), Expression::symbol(v)})}});
    Expression answer = limit_at_infinity(reflected, v);
    if (is_unevaluated_limit(answer)) return unevaluated_limit(f, v, a);
    return answer;
}

}  // namespace

Expression limit(const Expression& f, const Symbol& v, const Expression& a) {
    if (tree_size_exceeds(f, kMaxLimitNodes)) return unevaluated_limit(f, v, a);
    // Substituting ∞ would only leave forms such as ∞^-1 behind.
    switch (limits::infinity_point_sign(a)) {
        case 1: return limit_at_infinity(f, v);
        case -1: return limit_at_negative_infinity(f, v, a);
        default: break;
    }
    PointLimit point(v, a);
    Expression answer = point.of(f, 0);
    if (is_unevaluated_limit(answer)) return answer;
    // An answer is a value: it does not depend on v and holds no ∞
    // arithmetic and nothing singular.
    if (!limits::is_decided(answer, v) || !limits::is_value(answer)) return unevaluated_limit(f, v, a);
    return limits::settled_value(answer);
}

Expression limit_substitute_point(const Expression& e, const Symbol& v, const Expression& a) {
    return substitute_symbol(e, v, a, limits::kPointSubstitution);
}

Expression limit_of_quotient(const Expression& numerator, const Expression& denominator, const Symbol& v,
                             const Expression& a) {
    return PointLimit(v, a).of_quotient(numerator, denominator, 0);
}

Expression lhopital_limit(const Expression& numerator, const Expression& denominator, const Symbol& v,
                          const Expression& a, unsigned depth) {
    return PointLimit(v, a).lhopital(numerator, denominator, 0, depth);
}

Expression special_limit(const Expression& f, const Symbol& v, const Expression& a) {
    if (f.is_mul() && f.operands().size() == 2 && a.is_zero()) {
        auto sine_over_argument = [](const Expression& sine, const Expression& reciprocal) {
            return is_call(sine, FunctionId::Sin) && sine.function_args().size() == 1 && reciprocal.is_pow() &&
                   reciprocal.base() == sine.function_args().front() && reciprocal.exponent().is_integer(-1);
        };
        const Expression& p = f.operands()[0];
        const Expression& q = f.operands()[1];
        if (sine_over_argument(p, q) || sine_over_argument(q, p)) return Expression::integer(1);
    }
    return unevaluated_limit(f, v, a);
}

}  // namespace zentrope
