#include "educational/explain_simplification.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/expression/display.hpp"
#include "core/expression/exact_numbers.hpp"
#include "functions/registry/function_id.hpp"
#include "simplify/arithmetic/helpers/undefined_values.hpp"

namespace zentrope::step_by_step {
namespace {

using Rewrite = std::optional<std::pair<Expression, Step>>;

// A step of this explainer: its own rule name, the expression it shows, no LaTeX.
Step explainer_step(std::string_view title, std::string_view description, std::string_view rule, Expression shown) {
    Step step = Step::new_(title, description);
    step.rule_applied = rule;
    step.expression = std::move(shown);
    return step;
}

// A rewrite to `result`, explained by `reason` and the result on a second line.
Rewrite rewrite(Expression result, std::string_view title, std::string_view reason, std::string_view rule) {
    std::string description = std::string(reason) + "\nResult: " + fmt_display(result);
    Step step = explainer_step(title, description, rule, result);
    return std::pair{std::move(result), std::move(step)};
}

// The passes work on machine integers only (other numbers are left as they
// are), but add and multiply them exactly: a result beyond 64 bits is a
// BigInteger, never a wrapped-around value.
bool is_machine_integer(const Expression& e) { return e.is_number() && e.as_number().is_integer(); }
std::int64_t machine_integer(const Expression& e) { return e.as_number().as_integer(); }
Expression integer_expression(const ExactInteger& value) { return Expression::number(value.to_number()); }

// Of a product's factors: the product of its machine-integer factors, how
// many there were, and the other factors in order.
struct SplitFactors {
    ExactInteger coefficient{1};
    std::size_t integer_count = 0;
    ExprList rest;
};

SplitFactors split_integer_factors(const ExprList& factors) {
    SplitFactors split;
    for (const Expression& factor : factors) {
        if (is_machine_integer(factor)) {
            split.coefficient.multiply(machine_integer(factor));
            ++split.integer_count;
        } else {
            split.rest.push_back(factor);
        }
    }
    return split;
}

// `items` as one expression: the item itself when there is one, otherwise
// `make` of the list, or `empty` for none.
template <typename Make>
Expression gathered(ExprList items, Expression empty, Make make) {
    if (items.empty()) return empty;
    if (items.size() == 1) return std::move(items.front());
    return make(std::move(items));
}

// ---- Like terms ----

// Terms that count as alike: a lone symbol, or products with the same
// non-integer factors in the same order.  A symbol x and a product 2*x are
// kept apart, and so are two symbols of one name but different types.
struct LikeTermGroup {
    bool of_symbol;
    ExprList key;
    struct Member {
        ExactInteger coefficient;
        Expression expression;
    };
    std::vector<Member> members;
};

class LikeTermGroups {
public:
    void add(bool of_symbol, ExprList key, ExactInteger coefficient, Expression expression) {
        std::uint64_t hash = key_hash(of_symbol, key);
        auto [first, last] = index_.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            LikeTermGroup& group = groups_[it->second];
            if (group.of_symbol == of_symbol && same_key(group.key, key)) {
                group.members.push_back({coefficient, std::move(expression)});
                return;
            }
        }
        index_.emplace(hash, groups_.size());
        groups_.push_back({of_symbol, std::move(key), {{coefficient, std::move(expression)}}});
    }

    bool any_combines() const {
        return std::any_of(groups_.begin(), groups_.end(), [](const LikeTermGroup& g) { return g.members.size() > 1; });
    }
    // In the order each group's first member appeared.
    const std::vector<LikeTermGroup>& groups() const { return groups_; }

private:
    static std::uint64_t key_hash(bool of_symbol, const ExprList& key) {
        std::uint64_t hash = of_symbol ? 0x9e3779b97f4a7c15ULL : 0;
        for (const Expression& e : key) hash = (hash ^ e.structure_hash()) * 0x100000001b3ULL;
        return hash;
    }
    static bool same_key(const ExprList& a, const ExprList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const Expression& x, const Expression& y) { return same_structural_text(x, y); });
    }

    std::vector<LikeTermGroup> groups_;
    std::unordered_multimap<std::uint64_t, std::size_t> index_;
};

