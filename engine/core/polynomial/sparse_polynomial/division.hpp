#pragma once
// Division of sparse polynomials with integer coefficients: exact division
// over the integers, and the pseudo-remainder in a main variable.

#include <cstddef>
#include <optional>

#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"

namespace zentrope {

// q with q·b = a when there is one with integer coefficients (a and b have
// integer coefficients); nothing otherwise, and for b zero.
std::optional<SparsePolynomial> divide_exact(const SparsePolynomial& a, const SparsePolynomial& b);

// lc(b)^(deg a - deg b + 1) · a reduced by b, degrees and the leading
// coefficient lc taken in `main`; a and b free of the variables before
// `main`, b of positive degree in it, deg a ≥ deg b.
SparsePolynomial pseudo_remainder(const SparsePolynomial& a, const SparsePolynomial& b, std::size_t main);

// p times `main` to the power k.
SparsePolynomial times_power_of(const SparsePolynomial& p, std::size_t main, std::uint64_t k);

}  // namespace zentrope
