/*
 * Holds a symbolic matrix as one of nine storage kinds in a variant, with `kind()` given by the
 * variant index. `dimensions` and `entry` switch on that kind: each kind answers for the entries
 * it stores, and every other position reads as the shared zero node. `detect_special_form`
 * re-examines only Dense and Diagonal storage and moves its entries into the narrowest kind that
 * fits them. The entry tests used there, and the process-wide 0 and 1 nodes, are defined here too.
 */
#include "matrices/unified/matrix.hpp"

#include "core/expression/expression.hpp"

namespace zentrope {
namespace {

// Index of entry (i, j), i <= j, in an upper triangle packed row by row.
std::uint64_t upper_packed_index(std::uint64_t n, std::uint64_t i, std::uint64_t j) {
    // Row i starts after the i earlier rows of lengths n, n−1, …, n−i+1, which hold i(2n−i+1)/2
    // entries. For n = 3 the order is (0,0),(0,1),(0,2),(1,1),(1,2),(2,2), and (1,2) gives 1·6/2 +
    // 1 = 4.
    return i * (2 * n - i + 1) / 2 + (j - i);
}

const Expression& element_or_zero(const ExprList& list, std::uint64_t index) {
    // A packed list shorter than its triangle reads as zero past its end, instead of being indexed
    // out of bounds.
    return index < list.size() ? list[index] : zero_entry();
}

}  // namespace

// Exactly zero: a tiny float entry is a value, never dropped into a Zero kind.
bool is_numeric_zero_entry(const Expression& entry) { return entry.is_number() && entry.as_number().is_exactly(0); }

// Only the Integer 1 counts, so Identity is detected just from entries that match `unit_entry()`.
bool is_unit_entry(const Expression& entry) { return entry.is_integer(1); }

const Expression& zero_entry() {
    // Never destroyed, so it outlives every static expression that holds it.
    static const Expression* const zero = new Expression(Expression::integer(0));
    return *zero;
}

const Expression& unit_entry() {
    // Leaked for the same reason as the zero node.
    static const Expression* const one = new Expression(Expression::integer(1));
    return *one;
}

bool all_elements_equal(const ExprList& elements) {
    // `front()` is only reached inside the loop, so an empty list returns true without touching
    // it.
    for (const Expression& e : elements)
        if (!(e == elements.front())) return false;
    return true;
}

std::pair<std::uint64_t, std::uint64_t> Matrix::dimensions() const {
    switch (kind()) {
        case Kind::Dense: {
            const auto& rows = get<MatrixData>().rows;
            // The column count comes from the first row alone, and no rows means no columns.
            return {rows.size(), rows.empty() ? 0 : rows.front().size()};
        }
        case Kind::Identity: return {get<IdentityMatrixData>().size, get<IdentityMatrixData>().size};
        case Kind::Zero: return {get<ZeroMatrixData>().rows, get<ZeroMatrixData>().cols};
        case Kind::Diagonal: {
            auto n = get<DiagonalMatrixData>().diagonal_elements.size();
            return {n, n};
        }
        case Kind::Scalar: return {get<ScalarMatrixData>().size, get<ScalarMatrixData>().size};
        case Kind::UpperTriangular:
            return {get<UpperTriangularMatrixData>().size, get<UpperTriangularMatrixData>().size};
        case Kind::LowerTriangular:
            return {get<LowerTriangularMatrixData>().size, get<LowerTriangularMatrixData>().size};
        case Kind::Symmetric: return {get<SymmetricMatrixData>().size, get<SymmetricMatrixData>().size};
        case Kind::Permutation: {
            auto n = get<PermutationMatrixData>().permutation.size();
            return {n, n};
        }
    }
    // Reached only for a kind value outside the enum.
    return {0, 0};
}

Expression Matrix::get_element(std::uint64_t i, std::uint64_t j) const { return entry(i, j); }

// Out-of-range indices are not an error: each case returns a stored expression only for a position
// inside its shape and stored part, and otherwise breaks out to the shared zero.
const Expression& Matrix::entry(std::uint64_t i, std::uint64_t j) const {
    switch (kind()) {
        case Kind::Dense: {
            const auto& rows = get<MatrixData>().rows;
            if (i < rows.size() && j < rows[i].size()) return rows[i][j];
            break;
        }
        case Kind::Identity:
            if (i == j && i < get<IdentityMatrixData>().size) return unit_entry();
            break;
        case Kind::Zero: break;
        case Kind::Diagonal: {
            const auto& d = get<DiagonalMatrixData>().diagonal_elements;
            if (i == j && i < d.size()) return d[i];
            break;
        }
        case Kind::Scalar: {
            const auto& s = get<ScalarMatrixData>();
            if (i == j && i < s.size) return s.scalar_value;
            break;
        }
        case Kind::UpperTriangular: {
            const auto& u = get<UpperTriangularMatrixData>();
            if (i <= j && j < u.size) return element_or_zero(u.elements, upper_packed_index(u.size, i, j));
            break;
        }
        case Kind::LowerTriangular: {
            const auto& l = get<LowerTriangularMatrixData>();
            // Row i of the lower triangle starts after 1 + 2 + … + i = i(i+1)/2 entries, so (2,1)
            // is at 3 + 1 = 4.
            if (j <= i && i < l.size) return element_or_zero(l.elements, i * (i + 1) / 2 + j);
            break;
        }
        case Kind::Symmetric: {
            const auto& s = get<SymmetricMatrixData>();
            if (i < s.size && j < s.size) {
                // Both halves read the one packed upper triangle, so (2,0) and (0,2) return the
                // same expression.
                auto lo = std::min(i, j), hi = std::max(i, j);
                return element_or_zero(s.elements, upper_packed_index(s.size, lo, hi));
            }
            break;
        }
        case Kind::Permutation: {
            const auto& p = get<PermutationMatrixData>().permutation;
            // Row i holds its single 1 in column p[i].
            if (i < p.size() && p[i] == j) return unit_entry();
            break;
        }
    }
    return zero_entry();
}

namespace {

// The tests run from most to least special: empty gives a 0×0 Zero, all numeric zeros give Zero,
// non-square stays Dense, and any off-diagonal non-zero stays Dense. Then an all-unit diagonal
// gives Identity, equal diagonal entries give Scalar, and the rest gives Diagonal. An all-zero
// matrix never reaches the Scalar test.
Matrix detect_dense(MatrixData dense) {
    const auto& rows = dense.rows;
    if (rows.empty()) return ZeroMatrixData{0, 0};
    bool all_zero = true;
    for (const auto& row : rows) {
        for (const Expression& e : row)
            if (!is_numeric_zero_entry(e)) {
                all_zero = false;
                break;
            }
        if (!all_zero) break;
    }
    const std::uint64_t n = rows.size();
    if (all_zero) return ZeroMatrixData{n, rows.front().size()};
    // A non-square matrix can only be Zero or Dense.
    if (n != rows.front().size()) return dense;

    // A non-zero entry off the diagonal decides at once (most matrices).
    bool identity = true;
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = 0; j < rows[i].size(); ++j) {
            const Expression& e = rows[i][j];
            if (i == j) {
                identity = identity && is_unit_entry(e);
            } else if (!is_numeric_zero_entry(e)) {
                return dense;
            }
        }
    if (identity) return IdentityMatrixData{n};