// Terms without bound or without a value never cancel to 0: ∞ - ∞ and
// undefined - undefined are undefined.
bool can_cancel(const Expression& e) {
    if (is_undefined_value(e) || is_unbounded(e)) return false;
    return !e.is_mul() || !absorbing_undefined(e.operands());
}

ExactInteger coefficient_sum(const LikeTermGroup& group) {
    ExactInteger sum(0);
    for (const auto& member : group.members) sum.add(member.coefficient.value());
    return sum;
}

// A group's contribution: c*e for one member, the members' coefficient sum
// times the first member's expression for several, nothing when they cancel.
void append_group(ExprList& terms, const LikeTermGroup& group) {
    const auto& first = group.members.front();
    const ExactInteger sum = group.members.size() == 1 ? first.coefficient : coefficient_sum(group);
    if (group.members.size() > 1 && sum.is_zero()) {
        if (!can_cancel(first.expression)) terms.push_back(Expression::undefined());
        return;
    }
    if (sum.is_one()) {
        terms.push_back(first.expression);
        return;
    }
    terms.push_back(Expression::make_mul({integer_expression(sum), first.expression}));
}

Rewrite combine_like_terms(const ExprList& terms) {
    ExactInteger constant(0);
    LikeTermGroups groups;
    ExprList set_aside;
    for (const Expression& term : terms) {
        if (is_machine_integer(term)) {
            constant.add(machine_integer(term));
        } else if (term.is_symbol()) {
            groups.add(true, {term}, ExactInteger(1), term);
        } else if (term.is_mul()) {
            SplitFactors split = split_integer_factors(term.operands());
            if (split.rest.empty()) {
                constant.add(split.coefficient.value());
            } else {
                Expression rest = Expression::make_mul(split.rest);
                groups.add(false, std::move(split.rest), split.coefficient, std::move(rest));
            }
        } else {
            set_aside.push_back(term);
        }
    }
    if (!groups.any_combines()) return std::nullopt;
    ExprList combined;
    for (const LikeTermGroup& group : groups.groups()) append_group(combined, group);
    if (!constant.is_zero()) combined.push_back(integer_expression(constant));
    combined.insert(combined.end(), set_aside.begin(), set_aside.end());
    // Everything cancelled: the sum is 0, which the narrative must say.
    Expression result = gathered(std::move(combined), Expression::integer(0), Expression::make_add);
    return rewrite(std::move(result), "Combine Like Terms", "Identify and combine like terms", "Combine Like Terms");
}

// ---- Identities and the zero factor ----

// The operands without those equal to the machine integer `identity`;
// nothing when there is none to remove.
std::optional<ExprList> without_identity(const ExprList& operands, std::int64_t identity) {
    ExprList kept;
    for (const Expression& e : operands)
        if (!e.is_integer(identity)) kept.push_back(e);
    if (kept.size() == operands.size()) return std::nullopt;
    return kept;
}

Rewrite remove_additive_identity(const ExprList& terms) {
    std::optional<ExprList> kept = without_identity(terms, 0);
    if (!kept) return std::nullopt;
    return rewrite(gathered(std::move(*kept), Expression::integer(0), Expression::make_add), "Apply Identity Rules",
                   "Remove additive identity (+ 0)", "Identity Rules");
}

Rewrite remove_multiplicative_identity(const ExprList& factors) {
    std::optional<ExprList> kept = without_identity(factors, 1);
    if (!kept) return std::nullopt;
    return rewrite(gathered(std::move(*kept), Expression::integer(1), Expression::make_mul), "Apply Identity Rules",
                   "Remove multiplicative identity (* 1)", "Identity Rules");
}

// A factor that a zero does not swallow, as in the simplifier: a value
// without bound (0·∞ is undefined), an undefined value, or a call of
// undefined with arguments.
bool resists_zero(const Expression& factor) {
    return is_unbounded(factor) || is_undefined_value(factor) || is_call(factor, FunctionId::Undefined);
}

Rewrite apply_zero_property(const ExprList& factors) {
    if (std::none_of(factors.begin(), factors.end(), [](const Expression& f) { return f.is_integer(0); }))
        return std::nullopt;
    if (std::any_of(factors.begin(), factors.end(), resists_zero)) return std::nullopt;
    return rewrite(Expression::integer(0), "Zero Property", "Any expression multiplied by 0 equals 0", "Zero Property");
}

// ---- Coefficients ----

