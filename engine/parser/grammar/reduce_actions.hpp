#pragma once
// The values that the grammar's reduce actions build.  Sums, differences,
// products, quotients and powers go through the simplifier, so every parse
// returns a canonical expression; calls, named operators, relations, sets and
// intervals are plain nodes, built exactly as written.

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
// A leading minus sign: (-1)·a, except that minus infinity is the constant
// of its own ("-Infinity", "-∞").
Expression prefix_negation_of(Expression a);
Expression product_of(Expression a, Expression b);
// a · b^(-1), also for fractions.
Expression quotient_of(Expression a, Expression b);
Expression power_of(Expression base, Expression exponent);

// ---- Plain nodes ----
Expression call(std::string name, Expression argument);
Expression call(std::string name, Expression first, Expression second);
Expression call(std::string name, ExprList arguments);
// The index arguments of a subscripted notation, then the call's arguments.
Expression indexed_call(std::string name, ExprList indices, ExprList arguments);
Expression relation_of(Expression left, RelationType type, Expression right);

// ---- Literals ----
// A run of ASCII digits: an Integer when it fits 64 signed bits, else the
// exact BigInteger.
Expression integer_literal(std::string_view digits);
// Digits, an optional fraction and an optional exponent ("6.626e-34"): the
// nearest double, infinity above the double range and 0 below it.
Expression float_literal(std::string_view text);

// ---- Names ----
Expression scalar_symbol(std::string_view name);
// A free identifier standing alone: the scalar symbol of that name, or the
// constant for the Wolfram-language names GoldenRatio, EulerGamma,
// TribonacciConstant and Undefined.
Expression identifier_atom(std::string_view name);
Expression typed_symbol(std::string_view name, SymbolType type);
// prefix + name, and prefix + name with ASCII capitals lowered.
std::string prefixed_name(std::string_view prefix, std::string_view name);
std::string prefixed_lowercase_name(std::string_view prefix, std::string_view name);
// "\mathbb{letter}{name}": a quaternion symbol when the letter is exactly
// "H", else the call mathbb_<letter>(name).
Expression blackboard_pair(std::string_view letter, std::string_view name);

// ---- Calls headed by a free identifier ----
// identifier(args): the resolved name; an indexed special function ("J_n")
// gets its index as a leading symbol argument.
Expression identifier_call(std::string_view identifier, ExprList arguments);
// Identifier[args]; Power[a, b] is the power a^b built through the
// simplifier, Complex[a, b] the complex value with those parts as written.
Expression wolfram_identifier_call(std::string_view identifier, ExprList arguments);
// object.method(args).
Expression method_call_of(std::string_view object, std::string_view method, ExprList arguments);

// ---- Wolfram arithmetic heads, built through the simplifier ----
Expression plus_head(ExprList arguments);
Expression times_head(ExprList arguments);
// a + (-1)·b for exactly two arguments, else the call subtract(args).
Expression subtract_head(ExprList arguments);
// a · b^(-1) for exactly two arguments, else the call divide(args).
Expression divide_head(ExprList arguments);

// Log[x] is the natural logarithm ln(x); Log[b, x] is log(x, b), value
// first and base second as log is built everywhere else, and Log[10, x] the
// base-10 log(x).  Other counts stay the call log(args) as written.
Expression wolfram_log(ExprList arguments);

// "\sin^{-k}(args)": the inverse function when k is 1, otherwise the function
// raised to -k (an exponent like -2 is a power, never an inverse).
Expression inverse_function_power(std::string function, std::string inverse, std::string_view k, ExprList arguments);

// "∇^n f": laplacian(f) when n is 2, else nabla_power_<n>(f) with n written
// exactly (no leading zeros), however many digits it has.
Expression nabla_power(std::string_view digits, Expression operand);

// ---- Sets and intervals ----
Expression set_of(ExprList elements);
// The set of first, then the items, then last, in the order written.
Expression build_set_from_list(Expression first, ExprList items, Expression last);
Expression interval_of(Expression start, Expression end, bool start_inclusive, bool end_inclusive);

}  // namespace zentrope::parsing
