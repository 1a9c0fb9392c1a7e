#pragma once
// The exact greatest common divisor of sparse polynomials with integer
// coefficients.

#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"

namespace zentrope {

// The gcd over the integers (a and b have integer coefficients), its
// leading coefficient in lex order positive; gcd(0, 0) is 0.
SparsePolynomial integer_gcd(const SparsePolynomial& a, const SparsePolynomial& b);

}  // namespace zentrope
