// QR by modified Gram-Schmidt and the Cholesky factor, exactly over
// expressions; matrices with Float entries are factored in doubles
// (Householder QR, floating-point Cholesky), which is stable where
// Gram-Schmidt on rounded values is not.

#include "core/expression/notation.hpp"
#include "core/matrix/numeric_matrix.hpp"
#include "matrices/decomposition/decompositions.hpp"
#include "matrices/decomposition/numeric_decompositions.hpp"
#include "matrices/unified/dense_builder.hpp"
#include "matrices/unified/exact_matrix.hpp"

namespace zentrope {
namespace {

using Kind = Matrix::Kind;

using notation::half;
using notation::minus_one;

Matrix from_numeric(const NumericMatrix& m) { return m.to_matrix(); }

std::optional<QRDecomposition> gram_schmidt(const Matrix& a) {
    auto [m, n] = a.dimensions();
    checked_entry_count(m, n, "QR decomposition");
    checked_entry_count(n, n, "QR decomposition");
    std::vector<ExprList> r(n, ExprList(n, Expression::integer(0)));
    std::vector<ExprList> q;  // the orthonormal columns
    for (std::uint64_t j = 0; j < n; ++j) {
        ExprList v;
        for (std::uint64_t i = 0; i < m; ++i) v.push_back(a.get_element(i, j));
        for (std::uint64_t k = 0; k < j; ++k) {
            ExprList products;
            for (std::uint64_t i = 0; i < m; ++i) products.push_back(Expression::mul({v[i], q[k][i]}));
            Expression d = Expression::add(std::move(products)).simplify();
            r[k][j] = d;
            for (std::uint64_t i = 0; i < m; ++i)
                v[i] = Expression::add({v[i], Expression::mul({minus_one(), Expression::mul({d, q[k][i]})})})
                           .simplify();
        }
        ExprList squares;
        for (const Expression& e : v) squares.push_back(Expression::pow(e, Expression::integer(2)));
        // A column with no norm left depends on the earlier ones (tested on
        // the sum of squares: the simplifier keeps 0^(1/2) as it is).
        Expression sum_of_squares = Expression::add(std::move(squares)).simplify();
        if (sum_of_squares.is_zero()) return std::nullopt;
        Expression norm = Expression::pow(sum_of_squares, half());
        r[j][j] = norm;
        const Expression inverse_norm = Expression::pow(norm, minus_one());
        for (Expression& e : v) e = Expression::mul({e, inverse_norm}).simplify();
        q.push_back(std::move(v));
    }
    Matrix q_matrix = detected_matrix(m, n, [&](std::uint64_t i, std::uint64_t j) { return q[j][i]; });
    return QRDecomposition{std::move(q_matrix), detected_rows(std::move(r))};
}

// Whether a pivot of the Cholesky factorisation can be positive: a number
// must be, a symbolic value is taken as it stands.
bool may_be_positive(const Expression& e) {
    if (!e.is_number()) return true;
    const Number& n = e.as_number();
    if (n.is_float()) return n.as_float() > 0.0;
    return !n.is_zero() && !n.is_negative();
}

bool is_symmetric(const Matrix& a, std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = i + 1; j < n; ++j)
            if (a.get_element(i, j).simplify() != a.get_element(j, i).simplify()) return false;
    return true;
}

// Cholesky-Banachiewicz over expressions, row by row.
std::optional<Matrix> symbolic_cholesky(const Matrix& a, std::uint64_t n) {
    checked_entry_count(n, n, "Cholesky decomposition");
    std::vector<ExprList> l(n, ExprList(n, Expression::integer(0)));
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = 0; j <= i; ++j) {
            Expression t = Expression::integer(0);
            for (std::uint64_t k = 0; k < j; ++k)
                t = Expression::add({t, i == j ? Expression::pow(l[i][k], Expression::integer(2))
                                                 : Expression::mul({l[i][k], l[j][k]})})
                        .simplify();
            Expression e = Expression::add({a.get_element(i, j), Expression::mul({minus_one(), t})}).simplify();
            if (i == j) {
                if (!may_be_positive(e)) return std::nullopt;
                l[i][i] = Expression::pow(e, half());
            } else {
                l[i][j] = Expression::mul({e, Expression::pow(l[j][j], minus_one())}).simplify();
            }
        }
    return detected_rows(std::move(l));
}

}  // namespace

std::optional<QRDecomposition> Matrix::qr_decomposition(const Matrix& m) {
    switch (m.kind()) {
        case Kind::Identity: return QRDecomposition{m, m};
        case Kind::Zero: return QRDecomposition{IdentityMatrixData{m.get<ZeroMatrixData>().rows}, m};
        default: break;
    }
    if (classify_entries(m) == EntryClass::Float) {
        NumericQR qr = householder_qr(*to_numeric(m));
        return QRDecomposition{from_numeric(qr.q), from_numeric(qr.r)};
    }
    return gram_schmidt(m);
}

std::optional<Matrix> Matrix::cholesky_decomposition(const Matrix& m) {
    auto [rows, cols] = m.dimensions();
    if (rows != cols) return std::nullopt;
    switch (m.kind()) {
        case Kind::Identity: return m;
        case Kind::Zero:
            if (rows == 0) return m;
            return std::nullopt;
        case Kind::Diagonal: {
            ExprList roots;
            for (const Expression& d : m.get<DiagonalMatrixData>().diagonal_elements) {
                if (!may_be_positive(d.simplify())) return std::nullopt;
                roots.push_back(Expression::pow(d, half()));
            }
            return detect_special_form(DiagonalMatrixData{std::move(roots)});
        }
        case Kind::Scalar: {
            const auto& s = m.get<ScalarMatrixData>();
            if (s.size > 0 && !may_be_positive(s.scalar_value.simplify())) return std::nullopt;
            return Matrix(ScalarMatrixData{s.size, Expression::pow(s.scalar_value, half())});
        }
        default: break;
    }
    switch (classify_entries(m)) {
        case EntryClass::Float: {
            auto l = numeric_cholesky(*to_numeric(m));
            if (!l) return std::nullopt;
            return from_numeric(*l);
        }
        case EntryClass::Exact:
            if (!rational_is_positive_definite(*to_rational_matrix(m))) return std::nullopt;
            break;
        case EntryClass::Symbolic:
            if (!is_symmetric(m, rows)) return std::nullopt;
            break;
    }
    return symbolic_cholesky(m, rows);
}

}  // namespace zentrope
