// Exact LU decomposition P·A = L·U through the simplifier, with the first
// non-zero entry of a column as pivot; matrices with Float entries are
// factored in doubles with partial pivoting instead, for stability.  Neither
// fails on a singular matrix: a column without a pivot is left as it is.
//
// The elimination works on one table of entries in place; reading entries of
// an intermediate matrix does not depend on its kind, so this gives the same
// factors as rebuilding the matrix after every change.

#include <algorithm>
#include <cmath>

#include "core/guard/stop_request.hpp"
#include "core/matrix/elimination_bound.hpp"
#include "core/matrix/numeric_matrix.hpp"
#include "core/matrix/row_operations.hpp"
#include "matrices/decomposition/decompositions.hpp"
#include "matrices/unified/dense_builder.hpp"

namespace zentrope {
namespace {

using Kind = Matrix::Kind;
using Table = std::vector<ExprList>;

Table entry_table(const Matrix& m, std::uint64_t n) {
    return dense_matrix(n, n, [&](std::uint64_t i, std::uint64_t j) { return m.get_element(i, j); }).rows;
}

// A row of n entries: `before` zeros, the entries at(first) … at(last − 1),
// then zeros to the end.  The zeros are copies of the one shared node.
template <typename Entry>
ExprList row_between_zeros(std::uint64_t n, std::uint64_t before, std::uint64_t first, std::uint64_t last, Entry&& at) {
    ExprList row;
    row.reserve(n);
    zero_entry().append_copies(row, before);
    for (std::uint64_t j = first; j < last; ++j) row.push_back(at(j));
    zero_entry().append_copies(row, n - row.size());
    return row;
}

// The permutation matrix whose row i has its 1 in column perm[i].
Matrix permutation_matrix(const std::vector<std::uint64_t>& perm) {
    const std::uint64_t n = perm.size();
    std::vector<ExprList> rows;
    rows.reserve(n);
    for (std::uint64_t p : perm)
        rows.push_back(row_between_zeros(n, p, 0, 1, [](std::uint64_t) { return unit_entry(); }));
    return detected_rows(std::move(rows));
}

// L (unit diagonal, multipliers below) and U (the rest) from the
// eliminated table, whose entry (i, j) is `at(i, j)`.
template <typename Entry>
LUDecomposition extract(std::uint64_t n, Entry&& at, const std::vector<std::uint64_t>& perm) {
    if (n == 0) return {ZeroMatrixData{0, 0}, ZeroMatrixData{0, 0}, Matrix(IdentityMatrixData{0})};
    checked_entry_count(n, n, "LU decomposition");
    std::vector<ExprList> l, u;
    l.reserve(n);
    u.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        l.push_back(row_between_zeros(n, 0, 0, i + 1, [&](std::uint64_t j) -> Expression {
            return j == i ? unit_entry() : at(i, j);
        }));
        u.push_back(row_between_zeros(n, i, i, n, [&](std::uint64_t j) { return at(i, j); }));
    }
    return {detected_rows(std::move(l)), detected_rows(std::move(u)), permutation_matrix(perm)};
}

std::vector<std::uint64_t> identity_permutation(std::uint64_t n) {
    std::vector<std::uint64_t> perm(n);
    for (std::uint64_t i = 0; i < n; ++i) perm[i] = i;
    return perm;
}

// Step k makes a multiplier and n − k − 1 entries in each row below k.
std::vector<double> updates_per_step(std::uint64_t n) {
    std::vector<double> updates(n);
    for (std::uint64_t k = 0; k < n; ++k) updates[k] = static_cast<double>(n - k - 1) * static_cast<double>(n - k);
    return updates;
}

// Eliminates below the diagonal of `a` in place, the row swaps in `perm`:
// U on and above the diagonal, the multipliers of L below it.
void eliminate_below_pivots(Table& a, std::vector<std::uint64_t>& perm, EliminationBound& bound) {
    const std::uint64_t n = a.size();
    for (std::uint64_t k = 0; k < n; ++k) {
        std::uint64_t p = k;
        if (a[k][k].is_zero())
            for (std::uint64_t i = k + 1; i < n; ++i)
                if (!a[i][k].is_zero()) {
                    p = i;
                    break;
                }
        if (p != k) {
            std::swap(a[k], a[p]);
            std::swap(perm[k], perm[p]);
        }
        const Expression pivot = a[k][k];
        if (pivot.is_zero()) continue;
        const Expression reciprocal = Expression::pow(pivot, Expression::integer(-1));
        for (std::uint64_t i = k + 1; i < n; ++i) {
            poll_stop_request(n - k);
            Expression factor = Expression::mul({a[i][k], reciprocal}).simplify();
            a[i][k] = factor;
            for (std::uint64_t j = k + 1; j < n; ++j)
                a[i][j] = Expression::add({a[i][j], Expression::mul({Expression::integer(-1), factor, a[k][j]})})
                              .simplify();
        }
        bound.after_step(k, entries_of(a));
    }
}

LUDecomposition exact_lu(const Matrix& m, std::uint64_t n, std::string_view work) {
    EliminationBound bound(matrix_work(work, n), "pivot steps", updates_per_step(n));
    return bound.run([&] {
        Table a = entry_table(m, n);
        bound.start_from(entries_of(a));
        std::vector<std::uint64_t> perm = identity_permutation(n);
        eliminate_below_pivots(a, perm, bound);
        bound.finish(entries_of(a));
        return extract(n, [&](std::uint64_t i, std::uint64_t j) { return a[i][j]; }, perm);
    });
}

// The entries in doubles, read in one pass, when every one is a number and
// one at least is a Float: such a matrix is factored in floating point.
std::optional<NumericMatrix> float_entries(const Matrix& m, std::uint64_t n) {
    if (n == 0) return std::nullopt;
    NumericMatrix values = NumericMatrix::zeros(n, n);
    bool any_float = false;
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = 0; j < n; ++j) {
            const Expression& e = m.entry(i, j);
            if (!e.is_number()) return std::nullopt;
            std::optional<double> value = number_to_double(e.as_number());
            if (!value) return std::nullopt;
            values(i, j) = *value;
            any_float = any_float || e.as_number().is_float();
        }
    if (!any_float) return std::nullopt;
    return values;
}

