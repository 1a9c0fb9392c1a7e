#pragma once
// Questions about the symbols of an expression: which occur, whether and
// how often one of them does.  The queries differ in how far they look:
//
// - through sums, products, powers and (unless skipped) call arguments only,
//   where symbols inside sets, complex values, matrices, relations,
//   piecewise values, intervals, calculus nodes and method calls are not
//   found: the collectors, occurs_in_arithmetic, is_arithmetic_free_of;
// - through every variant: the count, contains_symbol, mentions_any_name.
//
// A symbol matches by name and symbol type, except in mentions_any_name.
// All walks keep their own stack, so trees of any depth are fine.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/expression/expression.hpp"
#include "core/expression/shared_nodes.hpp"
#include "core/expression/tree_size.hpp"
#include "core/guard/stop_request.hpp"

namespace zentrope {

using SymbolSet = std::unordered_set<Symbol, SymbolHash>;
using SymbolNameSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// Whether `e` is the symbol itself: same name and symbol type.
inline bool is_symbol(const Expression& e, const Symbol& symbol) { return e.is_symbol() && e.as_symbol() == symbol; }

// Whether call arguments are searched too.
enum class CallArguments : bool { Skipped, Searched };

namespace detail {
template <bool kOncePerSharedNode, typename Visit>
bool visit_reachable_nodes(const Expression& root, Visit& visit, CallArguments calls) {
    std::vector<const Expression*> pending{&root};
    SeenNodes seen;
    while (!pending.empty()) {
        poll_stop_request();
        const Expression& e = *pending.back();
        pending.pop_back();
        if constexpr (kOncePerSharedNode) {
            switch (e.kind()) {
                case ExprKind::Add:
                case ExprKind::Mul:
                case ExprKind::Pow:
                case ExprKind::Function:
                    if (!seen.first_visit(e)) continue;
                    break;
                default: break;
            }
        }
        if (visit(e)) return true;
        switch (e.kind()) {
            case ExprKind::Add:
            case ExprKind::Mul:
                for (const Expression& operand : e.operands()) pending.push_back(&operand);
                break;
            case ExprKind::Pow:
                pending.push_back(&e.base());
                pending.push_back(&e.exponent());
                break;
            case ExprKind::Function:
                if (calls == CallArguments::Searched)
                    for (const Expression& arg : e.function_args()) pending.push_back(&arg);
                break;
            default: break;
        }
    }
    return false;
}
}  // namespace detail

// Visits `root` and every node reachable from it through sum and product
// operands, power bases and exponents and (unless skipped) call arguments
// (parents before children) until `visit` returns true; returns whether it
// did.  The nodes the collectors below search, for any query of that kind.
// A shared subtree is entered once, wherever else it is held, so a search
// costs time linear in the graph.
template <typename Visit>
bool any_reachable_node(const Expression& root, Visit visit, CallArguments calls = CallArguments::Searched) {
    return detail::visit_reachable_nodes<true>(root, visit, calls);
}

// The same nodes, each visited as often as the tree holds it (a subtree
// held in two places twice): for walks that count.
template <typename Visit>
bool any_reachable_tree_node(const Expression& root, Visit visit, CallArguments calls = CallArguments::Searched) {
    return detail::visit_reachable_nodes<false>(root, visit, calls);
}

// How many of the nodes any_reachable_tree_node visits satisfy `counts`: a
// subtree held in several places counts in each, yet the count takes time
// linear in the graph (saturating at the largest 64-bit value).
template <typename Counts>
std::uint64_t count_reachable_tree_nodes(const Expression& root, Counts counts,
                                         CallArguments calls = CallArguments::Searched) {
    auto own = [&](const Expression& e) -> std::uint64_t { return counts(e) ? 1 : 0; };
    auto each_child = [&](const Expression& e, auto&& add) {
        switch (e.kind()) {
            case ExprKind::Add:
            case ExprKind::Mul:
                for (const Expression& operand : e.operands()) add(operand, 1);
                return;
            case ExprKind::Pow:
                add(e.base(), 1);
                add(e.exponent(), 1);
                return;
            case ExprKind::Function:
                if (calls == CallArguments::Searched)
                    for (const Expression& arg : e.function_args()) add(arg, 1);
                return;
            default: return;
        }
    };
    return tree_total(root, own, each_child);
}

// Adds the symbols (respectively their names) of `e` to `out`; never removes.
void collect_symbols(const Expression& e, SymbolSet& out);
void collect_symbol_names(const Expression& e, SymbolNameSet& out);

// The symbols ordered by name, then symbol type: the fixed order in which
// polynomials in them are written.
std::vector<Symbol> sorted_symbols(const SymbolSet& symbols);
// The symbols that collect_symbols finds in a and b, in that order.
std::vector<Symbol> sorted_symbols_of(const Expression& a, const Expression& b);

// How often `symbol` occurs in `e`: name and symbol type must both match.
// Matrix entries count once per position of the matrix's shape (a scalar
// matrix's value n times), and the variable of a calculus node counts as
// one more occurrence.  A subtree held in several places counts in each, yet
// the count takes time linear in the graph; it saturates at the largest
// std::size_t.
std::size_t count_symbol_occurrences(const Expression& e, const Symbol& symbol);

// Whether `e` depends on `symbol`: count_symbol_occurrences(e, symbol) > 0,
// answered at the first occurrence.
bool contains_symbol(const Expression& e, const Symbol& symbol);

// Whether a symbol of one of the names, of any symbol type, occurs where
// contains_symbol looks (substitution matches by name alone: whether values
// for these names can change `e`).
bool mentions_any_name(const Expression& e, std::span<const std::string> names);

// Whether `symbol` occurs among the nodes any_reachable_node visits.
bool occurs_in_arithmetic(const Expression& e, const Symbol& symbol, CallArguments calls = CallArguments::Searched);

// Whether `e` is built only of numbers, constants, symbols other than
// `symbol`, sums, products, powers and calls: any other kind of node (a set,
// a matrix, a relation, ...) counts as depending on the symbol, whatever it
// holds.
bool is_arithmetic_free_of(const Expression& e, const Symbol& symbol);

}  // namespace zentrope