// The product of the machine-integer factors, in front of the other factors.
Expression with_coefficients_multiplied(SplitFactors split) {
    if (split.rest.empty()) return integer_expression(split.coefficient);
    if (split.coefficient.is_one())
        return gathered(std::move(split.rest), Expression::integer(1), Expression::make_mul);
    split.rest.insert(split.rest.begin(), integer_expression(split.coefficient));
    return Expression::make_mul(std::move(split.rest));
}

Rewrite multiply_coefficients(const ExprList& factors) {
    SplitFactors split = split_integer_factors(factors);
    if (split.integer_count == 0 || factors.size() < 2) return std::nullopt;
    return rewrite(with_coefficients_multiplied(std::move(split)), "Multiply Coefficients",
                   "Multiply numeric coefficients together", "Coefficient Multiplication");
}

// ---- Powers ----

// x^1 = x, x^0 = 1, 1^n = 1 on one power.  As in the simplifier, an undefined
// base or exponent stays undefined, also to the power 0.
Rewrite power_rule(const Expression& power) {
    const Expression& base = power.base();
    const Expression& exponent = power.exponent();
    if (is_undefined_value(base) || is_undefined_value(exponent)) return std::nullopt;
    if (exponent.is_integer(1))
        return rewrite(base, "Power Rule: x^1 = x", "Any expression to the power of 1 equals itself", "Power Rules");
    if (exponent.is_integer(0))
        return rewrite(Expression::integer(1), "Power Rule: x^0 = 1", "Any expression to the power of 0 equals 1",
                       "Power Rules");
    if (base.is_integer(1))
        return rewrite(Expression::integer(1), "Power Rule: 1^n = 1", "1 to any power equals 1", "Power Rules");
    return std::nullopt;
}

// The first power factor a rule applies to, replaced in place.
Rewrite power_rule_in_product(const ExprList& factors) {
    for (std::size_t i = 0; i < factors.size(); ++i) {
        if (!factors[i].is_pow()) continue;
        Rewrite inner = power_rule(factors[i]);
        if (!inner) continue;
        ExprList replaced = factors;
        replaced[i] = std::move(inner->first);
        return rewrite(Expression::make_mul(std::move(replaced)), "Simplify Power in Product",
                       "Apply power rule in multiplication", "Power Rules");
    }
    return std::nullopt;
}

// ---- The sweep ----

// Pushes the step and moves on when a pass changed the expression.
bool accept(Rewrite rewritten, Expression& current, std::vector<Step>& steps) {
    if (!rewritten || rewritten->first == current) return false;
    current = std::move(rewritten->first);
    steps.push_back(std::move(rewritten->second));
    return true;
}

Rewrite sum_or_product_identities(const Expression& current) {
    if (current.is_add()) return remove_additive_identity(current.operands());
    if (!current.is_mul()) return std::nullopt;
    if (Rewrite zero = apply_zero_property(current.operands())) return zero;
    return remove_multiplicative_identity(current.operands());
}

// One sweep of the passes in their fixed order; true when one of them
// changed `current` (the next sweep then starts from the first pass).
bool sweep(Expression& current, std::vector<Step>& steps) {
    if (current.is_add() && accept(combine_like_terms(current.operands()), current, steps)) return true;
    if (accept(sum_or_product_identities(current), current, steps)) return true;
    if (accept(explain_power_rules(current), current, steps)) return true;
    return current.is_mul() && accept(multiply_coefficients(current.operands()), current, steps);
}

}  // namespace

std::optional<std::pair<Expression, Step>> explain_power_rules(const Expression& e) {
    if (e.is_pow()) return power_rule(e);
    if (e.is_mul()) return power_rule_in_product(e.operands());
    return std::nullopt;
}

StepByStepExplanation explain_simplification(const Expression& e) {
    std::vector<Step> steps;
    steps.push_back(explainer_step("Given Expression", "Simplify: " + fmt_display(e), "Initial", e));
    Expression current = e;
    while (sweep(current, steps)) {
    }
    steps.push_back(explainer_step("Final Simplified Form", "Fully simplified: " + fmt_display(current), "Final", current));
    const std::size_t rewrites = steps.size() - 2;
    return StepByStepExplanation{std::move(steps), {"Simplification"}, e, std::move(current), rewrites};
}

}  // namespace zentrope::step_by_step
