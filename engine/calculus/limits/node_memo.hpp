#pragma once
// What one limit call has learnt about the parts of its expression.
//
// The rules of a limit ask about the same part again and again, each in a
// walk of its own: a square root asks whether its argument is positive at
// the point and what its imaginary part is, a sum asks for the limits of its
// terms, a product whether a factor depends on the variable.  In a nested
// expression each level asks again about everything below it: without a
// memory, sqrt(2 + sqrt(2 + … x)) costs time exponential (at ∞) or
// polynomial (at a point) in its depth.  A call keeps each answer for the
// rest of the call, keyed by node, in a NodeMemo (core/expression/
// shared_nodes.hpp): every part is then answered once.  The searches below
// are built on it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/expression/expression.hpp"
#include "core/expression/shared_nodes.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/expression/tree_size.hpp"
#include "core/guard/stop_request.hpp"

namespace zentrope::limits {

// Whether e or a part of it reached through sums, products, powers and call
// arguments (the nodes any_reachable_node visits) is one `own` holds for,
// each node asked once: a node's answer is built from its parts', by a walk
// that keeps its own stack (so any depth).  `own` is asked of a node before
// its parts, which are not searched where it holds.  The first searches,
// up to kUnrecordedLookups nodes in all, search without a table, as small
// expressions need no more.
template <typename Own>
class PartSearch {
public:
    explicit PartSearch(Own own) : own_(std::move(own)) {}

    bool any(const Expression& e) {
        if (!is_arithmetic(e)) return own_(e);
        if (plain_visits_left_ > 0)
            if (std::optional<bool> found = searched(e)) return *found;
        if (const bool* known = known_.find(e)) return *known;
        return walk(e);
    }

private:
    static bool is_arithmetic(const Expression& e) {
        return e.is_add() || e.is_mul() || e.is_pow() || e.is_function();
    }

    template <typename Visit>
    static void for_each_part(const Expression& e, Visit&& visit) {
        if (e.is_pow()) {
            visit(e.base());
            visit(e.exponent());
            return;
        }
        for (const Expression& part : e.is_function() ? e.function_args() : e.operands()) visit(part);
    }

    // Whether e or a part holds `own`, searched without the table, while
    // the visits left last; nothing once they are spent.
    std::optional<bool> searched(const Expression& root) {
        std::vector<const Expression*> pending{&root};
        while (!pending.empty()) {
            if (plain_visits_left_ == 0) return std::nullopt;
            --plain_visits_left_;
            poll_stop_request();
            const Expression& e = *pending.back();
            pending.pop_back();
            if (own_(e)) return true;
            if (is_arithmetic(e)) for_each_part(e, [&](const Expression& part) { pending.push_back(&part); });
        }
        return false;
    }

    // Answers e and every part of it not answered yet, parts first.
    bool walk(const Expression& root) {
        struct Pending {
            const Expression* node;
            bool parts_pushed;
        };
        std::vector<Pending> pending{{&root, false}};
        while (!pending.empty()) {
            poll_stop_request();
            const Expression& e = *pending.back().node;
            if (!pending.back().parts_pushed) {
                if (known_.find(e)) {  // reached twice before it was answered
                    pending.pop_back();
                    continue;
                }
                if (own_(e)) {
                    known_.remember(e, true);
                    pending.pop_back();
                    continue;
                }
                pending.back().parts_pushed = true;
                for_each_part(e, [&](const Expression& part) {
                    if (is_arithmetic(part) && !known_.find(part)) pending.push_back({&part, false});
                });
                continue;
            }
            pending.pop_back();
            bool found = false;
            for_each_part(e, [&](const Expression& part) {
                found = found || (is_arithmetic(part) ? *known_.find(part) : own_(part));
            });
            known_.remember(e, found);
        }
        return *known_.find(root);
    }

    Own own_;
    std::size_t plain_visits_left_ = kUnrecordedLookups;
    NodeMemo<bool> known_{0};  // the walk reads back what it records
};

// Whether parts of an expression depend on the variable: contains_symbol,
// each node asked once.
class VariableDependence {
public:
    explicit VariableDependence(const Symbol& v) : search_(Occurs{v}) {}

    bool of(const Expression& e) { return search_.any(e); }

private:
    struct Occurs {
        const Symbol& v;
        bool operator()(const Expression& e) const {
            switch (e.kind()) {
                case ExprKind::Add:
                case ExprKind::Mul:
                case ExprKind::Pow:
                case ExprKind::Function:
                case ExprKind::Number:
                case ExprKind::Constant: return false;
                case ExprKind::Symbol: return is_symbol(e, v);
                default: return contains_symbol(e, v);  // sets, matrices, relations, …: whole
            }
        }
    };
    PartSearch<Occurs> search_;
};

// How many nodes parts of an expression have written out as trees (the
// count tree_size_exceeds makes: every kind of node, a subtree held in
// several places counted in each), each node measured once: a node's size
// is built from its children's, by a walk that keeps its own stack.  Sizes
// saturate at the largest 64-bit value.
class TreeSizes {
public:
    std::uint64_t of(const Expression& e) {
        if (!has_children(e)) return 1;
        if (const std::uint64_t* known = known_.find(e)) return *known;
        return walk(e);
    }

private:
    static bool has_children(const Expression& e) {
        bool any = false;
        for_each_child(e, [&](const Expression&) { any = true; });
        return any;
    }

    std::uint64_t walk(const Expression& root) {
        struct Pending {
            const Expression* node;
            bool children_pushed;
        };
        std::vector<Pending> pending{{&root, false}};
        while (!pending.empty()) {
            poll_stop_request();
            const Expression& e = *pending.back().node;
            if (!pending.back().children_pushed) {
                pending.back().children_pushed = true;
                for_each_child(e, [&](const Expression& child) {
                    if (has_children(child) && !known_.find(child)) pending.push_back({&child, false});
                });
                continue;
            }
            pending.pop_back();
            if (known_.find(e)) continue;  // reached twice before it was measured
            std::uint64_t size = 1;
            for_each_child(e, [&](const Expression& child) { size = saturating_add(size, of_measured(child)); });
            known_.remember(e, size);
        }
        return *known_.find(root);
    }

    std::uint64_t of_measured(const Expression& child) {
        if (const std::uint64_t* known = known_.find(child)) return *known;
        return 1;  // a leaf
    }

    NodeMemo<std::uint64_t> known_{0};  // the walk reads back what it records
};

}  // namespace zentrope::limits
