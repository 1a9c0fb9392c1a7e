/*
 * Matches an expression against a pattern tree by recursing on the pattern's kind: a wildcard
 * binds or compares, an exact pattern compares structurally, a power or call matches its parts in
 * order, and a sum or product hands its operand list to match_commutative. Every nested call
 * extends the one bindings map, so a name bound in one branch constrains its later occurrences
 * elsewhere. contains_subexpression serves the wildcards' exclusion constraints.
 */
#include "pattern/matching/engine/matching.hpp"

#include "core/expression/shared_nodes.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/guard/stop_request.hpp"

namespace zentrope {
namespace {

// An expression fails when it equals or contains any excluded expression, or when any property
// predicate rejects it.
bool meets_constraints(const Expression& e, const WildcardConstraints& constraints) {
    for (const Expression& x : constraints.exclude)
        if (e == x) return false;
    for (const Expression& x : constraints.exclude)
        if (contains_subexpression(e, x)) return false;
    for (PatternPredicate holds : constraints.properties)
        if (!holds(e)) return false;
    return true;
}

bool match_wildcard(const Expression& e, const Pattern::Wildcard& w, PatternBindings& bindings) {
    // Constraints are checked before the lookup, so they hold at every occurrence of a name, not
    // only the first.
    if (w.constraints && !meets_constraints(e, *w.constraints)) return false;
    // A bound name matches only a structurally equal expression and leaves the map unchanged.
    if (auto bound = bindings.find(w.name); bound != bindings.end()) return e == bound->second;
    bindings.emplace(w.name, e);
    return true;
}

bool match_arguments(const ExprList& args, const std::vector<Pattern>& patterns, PatternBindings& bindings) {
    // A call of another arity fails before any argument can bind a name.
    if (args.size() != patterns.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!match_pattern(args[i], patterns[i], bindings)) return false;
    return true;
}

}  // namespace

bool match_pattern(const Expression& e, const Pattern& p, PatternBindings& bindings) {
    check_stack_depth();
    switch (p.kind()) {
        case Pattern::Kind::Wildcard: return match_wildcard(e, p.as<Pattern::Wildcard>(), bindings);
        case Pattern::Kind::Exact: return e == p.as<Pattern::Exact>().expression;
        case Pattern::Kind::Add:
            return e.is_add() && match_commutative(e.operands(), p.as<Pattern::Add>().operands, bindings);
        case Pattern::Kind::Mul:
            return e.is_mul() && match_commutative(e.operands(), p.as<Pattern::Mul>().operands, bindings);
        case Pattern::Kind::Pow: {
            const auto& pow = p.as<Pattern::Pow>();
            // The base is matched first, so a name in both binds from the base and is then
            // compared against the exponent.
            return e.is_pow() && match_pattern(e.base(), *pow.base, bindings) &&
                   match_pattern(e.exponent(), *pow.exponent, bindings);
        }
        case Pattern::Kind::Function: {
            const auto& f = p.as<Pattern::Function>();
            return e.is_function(f.name) && match_arguments(e.function_args(), f.args, bindings);
        }
    }
    return false;
}

bool contains_subexpression(const Expression& e, const Expression& target) {
    std::vector<const Expression*> pending{&e};
    SeenNodes seen;  // a shared subtree is searched once
    while (!pending.empty()) {
        poll_stop_request();
        const Expression& current = *pending.back();
        pending.pop_back();
        if (!seen.first_visit(current)) continue;
        if (current == target) return true;
        // Only these kinds are expanded; any other kind is a leaf, tested by the equality above
        // alone.
        switch (current.kind()) {
            case ExprKind::Add:
            case ExprKind::Mul:
            case ExprKind::Set:
            case ExprKind::Pow:
            case ExprKind::Function:
            case ExprKind::Complex:
                for_each_child(current, [&](const Expression& child) { pending.push_back(&child); });
                break;
            default: break;
        }
    }
    return false;
}

}  // namespace zentrope
