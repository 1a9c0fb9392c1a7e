#pragma once
// Building Dense matrices entry by entry, the one way the matrix operations
// materialise a result.

#include <cstdint>

#include "core/expression/expression.hpp"
#include "core/matrix/size_guard.hpp"
#include "matrices/unified/matrix.hpp"

namespace zentrope {

// The rows × cols Dense matrix whose entry (i, j) is entry(i, j), filled row
// by row; the size is checked before anything is allocated.
template <typename Entry>
MatrixData dense_matrix(std::uint64_t rows, std::uint64_t cols, Entry&& entry) {
    checked_entry_count(rows, cols, "dense matrix");
    MatrixData dense;
    dense.rows.reserve(rows);
    for (std::uint64_t i = 0; i < rows; ++i) {
        ExprList row;
        row.reserve(cols);
        for (std::uint64_t j = 0; j < cols; ++j) row.push_back(entry(i, j));
        dense.rows.push_back(std::move(row));
    }
    return dense;
}

// The same, passed through detect_special_form.
template <typename Entry>
Matrix detected_matrix(std::uint64_t rows, std::uint64_t cols, Entry&& entry) {
    return Matrix::detect_special_form(dense_matrix(rows, cols, std::forward<Entry>(entry)));
}

// A Dense matrix from its rows, passed through detect_special_form.
inline Matrix detected_rows(std::vector<ExprList> rows) { return Matrix::detect_special_form(MatrixData{std::move(rows)}); }

// A square matrix of size n (the row and column counts are equal).
inline bool is_square(const Matrix& m) {
    auto [rows, cols] = m.dimensions();
    return rows == cols;
}

// The element e taken `count` times (a checked count; `work` names the
// list in the message of a refusal).
inline ExprList repeated(const Expression& e, std::uint64_t count, std::string_view work = "a matrix operation") {
    return ExprList(checked_count(count, work), e);
}

}  // namespace zentrope
