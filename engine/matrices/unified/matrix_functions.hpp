#pragma once
// Quantities derived from a matrix as a whole: powers, the exponential,
// rank, definiteness, diagonalisability, the condition number and the
// characteristic polynomial.  Each works for every kind and every kind of
// entry: exactly where the entries are exact, in floating point where they
// are Floats.

#include <cstdint>
#include <optional>
#include <variant>

#include "core/expression/expression.hpp"
#include "matrices/unified/matrix.hpp"

namespace zentrope {

// The largest |n| for which a matrix with symbolic entries is raised to the
// n-th power: its entries grow with n (a polynomial of degree n in the
// symbols), and beyond this the work would not end in reasonable time.
inline constexpr std::uint64_t kMaxSymbolicMatrixPower = 1024;

// Why a matrix has no n-th power here: it is not square, it is singular and
// n < 0, or it is symbolic and |n| is beyond kMaxSymbolicMatrixPower.
struct MatrixPowerFailed {};
// The exact entries of the power would need at least `bits` bits in all,
// more than memory holds.
struct MatrixPowerTooLarge {
    double bits;
};

// mⁿ by repeated squaring (the inverse first when n < 0): exactly, in
// rationals, for a matrix of exact numbers, whatever n; in floating point
// for Floats; through the simplifier for symbolic entries.  Diagonal kinds
// power their entries.
std::variant<Matrix, MatrixPowerFailed, MatrixPowerTooLarge> matrix_power(const Matrix& m, std::int64_t n);

// e^m: diagonal kinds exponentiate their entries (unevaluated exp calls);
// Float matrices by scaling and squaring; otherwise from the eigenvalues
// (the interpolating polynomial of exp on the spectrum, so repeated
// eigenvalues and non-diagonal matrices come out right).  Nothing for a
// matrix that is not square or whose eigenvalues are not available.
std::optional<Matrix> matrix_exponential(const Matrix& m);

// The rank: exact elimination for exact entries, singular values with the
// usual tolerance for Float entries, elimination with the simplifier's zero
// test for symbolic ones (the rank for generic values of the symbols).
std::uint64_t matrix_rank(const Matrix& m);

// True when the Cholesky factorisation exists: symmetric with positive
// pivots (symbolic pivots are not refuted).
bool is_positive_definite(const Matrix& m);

// True when every repeated eigenvalue has as many independent eigenvectors
// as its multiplicity.
bool is_diagonalizable(const Matrix& m);

// σ_max / σ_min: exact for diagonal kinds of exact numbers, a Float from
// the singular values otherwise, Infinity for a singular matrix, 1 for an
// empty one; the unevaluated call condition_number(m) for symbolic
// matrices that have no singular values here.
Expression condition_number(const Matrix& m);

// det(λ·I − m) in the symbol `variable`, of full degree (0 for a matrix
// that is not square).
Expression characteristic_polynomial(const Matrix& m, const Symbol& variable);

// The product of the eigenvalues (0 when there are none).
Expression determinant_via_eigenvalues(const Matrix& m);

}  // namespace zentrope
