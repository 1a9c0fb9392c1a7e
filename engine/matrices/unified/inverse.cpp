// The inverse of every kind.  Diagonal kinds are inverted entry by entry;
// all-number matrices in floating point; the rest exactly, through the LU
// factors and, when they give no answer, Gauss-Jordan elimination.  The
// inverse never fails: a singular or non-square matrix gives the Dense
// matrix without rows.

#include "core/expression/math_error.hpp"
#include "core/expression/notation.hpp"
#include "core/guard/stop_request.hpp"
#include "core/matrix/elimination_bound.hpp"
#include "core/matrix/numeric_matrix.hpp"
#include "matrices/decomposition/decompositions.hpp"
#include "matrices/unified/dense_builder.hpp"
#include "matrices/unified/exact_matrix.hpp"

namespace zentrope {
namespace {

using Kind = Matrix::Kind;

// The Dense matrix with no rows, returned for a non-square matrix and when every route to an
// inverse fails.
Matrix failure() { return MatrixData{}; }

Expression simplified_reciprocal(const Expression& e) { return Expression::pow(e, Expression::integer(-1)).simplify(); }

// LU factoring in doubles and the inverse from the factors; an error from either step gives
// nothing, so the caller goes on to the exact routes.
std::optional<Matrix> float_inverse(const NumericMatrix& a) {
    auto factors = a.lu_decomposition();
    if (!std::holds_alternative<NumericLU>(factors)) return std::nullopt;
    auto inverse = NumericMatrix::inverse_factored(std::get<NumericLU>(factors));
    if (!std::holds_alternative<NumericMatrix>(inverse)) return std::nullopt;
    return std::get<NumericMatrix>(inverse).to_matrix();
}

// The right-hand side b reordered by the rows of P.
ExprList permuted(const std::optional<Matrix>& p, const ExprList& b) {
    // Without P the right-hand side is used as it is. Otherwise entry i takes b[k] for the first
    // column k holding a nonzero in row i of P, so a P swapping rows 0 and 1 turns [x, y, z] into
    // [y, x, z].
    if (!p) return b;
    ExprList out;
    const std::uint64_t n = b.size();
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t k = 0; k < n; ++k)
            if (!is_numeric_zero_entry(p->get_element(i, k))) {
                out.push_back(b[k]);
                break;
            }
    return out;
}

// Names the work for matrix_work and for lu_decomposition.
constexpr std::string_view kWork = "inverse";

// The entries of L and U and of the columns of the inverse solved so far:
// the columns refer to the factors, which are measured with them.
auto entries_of(const LUDecomposition& lu, const std::vector<ExprList>& columns) {
    // Returns a visitor holding lu and columns by reference, so each call sees the columns solved
    // so far; both must outlive it. It visits every entry of L, then of U, then of the columns.
    return [&lu, &columns](auto&& visit) {
        for (const Matrix* factor : {&lu.l, &lu.u}) {
            const std::uint64_t n = factor->dimensions().first;
            for (std::uint64_t i = 0; i < n; ++i)
                for (std::uint64_t j = 0; j < n; ++j) visit(factor->get_element(i, j));
        }
        entries_of(columns)(visit);
    };
}

// A 0 × 0 matrix gives nothing here and goes on to Gauss-Jordan. Column j of the inverse solves
// L·y = P·e_j and then U·x = y; a failed factoring or substitution gives nothing, and
// Matrix::inverse then tries Gauss-Jordan. bound is shown the entries before the first column,
// after each column and at the end.
std::optional<Matrix> lu_inverse(const Matrix& m, std::uint64_t n) {
    if (n == 0) return std::nullopt;
    // Each column is solved by a forward and a backward substitution, of
    // about n²/2 terms each.
    EliminationBound bound(matrix_work(kWork, n), "columns",
                           std::vector<double>(n, static_cast<double>(n) * static_cast<double>(n)));
    return bound.run([&]() -> std::optional<Matrix> {
        auto lu = Matrix::lu_decomposition(m, kWork);
        if (!lu) return std::nullopt;
        std::vector<ExprList> columns;
        bound.start_from(entries_of(*lu, columns));
        for (std::uint64_t j = 0; j < n; ++j) {
            // b is the j-th unit vector, the j-th column of the identity.
            ExprList b(n, Expression::integer(0));
            b[j] = Expression::integer(1);
            auto y = Matrix::forward_substitution(lu->l, permuted(lu->p, b));
            if (!std::holds_alternative<ExprList>(y)) return std::nullopt;
            auto x = Matrix::backward_substitution(lu->u, std::get<ExprList>(y));
            if (!std::holds_alternative<ExprList>(x)) return std::nullopt;
            columns.push_back(std::get<ExprList>(std::move(x)));
            bound.after_step(j, entries_of(*lu, columns));
        }
        bound.finish(entries_of(columns));
        // columns[j] is column j of the inverse, so entry (i, j) reads columns[j][i]; the result
        // is re-detected for a special form.
        return detected_matrix(n, n, [&](std::uint64_t i, std::uint64_t j) { return columns[j][i]; });
    });
}

// Reduces the left half of `rows` (n rows of 2n entries) to the identity by
// row operations; false when a column has no pivot.
bool reduce_left_half(std::vector<ExprList>& rows, std::uint64_t n, EliminationBound& bound) {
    // The pivot is row k when its entry in column k is nonzero, otherwise the first row below that
    // is, with is_zero testing the expression as it stands. The pivot row is divided by its pivot
    // and its multiple subtracted from every other row, each entry simplified at once; the entries
    // are reported to bound after each column.
    for (std::uint64_t k = 0; k < n; ++k) {
        std::uint64_t p = k;
        for (std::uint64_t r = k + 1; r < n; ++r)
            if (!rows[r][k].is_zero() && rows[p][k].is_zero()) p = r;
        if (p != k) std::swap(rows[k], rows[p]);
        // No nonzero entry in column k from row k down: no pivot and no inverse.
        if (rows[k][k].is_zero()) return false;
        const Expression inverse_pivot = Expression::pow(rows[k][k], Expression::integer(-1));
        for (Expression& e : rows[k]) e = Expression::mul({e, inverse_pivot}).simplify();
        for (std::uint64_t r = 0; r < n; ++r) {
            if (r == k) continue;
            poll_stop_request(2 * n);
            const Expression f = rows[r][k];
            // All 2n entries are updated so that the right half undergoes the same row operations
            // as the left.
            for (std::uint64_t c = 0; c < 2 * n; ++c)
                rows[r][c] = Expression::add({rows[r][c], Expression::mul({Expression::integer(-1),
                                                                                     Expression::mul({f, rows[k][c]})})})
                                 .simplify();
        }
        bound.after_step(k, entries_of(rows));
    }
    return true;
}

Matrix gauss_jordan_inverse(const Matrix& m, std::uint64_t n) {
    // Every pivot step changes each of the 2n entries of every row.
    EliminationBound bound(matrix_work(kWork, n), "pivot steps",
                           std::vector<double>(n, 2 * static_cast<double>(n) * static_cast<double>(n)));
    return bound.run([&] {
        // The augmented [m | I]: for j ≥ n the comparison j − n == i gives 1 on the right half's
        // diagonal and 0 elsewhere, so row 0 of a 2 × 2 matrix starts as [m00, m01, 1, 0].
        std::vector<ExprList> rows = dense_matrix(n, 2 * n, [&](std::uint64_t i, std::uint64_t j) {
                                         return j < n ? m.get_element(i, j) : Expression::integer(j - n == i);
                                     }).rows;
        bound.start_from(entries_of(rows));
        if (!reduce_left_half(rows, n, bound)) return failure();
        // Dropping the first n entries of each row leaves the right half, the inverse, which is
        // returned as Dense without special-form detection.
        for (ExprList& row : rows) row.erase(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(n));
        bound.finish(entries_of(rows));
        return Matrix(MatrixData{std::move(rows)});
    });
}

// a / d for the substitutions: exact quotients of Integers stay exact.
Expression divide(const Expression& a, const Expression& d) {
    // Division by 1 returns a unchanged.
    if (d.is_integer(1)) return a;
    // Two Integer numbers give a reduced exact fraction, so divide(6, 4) gives 3/2; anything else
    // is left as the unsimplified a·d⁻¹.
    if (a.is_number() && d.is_number() && a.as_number().is_integer() && d.as_number().is_integer()) {
        mpq_class q(mpz_class(static_cast<long>(a.as_number().as_integer())),
                    mpz_class(static_cast<long>(d.as_number().as_integer())));
        q.canonicalize();
        return notation::fraction(q);
    }
    return Expression::mul({a, Expression::pow(d, Expression::integer(-1))});
}

enum class Direction { Forward, Backward };

// Forward substitution goes down from row 0 using the x[j] already found left of the diagonal;
// backward goes up from row n − 1 using those to the right, so only that side of t and its
// diagonal are read. x[i] = (b[i] − Σ t(i, j)·x[j]) / t(i, i): for L = [[2, 0], [1, 1]] and b =
// [4, 3], x0 is the exact 2 and x1 is the unsimplified 3 + (−1)(1·2).
std::variant<ExprList, MathError> substitute(const Matrix& t, const ExprList& b, Direction direction) {
    const char* operation = direction == Direction::Forward ? "forward_substitution" : "backward_substitution";
    auto [rows, cols] = t.dimensions();
    if (rows != cols)
        return MathError(MathError::DomainError{operation, Expression::function("matrix", {}),
                                      std::string(direction == Direction::Forward ? "Forward" : "Backward") +
                                          " substitution requires square matrix, got " + shape_text(rows, cols)});
    if (b.size() != rows)
        return MathError(MathError::DomainError{operation, Expression::function("vector", {}),
                                      "Dimension mismatch: matrix is " + shape_text(rows, cols) + " but b has " +
                                          std::to_string(b.size()) + " elements"});
    const std::uint64_t n = rows;
    // Unsolved positions stay 0 and are never read, since each step reads only positions solved
    // before it.
    ExprList x(n, Expression::integer(0));
    for (std::uint64_t step = 0; step < n; ++step) {
        poll_stop_request(n);
        const std::uint64_t i = direction == Direction::Forward ? step : n - 1 - step;
        ExprList terms;
        auto add_term = [&](std::uint64_t j) {
            Expression coefficient = t.get_element(i, j);
            // Terms with a numeric zero coefficient or unknown are dropped, so a row without terms
            // gives b[i] alone.
            if (!is_numeric_zero_entry(coefficient) && !is_numeric_zero_entry(x[j]))
                terms.push_back(Expression::mul({coefficient, x[j]}));
        };
        if (direction == Direction::Forward) {
            for (std::uint64_t j = 0; j < i; ++j) add_term(j);
        } else {
            for (std::uint64_t j = i + 1; j < n; ++j) add_term(j);
        }
        Expression d = t.get_element(i, i);
        // A numeric zero on the diagonal stops the solve with DivisionByZero before divide is
        // reached.
        if (is_numeric_zero_entry(d)) return MathError(MathError::DivisionByZero{});
        Expression value = terms.empty() ? b[i]
                                         : Expression::add({b[i], Expression::mul({Expression::integer(-1),
                                                                                             Expression::add(std::move(terms))})});
        x[i] = divide(value, d);
    }
    return x;
}

}  // namespace

