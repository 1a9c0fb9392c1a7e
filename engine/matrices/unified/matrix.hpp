#pragma once
// The nine kinds of symbolic matrix.  A matrix is kept in the most special
// kind that fits its entries; every reader goes through get_element and
// dimensions, so it never needs to know the storage.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/expression/expression_fwd.hpp"

namespace zentrope {

struct MathError;
class NumericMatrix;
struct LUDecomposition;
struct QRDecomposition;
struct EigenDecomposition;
struct SVDDecomposition;

struct MatrixData {
    std::vector<ExprList> rows;
};
struct IdentityMatrixData {
    std::uint64_t size;
};
struct ZeroMatrixData {
    std::uint64_t rows;
    std::uint64_t cols;
};
struct DiagonalMatrixData {
    ExprList diagonal_elements;
};
struct ScalarMatrixData {
    std::uint64_t size;
    Expression scalar_value;
};
// Upper triangle packed row by row, diagonal included.
struct UpperTriangularMatrixData {
    std::uint64_t size;
    ExprList elements;
};
// Lower triangle packed row by row, diagonal included.
struct LowerTriangularMatrixData {
    std::uint64_t size;
    ExprList elements;
};
// Upper triangle packed as for UpperTriangularMatrixData.
struct SymmetricMatrixData {
    std::uint64_t size;
    ExprList elements;
};
struct PermutationMatrixData {
    std::vector<std::uint64_t> permutation;
};

class Matrix {
public:
    enum class Kind : std::uint8_t {
        Dense,
        Identity,
        Zero,
        Diagonal,
        Scalar,
        UpperTriangular,
        LowerTriangular,
        Symmetric,
        Permutation,
    };
    using Storage = std::variant<MatrixData, IdentityMatrixData, ZeroMatrixData, DiagonalMatrixData, ScalarMatrixData,
                                 UpperTriangularMatrixData, LowerTriangularMatrixData, SymmetricMatrixData,
                                 PermutationMatrixData>;

    template <typename Record>
    Matrix(Record record) : storage_(std::move(record)) {}

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    const Storage& storage() const { return storage_; }
    template <typename Record>
    const Record& get() const {
        return std::get<Record>(storage_);
    }

    // (rows, columns) of the kind's shape.
    std::pair<std::uint64_t, std::uint64_t> dimensions() const;
    // A copy of entry (i, j); Integer 0 outside what the kind stores.
    Expression get_element(std::uint64_t i, std::uint64_t j) const;
    // The same entry without a copy: the stored expression, or the shared
    // Integer 0 or 1 of zero_entry() / unit_entry().  Valid while the matrix
    // lives.
    const Expression& entry(std::uint64_t i, std::uint64_t j) const;
    // The same matrix in its most special kind; entries are not simplified.
    static Matrix detect_special_form(Matrix matrix);
    // The element-wise sum, entries simplified; absent when the shapes differ
    // (addition.cpp; the sum simplifier is its one user).
    static std::optional<Matrix> add(const Matrix& a, const Matrix& b);

    // ---- Operations.  Each takes its operands by reference and returns new
    // values; the decomposition records are in matrices/decomposition and
    // matrices/eigenvalues. ----

    // a·b; a DomainError when the inner dimensions differ (arithmetic.cpp).
    static std::variant<Matrix, MathError> multiply(const Matrix& a, const Matrix& b);
    // Every entry of m times s, the scalar written first.
    static Matrix scalar_multiply(const Matrix& m, const Expression& s);
    static Matrix transpose(const Matrix& m);
    // The sum of the entries (i, i) below the row count; never fails.
    static Expression trace(const Matrix& m);

    // determinant.cpp: a DomainError for a matrix that is not square.
    static std::variant<Expression, MathError> determinant(const Matrix& m);
    static Expression determinant_by_elimination(const Matrix& m);

    // The all-number matrix in doubles; nothing when empty or when an entry
    // is not a Number (numeric_conversion.cpp).
    static std::optional<NumericMatrix> to_numeric(const Matrix& m);

    // lu.cpp: exact P·A = L·U; nothing for a matrix that is not square.
    // `work` names what it is for, in a refusal of its size ("inverse").
    static std::optional<LUDecomposition> lu_decomposition(const Matrix& m,
                                                           std::string_view work = "LU decomposition");
    static Matrix swap_rows(const Matrix& m, std::uint64_t i, std::uint64_t j);
    static Matrix set_element(const Matrix& m, std::uint64_t i, std::uint64_t j, const Expression& value);

    // inverse.cpp: never fails; a singular or non-square matrix gives the
    // Dense matrix without rows.
    static Matrix inverse(const Matrix& m);
    static std::variant<ExprList, MathError> forward_substitution(const Matrix& l, const ExprList& b);
    static std::variant<ExprList, MathError> backward_substitution(const Matrix& u, const ExprList& y);

    static std::optional<QRDecomposition> qr_decomposition(const Matrix& m);
    // The factor L of a symmetric positive-definite matrix; nothing otherwise.
    static std::optional<Matrix> cholesky_decomposition(const Matrix& m);
    static std::optional<EigenDecomposition> eigen_decomposition(const Matrix& m);
    // The eigenvalues of eigen_decomposition, or none.
    static ExprList eigenvalues(const Matrix& m);
    static std::optional<SVDDecomposition> svd(const Matrix& m);

    friend bool operator==(const Matrix& a, const Matrix& b);

private:
    Storage storage_;
};

// True when every element is structurally equal to the first (and for none).
bool all_elements_equal(const ExprList& elements);

// The entry tests of special-form detection: a zero Number; the Integer 1.
bool is_numeric_zero_entry(const Expression& entry);
bool is_unit_entry(const Expression& entry);

// One Integer 0 and one Integer 1 node for the whole process: the entries a
// kind does not store, and the zeros and ones of built matrices (triangular
// factors, permutations), are copies of these instead of a node each.
const Expression& zero_entry();
const Expression& unit_entry();

}  // namespace zentrope
