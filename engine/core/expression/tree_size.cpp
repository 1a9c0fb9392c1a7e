/*
 * Counts an expression's nodes as a tree with its own stack, so any depth works, and stops once
 * the count passes the limit.
 */
#include "core/expression/tree_size.hpp"
#include "core/guard/stop_request.hpp"

#include <vector>

namespace zentrope {

bool tree_size_exceeds(const Expression& e, std::size_t limit) {
    std::vector<const Expression*> pending{&e};
    std::size_t count = 0;
    while (!pending.empty()) {
        poll_stop_request();
        const Expression& node = *pending.back();
        pending.pop_back();
        // Counting the root first means a limit of 0 is exceeded at once; a shared subtree is
        // pushed and counted again wherever it is held.
        if (++count > limit) return true;
        for_each_child(node, [&](const Expression& child) { pending.push_back(&child); });
    }
    return false;
}

}  // namespace zentrope
