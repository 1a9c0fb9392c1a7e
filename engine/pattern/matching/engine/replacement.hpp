#pragma once
// Rewriting: every part of an expression that matches a pattern is replaced
// by the replacement pattern, filled in with that match's bindings.
//
// The search runs from the root down through sums, products, powers and
// call arguments only; a replaced part is neither searched further nor
// searched again, and nothing rebuilt is simplified (x -> 3 in 1 + x gives
// the sum of 1 and 3, not 4).

#include <string>
#include <variant>

#include "core/expression/expression.hpp"
#include "pattern/matching/engine/pattern.hpp"

namespace zentrope {

// A replacement names a wildcard that the match did not bind, so there is
// no value to put in.
struct UnboundWildcard {
    std::string name;
    // "Unbound wildcard in replacement: " followed by the name.
    std::string message() const;
    friend bool operator==(const UnboundWildcard&, const UnboundWildcard&) = default;
};

using ReplacementResult = std::variant<Expression, UnboundWildcard>;

// `e` with every part that matches `pattern` (each tried with new, empty
// bindings) replaced by `replacement` instantiated with its bindings.  The
// first unbound wildcard met, left to right and depth first, is the result
// instead; no partial expression is returned.  A tree too deep for the
// stack throws DepthLimitExceeded.
ReplacementResult replace_all(const Expression& e, const Pattern& pattern, const Pattern& replacement);

// The expression a replacement pattern stands for under `bindings`: a
// wildcard gives its bound value (its constraints play no part), an exact
// pattern its expression, and sums, products, powers and calls are built
// as nodes of that kind from their instantiated parts, unsimplified.
ReplacementResult instantiate_replacement(const Pattern& replacement, const PatternBindings& bindings);

}  // namespace zentrope
