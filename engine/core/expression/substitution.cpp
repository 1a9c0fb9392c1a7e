/*
 * Implements the one-call substitutions by handing the shared Substitution walk a match: a lambda
 * that gives the address of the value to put in place of a node, or nullptr to go on into it. Each
 * call builds a fresh walk, so what it remembers of shared nodes lasts for that call only.
 */
#include "core/expression/substitution.hpp"

#include <utility>

#include "core/expression/substitution_walk.hpp"

namespace zentrope {
namespace {

using substitution_walk::Substitution;

template <typename Match>
Expression substituted(const Expression& e, Match match, const SubstitutionOptions& how) {
    return Substitution<Match>(std::move(match), how)(e);
}

}  // namespace

Expression substitute(const Expression& e, const SubstitutionMap& values) {
    // Default options: every node reached, nothing simplified again, calls rebuilt raw.
    static constexpr SubstitutionOptions kPlain{};
    return substituted(
        e,
        [&values](const Expression& node) -> const Expression* {
            // With an empty map no lookup is made.
            if (!node.is_symbol() || values.empty()) return nullptr;
            // Only the name is looked up, so the symbol type plays no part.
            auto found = values.find(node.as_symbol().text());
            return found == values.end() ? nullptr : &found->second;
        },
        kPlain);
}

Expression substitute_symbol(const Expression& e, const Symbol& x, const Expression& value,
                             const SubstitutionOptions& how) {
    return substituted(
        e,
        [&](const Expression& node) { return node.is_symbol() && node.as_symbol() == x ? &value : nullptr; },
        how);
}

Expression replace_equal_subexpressions(const Expression& e, const Expression& target, const Expression& value,
                                        const SubstitutionOptions& how) {
    // A node equal to `target` gets `value` at once, so nothing inside a match is searched.
    return substituted(e, [&](const Expression& node) { return node == target ? &value : nullptr; }, how);
}

}  // namespace zentrope
