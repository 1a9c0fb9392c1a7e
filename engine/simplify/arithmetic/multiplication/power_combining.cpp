// Merging the factors of a product that share a base: x·x^a·x^b = x^(1+a+b).
#include <algorithm>
#include <functional>
#include <string_view>
#include <optional>
#include <vector>

#include "core/expression/exact_numbers.hpp"
#include "functions/registry/function_id.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/helpers/key_index.hpp"
#include "simplify/arithmetic/helpers/numeric_fold.hpp"
#include "simplify/arithmetic/helpers/undefined_values.hpp"

namespace zentrope {
namespace {

// The factors that share one base, the first of them opening the group.
struct BaseGroup {
    Expression* first_factor;
    std::vector<const Expression*> later_factors;
};

// exp(q) for an exact number q: the calls that stand for e^q.
bool is_exp_of_exact_number(const Expression& factor) {
    if (!is_call(factor, FunctionId::Exp) || factor.function_args().size() != 1) return false;
    const Expression& q = factor.function_args().front();
    return q.is_number() && !q.as_number().is_float() && is_foldable_number(q);
}

// exp(q)^n of exact numbers q and n: (e^q)^n, which is e^(q·n) since e^q is
// positive, so that it merges with exp(q) as x^-1 does with x
// (exp(1/2)/exp(1/2) is 1).
bool is_power_of_exp_of_exact_number(const Expression& factor) {
    if (!factor.is_pow() || !is_exp_of_exact_number(factor.base())) return false;
    const Expression& n = factor.exponent();
    return n.is_number() && !n.as_number().is_float() && is_foldable_number(n);
}

const Expression& constant_e() {
    static const Expression* const e = new Expression(Expression::constant(MathConstant::E));  // never destroyed
    return *e;
}

// A lone factor as combine_powers gives it: a factor to the exponent 1 is
// its base, a power is simplify_power of its own base and exponent (which a
// canonical power is already).  `kept` tells whether that is the factor.
Expression lone_factor(Expression& factor, bool& kept) {
    if (!factor.is_pow()) return std::move(factor);
    kept = false;
    if (factor.exponent().is_integer(1)) return factor.base();
    if (factor.has_flag(Expression::Canonical)) {
        kept = true;
        return std::move(factor);
    }
    return factor.simplify();
}

Expression merged_factor(BaseGroup& group, bool& kept) {
    if (group.later_factors.empty()) return lone_factor(*group.first_factor, kept);
    kept = false;
    ExprList exponents;
    exponents.reserve(1 + group.later_factors.size());
    exponents.push_back(power_exponent_of(*group.first_factor));
    for (const Expression* factor : group.later_factors) exponents.push_back(power_exponent_of(*factor));
    return power_of_exponents(power_base_of(*group.first_factor), exponents);
}

}  // namespace

const Expression& power_base_of(const Expression& factor) {
    if (factor.is_pow()) return is_power_of_exp_of_exact_number(factor) ? constant_e() : factor.base();
    return is_exp_of_exact_number(factor) ? constant_e() : factor;
}

Expression power_exponent_of(const Expression& factor) {
    if (is_power_of_exp_of_exact_number(factor))
        return simplify_multiplication({factor.base().function_args().front(), factor.exponent()});
    if (factor.is_pow()) return factor.exponent();
    return is_exp_of_exact_number(factor) ? factor.function_args().front() : shared_one();
}

// The structure hash: bases equal by == share it, and unequal bases rarely
// do, so a product of many different deep bases (the factors of a chain
// rule) needs no tree walks to find that nothing merges.
std::size_t power_base_key(const Expression& e) { return e.structure_hash(); }

Expression power_of_exponents(const Expression& base, const ExprList& exponents) {
    Expression exponent = simplify_addition(exponents);
    if (exponent.is_integer(1)) return base;
    return merged_power(base, exponent);
}

Expression merged_power(const Expression& base, const Expression& exponent) {
    if (exponent.is_number() && exponent.as_number().is_exactly(0) && is_unbounded(base)) return Expression::undefined();
    return simplify_power(base, exponent);
}

CombinedFactors combine_powers(ExprList factors) {
    CombinedFactors combined;
    ExprList& result = combined.factors;
    result.reserve(factors.size());
    std::vector<BaseGroup> groups;
    groups.reserve(factors.size());
    // A short product is grouped by a linear scan; a long one through an index.
    constexpr std::size_t kIndexFrom = 16;
    std::optional<KeyIndex> index;
    if (factors.size() >= kIndexFrom) index.emplace(factors.size());
    auto find_group = [&](const Expression& base) -> BaseGroup* {
        const std::size_t key = power_base_key(base);
        auto same = [&](std::size_t g) {
            const Expression& other = power_base_of(*groups[g].first_factor);
            return power_base_key(other) == key && other == base;
        };
        if (index) {
            if (std::optional<std::size_t> g = index->find(key, same)) return &groups[*g];
            index->insert(key, groups.size());
            return nullptr;
        }
        for (std::size_t g = 0; g < groups.size(); ++g)
            if (same(g)) return &groups[g];
        return nullptr;
    };
    for (Expression& factor : factors) {
        if (factor.is_number()) {
            result.push_back(std::move(factor));
            continue;
        }
        if (BaseGroup* group = find_group(power_base_of(factor)))
            group->later_factors.push_back(&factor);
        else
            groups.push_back({&factor, {}});
    }
    for (BaseGroup& group : groups) {
        bool kept = true;
        result.push_back(merged_factor(group, kept));
        combined.kept_every_factor &= kept;
    }
    return combined;
}

}  // namespace zentrope
