#pragma once
// Trees share nodes: a copy is a pointer copy, so a result can hold one
// subtree in many places (every entry of an elimination refers to the rows
// before it).  Such a graph can be small while the tree it stands for is
// astronomically large, so a walk that rebuilds or measures a tree keeps
// what it made for each shared node and reuses it when the node comes
// again: its cost is then linear in the graph, not in the tree.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/expression/expression.hpp"

namespace zentrope {

// Whether more than one handle holds the node of `e`.  Only such a node can
// be met twice in one walk: a node held once is reached through its one
// holder, as often as that holder is.
inline bool is_shared_node(const Expression& e) {
    return detail::Node::of(e).refcount.load(std::memory_order_relaxed) > 1;
}

// Walks of ordinary trees meet few nodes twice, and the table costs about as
// much per node as the work it saves there: the first visits of a walk are
// not recorded.  A graph whose tree is exponentially larger than itself is
// recorded from then on, after a bounded amount of repeated work.
inline constexpr std::size_t kUnrecordedVisits = 4096;

// The shared nodes a search has entered, so that it enters each once: what
// it looks for is not below a node it has already searched.  The searched
// root must outlive the set (it holds every node met).
class SeenNodes {
public:
    // False when `e` is a shared node entered before; records it otherwise.
    bool first_visit(const Expression& e) {
        if (unrecorded_ > 0) {
            --unrecorded_;
            return true;
        }
        if (!is_shared_node(e)) return true;
        return seen_.insert(e.identity()).second;
    }

private:
    std::size_t unrecorded_ = kUnrecordedVisits;
    std::unordered_set<const void*> seen_;
};

// The pairs of nodes a walk over two graphs side by side (a comparison) has
// entered, so that it enters each pair once: a pair comes again only through
// a shared node on one side, and what the walk learns below it is the same
// each time.  Both roots must outlive the set.
class SeenNodePairs {
public:
    // False when the pair (a, b), one of them shared, was entered before;
    // records it otherwise.
    bool first_visit(const detail::Node& a, const detail::Node& b) {
        if (unrecorded_ > 0) {
            --unrecorded_;
            return true;
        }
        if (a.refcount.load(std::memory_order_relaxed) <= 1 && b.refcount.load(std::memory_order_relaxed) <= 1)
            return true;
        return recorded(&a, &b);
    }
    bool first_visit(const Expression& a, const Expression& b) {
        return first_visit(detail::Node::of(a), detail::Node::of(b));
    }

private:
    struct PairHash {
        std::size_t operator()(const std::pair<const void*, const void*>& p) const {
            const std::hash<const void*> hash;
            return hash(p.first) * 0x9E3779B97F4A7C15u ^ hash(p.second);
        }
    };
    using Pairs = std::unordered_set<std::pair<const void*, const void*>, PairHash>;

    // Out of line, and the table made only here: the comparisons of
    // ordinary trees, which never get this far, neither build nor free one.
    [[gnu::noinline]] bool recorded(const void* a, const void* b) {
        if (!seen_) seen_ = std::make_unique<Pairs>();
        return seen_->insert({a, b}).second;
    }

    std::size_t unrecorded_ = kUnrecordedVisits;
    std::unique_ptr<Pairs> seen_;
};

// Values kept by node.  Each entry holds its node, so that no other node
// can take its address while the table lives.  Out of line: the walks that
// keep a table recurse through its callers, and its code kept apart keeps
// their frames as small as they were without it (deep trees reach as deep).
template <typename Value>
class NodeTable {
public:
    [[gnu::noinline]] const Value* find(const Expression& e) const {
        auto it = values_.find(e.identity());
        return it == values_.end() ? nullptr : &it->second.second;
    }
    [[gnu::noinline]] void remember(const Expression& e, const Value& value) {
        values_.insert_or_assign(e.identity(), std::pair<Expression, Value>(e, value));
    }
    bool empty() const { return values_.empty(); }

private:
    std::unordered_map<const void*, std::pair<Expression, Value>> values_;
};

// What one walk made for the shared nodes it met, keyed by node.  Nodes held
// once are never stored: they cannot come again.  Each lookup counts as a
// visit; the first kUnrecordedVisits find nothing and store nothing.
template <typename Value>
class SharedNodeMemo {
public:
    // Inline only the countdown and the test for sharing (the table is out
    // of line).
    const Value* find(const Expression& e) {
        if (unrecorded_ > 0) {
            --unrecorded_;
            return nullptr;
        }
        if (values_.empty() || !is_shared_node(e)) return nullptr;
        return values_.find(e);
    }
    void remember(const Expression& e, const Value& value) {
        if (unrecorded_ == 0 && is_shared_node(e)) values_.remember(e, value);
    }
    // The value remembered for `e`, else `compute()`, remembered.
    template <typename Compute>
    Value remembered(const Expression& e, Compute&& compute) {
        if (const Value* known = find(e)) return *known;
        Value value = compute();
        remember(e, value);
        return value;
    }

private:
    std::size_t unrecorded_ = kUnrecordedVisits;
    NodeTable<Value> values_;
};

// Values kept by node for many walks of one call (every answer a limit
// works out about a part, every reading of a part's complex parts), where
// SharedNodeMemo serves one walk and keeps only shared nodes: a part held
// once is met again by the next walk over its parent, so every node is
// kept, and per level, for answers that depend on how often a rule has
// re-entered itself.  Each entry holds its node, so that no other node can
// take its address meanwhile.
//
// Most calls are of small expressions, which ask little twice: like
// SharedNodeMemo, a memo records nothing in its first `unrecorded` lookups,
// so that those calls do not pay for a table.  A nested expression is
// recorded from then on, after a bounded amount of repeated work.
//
// The table's code is kept out of line: the walks that keep a memo recurse
// through their lookups, and small frames let deep trees reach as deep as
// they did without one.
inline constexpr std::size_t kUnrecordedLookups = 256;

template <typename Value>
class NodeMemo {
public:
    explicit NodeMemo(std::size_t unrecorded = kUnrecordedLookups) : unrecorded_(unrecorded) {}

    const Value* find(const Expression& e, unsigned level = 0) {
        if (unrecorded_ > 0) {
            --unrecorded_;
            return nullptr;
        }
        return look_up(e, level);
    }
    // Returns `value`, recorded or not.
    Value remember(const Expression& e, Value value, unsigned level = 0) {
        if (unrecorded_ == 0) store(e, value, level);
        return value;
    }

private:
    struct Key {
        const void* node;
        unsigned level;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.node) * 0x9E3779B97F4A7C15u ^ k.level;
        }
    };
    using Entry = std::pair<Expression, Value>;

    [[gnu::noinline]] const Value* look_up(const Expression& e, unsigned level) const {
        auto it = values_.find(Key{e.identity(), level});
        return it == values_.end() ? nullptr : &it->second.second;
    }
    [[gnu::noinline]] void store(const Expression& e, const Value& value, unsigned level) {
        values_.insert_or_assign(Key{e.identity(), level}, Entry(e, value));
    }

    std::size_t unrecorded_;
    std::unordered_map<Key, Entry, KeyHash> values_;
};

}  // namespace zentrope
