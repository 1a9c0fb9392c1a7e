#pragma once
// Matrices of exact numbers (Integer, BigInteger, Rational entries) worked
// on directly in GMP rationals: determinants by fraction-free elimination,
// ranks, characteristic polynomials and positive-definiteness tests stay
// exact and fast without going through the simplifier.

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/expression.hpp"

namespace zentrope {

struct RationalMatrix {
    std::uint64_t rows = 0;
    std::uint64_t cols = 0;
    std::vector<mpq_class> data;  // row-major

    mpq_class& operator()(std::uint64_t i, std::uint64_t j) { return data[i * cols + j]; }
    const mpq_class& operator()(std::uint64_t i, std::uint64_t j) const { return data[i * cols + j]; }
};

// The matrix in rationals when every entry is an exact number (an empty
// matrix included); nothing when an entry is a Float or not a number.
std::optional<RationalMatrix> to_rational_matrix(const Matrix& m);

// Determinant of a square matrix (1 for 0 × 0), by Bareiss elimination on
// the rows cleared of their denominators.
mpq_class rational_determinant(const RationalMatrix& a);
std::uint64_t rational_rank(const RationalMatrix& a);
// Whether a symmetric matrix is positive definite: every pivot of its
// symmetric elimination is positive (a 0 × 0 matrix is).
bool rational_is_positive_definite(const RationalMatrix& a);
bool rational_is_symmetric(const RationalMatrix& a);
// a·b for a's columns equal to b's rows.
RationalMatrix rational_product(const RationalMatrix& a, const RationalMatrix& b);
// The inverse of a square matrix by Gauss-Jordan elimination; nothing for a
// singular one.
std::optional<RationalMatrix> rational_inverse(const RationalMatrix& a);
mpq_class rational_trace(const RationalMatrix& a);
RationalMatrix rational_identity(std::uint64_t n);

}  // namespace zentrope

namespace zentrope {

// Which arithmetic a matrix's entries call for: all exact numbers, all
// numbers with at least one Float, or something that is not a number.
enum class EntryClass { Exact, Float, Symbolic };
EntryClass classify_entries(const Matrix& m);

}  // namespace zentrope
