#pragma once
// The canonical simplifiers of sums, products and powers.  Every sum,
// product and power that the engine builds through Expression::add, mul,
// pow and div (and so every one the parser builds) comes out of these.
//
// Canonical form: sums and products are flat, their plain numbers folded
// into one leading number, like terms and equal bases merged, and their
// operands sorted by canonical_order unless one of them is noncommutative.
// Exact integers stay exact however large they grow (Integer within 64 bits,
// BigInteger beyond) and every exact number takes its one form; floats are
// folded apart from exact values and meet them only at the end.
//
// Numbers keep their value: a term, factor or coefficient is dropped only
// when it is exactly 0 (or exactly 1 for a factor), never by a tolerance.
// An undefined value absorbs the sum, product or power that holds it
// (helpers/undefined_values.hpp).  Every result is a fixed point: simplifying
// it again gives it back.

#include <optional>
#include <utility>

#include "core/expression/expression.hpp"

namespace zentrope {

// The canonical form of the sum of `terms`; 0 for no terms.
Expression simplify_addition(const ExprList& terms);
// The canonical form of the product of `factors`; 1 for no factors, and a
// single factor is returned as it is.
Expression simplify_multiplication(const ExprList& factors);
// The canonical form of base^exponent.
Expression simplify_power(const Expression& base, const Expression& exponent);

// (coefficient, base) of a simplified term: a product whose first factor is
// a number splits into that number and the rest (the second factor alone,
// or a product of the remaining factors); anything else is 1 times itself.
std::pair<Expression, Expression> split_term_coefficient(const Expression& term);

// The product of two simplified factors when a rule settles it outright
// (two numbers, a number over a reciprocal, two powers of one base).
std::optional<Expression> combine_factor_pair(const Expression& f, const Expression& g);

// Merges the factors with structurally equal bases into one power each;
// numbers move to the front, the merged factors follow in first-occurrence
// order.  Also tells whether every factor came through as it was (no two
// merged, none rebuilt).
struct CombinedFactors {
    ExprList factors;
    bool kept_every_factor = true;
};
CombinedFactors combine_powers(ExprList factors);

// The base and the exponent a factor has for combine_powers: a power its
// own; exp(q) of an exact number q those of e^q, which no double holds
// when |q| is large (exp(800)·exp(-800) is 1 and exp(1/2)·exp(1/2) is e),
// and exp(q)^n of an exact n those of e^(q·n); anything else is its own
// base to the exponent 1.
const Expression& power_base_of(const Expression& factor);
Expression power_exponent_of(const Expression& factor);

// The key combine_powers files bases under: bases it merges share it (and
// are equal by ==).
std::size_t power_base_key(const Expression& base);

// base^exponent, where the exponent is the sum of the exponents of equal
// bases: undefined() when they cancel on a base without bound (∞·∞^-1 has
// no value), else simplify_power.
Expression merged_power(const Expression& base, const Expression& exponent);

// The factor combine_powers makes of equal bases with these exponents (two
// or more): the base when they add up to 1, else merged_power.
Expression power_of_exponents(const Expression& base, const ExprList& exponents);

}  // namespace zentrope
