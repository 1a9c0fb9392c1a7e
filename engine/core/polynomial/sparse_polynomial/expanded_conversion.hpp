#pragma once
// Expressions to sparse polynomials with products and powers of sums
// multiplied out, for the algorithms that need a polynomial however it is
// written (the exact gcd, rational simplification, reading an equation);
// and back to the canonical sum of monomials.  The plain conversion of
// SparsePolynomial::from_expression expands nothing, on purpose.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/expression/expression.hpp"
#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"

namespace zentrope {

// Expansion refuses degrees above this: the remainder sequence of a sparse
// polynomial of higher degree can take minutes.
inline constexpr std::uint64_t kMaxExpandedDegree = 10000;
// ... and products or powers that would hold more monomials than this.
inline constexpr std::size_t kMaxExpandedTerms = std::size_t{1} << 18;

// `e` as a polynomial in `variables` (the first is the main variable):
// integers and rationals, the listed scalar symbols, sums, products and
// non-negative integer powers (products and powers of sums are multiplied
// out).  Absent for anything else or beyond the limits above.
std::optional<SparsePolynomial> expanded_polynomial(const Expression& e, std::span<const Symbol> variables);

// A polynomial with rational coefficients as an integer polynomial over the
// least common denominator.
struct PolynomialFraction {
    SparsePolynomial numerator;
    mpz_class denominator;
};
PolynomialFraction over_common_denominator(const SparsePolynomial& p);

// The canonical sum of the polynomial's monomials, each built through the
// canonical constructors (Expression::mul, Expression::pow), then
// Expression::add.
Expression canonical_expression(const SparsePolynomial& p, std::span<const Symbol> variables);

}  // namespace zentrope
