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
// on its own scale around its centre.
//
// A part is given when both ends of its disk round to the same double;
// nothing else picks a side.  While the disk holds a point halfway between
// two doubles the precision grows.  A real root of the polynomials the
// eigenvalues hand over is irrational (their rational roots were divided
// out before), so it is not that point and lies on one side of it at last.
// A part of a complex root can be that point exactly (the real part of the
// roots m ± i·2^(1/4) of (x − m)^4 − 2): once the disk is within 2^-64 of a
// last place of it, whether p has a root with that part is decided exactly
// (roots_on_a_line.hpp), and a part proven to be the point rounds to even.
// A rational root is decided the same way.

#include <gmpxx.h>

#include <complex>
#include <vector>

namespace zentrope {

// The roots of the square-free polynomial Σ coefficients[i]·x^i (integers,
// ascending, degree at least 1), each once, in no particular order: the
// real and imaginary parts of each the doubles nearest to them, exactly 0
// where the root is real or purely imaginary, conjugate roots exactly
// conjugate.  `approximations` (one per root, in any order; fewer or more
// are ignored) are where the iteration starts.  Polls the stop request;
// refuses (Refused, naming the work) a precision whose numbers do not fit in
// what the process can still allocate or whose products would take longer
// than any use.
std::vector<std::complex<double>> certified_roots(const std::vector<mpz_class>& coefficients,
                                                  const std::vector<std::complex<double>>& approximations);

}  // namespace zentrope
