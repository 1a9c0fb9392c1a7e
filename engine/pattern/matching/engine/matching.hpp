#pragma once
// Matching an expression against a pattern.
//
// Equality is structural equality of expressions: Integer 2 and Float 2.0
// differ, and nothing is simplified first.  A wildcard binds its name to
// the whole candidate the first time it matches; later occurrences of the
// name must meet an equal expression.  Sums and products are matched
// without regard to operand order, unless an operand is noncommutative;
// function arguments are never reordered.
//
// The matchers recurse once per level of pattern and expression and throw
// DepthLimitExceeded for a tree too deep for the stack.

#include "core/expression/expression.hpp"
#include "pattern/matching/engine/pattern.hpp"

namespace zentrope {

// Whether `e` matches `p`; on success `bindings` hold every wildcard of `p`.
// After a failure they may hold entries of the failed attempt: a caller
// that goes on using them restores a copy taken before.
bool match_pattern(const Expression& e, const Pattern& p, PatternBindings& bindings);

// Whether the operands can be paired one to one with the patterns so that
// each pair matches; the bindings then hold those of the first pairing
// found.  The operands are first tried in their own order, then, unless
// one of them is noncommutative, in others: every pairing for fewer than
// seven operands (permutations in the order match_commutative_permutations
// gives), a bounded search from seven on (see commutative.cpp).  A failure
// with two or more operands leaves the bindings as they were; with a single
// operand and pattern it is match_pattern's failure.
bool match_commutative(const ExprList& operands, const std::vector<Pattern>& patterns, PatternBindings& bindings);

// Every pairing of n operands with n patterns, in the order of the swap
// enumeration: the identity first, for three operands (0,1,2), (0,2,1),
// (1,0,2), (1,2,0), (2,1,0), (2,0,1), where entry i names the pattern of
// operand i.  A pairing whose leading pairs already fail is skipped with
// all its completions.  On failure the bindings are as they were.
bool match_commutative_permutations(const ExprList& operands, const std::vector<Pattern>& patterns,
                                    PatternBindings& bindings);

// Whether `e` equals `target` or contains it among the terms of a sum, the
// factors of a product, the elements of a set, the base and exponent of a
// power, the arguments of a call or the parts of a complex value.  Walks
// without recursing.
bool contains_subexpression(const Expression& e, const Expression& target);

}  // namespace zentrope
