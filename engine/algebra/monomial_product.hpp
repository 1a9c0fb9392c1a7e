#pragma once
// Products and powers of sums of monomials, multiplied out as polynomials.
//
// Distributing a product term by term builds every partial product as a
// node and leaves the canonical sum to combine like terms afterwards.  When
// the operands are sums of monomials (an exact number times integer powers
// of scalar symbols), they are read as sparse polynomials instead (negative
// powers shifted away per variable), multiplied there, and only the
// combined terms become nodes, each built once in its canonical form.  The
// canonical sum of the same terms is the same expression, so this changes
// the cost of expand, never its result.

#include <cstddef>
#include <cstdint>
#include <optional>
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

// base^n multiplied out, when base is a sum of monomials: the same sum as
// multiplying by base n - 1 times with monomial_sum_product, and
// TooManyTerms exactly when one of those products would be refused.
MonomialProductResult monomial_sum_power(const Expression& base, std::uint64_t n, std::size_t max_terms);

// The expanded product of `factors` when each is a monomial, a sum of
// monomials or such a sum to an Integer power from 0 to max_exponent, and at
// least one is a sum or a power of one: what multiplying the expanded
// factors in order with monomial_sum_product gives, built without writing
// the partial products as expressions.  When the product with factor
// `index` would have more than max_terms monomials, the expanded product of
// the factors before it and that factor expanded, as sums.
// NotMonomialSums when some factor is of another kind, or when a power of a
// sum would be refused (monomial_sum_power).
struct RefusedProduct {
    std::size_t index;
    Expression accumulated;
    Expression factor;
};
using MonomialFactorsResult = std::variant<Expression, RefusedProduct, NotMonomialSums>;
MonomialFactorsResult expanded_monomial_product(const ExprList& factors, std::int64_t max_exponent,
                                                std::size_t max_terms);

// A sum marked canonical whose terms are monomials with exact coefficients:
// expanding it gives it back, since expanding each term rebuilds that term
// and the canonical sum of the terms is the sum itself.
bool is_expanded_monomial_sum(const Expression& e);

}  // namespace zentrope
