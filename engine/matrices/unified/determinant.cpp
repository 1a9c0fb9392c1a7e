// Determinants of all nine kinds.  Matrices of exact numbers are computed
// exactly by fraction-free elimination and reported as the exact Integer or
// Rational (a singular one gives exactly 0); matrices with a Float entry go
// through partial-pivoting elimination in doubles; symbolic ones through the
// simplifier.

#include <cmath>

#include "core/expression/math_error.hpp"
#include "core/expression/notation.hpp"
#include "core/expression/text_size.hpp"
#include "core/guard/refusal.hpp"
#include "core/matrix/numeric_matrix.hpp"
#include "matrices/unified/dense_builder.hpp"
#include "matrices/unified/exact_matrix.hpp"

namespace zentrope {
namespace {

using Kind = Matrix::Kind;

Expression permutation_sign(const std::vector<std::uint64_t>& p) {
    // The parity of the cycle decomposition: a cycle of length L is L − 1
    // transpositions.  Entries outside 0 … n−1 do not form a permutation
    // matrix row; such rows are zero, and so is the determinant.
    const std::size_t n = p.size();
    std::vector<bool> seen(n, false);
    bool odd = false;
    for (std::size_t start = 0; start < n; ++start) {
        if (seen[start]) continue;
        std::size_t length = 0;
        for (std::size_t i = start; !seen[i]; i = p[i]) {
            if (p[i] >= n) return Expression::integer(0);
            seen[i] = true;
            ++length;
        }
        if (length % 2 == 0) odd = !odd;
    }
    // A repeated index leaves some column without a 1: the matrix is singular.
    std::vector<bool> column_used(n, false);
    for (std::uint64_t j : p) {
        if (column_used[j]) return Expression::integer(0);
        column_used[j] = true;
    }
    return Expression::integer(odd ? -1 : 1);
}

// The determinant is the product of the pivots, so its text is at least as
// long as any pivot's.  The pivots are small graphs whose text can grow four
// times with every row (a 16 × 16 matrix of symbols gives gigabytes):
// elimination stops at the first pivot whose text memory could not hold,
// as the result could not be written out.
class ResultTextBound {
public:
    explicit ResultTextBound(std::uint64_t n) : n_(n) {}

    void check(const Expression& pivot) {
        const std::uint64_t size = sizer_.least_size(pivot);
        if (size < kUnaskedBytes) return;
        const std::string shape = std::to_string(n_) + " × " + std::to_string(n_);
        ensure_memory_for("determinant of a " + shape + " matrix", "the text of its result", size);
    }

private:
    static constexpr std::uint64_t kUnaskedBytes = std::uint64_t{1} << 22;
    std::uint64_t n_;
    TextSizer sizer_{OutputFormat::Simple};
};

Expression symbolic_determinant(const Matrix& m, std::uint64_t n) {
    if (n == 0) return Expression::integer(1);
    if (n == 1) return m.get_element(0, 0);
    if (n == 2) {
        Expression a = m.get_element(0, 0), b = m.get_element(0, 1), c = m.get_element(1, 0), d = m.get_element(1, 1);
        return Expression::add(
                   {Expression::mul({a, d}), Expression::mul({Expression::integer(-1), Expression::mul({b, c})})})
            .simplify();
    }
    return Matrix::determinant_by_elimination(m);
}

}  // namespace

std::variant<Expression, MathError> Matrix::determinant(const Matrix& m) {
    auto [rows, cols] = m.dimensions();
    if (rows != cols)
        return MathError(MathError::DomainError{"determinant", Expression::function("matrix", {}),
                                      "Determinant requires square matrix, got " + std::to_string(rows) + "x" +
                                          std::to_string(cols)});
    switch (m.kind()) {
        case Kind::Identity: return Expression::integer(1);
        case Kind::Permutation: return permutation_sign(m.get<PermutationMatrixData>().permutation);
        case Kind::Zero: return Expression::integer(0);
        case Kind::Diagonal: return Expression::mul(m.get<DiagonalMatrixData>().diagonal_elements).simplify();
        case Kind::Scalar: {
            const auto& s = m.get<ScalarMatrixData>();
            return Expression::pow(s.scalar_value, count_expression(s.size))
                .simplify();
        }
        default: break;
    }
    if (rows > 0)
        if (auto exact = to_rational_matrix(m)) return notation::fraction(rational_determinant(*exact));
    if (auto numeric = to_numeric(m)) return Expression::float_value(numeric->determinant());
    return symbolic_determinant(m, rows);
}

Expression Matrix::determinant_by_elimination(const Matrix& m) {
    const std::uint64_t n = m.dimensions().first;
    std::vector<ExprList> a = dense_matrix(n, n, [&](std::uint64_t i, std::uint64_t j) { return m.get_element(i, j); }).rows;
    std::int64_t sign = 1;
    ResultTextBound bound(n);
    for (std::uint64_t k = 0; k < n; ++k) {
        for (std::uint64_t r = k + 1; r < n; ++r)
            if (!is_numeric_zero_entry(a[r][k])) {
                std::swap(a[k], a[r]);
                sign = -sign;
                break;
            }
        if (is_numeric_zero_entry(a[k][k])) return Expression::integer(0);
        bound.check(a[k][k]);
        Expression reciprocal = Expression::pow(a[k][k], Expression::integer(-1));
        for (std::uint64_t r = k + 1; r < n; ++r) {
            Expression factor = Expression::mul({a[r][k], reciprocal});
            for (std::uint64_t j = k; j < n; ++j)
                a[r][j] = Expression::add(
                    {a[r][j], Expression::mul({Expression::integer(-1), Expression::mul({factor, a[k][j]})})});
        }
    }
    ExprList diagonal;
    diagonal.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i) diagonal.push_back(a[i][i]);
    return Expression::mul({Expression::integer(sign), Expression::mul(std::move(diagonal))});
}

}  // namespace zentrope
