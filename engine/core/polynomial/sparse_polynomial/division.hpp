#pragma once
// Exact division of sparse polynomials with integer coefficients.

#include <optional>

#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"

namespace zentrope {

// q with q·b = a when there is one with integer coefficients (a and b have
// integer coefficients); nothing otherwise, and for b zero.
std::optional<SparsePolynomial> divide_exact(const SparsePolynomial& a, const SparsePolynomial& b);

}  // namespace zentrope
