#include "core/matrix/numeric_matrix.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/expression/display.hpp"
#include "core/expression/exact_numbers.hpp"
#include "core/guard/refusal.hpp"
#include "core/guard/stop_request.hpp"
#include "core/matrix/row_operations.hpp"
#include "core/matrix/size_guard.hpp"

namespace zentrope {
namespace {

constexpr double kMinPivot = 1e-10;
// Products switch to cache tiles once every size reaches this.
constexpr std::uint64_t kTiledFrom = 128;
constexpr std::uint64_t kTile = 64;

MathError domain_error(std::string operation, Expression value, std::string reason) {
    return MathError::DomainError{std::move(operation), std::move(value), std::move(reason)};
}

std::string positional(double value) {
    std::string out;
    append_positional_float(out, value);
    return out;
}

// C(i, j) += a(i, k)·b(k, j) over rows [i0, i1), inner [k0, k1), columns
// [j0, j1): each entry receives its terms in ascending k.
void accumulate_block(const NumericMatrix& a, const NumericMatrix& b, NumericMatrix& c, std::uint64_t i0,
                      std::uint64_t i1, std::uint64_t k0, std::uint64_t k1, std::uint64_t j0, std::uint64_t j1) {
    for (std::uint64_t i = i0; i < i1; ++i)
        for (std::uint64_t k = k0; k < k1; ++k) {
            poll_stop_request(1 + (j1 - j0) / 1024);
            const double s = a(i, k);
            for (std::uint64_t j = j0; j < j1; ++j) c(i, j) += s * b(k, j);
        }
}

// The row with the largest |U(r, k)|, r ≥ k; the first of equal ones, k
// when all are 0 (or NaN).
std::pair<std::uint64_t, double> pivot_row(const NumericMatrix& u, std::uint64_t k) {
    std::uint64_t best_row = k;
    double best = 0.0;
    for (std::uint64_t r = k; r < u.rows(); ++r)
        if (std::abs(u(r, k)) > best) {
            best = std::abs(u(r, k));
            best_row = r;
        }
    return {best_row, best};
}

void swap_rows(NumericMatrix& m, std::uint64_t a, std::uint64_t b, std::uint64_t columns) {
    for (std::uint64_t j = 0; j < columns; ++j) std::swap(m(a, j), m(b, j));
}

MathError near_zero(const char* operation, double d, std::uint64_t i) {
    return domain_error(operation, Expression::float_value(d),
                        "Near-zero diagonal element at position " + std::to_string(i));
}

// Subtracts multiples of row k from the rows below it in the columns
// [k, end); the multipliers go to L when one is given.
void eliminate_below(NumericMatrix& u, NumericMatrix* l, std::uint64_t k, std::uint64_t end) {
    const std::uint64_t n = u.rows();
    for (std::uint64_t i = k + 1; i < n; ++i) {
        poll_stop_request(1 + (end - k) / 1024);
        const double f = u(i, k) / u(k, k);
        if (l) (*l)(i, k) = f;
        for (std::uint64_t j = k; j < end; ++j) u(i, j) = u(i, j) - f * u(k, j);
    }
}

}  // namespace

double doubles_bytes(std::uint64_t rows, std::uint64_t cols) {
    return static_cast<double>(rows) * static_cast<double>(cols) * sizeof(double);
}

double float_entries_bytes(std::uint64_t rows, std::uint64_t cols) {
    // The node with the allocator's own overhead, and the handle.
    constexpr double kBytesPerEntry = sizeof(detail::Node) + 16 + sizeof(Expression);
    return static_cast<double>(rows) * static_cast<double>(cols) * kBytesPerEntry;
}

void ensure_room_for_matrix_bytes(double bytes, const char* work, std::uint64_t rows, std::uint64_t cols) {
    ensure_room_for_bytes(bytes, [&] { return std::string(work) + " of " + shape_text(rows, cols); });
}

std::variant<NumericMatrix, MathError> NumericMatrix::from_flat(std::uint64_t rows, std::uint64_t cols,
                                                                std::vector<double> data) {
    if (rows == 0 || cols == 0)
        return domain_error("NumericMatrix::from_flat", Expression::integer(0), "Matrix dimensions must be positive");
    if (cols > data.size() / rows || data.size() != rows * cols)
        return domain_error("NumericMatrix::from_flat", count_expression(data.size()),
                            "Data length " + std::to_string(data.size()) + " does not match dimensions " +
                                shape_text(rows, cols));
    return NumericMatrix(rows, cols, std::move(data));
}

std::variant<NumericMatrix, MathError> NumericMatrix::identity(std::uint64_t n) {
    if (n == 0)
        return domain_error("NumericMatrix::identity", Expression::integer(0), "Matrix dimension must be positive");
    NumericMatrix m = zeros(n, n);
    for (std::uint64_t i = 0; i < n; ++i) m(i, i) = 1.0;
    return m;
}

NumericMatrix NumericMatrix::zeros(std::uint64_t rows, std::uint64_t cols) {
    const std::size_t count = checked_entry_count(rows, cols, "floating-point matrix");
    ensure_room_for_matrix_bytes(doubles_bytes(rows, cols), "floating-point matrix", rows, cols);
    return NumericMatrix(rows, cols, std::vector<double>(count, 0.0));
}

std::variant<double, MathError> NumericMatrix::get(std::uint64_t i, std::uint64_t j) const {
    if (i < rows_ && j < cols_) return (*this)(i, j);
    // The flat index the request would have read, as a number of any size.
    mpz_class index = mpz_class(std::to_string(i)) * mpz_class(std::to_string(cols_)) + mpz_class(std::to_string(j));
    return domain_error("NumericMatrix::get", Expression::number(integer_number(index)),
                        "Index (" + std::to_string(i) + ", " + std::to_string(j) + ") out of bounds for " +
                            shape_text(rows_, cols_) + " matrix");
}

std::variant<NumericMatrix, MathError> NumericMatrix::multiply(const NumericMatrix& a, const NumericMatrix& b) {
    if (a.cols_ != b.rows_)
        return domain_error("NumericMatrix::multiply", Expression::integer(0),
                            "Cannot multiply " + shape_text(a.rows_, a.cols_) + " matrix with " + shape_text(b.rows_, b.cols_) +
                                " matrix: inner dimensions must match");
    NumericMatrix c = zeros(a.rows_, b.cols_);
    const std::uint64_t n = a.rows_, inner = a.cols_, m = b.cols_;
    if (n < kTiledFrom || inner < kTiledFrom || m < kTiledFrom) {
        accumulate_block(a, b, c, 0, n, 0, inner, 0, m);
        return c;
    }
    for (std::uint64_t i0 = 0; i0 < n; i0 += kTile)
        for (std::uint64_t j0 = 0; j0 < m; j0 += kTile)
            for (std::uint64_t k0 = 0; k0 < inner; k0 += kTile)
                accumulate_block(a, b, c, i0, std::min(i0 + kTile, n), k0, std::min(k0 + kTile, inner), j0,
                                 std::min(j0 + kTile, m));
    return c;
}

NumericMatrix NumericMatrix::transposed() const {
    NumericMatrix t = zeros(cols_, rows_);
    for (std::uint64_t i = 0; i < rows_; ++i)
        for (std::uint64_t j = 0; j < cols_; ++j) t(j, i) = (*this)(i, j);
    return t;
}

std::variant<NumericLU, MathError> NumericMatrix::lu_decomposition() const {
    if (rows_ != cols_)
        return domain_error("LU decomposition", count_expression(rows_), "LU decomposition requires square matrix");
    const std::uint64_t n = rows_;
    auto identity_or_error = identity(n);
    if (auto* error = std::get_if<MathError>(&identity_or_error)) return *error;
    NumericMatrix l = std::get<NumericMatrix>(std::move(identity_or_error));
    NumericMatrix u = *this;
    std::vector<std::uint64_t> perm(n);
    for (std::uint64_t i = 0; i < n; ++i) perm[i] = i;
    std::uint64_t swaps = 0;
    std::vector<std::uint64_t> pivots;
    for (std::uint64_t k0 = 0; k0 < n; k0 += kEliminationPanel) {
        // Columns [k0, k1) are eliminated one pivot at a time, the columns
        // beyond them for all the panel's pivots at once.
        const std::uint64_t k1 = std::min(k0 + kEliminationPanel, n);
        pivots.clear();
        for (std::uint64_t k = k0; k < k1; ++k) {
            auto [p, magnitude] = pivot_row(u, k);
            if (magnitude < kMinPivot)
                return domain_error("LU decomposition", Expression::float_value(magnitude),
                                    "Matrix is singular or nearly singular (pivot " + positional(magnitude) + " < " +
                                        positional(kMinPivot) + ")");
            if (p != k) {
                swap_rows(u, k, p, n);
                swap_rows(l, k, p, k);
                std::swap(perm[k], perm[p]);
                ++swaps;
            }
            eliminate_below(u, &l, k, k1);
            pivots.push_back(k);
        }
        eliminate_panel_columns(u, l, pivots, k0, k1);
    }
    return NumericLU{std::move(l), std::move(u), std::move(perm), swaps};
}

std::variant<std::vector<double>, MathError> NumericMatrix::solve(const std::vector<double>& b) const {
    if (rows_ != cols_)
        return domain_error("solve", count_expression(rows_), "Solving linear system requires square matrix");
    if (b.size() != rows_)
        return domain_error("solve", count_expression(b.size()),
                            "Right-hand side length " + std::to_string(b.size()) + " does not match matrix dimension " +
                                std::to_string(rows_));
    auto factors = lu_decomposition();
    if (auto* error = std::get_if<MathError>(&factors)) return *error;
    return solve_factored(std::get<NumericLU>(factors), b);
}

std::variant<std::vector<double>, MathError> NumericMatrix::solve_factored(const NumericLU& lu,
                                                                           const std::vector<double>& b) {
    const std::uint64_t n = lu.l.rows();
    std::vector<double> y(n), x(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (std::uint64_t k = 0; k < i; ++k) s += lu.l(i, k) * y[k];
        const double d = lu.l(i, i);
        if (std::abs(d) < kMinPivot) return near_zero("forward_substitution", d, i);
        y[i] = (b[lu.perm[i]] - s) / d;
    }
    for (std::uint64_t i = n; i-- > 0;) {
        double s = 0.0;
        for (std::uint64_t k = i + 1; k < n; ++k) s += lu.u(i, k) * x[k];
        const double d = lu.u(i, i);
        if (std::abs(d) < kMinPivot) return near_zero("backward_substitution", d, i);
        x[i] = (y[i] - s) / d;
    }
    return x;
}

std::variant<NumericMatrix, MathError> NumericMatrix::inverse_factored(const NumericLU& lu) {
    const std::uint64_t n = lu.l.rows();
    // The right-hand side e_j, permuted, is e_c with perm[c] = j; so the
    // columns are solved in the order c and put in their places at the end.
    // Forward: Z = L⁻¹.  Its entries above the diagonal are exact zeros, and
    // a zero y[k] adds only a zero term to a sum, which leaves it unchanged
    // (but for the sign of a zero, which the subtraction from the right-hand
    // side then drops); so column c sums from row c on.  That holds when
    // every multiplier is finite: otherwise every term is summed.
    const bool finite_multipliers =
        std::all_of(lu.l.data_.begin(), lu.l.data_.end(), [](double v) { return std::isfinite(v); });
    NumericMatrix x = zeros(n, n);
    std::vector<const double*> x_rows(n);
    for (std::uint64_t k = 0; k < n; ++k) x_rows[k] = x.data_.data() + k * n;
    std::vector<double> sums(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        std::fill(sums.begin(), sums.end(), 0.0);
        const double* multipliers = lu.l.data_.data() + i * n;
        // A few rows per pass, up to the last one's diagonal (adding a few more
        // zero terms, as harmless).
        constexpr std::uint64_t kRowsPerPass = 4;
        for (std::uint64_t k = 0; k < i; k += kRowsPerPass) {
            const std::uint64_t count = std::min(kRowsPerPass, i - k);
            const std::uint64_t width = finite_multipliers ? k + count : n;
            add_row_multiples(sums.data(), x_rows.data() + k, multipliers + k, count, 0, width);
        }
        const double d = lu.l(i, i);
        if (std::abs(d) < kMinPivot) return near_zero("forward_substitution", d, i);
        for (std::uint64_t c = 0; c < n; ++c) x(i, c) = ((c == i ? 1.0 : 0.0) - sums[c]) / d;
    }
    // Backward, U·X = Z, in place: row i of Z is read just before row i of
    // X replaces it.
    for (std::uint64_t i = n; i-- > 0;) {
        std::fill(sums.begin(), sums.end(), 0.0);
        add_row_multiples(sums.data(), x_rows.data() + i + 1, lu.u.data_.data() + i * n + i + 1, n - i - 1, 0, n);
        const double d = lu.u(i, i);
        if (std::abs(d) < kMinPivot) return near_zero("backward_substitution", d, i);
        for (std::uint64_t c = 0; c < n; ++c) x(i, c) = (x(i, c) - sums[c]) / d;
    }
    NumericMatrix inverse = zeros(n, n);
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t c = 0; c < n; ++c) inverse(i, lu.perm[c]) = x(i, c);
    return inverse;
}

