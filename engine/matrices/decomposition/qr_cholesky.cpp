// QR by modified Gram-Schmidt and the Cholesky factor, exactly over
// expressions, their entries bounded in memory as they grow, like an
// elimination's; matrices with Float entries are factored in doubles
// (Householder QR, floating-point Cholesky), which is stable where
// Gram-Schmidt on rounded values is not.

#include <algorithm>

#include "core/expression/notation.hpp"
#include "core/guard/stop_request.hpp"
#include "core/matrix/elimination_bound.hpp"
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

constexpr std::string_view kQR = "QR decomposition";

// Column j is reduced by j projections (m products for the coefficient, m
// updates of the column), then takes m squares and m quotients.
std::vector<double> gram_schmidt_updates(std::uint64_t m, std::uint64_t n) {
    std::vector<double> updates(n);
    for (std::uint64_t j = 0; j < n; ++j) updates[j] = 2 * static_cast<double>(m) * static_cast<double>(j + 1);
    return updates;
}

// The columns of the input, each read once.
std::vector<ExprList> input_columns(const Matrix& a, std::uint64_t m, std::uint64_t n) {
    std::vector<ExprList> columns(n);
    for (std::uint64_t j = 0; j < n; ++j) {
        columns[j].reserve(m);
        for (std::uint64_t i = 0; i < m; ++i) columns[j].push_back(a.get_element(i, j));
    }
    return columns;
}

// The entries of the orthonormal columns and of R, as an elimination bound
// reads them.
auto entries_of(const std::vector<ExprList>& q, const std::vector<ExprList>& r) {
    return [&q, &r](auto&& visit) {
        entries_of(q)(visit);
        entries_of(r)(visit);
    };
}

// Modified Gram-Schmidt, its entries bounded as they grow (see
// EliminationBound).
std::optional<QRDecomposition> gram_schmidt(const Matrix& a) {
    auto [m, n] = a.dimensions();
    checked_entry_count(m, n, kQR);
    checked_entry_count(n, n, kQR);
    EliminationBound bound(matrix_work(kQR, m, n), "columns", gram_schmidt_updates(m, n),
                           EliminationBound::EntryLife::Kept);
    return bound.run([&]() -> std::optional<QRDecomposition> {
        const std::vector<ExprList> columns = input_columns(a, m, n);
        bound.start_from(entries_of(columns));
        std::vector<ExprList> r(n, ExprList(n, Expression::integer(0)));
        std::vector<ExprList> q;  // the orthonormal columns
        for (std::uint64_t j = 0; j < n; ++j) {
            ExprList v = columns[j];
            for (std::uint64_t k = 0; k < j; ++k) {
                poll_stop_request(2 * m);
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
            // A column with no norm left depends on the earlier ones (tested
            // on the sum of squares: the simplifier keeps 0^(1/2) as it is).
            Expression sum_of_squares = Expression::add(std::move(squares)).simplify();
            if (sum_of_squares.is_zero()) return std::nullopt;
            Expression norm = Expression::pow(sum_of_squares, half());
            r[j][j] = norm;
            const Expression inverse_norm = Expression::pow(norm, minus_one());
            for (Expression& e : v) e = Expression::mul({e, inverse_norm}).simplify();
            q.push_back(std::move(v));
            bound.after_step(j, entries_of(q, r));
        }
        bound.finish(entries_of(q, r));
        Matrix q_matrix = detected_matrix(m, n, [&](std::uint64_t i, std::uint64_t j) { return q[j][i]; });
        return QRDecomposition{std::move(q_matrix), detected_rows(std::move(r))};
    });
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

constexpr std::string_view kCholesky = "Cholesky decomposition";

// The rows of the input on and below its diagonal, each entry read once.
std::vector<ExprList> lower_triangle(const Matrix& a, std::uint64_t n) {
    std::vector<ExprList> rows(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        rows[i].reserve(i + 1);
        for (std::uint64_t j = 0; j <= i; ++j) rows[i].push_back(a.get_element(i, j));
    }
    return rows;
}

// The terms row i of the factor takes: entry j is A(i, j) less a sum of
// products L(i, k)·L(j, k), k < j.  L(i, k) is 0 left of the first entry of
// row i of A that is not 0 (the factor keeps within the envelope of A: a
// band's factor within the band), and a product with a 0 builds nothing, so
// only the products within both rows' envelopes count.  A full matrix
// gives (i + 1)(i + 2)/2.
std::vector<double> cholesky_updates(const Matrix& a, std::uint64_t n) {
    std::vector<std::uint64_t> first(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        first[i] = 0;
        while (first[i] < i && is_numeric_zero_entry(a.get_element(i, first[i]))) ++first[i];
    }
    std::vector<double> updates(n, 0.0);
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = first[i]; j <= i; ++j)
            updates[i] += 1 + static_cast<double>(j - std::max(first[i], first[j]));
    return updates;
}

// Cholesky-Banachiewicz over expressions, row by row, its entries bounded as
// they grow (see EliminationBound).
std::optional<Matrix> symbolic_cholesky(const Matrix& input, std::uint64_t n) {
    checked_entry_count(n, n, kCholesky);
    EliminationBound bound(matrix_work(kCholesky, n), "rows", cholesky_updates(input, n),
                           EliminationBound::EntryLife::Kept);
    return bound.run([&]() -> std::optional<Matrix> {
        const std::vector<ExprList> a = lower_triangle(input, n);
        bound.start_from(entries_of(a));
        std::vector<ExprList> l(n, ExprList(n, Expression::integer(0)));
        for (std::uint64_t i = 0; i < n; ++i) {
            for (std::uint64_t j = 0; j <= i; ++j) {
                poll_stop_request(j + 1);
                Expression t = Expression::integer(0);
                for (std::uint64_t k = 0; k < j; ++k)
                    t = Expression::add({t, i == j ? Expression::pow(l[i][k], Expression::integer(2))
                                                     : Expression::mul({l[i][k], l[j][k]})})
                            .simplify();
                Expression e = Expression::add({a[i][j], Expression::mul({minus_one(), t})}).simplify();
                if (i == j) {
                    if (!may_be_positive(e)) return std::nullopt;
                    l[i][i] = Expression::pow(e, half());
                } else {
                    l[i][j] = Expression::mul({e, Expression::pow(l[j][j], minus_one())}).simplify();
                }
            }
            bound.after_step(i, entries_of(l));
        }
        bound.finish(entries_of(l));
        return detected_rows(std::move(l));
    });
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
