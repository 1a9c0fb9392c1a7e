#pragma once
// Eigenvalues of a real square matrix in floating point: balancing,
// reduction to upper Hessenberg form, then the shifted QR iteration with
// Francis double steps, so complex pairs come out together.

#include <complex>
#include <optional>
#include <vector>

#include "core/matrix/numeric_matrix.hpp"

namespace zentrope {

// All n eigenvalues, sorted by real part and then imaginary part, both
// descending; nothing when the iteration does not converge.  A matrix with
// a NaN or infinite entry gives n NaN values.
std::optional<std::vector<std::complex<double>>> numeric_eigenvalues(const NumericMatrix& a);

}  // namespace zentrope
