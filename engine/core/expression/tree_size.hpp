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

inline std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

// A total over e written out as a tree, every shared subtree counted in each
// place it holds, found in time linear in the graph (a shared node is
// totalled once).  `own(node)` is what a node adds besides its children;
// `each_child(node, add)` calls add(child, times) for each child that
// counts, with how many times it counts there (a scalar matrix reads its one
// value at every position).  Saturates at the largest 64-bit value.
// `totals` keeps the totals of shared nodes; a caller that measures several
// trees sharing nodes passes the same one to measure each node once in all.
template <typename Own, typename EachChild>
std::uint64_t tree_total(const Expression& root, Own&& own, EachChild&& each_child,
                         SharedNodeMemo<std::uint64_t>& totals) {
    struct Counted {
        const Expression* node;
        std::uint64_t times;
    };
    struct Frame {
        Counted counted;
        std::uint64_t total;
        std::size_t children_from;  // where its children wait in `waiting`
    };
    std::vector<Frame> frames;
    std::vector<Counted> waiting;
    std::uint64_t result = 0;
    auto add_to_parent = [&](std::uint64_t total, std::uint64_t times) {
        std::uint64_t& parent = frames.empty() ? result : frames.back().total;
        parent = saturating_add(parent, saturating_product(total, times));
    };
    auto enter = [&](Counted c) {
        if (const std::uint64_t* known = totals.find(*c.node)) return add_to_parent(*known, c.times);
        const std::uint64_t own_total = own(*c.node);
        const std::size_t from = waiting.size();
        each_child(*c.node, [&](const Expression& child, std::uint64_t times) {
            if (times > 0) waiting.push_back({&child, times});
        });
        if (waiting.size() == from) return add_to_parent(own_total, c.times);
        frames.push_back({c, own_total, from});
    };
    enter({&root, 1});
    while (!frames.empty()) {
        poll_stop_request();
        if (waiting.size() > frames.back().children_from) {
            const Counted child = waiting.back();
            waiting.pop_back();
            enter(child);
            continue;
        }
        const Frame done = frames.back();
        frames.pop_back();
        totals.remember(*done.counted.node, done.total);
        add_to_parent(done.total, done.counted.times);
    }
    return result;
}

template <typename Own, typename EachChild>
std::uint64_t tree_total(const Expression& root, Own&& own, EachChild&& each_child) {
    SharedNodeMemo<std::uint64_t> totals;
    return tree_total(root, own, each_child, totals);
}

// The size of e written out as a tree: tree_total where
// `children_written(node)` children count once each, the first ones in
// declaration order.
template <typename Own, typename ChildrenWritten>
std::uint64_t written_size(const Expression& root, Own&& own, ChildrenWritten&& children_written,
                           SharedNodeMemo<std::uint64_t>& sizes) {
    auto each_child = [&](const Expression& node, auto&& add) {
        std::size_t count = children_written(node);
        if (count == 0) return;
        for_each_child(node, [&](const Expression& child) {
            if (count > 0) {
                add(child, 1);
                --count;
            }
        });
    };
    return tree_total(root, own, each_child, sizes);
}

template <typename Own, typename ChildrenWritten>
std::uint64_t written_size(const Expression& root, Own&& own, ChildrenWritten&& children_written) {
    SharedNodeMemo<std::uint64_t> sizes;
    return written_size(root, own, children_written, sizes);
}

}  // namespace zentrope
