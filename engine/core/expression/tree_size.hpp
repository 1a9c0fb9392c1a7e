#pragma once
// How large a tree is, by walks that keep their own stack (any depth).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/expression/expression.hpp"
#include "core/expression/shared_nodes.hpp"
#include "core/guard/stop_request.hpp"

namespace zentrope {

// Whether e has more than `limit` nodes counted as a tree (a subtree held in
// several places counts each time, as a walk over it visits it), every kind
// of node entered.  Stops counting once past the limit.
bool tree_size_exceeds(const Expression& e, std::size_t limit);

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

// The size of e written out as a tree, every shared subtree counted in each
// place it holds, found in time linear in the graph (a shared node is sized
// once).  `own(node)` is what a node adds besides its children;
// `children_written(node)` how many of its children count, the first ones
// in declaration order.  Saturates at the largest 64-bit value.  `sizes`
// keeps the sizes of shared nodes; a caller that measures several trees
// sharing nodes passes the same one to measure each node once in all.
template <typename Own, typename ChildrenWritten>
std::uint64_t written_size(const Expression& root, Own&& own, ChildrenWritten&& children_written,
                           SharedNodeMemo<std::uint64_t>& sizes) {
    struct Frame {
        const Expression* node;
        std::uint64_t total;
        std::size_t children_from;  // where its children wait in `waiting`
    };
    std::vector<Frame> frames;
    std::vector<const Expression*> waiting;
    std::uint64_t result = 0;
    auto add_to_parent = [&](std::uint64_t size) {
        std::uint64_t& total = frames.empty() ? result : frames.back().total;
        total = saturating_add(total, size);
    };
    auto enter = [&](const Expression& e) {
        if (const std::uint64_t* known = sizes.find(e)) return add_to_parent(*known);
        const std::uint64_t own_size = own(e);
        std::size_t count = children_written(e);
        if (count == 0) return add_to_parent(own_size);
        const std::size_t from = waiting.size();
        for_each_child(e, [&](const Expression& child) {
            if (count > 0) {
                waiting.push_back(&child);
                --count;
            }
        });
        if (waiting.size() == from) return add_to_parent(own_size);
        frames.push_back({&e, own_size, from});
    };
    enter(root);
    while (!frames.empty()) {
        poll_stop_request();
        if (waiting.size() > frames.back().children_from) {
            const Expression* child = waiting.back();
            waiting.pop_back();
            enter(*child);
            continue;
        }
        const Frame done = frames.back();
        frames.pop_back();
        sizes.remember(*done.node, done.total);
        add_to_parent(done.total);
    }
    return result;
}

template <typename Own, typename ChildrenWritten>
std::uint64_t written_size(const Expression& root, Own&& own, ChildrenWritten&& children_written) {
    SharedNodeMemo<std::uint64_t> sizes;
    return written_size(root, own, children_written, sizes);
}

}  // namespace zentrope
