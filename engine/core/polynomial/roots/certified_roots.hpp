#pragma once
// The roots of a polynomial with integer coefficients in double precision,
// each proven to the last place of its double.
//
// Doubles alone cannot give them: the eigenvalues of the companion matrix
// are the exact roots of a polynomial whose coefficients were rounded, and
// the roots of a polynomial of high degree move far under such a rounding
// (the characteristic polynomial of a tridiagonal matrix of 24 rows gets
// roots off by 0.1, and complex pairs for real roots).  So the roots are
// refined together by Aberth and Ehrlich's iteration in GMP floating point,
// from the caller's approximations (or, where their sizes cannot be right,
// from the circles of the Newton polygon of p), at a precision that doubles
// until every root is proven: for any distinct points z_1 … z_n the roots
// of p are the eigenvalues of diag(z) − 1·wᵀ, w_i = p(z_i)/(a_n·Π_{j≠i}(z_i
// − z_j)) (the Weierstrass corrections, computed here in exact arithmetic),
// so by Gershgorin's theorem taken by columns each disk around z_i of
// radius n·|w_i| that meets no other holds exactly one root.  A disk
// centred on the real axis holds a root together with its conjugate, so
// that root is real; in the same way a root of the factor whose roots come
// in pairs ±z that lies in a disk centred on the imaginary axis is purely
// imaginary.  A cluster of roots that the precision does not yet part,
// which the iteration would approach a bit or two a sweep, is started again
// on its own scale around its centre.  A part is given when both ends of
// the disk round to the same double (or, for a value within 2^-64 of its
// last place from a point halfway between two doubles, where no finite
// precision decides, to the nearer one).

#include <gmpxx.h>

#include <complex>
#include <vector>

namespace zentrope {

// The roots of the square-free polynomial Σ coefficients[i]·x^i (integers,
// ascending, degree at least 1), each once, in no particular order: the
// real and imaginary parts of each the doubles nearest to them, exactly 0
// where the root is real or purely imaginary, conjugate roots exactly
// conjugate.  `approximations` (one per root, in any order; fewer or more
// are ignored) are where the iteration starts.  Where the precision grows
// beyond what the root separation of such a polynomial can need (which no
// test has reached), the roots come back as the last iteration left them,
// rounded to doubles.  Polls the stop request.
std::vector<std::complex<double>> certified_roots(const std::vector<mpz_class>& coefficients,
                                                  const std::vector<std::complex<double>>& approximations);

}  // namespace zentrope
