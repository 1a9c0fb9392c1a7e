#pragma once
// The questions the integration strategies ask of an integrand: is a
// subexpression constant, is the integrand polynomial-shaped, how large is
// it, and is a result the unevaluated integral.  Each strategy asks them
// here, so that "constant" and "unevaluated" mean one thing throughout the
// chain.  (A node is the variable when is_symbol says so: same name and
// symbol type.)  The walks keep their own stack, so trees of any depth are
// fine.

#include <cstdint>
#include <limits>

#include "core/expression/expression.hpp"
#include "core/expression/symbol_queries.hpp"

namespace zentrope {

// The one constancy test of the integration strategies: numbers, constants,
// other symbols, and sums, products, powers and calls built from them.  Any
// other kind of node (sets, complex values, matrices, relations, piecewise
// values, intervals, calculus nodes, method calls) counts as depending on the
// variable, whatever it holds.
bool is_free_of_variable(const Expression& e, const Symbol& x);

// Numbers, symbols and constants joined by sums, products and powers to
// non-negative Integer exponents; every symbol counts, so no variable is
// asked for.  Decides whether the rational-function strategy is tried.
bool is_polynomial_expression(const Expression& e);

// Polynomial expressions, Integer powers of them (of either sign) and
// products of both: the integrands the rational-function strategy is tried
// on.
bool has_rational_function_shape(const Expression& f);

// A node count used to order substitution candidates: a power counts 1, a
// call 2, a sum or product 1 (each plus its operands); every other node 1.
// Saturates instead of wrapping; with a limit, the count stops as soon as it
// exceeds the limit (the result is then some value above it).
std::uint64_t expression_complexity(const Expression& e,
                                    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());

// The searching strategies (by parts, substitution, the Risch step)
// differentiate parts of the integrand to test a guess.  The derivative of a
// deeply nested expression grows much faster than the expression itself, so
// no guess is tested on a part of more than this many nodes: that bounds the
// work of a search on any input.
inline constexpr std::size_t kMaxGuessNodes = 100;
bool is_small_enough_to_guess_on(const Expression& e);

// Whether `e` is where integration gave up: the Integral node without
// bounds.  No strategy may treat it as an antiderivative.
bool is_unevaluated_integral(const Expression& e);

// Whether such a node occurs anywhere in the sums, products, powers and call
// arguments of `e`: a result that still holds one is no antiderivative to
// build on.
bool contains_unevaluated_integral(const Expression& e);

}  // namespace zentrope
