#pragma once
// NumericMatrix: the floating-point companion of Matrix, a dense row-major
// matrix of doubles.  Products, determinants and inverses of all-number
// matrices are computed here, and the floating-point decompositions
// (matrices/decomposition, matrices/eigenvalues) work on it.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/expression/math_error.hpp"

namespace zentrope {

struct NumericLU;

// "rowsxcols", as matrix messages write a shape.
std::string shape_text(std::uint64_t rows, std::uint64_t cols);
// A count (a size, an index) as an exact integer: Integer, or BigInteger
// beyond 64 signed bits.
Expression count_expression(std::uint64_t n);

// The double of a number entry (the nearest one for big integers and
// rationals); nothing for a Rational with a zero denominator.
std::optional<double> number_to_double(const Number& n);

// The memory of rows × cols doubles, and of the Matrix of rows × cols Float
// entries that NumericMatrix::to_matrix makes from them (a node and a
// handle each): what a floating-point matrix operation checks room for
// before it starts.  Throw Refused when they do not fit in what the process
// can still allocate; `work` names the operation in the message.
double doubles_bytes(std::uint64_t rows, std::uint64_t cols);
double float_entries_bytes(std::uint64_t rows, std::uint64_t cols);
void ensure_room_for_matrix_bytes(double bytes, const char* work, std::uint64_t rows, std::uint64_t cols);

class NumericMatrix {
public:
    // Fails unless both sizes are positive and data holds rows·cols values.
    static std::variant<NumericMatrix, MathError> from_flat(std::uint64_t rows, std::uint64_t cols,
                                                            std::vector<double> data);
    static std::variant<NumericMatrix, MathError> identity(std::uint64_t n);
    // rows × cols of 0.0 (both positive; the size is checked against the cap).
    static NumericMatrix zeros(std::uint64_t rows, std::uint64_t cols);

    std::uint64_t rows() const { return rows_; }
    std::uint64_t cols() const { return cols_; }
    const std::vector<double>& data() const { return data_; }

    // Entry (i, j), or a DomainError outside the matrix.
    std::variant<double, MathError> get(std::uint64_t i, std::uint64_t j) const;
    // Unchecked access for the algorithms of this library.
    double operator()(std::uint64_t i, std::uint64_t j) const { return data_[i * cols_ + j]; }
    double& operator()(std::uint64_t i, std::uint64_t j) { return data_[i * cols_ + j]; }

    static std::variant<NumericMatrix, MathError> multiply(const NumericMatrix& a, const NumericMatrix& b);
    NumericMatrix transposed() const;

    // P·A = L·U with partial pivoting; refuses a pivot below 1e-10.
    std::variant<NumericLU, MathError> lu_decomposition() const;
    // x with A·x = b through lu_decomposition.
    std::variant<std::vector<double>, MathError> solve(const std::vector<double>& b) const;
    // The same with the factors of A already at hand (several right-hand
    // sides share one factorisation).
    static std::variant<std::vector<double>, MathError> solve_factored(const NumericLU& lu, const std::vector<double>& b);
    // A⁻¹ from the factors of A: column j is solve_factored(lu, e_j), every
    // entry computed by the same operations in the same order, but all
    // columns are solved together, row by row.
    static std::variant<NumericMatrix, MathError> inverse_factored(const NumericLU& lu);
    // The determinant by partial-pivoting elimination; a column without a
    // non-zero pivot gives 0.0, any tiny pivot is kept.  Square only.
    double determinant() const;

    // A Dense matrix of Float entries, passed through detect_special_form
    // (defined beside Matrix::to_numeric, in matrices/unified).
    Matrix to_matrix() const;

private:
    NumericMatrix(std::uint64_t rows, std::uint64_t cols, std::vector<double> data)
        : data_(std::move(data)), rows_(rows), cols_(cols) {}

    std::vector<double> data_;
    std::uint64_t rows_;
    std::uint64_t cols_;
};

struct NumericLU {
    NumericMatrix l;
    NumericMatrix u;
    // Row i of P·A is row perm[i] of A.
    std::vector<std::uint64_t> perm;
    std::uint64_t swaps;
};

}  // namespace zentrope
