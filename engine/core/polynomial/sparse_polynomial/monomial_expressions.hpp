#pragma once
// Monomial orders on term expressions: the exponent vector of a term (a
// number times powers of variables, or any part of one) and the comparison
// of two terms by it.  The expression-level reduction of Gröbner bases
// works with these, so they accept any expression and never fail: what is
// not a power of a listed variable simply contributes nothing.

#include <compare>
#include <cstdint>
#include <span>
#include <vector>

#include "core/expression/expression.hpp"
#include "core/polynomial/sparse_polynomial/monomial_order.hpp"

namespace zentrope {

// The non-numeric part of a term: 1 for a number, the non-number factors
// of a product (1, the one factor, or their simplified product), and the
// expression itself otherwise.
Expression monomial_part(const Expression& e);
// The numeric part: the number itself, the product of a product's number
// factors (1 when there are none), and 1 otherwise.
Expression coefficient_part(const Expression& e);

// One signed entry per variable, read from the monomial part of `e`: a
// listed symbol is 1 at its first position, a power of a listed symbol to
// an Integer k is k there (k may be zero or negative), a product adds up
// its factors' vectors; anything else is all zeros.
std::vector<std::int64_t> exponent_vector(const Expression& e, std::span<const Symbol> variables);

// x_i^e_i for the nonzero entries, in variable-list order: the variable
// itself for 1, simplify_power of the variable and e_i otherwise.
ExprList variable_powers(std::span<const std::uint64_t> exponents, std::span<const Symbol> variables);
ExprList variable_powers(std::span<const std::int64_t> exponents, std::span<const Symbol> variables);

// The order's comparison of the exponent vectors of two terms (entries and
// total degrees signed).  Coefficients play no part: 3*x and x are equal.
std::strong_ordering compare_terms(MonomialOrder order, const Expression& a, const Expression& b,
                                   std::span<const Symbol> variables);

}  // namespace zentrope
