#pragma once
// The gcd of integer polynomials from their images modulo word-size primes:
// the exact method behind the heuristic, polynomial in the sizes of the
// operands and of their gcd.

#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"

namespace zentrope {

// The gcd over the integers of a and b, up to sign.  Both are nonzero,
// have integer coefficients without a common factor, and no variable
// divides them (the integer and monomial contents are out).  Throws
// std::runtime_error "Polynomial gcd failed: ..." when its images keep
// disagreeing beyond what unlucky primes can explain (a fault).
SparsePolynomial modular_gcd(const SparsePolynomial& a, const SparsePolynomial& b);

}  // namespace zentrope
