#pragma once
// A polynomial in one variable with rational coefficients, worked on as a
// primitive integer polynomial.
//
// A gcd or an exact quotient over Q is one over Z of the primitive forms
// (Gauss's lemma), up to a constant.  Over Z the exact integer gcd
// (sparse_polynomial/integer_gcd.hpp) and exact division
// (sparse_polynomial/division.hpp) keep every coefficient about as large as
// those of the operands and the answer, where the remainders of Euclid's
// algorithm over Q swell to the degree times their size: the gcd of a
// polynomial of degree 60 with 1 000-bit coefficients and its derivative
// was 16 s of fraction arithmetic, and is now milliseconds.

#include <gmpxx.h>

#include <vector>

#include "core/polynomial/poly/dense.hpp"
#include "core/polynomial/poly/rational_polynomial.hpp"
#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"

namespace zentrope {

// The coefficients (ascending, no trailing zeros) times the least common
// multiple of their denominators, divided by their content, the leading one
// positive.
poly::BigDensePoly primitive_integer_polynomial(const std::vector<mpq_class>& p);

// Dense integer coefficients (ascending) as a polynomial in one variable.
SparsePolynomial in_one_variable(const poly::BigDensePoly& p);
// The primitive form of p in one variable (zero for zero).
SparsePolynomial primitive_integer_form(const RationalPolynomial& p);
// A polynomial in one variable with integer coefficients as a dense list.
poly::BigDensePoly dense_integers(const SparsePolynomial& p);
// A nonzero polynomial in one variable divided by its leading coefficient.
RationalPolynomial monic_rational(const SparsePolynomial& p);

// The derivative of a polynomial in one variable with integer coefficients.
SparsePolynomial derivative(const SparsePolynomial& p);
// a / b for polynomials with integer coefficients where b is known to
// divide a over Z.
SparsePolynomial known_quotient(const SparsePolynomial& a, const SparsePolynomial& b);

}  // namespace zentrope
