#pragma once
// The operands of one sum or product, indexed so that the operands a
// pattern could match are found without comparing the pattern with every
// operand: by head (kind, operand count, call name) for sums, products,
// powers and calls of patterns, and by a hash that equal expressions share
// for exact patterns and bound wildcards.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/expression/expression.hpp"
#include "pattern/matching/engine/pattern.hpp"

namespace zentrope {

class OperandIndex {
public:
    explicit OperandIndex(const ExprList& operands) : operands_(operands) {}

    // The operands that could match `p` under `bindings`, in operand order:
    // for an unbound wildcard all of them; for a bound one those equal to its
    // value; for an exact pattern those equal to its expression; for the
    // other patterns those whose head agrees (a sum or product of as many
    // operands, a power, a call of that name and arity).
    std::vector<std::uint32_t> could_match(const Pattern& p, const PatternBindings& bindings);

private:
    using Buckets = std::unordered_map<std::uint64_t, std::vector<std::uint32_t>>;

    std::vector<std::uint32_t> equal_to(const Expression& value);
    template <typename Key, typename Keep>
    std::vector<std::uint32_t> lookup(Buckets& buckets, Key key, std::uint64_t wanted, Keep keep);

    const ExprList& operands_;
    Buckets by_head_;      // built on first use
    Buckets by_equality_;  // built on first use
};

}  // namespace zentrope
