// Singular-value decompositions A = U·Σ·Vᵀ.  Diagonal kinds are read off
// (Σ holds |d_k|, U the signs); every all-number matrix, of any shape, is
// decomposed in floating point by one-sided Jacobi rotations.  Symbolic
// matrices of the other kinds have no decomposition.

#include "core/matrix/numeric_matrix.hpp"
#include "matrices/decomposition/decompositions.hpp"
#include "matrices/decomposition/numeric_decompositions.hpp"
#include "matrices/unified/dense_builder.hpp"

namespace zentrope {
namespace {

using Kind = Matrix::Kind;

// The sign that turns |d| back into d: ±1 for a number (1 for zero), the
// unevaluated call sign(d) otherwise.
Expression sign_of(const Expression& d) {
    if (!d.is_number()) return Expression::function("sign", {d});
    return Expression::integer(d.as_number().is_negative() ? -1 : 1);
}

Expression magnitude(const Expression& d) { return Expression::function("abs", {d}); }

SVDDecomposition diagonal_svd(const ExprList& d) {
    ExprList signs, magnitudes;
    for (const Expression& e : d) {
        signs.push_back(sign_of(e));
        magnitudes.push_back(magnitude(e));
    }
    const std::uint64_t n = d.size();
    return {Matrix::detect_special_form(DiagonalMatrixData{std::move(signs)}),
            Matrix::detect_special_form(DiagonalMatrixData{std::move(magnitudes)}), Matrix(IdentityMatrixData{n})};
}

SVDDecomposition scalar_svd(const ScalarMatrixData& s) {
    Expression sign = sign_of(s.scalar_value);
    Matrix u = IdentityMatrixData{s.size};
    if (!sign.is_integer(1)) u = ScalarMatrixData{s.size, sign};
    return {std::move(u), ScalarMatrixData{s.size, magnitude(s.scalar_value)}, Matrix(IdentityMatrixData{s.size})};
}

SVDDecomposition numeric_svd(const NumericMatrix& a) {
    NumericSVD svd = jacobi_svd(a);
    NumericMatrix sigma = NumericMatrix::zeros(a.rows(), a.cols());
    for (std::uint64_t k = 0; k < svd.s.size(); ++k) sigma(k, k) = svd.s[k];
    return {svd.u.to_matrix(), sigma.to_matrix(), svd.v.to_matrix()};
}

// The kinds that are diagonal by construction; nothing for the others.
std::optional<SVDDecomposition> special_kind_svd(const Matrix& m) {
    switch (m.kind()) {
        case Kind::Identity: return SVDDecomposition{m, m, m};
        case Kind::Zero: {
            const auto& z = m.get<ZeroMatrixData>();
            return SVDDecomposition{IdentityMatrixData{z.rows}, m, Matrix(IdentityMatrixData{z.cols})};
        }
        case Kind::Diagonal: return diagonal_svd(m.get<DiagonalMatrixData>().diagonal_elements);
        case Kind::Scalar: return scalar_svd(m.get<ScalarMatrixData>());
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<SVDDecomposition> Matrix::svd(const Matrix& m) {
    std::optional<SVDDecomposition> result;
    if (auto special = special_kind_svd(m))
        result.emplace(std::move(*special));
    else if (auto numeric = to_numeric(m))
        result.emplace(numeric_svd(*numeric));
    return result;
}

}  // namespace zentrope
