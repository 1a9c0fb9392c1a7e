#pragma once
// Integration by substitution: find a subexpression g(x) of the integrand
// whose derivative, up to a constant factor, also occurs in it; integrate the
// rewritten integrand in a fresh symbol u and put g(x) back for u.
//
// Candidates are the non-trivial bases, exponents and call arguments that
// hold the variable (and calls of the variable itself), tried largest first.
// A candidate is taken only when the rewritten integrand is free of the
// variable and the constant factor is a finite non-zero number.  Ratios of
// exact numbers stay exact.

#include <optional>

#include "core/expression/expression.hpp"

namespace zentrope {

// Appends the candidates of `e` in collection order (repetitions included).
void collect_substitution_candidates(const Expression& e, const Symbol& x, ExprList& out);

// Whether `target` occurs in `e` through sums, products, powers and call
// arguments (or is `e`).
bool contains_subterm(const Expression& e, const Expression& target);

// `e` with every occurrence of `target` (through sums, products, powers and
// call arguments) replaced; sums, products and powers are rebuilt through
// their simplifiers, calls as they are.
Expression replace_subterm(const Expression& e, const Expression& target, const Expression& replacement);

// The number k with a = k·b, when a and b differ only by numeric factors;
// exact when both are exact.
std::optional<Expression> constant_ratio(const Expression& a, const Expression& b);

// A symbol for the substitution that does not occur in `f`: "u", or else
// "u1", "u2", ….
Symbol fresh_substitution_symbol(const Expression& f);

}  // namespace zentrope
