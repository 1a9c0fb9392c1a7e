#pragma once
// Square-free parts and decompositions of polynomials in one variable.
//
// Both are worked out on primitive integer polynomials (integer_form.hpp):
// their gcds by the exact integer gcd, their quotients by exact division
// over Z, so that no coefficient grows beyond those of the polynomial's
// own factors.  Most polynomials are square-free, and one image modulo a
// prime shows it at once.

#include <vector>

#include "core/polynomial/poly/dense.hpp"
#include "core/polynomial/poly/rational_polynomial.hpp"

namespace zentrope {

// The square-free decomposition of a polynomial of positive degree:
// monic s_1, s_2, …, s_k, pairwise coprime and square-free, with
// p = leading·s_1·s_2^2·…·s_k^k (an s_i may be 1, s_k is not); empty for a
// constant.
std::vector<RationalPolynomial> squarefree_decomposition(const RationalPolynomial& p);

// P / gcd(P, P′) for integer coefficients: the same roots, each simple.
// P itself where it is square-free; otherwise primitive, the leading
// coefficient positive.
poly::BigDensePoly squarefree_part(const poly::BigDensePoly& P);

}  // namespace zentrope
