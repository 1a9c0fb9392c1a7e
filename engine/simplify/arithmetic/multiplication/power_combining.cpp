// Merging the factors of a product that share a base: x·x^a·x^b = x^(1+a+b).
#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/helpers/undefined_values.hpp"

namespace zentrope {
namespace {

struct BaseGroup {
    Expression base;
    ExprList exponents;
    const Expression* first_factor;  // the factor that opened the group
};

}  // namespace

// The structure hash: bases equal by == share it, and unequal bases rarely
// do, so a product of many different deep bases (the factors of a chain
// rule) needs no tree walks to find that nothing merges.
std::size_t power_base_key(const Expression& e) { return e.structure_hash(); }

namespace {

Expression merged_factor(const BaseGroup& group) {
    if (group.exponents.size() == 1) {
        if (group.exponents.front().is_integer(1)) return group.base;
        // A lone power is simplify_power of its own base and exponent.
        return group.first_factor->simplify();
    }
    return power_of_exponents(group.base, group.exponents);
}

}  // namespace

Expression power_of_exponents(const Expression& base, const ExprList& exponents) {
    Expression exponent = simplify_addition(exponents);
    if (exponent.is_integer(1)) return base;
    return merged_power(base, exponent);
}

Expression merged_power(const Expression& base, const Expression& exponent) {
    if (exponent.is_number() && exponent.as_number().is_exactly(0) && is_unbounded(base)) return Expression::undefined();
    return simplify_power(base, exponent);
}

ExprList combine_powers(ExprList factors) {
    ExprList numbers;
    std::vector<BaseGroup> groups;
    std::unordered_map<std::size_t, std::vector<std::size_t>> candidates;
    for (const Expression& factor : factors) {
        if (factor.is_number()) {
            numbers.push_back(factor);
            continue;
        }
        const Expression& base = factor.is_pow() ? factor.base() : factor;
        Expression exponent = factor.is_pow() ? factor.exponent() : Expression::integer(1);
        std::vector<std::size_t>& same_hash = candidates[power_base_key(base)];
        auto match = std::find_if(same_hash.begin(), same_hash.end(),
                                  [&](std::size_t g) { return groups[g].base == base; });
        if (match != same_hash.end()) {
            groups[*match].exponents.push_back(std::move(exponent));
        } else {
            same_hash.push_back(groups.size());
            groups.push_back({base, {std::move(exponent)}, &factor});
        }
    }
    ExprList result = std::move(numbers);
    result.reserve(result.size() + groups.size());
    for (const BaseGroup& group : groups) result.push_back(merged_factor(group));
    return result;
}

}  // namespace zentrope