    ExprList diagonal;
    diagonal.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        // A row too short to hold its diagonal entry keeps the Dense form.
        if (rows[i].size() <= i) return dense;
        diagonal.push_back(rows[i][i]);
    }
    // For example, diag(x, x, x) becomes Scalar{3, x}.
    if (all_elements_equal(diagonal)) return ScalarMatrixData{n, diagonal.front()};
    return DiagonalMatrixData{std::move(diagonal)};
}

// The unit test comes first, so an empty diagonal becomes Identity{0}, not Zero{0, 0}.
Matrix detect_diagonal(DiagonalMatrixData diagonal) {
    const ExprList& d = diagonal.diagonal_elements;
    const std::uint64_t n = d.size();
    bool all_one = true, all_zero = true;
    for (const Expression& e : d) {
        all_one = all_one && is_unit_entry(e);
        all_zero = all_zero && is_numeric_zero_entry(e);
    }
    if (all_one) return IdentityMatrixData{n};
    if (all_zero) return ZeroMatrixData{n, n};
    if (all_elements_equal(d)) return ScalarMatrixData{n, d.front()};
    return diagonal;
}

}  // namespace

// The argument is taken by value, so its storage can be moved into the detector. Every kind other
// than Dense and Diagonal is returned unchanged.
Matrix Matrix::detect_special_form(Matrix matrix) {
    switch (matrix.kind()) {
        case Kind::Dense: return detect_dense(std::move(std::get<MatrixData>(matrix.storage_)));
        case Kind::Diagonal: return detect_diagonal(std::move(std::get<DiagonalMatrixData>(matrix.storage_)));
        default: return matrix;
    }
}

bool operator==(const Matrix& a, const Matrix& b) {
    // Equality is the structural equality of the two matrices wrapped as Expressions.
    return Expression::matrix(a) == Expression::matrix(b);
}

}  // namespace zentrope
