#pragma once
// Flattening nested sums and products: operands of the given kind are
// spliced into their parent's list, depth first and left to right, with an
// explicit stack, so a left-nested chain of any length costs no native stack.

#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

// Calls `leaf` on every operand that is not itself of kind `nested`, in order.
template <typename Leaf>
void for_each_spliced_operand(const ExprList& operands, ExprKind nested, Leaf&& leaf) {
    std::vector<const Expression*> pending;
    for (auto it = operands.rbegin(); it != operands.rend(); ++it) pending.push_back(&*it);
    while (!pending.empty()) {
        const Expression& operand = *pending.back();
        pending.pop_back();
        if (operand.kind() == nested) {
            const ExprList& inner = operand.operands();
            for (auto it = inner.rbegin(); it != inner.rend(); ++it) pending.push_back(&*it);
        } else {
            leaf(operand);
        }
    }
}

}  // namespace zentrope

namespace zentrope {

// The operands of a sum or product with nested sums (products) spliced in:
// a canonical term c·(x·y) reads as the factors c, x, y.
inline ExprList spliced_operands(const Expression& e) {
    ExprList flat;
    flat.reserve(e.operands().size());
    for_each_spliced_operand(e.operands(), e.kind(), [&](const Expression& operand) { flat.push_back(operand); });
    return flat;
}

}  // namespace zentrope
