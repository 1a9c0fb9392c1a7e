#include "matrices/eigenvalues/eigen.hpp"

#include "core/expression/notation.hpp"
#include "core/guard/stop_request.hpp"
#include "core/matrix/numeric_matrix.hpp"
#include "matrices/eigenvalues/numeric_eigenvalues.hpp"
#include "matrices/unified/dense_builder.hpp"
#include "matrices/unified/exact_matrix.hpp"

namespace zentrope {
namespace {

using Kind = Matrix::Kind;

using notation::half;

// The closed formula: (t ± √(t² − 4D)) / 2, the + root first.
ExprList two_by_two(const Matrix& m) {
    Expression a = m.get_element(0, 0), b = m.get_element(0, 1), c = m.get_element(1, 0), d = m.get_element(1, 1);
    Expression t = Expression::add({a, d}).simplify();
    Expression det = Expression::add({Expression::mul({a, d}), Expression::mul({Expression::integer(-1), b, c})})
                         .simplify();
    Expression disc =
        Expression::add({Expression::pow(t, Expression::integer(2)), Expression::mul({Expression::integer(-4), det})})
            .simplify();
    // A zero discriminant gives the double root itself (the simplifier
    // keeps a Float 0.0 to the power 1/2 as it is).
    Expression s = disc.is_zero() ? Expression::integer(0) : Expression::pow(disc, half());
    Expression h = Expression::pow(Expression::integer(2), Expression::integer(-1));
    return {Expression::mul({Expression::add({t, s}), h}).simplify(),
            Expression::mul({Expression::add({t, Expression::mul({Expression::integer(-1), s})}), h})
                .simplify()};
}

ExprList float_eigenvalues(const Matrix& m) {
    auto values = numeric_eigenvalues(*Matrix::to_numeric(m));
    ExprList out;
    if (!values) return out;
    for (const auto& z : *values)
        out.push_back(z.imag() == 0.0 ? Expression::float_value(z.real())
                                      : Expression::complex(Expression::float_value(z.real()),
                                                            Expression::float_value(z.imag())));
    return out;
}

// The diagonal blocks of a matrix that is block triangular up to a
// reordering: the strongly connected parts of the graph with an edge i → j
// for every entry (i, j) that is not zero, each listed in ascending order,
// the blocks by their first index.  The eigenvalues of the matrix are those
// of its blocks together.
std::vector<std::vector<std::uint64_t>> irreducible_blocks(const Matrix& m, std::uint64_t n) {
    std::vector<std::vector<bool>> edge(n, std::vector<bool>(n));
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = 0; j < n; ++j) edge[i][j] = i != j && !is_numeric_zero_entry(m.get_element(i, j));
    // reach[i][j]: j can be reached from i (transitive closure; n is small
    // wherever a symbolic matrix is worked on).
    std::vector<std::vector<bool>> reach = edge;
    for (std::uint64_t k = 0; k < n; ++k) {
        poll_stop_request(1 + n * n / 1024);
        for (std::uint64_t i = 0; i < n; ++i)
            if (reach[i][k])
                for (std::uint64_t j = 0; j < n; ++j)
                    if (reach[k][j]) reach[i][j] = true;
    }
    std::vector<std::vector<std::uint64_t>> blocks;
    std::vector<bool> placed(n, false);
    for (std::uint64_t i = 0; i < n; ++i) {
        if (placed[i]) continue;
        std::vector<std::uint64_t> block{i};
        placed[i] = true;
        for (std::uint64_t j = i + 1; j < n; ++j)
            if (!placed[j] && reach[i][j] && reach[j][i]) {
                block.push_back(j);
                placed[j] = true;
            }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

Matrix principal_submatrix(const Matrix& m, const std::vector<std::uint64_t>& indices) {
    return dense_matrix(indices.size(), indices.size(),
                        [&](std::uint64_t i, std::uint64_t j) { return m.get_element(indices[i], indices[j]); });
}

// Roots of the characteristic polynomial when its coefficients are exact
// numbers; nothing when one is symbolic.
std::optional<ExprList> polynomial_eigenvalues(const Matrix& m) {
    std::vector<mpq_class> coefficients;
    for (const Expression& c : characteristic_coefficients(m, "eigenvalues")) {
        auto value = exact_value(c);
        if (!value) return std::nullopt;
        coefficients.push_back(std::move(*value));
    }
    return exact_polynomial_roots(std::move(coefficients));
}

std::optional<ExprList> general_eigenvalues(const Matrix& m, std::uint64_t n) {
    if (n == 1) return ExprList{m.get_element(0, 0)};
    const EntryClass entries = classify_entries(m);
    if (entries == EntryClass::Float) {
        ExprList values = float_eigenvalues(m);
        if (values.empty()) return std::nullopt;
        return values;
    }
    if (entries == EntryClass::Exact) return polynomial_eigenvalues(m);
    if (n == 2) return two_by_two(m);
    const auto blocks = irreducible_blocks(m, n);
    if (blocks.size() == 1) return polynomial_eigenvalues(m);
    ExprList values;
    for (const auto& block : blocks) {
        auto block_values = general_eigenvalues(principal_submatrix(m, block), block.size());
        if (!block_values) return std::nullopt;
        values.insert(values.end(), block_values->begin(), block_values->end());
    }
    return values;
}

std::optional<ExprList> eigenvalue_list(const Matrix& m) {
    constexpr const char* kWork = "list of eigenvalues";
    switch (m.kind()) {
        case Kind::Identity: return repeated(Expression::integer(1), m.get<IdentityMatrixData>().size, kWork);
        case Kind::Zero: return repeated(Expression::integer(0), m.get<ZeroMatrixData>().rows, kWork);
        case Kind::Diagonal: return m.get<DiagonalMatrixData>().diagonal_elements;
        case Kind::Scalar:
            return repeated(m.get<ScalarMatrixData>().scalar_value, m.get<ScalarMatrixData>().size, kWork);
        default: break;
    }
    auto [rows, cols] = m.dimensions();
    if (rows == 0 || rows != cols) return std::nullopt;
    return general_eigenvalues(m, rows);
}

}  // namespace

std::optional<EigenDecomposition> Matrix::eigen_decomposition(const Matrix& m) {
    std::optional<ExprList> values = eigenvalue_list(m);
    if (!values) return std::nullopt;
    Matrix vectors = m.kind() == Kind::Identity ? m : Matrix(IdentityMatrixData{values->size()});
    std::optional<EigenDecomposition> result;
    result.emplace(EigenDecomposition{std::move(*values), std::move(vectors)});
    return result;
}

ExprList Matrix::eigenvalues(const Matrix& m) {
    auto decomposition = eigen_decomposition(m);
    return decomposition ? std::move(decomposition->eigenvalues) : ExprList{};
}

}  // namespace zentrope
