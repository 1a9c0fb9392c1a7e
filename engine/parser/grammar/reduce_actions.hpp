#pragma once
// The values that the grammar's reduce actions build.  Sums, differences,
// products, quotients and powers go through the simplifier, so every parse
// returns a canonical expression; calls, named operators and relations are
// plain nodes, built exactly as written.

#include <string>
#include <string_view>

#include "core/expression/expression.hpp"

namespace zentrope::parsing {

// ---- Through the simplifier ----
Expression sum_of(Expression a, Expression b);
// a + (-1)·b: a difference is never a node of its own.
Expression difference_of(Expression a, Expression b);
// (-1)·a.
Expression negation_of(Expression a);
Expression product_of(Expression a, Expression b);
// a · b^(-1), also for fractions.
Expression quotient_of(Expression a, Expression b);
Expression power_of(Expression base, Expression exponent);

// ---- Plain nodes ----
Expression call(std::string name, Expression argument);
Expression call(std::string name, Expression first, Expression second);
Expression call(std::string name, ExprList arguments);
Expression relation_of(Expression left, RelationType type, Expression right);

// ---- Literals ----
// A run of ASCII digits: an Integer when it fits 64 signed bits, else the
// exact BigInteger.
Expression integer_literal(std::string_view digits);
// Digits, ".", digits: the nearest double (infinity beyond the double range).
Expression float_literal(std::string_view text);

// ---- Names ----
Expression scalar_symbol(std::string_view name);
Expression typed_symbol(std::string_view name, SymbolType type);
// prefix + name, and prefix + name with ASCII capitals lowered.
std::string prefixed_name(std::string_view prefix, std::string_view name);
std::string prefixed_lowercase_name(std::string_view prefix, std::string_view name);
// "\mathbb{letter}{name}": a quaternion symbol when the letter is exactly
// "H", else the call mathbb_<letter>(name).
Expression blackboard_pair(std::string_view letter, std::string_view name);

}  // namespace zentrope::parsing
