#pragma once
// Sparse polynomials with integer coefficients: building them from integer
// terms and the integer arithmetic that exact division and the exact gcd
// need.  Every function here takes polynomials whose coefficients are
// integers (their content is an integer) and gives such polynomials; the
// content is carried along, never recomputed coefficient by coefficient.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"

namespace zentrope {

// scale times the terms given in any order (term i's exponents at
// [i * n, (i + 1) * n) of `exponents`): equal monomials summed, zero sums
// dropped.
SparsePolynomial from_integer_terms(std::size_t variable_count, std::vector<std::uint64_t> exponents,
                                    std::vector<mpz_class> coefficients, const mpq_class& scale = 1);
SparsePolynomial integer_constant(std::size_t variable_count, const mpz_class& value);

// Whether every coefficient is an integer (so for zero).
bool has_integer_coefficients(const SparsePolynomial& p);
// No variable occurs (zero included).
bool is_constant(const SparsePolynomial& p);
// The coefficient of a term as an integer.
mpz_class integer_coefficient(const SparsePolynomial& p, std::size_t term);
// The sign of the leading coefficient in lex order (0 for zero).
int leading_sign(const SparsePolynomial& p);
// The gcd of all coefficients (0 for zero).
mpz_class integer_content(const SparsePolynomial& p);
// The largest absolute value of a coefficient (0 for zero).
mpz_class max_norm(const SparsePolynomial& p);

SparsePolynomial scaled(const SparsePolynomial& p, const mpz_class& c);
// p divided by an integer that divides every coefficient.
SparsePolynomial divided_by_integer(const SparsePolynomial& p, const mpz_class& d);
// p divided by its integer content, leading coefficient positive: equal
// for polynomials that differ by a constant factor only.
SparsePolynomial primitive_form(const SparsePolynomial& p);

// p divided by a monomial that divides every term.
SparsePolynomial divided_by_monomial(const SparsePolynomial& p, ExponentView m);

SparsePolynomial difference(const SparsePolynomial& a, const SparsePolynomial& b);
// The product, for the exact gcd's own use (its factors are small next to
// the inputs, or one of them has one term).  Exponents add without a check:
// the gcd's inputs have degrees far below 2^63.
SparsePolynomial integer_product(const SparsePolynomial& a, const SparsePolynomial& b);

}  // namespace zentrope
