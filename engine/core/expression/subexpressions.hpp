#pragma once
// Walks over a tree that keep their own stack, so trees of any depth are
// fine: searching its arithmetic part (an expression, the operands of its
// sums and products, the bases and exponents of its powers and, where asked,
// the arguments of its calls; other kinds of node are visited but not
// entered), and measuring its size.

#include <cstddef>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

enum class CallArguments : bool { Skipped, Searched };

// Whether `found` holds for some node reached that way; stops at the first.
template <typename Found>
bool any_arithmetic_subexpression(const Expression& e, CallArguments calls, Found&& found) {
    std::vector<const Expression*> pending{&e};
    while (!pending.empty()) {
        const Expression& node = *pending.back();
        pending.pop_back();
        if (found(node)) return true;
        switch (node.kind()) {
            case ExprKind::Add:
            case ExprKind::Mul:
                for (const Expression& operand : node.operands()) pending.push_back(&operand);
                break;
            case ExprKind::Pow:
                pending.push_back(&node.exponent());
                pending.push_back(&node.base());
                break;
            case ExprKind::Function:
                if (calls == CallArguments::Searched)
                    for (const Expression& arg : node.function_args()) pending.push_back(&arg);
                break;
            default: break;
        }
    }
    return false;
}

// Whether e has more than `limit` nodes counted as a tree (a subtree held in
// several places counts each time, as a walk over it visits it), every kind
// of node entered.  Stops counting once past the limit.
bool tree_size_exceeds(const Expression& e, std::size_t limit);

}  // namespace zentrope
