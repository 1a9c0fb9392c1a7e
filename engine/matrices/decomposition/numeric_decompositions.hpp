#pragma once
// Floating-point factorisations of a NumericMatrix: Householder QR, Cholesky,
// one-sided Jacobi SVD and the exponential by scaling and squaring.  The
// exact decompositions hand matrices with Float entries to these.

#include <optional>
#include <vector>

#include "core/matrix/numeric_matrix.hpp"

namespace zentrope {

// A = Q·R with k = min(m, n): Q is m × k with orthonormal columns, R is
// k × n upper triangular with a non-negative diagonal.
struct NumericQR {
    NumericMatrix q;
    NumericMatrix r;
};
NumericQR householder_qr(const NumericMatrix& a);

// L with A = L·Lᵀ when A is symmetric (to rounding) with positive pivots.
std::optional<NumericMatrix> numeric_cholesky(const NumericMatrix& a);

// A = U·diag(s)·Vᵀ: U m × m and V n × n orthogonal, s the min(m, n)
// singular values in descending order.
struct NumericSVD {
    NumericMatrix u;
    std::vector<double> s;
    NumericMatrix v;
};
NumericSVD jacobi_svd(const NumericMatrix& a);

// The number of singular values above max(m, n)·ε·(the largest).
std::uint64_t numeric_rank(const std::vector<double>& singular_values, std::uint64_t rows, std::uint64_t cols);

// e^A of a square matrix (diagonal Padé approximant of degree 6 after
// scaling A below norm 1/2, then repeated squaring).
NumericMatrix numeric_exponential(const NumericMatrix& a);

}  // namespace zentrope