double NumericMatrix::determinant() const {
    const std::uint64_t n = rows_;
    if (std::any_of(data_.begin(), data_.end(), [](double v) { return std::isnan(v); })) return std::nan("");
    NumericMatrix u = *this;
    double det = 1.0;
    for (std::uint64_t k = 0; k < n; ++k) {
        auto [p, magnitude] = pivot_row(u, k);
        if (magnitude == 0.0) return 0.0;
        if (p != k) {
            swap_rows(u, k, p, n);
            det = -det;
        }
        if (k + 1 < n) eliminate_below(u, nullptr, k, n);
    }
    for (std::uint64_t k = 0; k < n; ++k) det *= u(k, k);
    return det;
}

std::string shape_text(std::uint64_t rows, std::uint64_t cols) {
    return std::to_string(rows) + "x" + std::to_string(cols);
}

Expression count_expression(std::uint64_t n) {
    if (n <= static_cast<std::uint64_t>(INT64_MAX)) return Expression::integer(static_cast<std::int64_t>(n));
    return Expression::number(Number::big_integer(mpz_class(std::to_string(n))));
}

std::optional<double> number_to_double(const Number& n) {
    switch (n.kind()) {
        case Number::Kind::Integer: return static_cast<double>(n.as_integer());
        case Number::Kind::Float: return n.as_float();
        case Number::Kind::BigInteger: return nearest_double(n.as_big_integer());
        case Number::Kind::Rational: {
            auto value = rational_value(n);
            if (!value) return std::nullopt;
            return nearest_double(*value);
        }
    }
    return std::nullopt;
}

}  // namespace zentrope
