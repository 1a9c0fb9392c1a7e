// The sum of two matrices, as the sum simplifier forms it for a sum of
// exactly two matrix terms.  Special kinds are added without expanding them
// where the result keeps a special kind.
#include "matrices/unified/dense_builder.hpp"

namespace zentrope {
namespace {

Expression add_entries(const Expression& a, const Expression& b) { return Expression::add({a, b}).simplify(); }

// Every diagonal element plus one.
ExprList increment_diagonal_elements(const ExprList& elements) {
    ExprList out;
    out.reserve(elements.size());
    for (const Expression& d : elements) out.push_back(add_entries(d, Expression::integer(1)));
    return out;
}

// The two diagonals added position by position.
ExprList add_diagonal_elements(const ExprList& a, const ExprList& b) {
    ExprList out;
    out.reserve(a.size());
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) out.push_back(add_entries(a[i], b[i]));
    return out;
}

// A dense matrix plus the identity of `size`: the result stays dense.
Matrix dense_plus_identity(const MatrixData& dense, std::uint64_t size) {
    MatrixData sum = dense;
    for (std::uint64_t i = 0; i < sum.rows.size() && i < size; ++i)
        if (i < sum.rows[i].size()) sum.rows[i][i] = Expression::add({sum.rows[i][i], Expression::integer(1)});
    return sum;
}

Matrix general_sum(const Matrix& a, const Matrix& b) {
    auto [rows, cols] = a.dimensions();
    return detected_matrix(rows, cols, [&](std::uint64_t i, std::uint64_t j) {
        return add_entries(a.get_element(i, j), b.get_element(i, j));
    });
}

}  // namespace

std::optional<Matrix> Matrix::add(const Matrix& a, const Matrix& b) {
    if (a.dimensions() != b.dimensions()) return std::nullopt;
    using K = Kind;
    const K ka = a.kind(), kb = b.kind();
    if (ka == K::Zero) return b;
    if (ka == K::Identity && kb == K::Dense)
        return dense_plus_identity(b.get<MatrixData>(), a.get<IdentityMatrixData>().size);
    if (ka == K::Dense && kb == K::Identity)
        return dense_plus_identity(a.get<MatrixData>(), b.get<IdentityMatrixData>().size);
    if (ka == K::Diagonal && kb == K::Identity)
        return Matrix(DiagonalMatrixData{increment_diagonal_elements(a.get<DiagonalMatrixData>().diagonal_elements)});
    if (kb == K::Zero) return a;
    if (ka == K::Scalar && kb == K::Scalar) {
        const auto& x = a.get<ScalarMatrixData>();
        const auto& y = b.get<ScalarMatrixData>();
        return Matrix(ScalarMatrixData{x.size, Expression::add({x.scalar_value, y.scalar_value}).simplify()});
    }
    if (ka == K::Identity && kb == K::Diagonal)
        return Matrix(DiagonalMatrixData{increment_diagonal_elements(b.get<DiagonalMatrixData>().diagonal_elements)});
    if (ka == K::Diagonal && kb == K::Diagonal)
        return Matrix(DiagonalMatrixData{add_diagonal_elements(a.get<DiagonalMatrixData>().diagonal_elements,
                                                               b.get<DiagonalMatrixData>().diagonal_elements)});
    return general_sum(a, b);
}

}  // namespace zentrope
