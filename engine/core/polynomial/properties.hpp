#pragma once
// An expression read as a polynomial in one variable, without converting or
// simplifying it: its leading coefficient and whether the variable occurs
// outside function arguments (its degree, polynomial_degree and the other
// readings, is in degree.hpp).  Meant for expressions in canonical form.
//
// The variable is a Symbol; a node is the variable when both its name and
// its symbol type match (a matrix-typed x is another symbol than the scalar
// x).  Degrees are 64-bit and may be negative (x^-2 has degree -2); sums and
// products of degrees wrap around beyond 64 bits, callers only compare them.

#include <cstdint>
#include <optional>

#include "core/expression/expression.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/polynomial/degree.hpp"

namespace zentrope {

// The coefficient of the highest power, read off the tree: for a sum, that
// of the first term of the strictly highest non-negative degree (0 when no
// term has one); for a product, the factors free of the variable (looking one
// level into nested products); 1 for the variable and its powers; a power of
// anything else is its own coefficient, and any other node gives 1.
Expression leading_coefficient(const Expression& e, const Symbol& variable);

// The leading term c·x^d of an expression built from numbers, symbols, sums,
// products and Integer powers only, with its true coefficient: powers and
// products of sums count (3·(2x + 1)^2 leads with 12·x^2), and the top terms
// of a sum are added up.  Nothing for any other node, or when the top terms
// of a sum cancel (an unexpanded (x + 1)^2 − x^2), where the degree read off
// the tree would be wrong.
struct LeadingTerm {
    std::int64_t degree;
    Expression coefficient;  // free of the variable, never 0
};
std::optional<LeadingTerm> exact_leading_term(const Expression& e, const Symbol& variable);

// Whether e is a polynomial in the variable with coefficients free of it:
// sums, products and non-negative Integer powers of the variable and of
// subexpressions in which it does not occur (sin(y)·x^2 is one, x^-1 and
// sin(x) are not).  Exactly these expressions have a derivative that
// vanishes.
bool is_polynomial_in_variable(const Expression& e, const Symbol& variable);

// Whether the variable occurs in a sum, product or power, the exponent
// included; function arguments (and every other kind of node) are not
// searched, so sin(x) does not contain x.  contains_symbol answers for the
// whole tree.
bool contains_variable(const Expression& e, const Symbol& variable);

}  // namespace zentrope
