// The two conversions between a matrix of numbers and a NumericMatrix, for
// the floating-point paths of the product, the determinant and the inverse.
#include "core/expression/expression.hpp"
#include "core/matrix/numeric_matrix.hpp"
#include "core/matrix/size_guard.hpp"
#include "matrices/unified/matrix.hpp"

namespace zentrope {

// The size checks run before any entry is read, so an impossible size fails before the copy is
// allocated. Any entry that is not a number, or that has no double value, makes the whole result
// nothing.
std::optional<NumericMatrix> Matrix::to_numeric(const Matrix& m) {
    auto [rows, cols] = m.dimensions();
    // A matrix with no rows or no columns, say 0×3, has no floating-point copy here.
    if (rows == 0 || cols == 0) return std::nullopt;
    std::vector<double> data;
    data.reserve(checked_entry_count(rows, cols, "floating-point copy of a matrix"));
    ensure_room_for_matrix_bytes(doubles_bytes(rows, cols), "floating-point copy of a matrix", rows, cols);
    // Entries are pushed row by row, so entry (i, j) sits at index i·cols + j of the data given to
    // from_flat.
    for (std::uint64_t i = 0; i < rows; ++i)
        for (std::uint64_t j = 0; j < cols; ++j) {
            const Expression& e = m.entry(i, j);
            if (!e.is_number()) return std::nullopt;
            std::optional<double> value = number_to_double(e.as_number());
            if (!value) return std::nullopt;
            data.push_back(*value);
        }
    auto built = NumericMatrix::from_flat(rows, cols, std::move(data));
    // from_flat returns a variant; any alternative other than a NumericMatrix also gives nothing.
    if (auto* matrix = std::get_if<NumericMatrix>(&built)) return std::move(*matrix);
    return std::nullopt;
}

// Each double becomes a Float expression, and detect_special_form decides the kind of the result
// instead of assuming a dense one.
Matrix NumericMatrix::to_matrix() const {
    // The returned count is not used; the call is there only for its size check.
    checked_entry_count(rows_, cols_, "matrix of floats");
    ensure_room_for_matrix_bytes(float_entries_bytes(rows_, cols_), "matrix of floats", rows_, cols_);
    std::vector<ExprList> rows(rows_);
    for (std::uint64_t i = 0; i < rows_; ++i) {
        rows[i].reserve(cols_);
        for (std::uint64_t j = 0; j < cols_; ++j) rows[i].push_back(Expression::float_value((*this)(i, j)));
    }
    return Matrix::detect_special_form(MatrixData{std::move(rows)});
}

}  // namespace zentrope