// Identity is its own inverse; Diagonal and Scalar take simplified reciprocals of their stored
// values and keep their kind. Every other kind must be square, and then tries floating point when
// to_numeric converts it, then exact LU, then Gauss-Jordan, whose own failure gives the matrix
// without rows.
Matrix Matrix::inverse(const Matrix& m) {
    switch (m.kind()) {
        case Kind::Identity: return m;
        case Kind::Diagonal: {
            ExprList out;
            for (const Expression& d : m.get<DiagonalMatrixData>().diagonal_elements)
                out.push_back(simplified_reciprocal(d));
            return DiagonalMatrixData{std::move(out)};
        }
        case Kind::Scalar: {
            const auto& s = m.get<ScalarMatrixData>();
            return ScalarMatrixData{s.size, simplified_reciprocal(s.scalar_value)};
        }
        default: break;
    }
    auto [rows, cols] = m.dimensions();
    if (rows != cols) return failure();
    if (auto numeric = to_numeric(m))
        if (auto inverse = float_inverse(*numeric)) return std::move(*inverse);
    if (auto inverse = lu_inverse(m, rows)) return std::move(*inverse);
    return gauss_jordan_inverse(m, rows);
}

// Both solves share substitute, which checks that the matrix is square and that the right-hand
// side matches its size before solving.
std::variant<ExprList, MathError> Matrix::forward_substitution(const Matrix& l, const ExprList& b) {
    return substitute(l, b, Direction::Forward);
}

std::variant<ExprList, MathError> Matrix::backward_substitution(const Matrix& u, const ExprList& y) {
    return substitute(u, y, Direction::Backward);
}

}  // namespace zentrope