// Partial pivoting in doubles: the largest magnitude of the column is the
// pivot; a column of zeros is skipped.
LUDecomposition float_lu(NumericMatrix a) {
    const std::uint64_t n = a.rows();
    std::vector<std::uint64_t> perm = identity_permutation(n);
    std::vector<std::uint64_t> pivots;
    for (std::uint64_t k0 = 0; k0 < n; k0 += kEliminationPanel) {
        // Columns [k0, k1) are eliminated one pivot at a time, the columns
        // beyond them for all the panel's pivots at once.
        const std::uint64_t k1 = std::min(k0 + kEliminationPanel, n);
        pivots.clear();
        for (std::uint64_t k = k0; k < k1; ++k) {
            std::uint64_t p = k;
            for (std::uint64_t r = k + 1; r < n; ++r)
                if (std::abs(a(r, k)) > std::abs(a(p, k))) p = r;
            if (p != k) {
                for (std::uint64_t j = 0; j < n; ++j) std::swap(a(k, j), a(p, j));
                std::swap(perm[k], perm[p]);
            }
            if (a(k, k) == 0.0) continue;
            for (std::uint64_t i = k + 1; i < n; ++i) {
                poll_stop_request(1 + (k1 - k) / 1024);
                const double f = a(i, k) / a(k, k);
                a(i, k) = f;
                for (std::uint64_t j = k + 1; j < k1; ++j) a(i, j) -= f * a(k, j);
            }
            pivots.push_back(k);
        }
        eliminate_panel_columns(a, a, pivots, k0, k1);
    }
    // Each Float node is built once, in its place in L or U.
    return extract(n, [&](std::uint64_t i, std::uint64_t j) { return Expression::float_value(a(i, j)); }, perm);
}

}  // namespace

std::optional<LUDecomposition> Matrix::lu_decomposition(const Matrix& m, std::string_view work) {
    auto [rows, cols] = m.dimensions();
    if (rows != cols) return std::nullopt;
    const std::uint64_t n = rows;
    switch (m.kind()) {
        case Kind::Identity: return LUDecomposition{m, m, m};
        case Kind::Zero: return LUDecomposition{IdentityMatrixData{n}, m, Matrix(IdentityMatrixData{n})};
        case Kind::Diagonal:
        case Kind::Scalar:
        case Kind::UpperTriangular:
            return LUDecomposition{IdentityMatrixData{n}, m, Matrix(IdentityMatrixData{n})};
        default: break;
    }
    if (auto numeric = float_entries(m, n)) return float_lu(std::move(*numeric));
    return exact_lu(m, n, work);
}

Matrix Matrix::swap_rows(const Matrix& m, std::uint64_t i, std::uint64_t j) {
    if (i == j) return m;
    auto [rows, cols] = m.dimensions();
    return detected_matrix(rows, cols, [&](std::uint64_t t, std::uint64_t s) {
        return m.get_element(t == i ? j : t == j ? i : t, s);
    });
}

Matrix Matrix::set_element(const Matrix& m, std::uint64_t i, std::uint64_t j, const Expression& value) {
    auto [rows, cols] = m.dimensions();
    return detected_matrix(rows, cols,
                           [&](std::uint64_t t, std::uint64_t s) { return t == i && s == j ? value : m.get_element(t, s); });
}

}  // namespace zentrope
