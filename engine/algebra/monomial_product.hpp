#pragma once
// The product of two sums of monomials, multiplied out in one pass.
//
// Distributing a product term by term builds every partial product as a
// node and leaves the canonical sum to combine like terms afterwards.  When
// both operands are sums of monomials (an exact number times integer powers
// of scalar symbols), the products are instead gathered in a hash map keyed
// by the exponents, and only the combined terms become nodes.  The canonical
// sum of the same terms is the same expression, so this changes the cost of
// expand, never its result.

#include <cstddef>
#include <variant>

#include "core/expression/expression.hpp"

namespace zentrope {

struct NotMonomialSums {};
struct TooManyTerms {};
using MonomialProductResult = std::variant<Expression, NotMonomialSums, TooManyTerms>;

// simplify_addition of every product s·t (s a term of a, t a term of b),
// when both are sums of monomials (a single monomial counts as a sum of one
// term) and the product has at most max_terms terms.
MonomialProductResult monomial_sum_product(const Expression& a, const Expression& b, std::size_t max_terms);

}  // namespace zentrope
