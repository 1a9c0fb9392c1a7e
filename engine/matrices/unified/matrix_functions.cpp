/*
 * Computes matrix functions on top of `Matrix`: integer powers, the exponential, rank,
 * positive-definiteness, diagonalisability, condition number, characteristic polynomial and a
 * determinant from eigenvalues. Each public function first answers the diagonal-like kinds
 * directly. It then splits on `classify_entries`: Exact matrices go through rational matrices,
 * Float matrices go through `NumericMatrix` routines such as `jacobi_svd`, and Symbolic matrices
 * are worked as tables of expressions. Those tables are built by `table_of` and simplified after
 * every arithmetic step. Failure is reported through an optional or a variant alternative, or as a
 * thrown `Refused` when a bound is exceeded.
 */
#include "matrices/unified/matrix_functions.hpp"

#include <algorithm>
#include <cmath>
#include <complex>

#include "core/expression/math_error.hpp"
#include "core/expression/notation.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/refusal.hpp"
#include "core/guard/stop_request.hpp"
#include "core/matrix/elimination_bound.hpp"
#include "core/matrix/numeric_matrix.hpp"
#include "core/polynomial/poly/rational_polynomial.hpp"
#include "matrices/decomposition/decompositions.hpp"
#include "matrices/decomposition/numeric_decompositions.hpp"
#include "matrices/eigenvalues/eigen.hpp"
#include "matrices/eigenvalues/numeric_eigenvalues.hpp"
#include "matrices/unified/dense_builder.hpp"
#include "matrices/unified/exact_matrix.hpp"
#include "matrices/unified/exact_power.hpp"

namespace zentrope {
namespace {

using Kind = Matrix::Kind;
using Table = std::vector<ExprList>;

using notation::negated;
Expression infinity() { return Expression::constant(MathConstant::Infinity); }

// ---- Tables of entries, multiplied through the simplifier (exact entries
// stay exact here, unlike Matrix::multiply of all-number matrices). ----

Table table_of(const Matrix& m) {
    auto [rows, cols] = m.dimensions();
    // Every position is copied, implicit zeros of the special kinds included.
    return dense_matrix(rows, cols, [&](std::uint64_t i, std::uint64_t j) { return m.get_element(i, j); }).rows;
}

Table identity_table(std::uint64_t n) {
    return dense_matrix(n, n, [](std::uint64_t i, std::uint64_t j) { return Expression::integer(i == j); }).rows;
}

// Square tables only: n comes from a's row count and is used for both operands. Each entry is one
// sum of n products, simplified once, so n³ products in all.
Table table_product(const Table& a, const Table& b) {
    const std::uint64_t n = a.size();
    Table c(n, ExprList(n, Expression::integer(0)));
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = 0; j < n; ++j) {
            ExprList terms;
            for (std::uint64_t k = 0; k < n; ++k) terms.push_back(Expression::mul({a[i][k], b[k][j]}));
            c[i][j] = Expression::add(std::move(terms)).simplify();
        }
    return c;
}

// A − λ·I.
Table shifted(const Table& a, const Expression& lambda) {
    // Only the diagonal entries are rebuilt and simplified; the rest are copied as they are.
    Table out = a;
    for (std::uint64_t i = 0; i < out.size(); ++i) out[i][i] = Expression::add({out[i][i], negated(lambda)}).simplify();
    return out;
}

// Pivot step k remakes the rows below it from the pivot's column on: at
// most (rows − k − 1)·(cols − k) entry updates, fewer where a column
// without a pivot moves the steps to the right.
std::vector<double> rank_updates(std::uint64_t rows, std::uint64_t cols) {
    // For rows = 3 and cols = 4 the steps cost [2·4, 1·3, 0·2] = [8, 3, 0].
    std::vector<double> updates(std::min(rows, cols));
    for (std::uint64_t k = 0; k < updates.size(); ++k)
        updates[k] = static_cast<double>(rows - k - 1) * static_cast<double>(cols - k);
    return updates;
}

// The rank for generic values of the symbols: elimination whose pivots are
// entries the simplifier does not reduce to zero, its entries bounded as
// they grow (see EliminationBound).
std::uint64_t symbolic_rank(const Table& start) {
    // Column count from the first row; zero rows means zero columns.
    const std::uint64_t rows = start.size(), cols = rows ? start[0].size() : 0;
    EliminationBound bound(matrix_work("rank", rows, cols), "pivot steps", rank_updates(rows, cols));
    return bound.run([&] {
        bound.start_from(entries_of(start));
        Table a = start;
        std::uint64_t rank = 0;
        for (std::uint64_t col = 0; col < cols && rank < rows; ++col) {
            std::uint64_t p = rank;
            while (p < rows && a[p][col].is_zero()) ++p;
            if (p == rows) continue;
            std::swap(a[rank], a[p]);
            // The pivot's reciprocal is formed once per step and left unsimplified, to be reused
            // for every row below.
            const Expression inverse = Expression::pow(a[rank][col], Expression::integer(-1));
            for (std::uint64_t i = rank + 1; i < rows; ++i) {
                // Polled once per row, with the number of entries that row is about to update.
                poll_stop_request(cols - col);
                const Expression factor = Expression::mul({a[i][col], inverse});
                for (std::uint64_t j = col; j < cols; ++j)
                    a[i][j] = Expression::add({a[i][j], negated(Expression::mul({factor, a[rank][j]}))}).simplify();
            }
            // The bound sees the entries after each pivot step, so growth is checked as
            // elimination proceeds.
            bound.after_step(rank, entries_of(a));
            ++rank;
        }
        return rank;
    });
}

// The rank is the count of singular values that `numeric_rank` keeps for this shape.
std::uint64_t float_rank(const NumericMatrix& a) { return numeric_rank(jacobi_svd(a).s, a.rows(), a.cols()); }

std::uint64_t rank_of_table(const Table& a) {
    Matrix m = MatrixData{a};
    // An empty table, or one whose first row is empty, has rank 0 before any entry is classified.
    if (a.empty() || a[0].empty()) return 0;
    switch (classify_entries(m)) {
        case EntryClass::Exact: return rational_rank(*to_rational_matrix(m));
        case EntryClass::Float: return float_rank(*Matrix::to_numeric(m));
        case EntryClass::Symbolic: return symbolic_rank(a);
    }
    return 0;
}

bool contains_float(const Expression& e) {
    // Only a Number or a Complex is inspected; any other expression counts as float-free, however
    // deep a float may sit in it.
    if (e.is_number()) return e.as_number().is_float();
    if (e.is(ExprKind::Complex)) return contains_float(e.as_complex().real) || contains_float(e.as_complex().imag);
    return false;
}

// Eigenvalues grouped so that structurally equal ones are adjacent, first
// occurrences in order.
ExprList grouped(const ExprList& values) {
    // For example, [a, b, a, c, b] becomes [a, a, b, b, c]: each first occurrence pulls its later
    // copies in behind it.
    ExprList out;
    std::vector<bool> taken(values.size(), false);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (taken[i]) continue;
        for (std::size_t j = i; j < values.size(); ++j)
            if (!taken[j] && values[j] == values[i]) {
                out.push_back(values[j]);
                taken[j] = true;
            }
    }
    return out;
}

Expression factorial_reciprocal(std::uint64_t k) {
    mpz_class f = 1;
    // For k = 0 or 1 the loop does not run and the value is 1; for k = 3 it is 1/6.
    for (std::uint64_t i = 2; i <= k; ++i) f *= i;
    return notation::fraction(mpq_class(mpz_class(1), f));
}

// e^A = Σ_k exp[λ_0, …, λ_k]·(A − λ_0)…(A − λ_{k−1}) (Putzer): the Newton
// form of the polynomial interpolating exp on the spectrum, with divided
// differences that become derivatives on repeated eigenvalues.
Matrix spectral_exponential(const Matrix& m, const ExprList& eigenvalues) {
    // Grouping makes equal eigenvalues contiguous, so λ_i == λ_j means every eigenvalue between
    // them is equal too, and the confluent value exp(λ)/width! applies. The number of eigenvalues
    // is used as the matrix size.
    const ExprList lambda = grouped(eigenvalues);
    const std::uint64_t n = lambda.size();
    // dd[i][j] = exp[λ_i, …, λ_j].
    std::vector<ExprList> dd(n, ExprList(n, Expression::integer(0)));
    for (std::uint64_t width = 0; width < n; ++width)
        for (std::uint64_t i = 0; i + width < n; ++i) {
            const std::uint64_t j = i + width;
            // For λ = (2, 2), dd[0][1] = exp(2)/1!.
            if (lambda[i] == lambda[j]) {
                dd[i][j] = Expression::mul({Expression::function("exp", {lambda[i]}), factorial_reciprocal(width)});
            } else {
                // For distinct ends, dd[i][j] = (dd[i+1][j] − dd[i][j−1]) / (λ_j − λ_i). For λ =
                // (0, 1) this gives (exp(1) − exp(0))/1. Both terms come from the shorter width
                // filled on the previous pass.
                Expression difference = Expression::add({dd[i + 1][j], negated(dd[i][j - 1])});
                dd[i][j] = Expression::div(difference, Expression::add({lambda[j], negated(lambda[i])})).simplify();
            }
        }
    const Table a = table_of(m);
    Table term = identity_table(n);
    Table sum(n, ExprList(n, Expression::integer(0)));
    for (std::uint64_t k = 0; k < n; ++k) {
        // After this product, term is (A − λ_0·I)…(A − λ_{k−1}·I), so each k costs one table
        // product.
        if (k > 0) term = table_product(term, shifted(a, lambda[k - 1]));
        for (std::uint64_t i = 0; i < n; ++i)
            for (std::uint64_t j = 0; j < n; ++j)
                sum[i][j] = Expression::add({sum[i][j], Expression::mul({dd[0][k], term[i][j]})}).simplify();
    }
    return detected_rows(std::move(sum));
}

Matrix diagonal_exponential(const ExprList& values) {
    ExprList out;
    // e^D is the diagonal of e^{d_i}; the calls to exp are left unsimplified.
    for (const Expression& v : values) out.push_back(Expression::function("exp", {v}));
    return Matrix::detect_special_form(DiagonalMatrixData{std::move(out)});
}

// A cluster of numerically equal eigenvalues of a Float matrix has a full
// set of eigenvectors when rank(A − λI) drops by the cluster's size.
bool float_diagonalizable(const NumericMatrix& a) {
    // Without numeric eigenvalues the matrix is reported not diagonalisable.
    auto values = numeric_eigenvalues(a);
    if (!values) return false;
    const std::uint64_t n = a.rows();
    double scale = 1.0;
    for (const auto& z : *values) scale = std::max(scale, std::abs(z));
    // The tolerance scales with the largest modulus but is never below 1e-7. With moduli up to 1
    // it is 1e-7; with a largest modulus of 1000 it is 1e-4.
    const double close = 1e-7 * scale;
    std::vector<bool> counted(n, false);
    for (std::uint64_t i = 0; i < n; ++i) {
        if (counted[i]) continue;
        std::uint64_t multiplicity = 0;
        // A cluster is everything within the tolerance of its first member, not a chain of
        // neighbours.
        for (std::uint64_t j = i; j < n; ++j)
            if (!counted[j] && std::abs((*values)[j] - (*values)[i]) <= close) {
                counted[j] = true;
                ++multiplicity;
            }
        // A repeated complex pair cannot be tested with real arithmetic; it
        // is taken as it generically is.
        if (multiplicity < 2 || (*values)[i].imag() != 0.0) continue;
        NumericMatrix shifted_matrix = a;
        for (std::uint64_t k = 0; k < n; ++k) shifted_matrix(k, k) -= (*values)[i].real();
        // For [[1, 1], [0, 1]], the eigenvalue 1 has multiplicity 2, but A − I = [[0, 1], [0, 0]]
        // has rank 1. Its null space has dimension 1 < 2, so the result is false.
        const std::vector<double> s = jacobi_svd(shifted_matrix).s;
        std::uint64_t rank = 0;
        for (double sigma : s)
            if (sigma > 1e-6 * scale) ++rank;
        if (n - rank < multiplicity) return false;
    }
    return true;
}

// A matrix of exact numbers is diagonalisable exactly when its minimal
// polynomial has no repeated root, that is when the square-free part s of
// its characteristic polynomial (its distinct irreducible factors
// multiplied) gives s(A) = 0.  Decided in rationals, with no eigenvalue
// compared and no rank taken of a matrix with irrational entries.
bool exact_diagonalizable(const Matrix& m, const RationalMatrix& a) {
    // Every characteristic coefficient of an Exact matrix is taken to have an exact value.
    std::vector<mpq_class> coefficients;
    for (const Expression& c : characteristic_coefficients(m)) coefficients.push_back(*exact_value(c));
    const RationalPolynomial p(std::move(coefficients));
    // Dividing p by gcd(p, p′) drops repeated factors. For p = (x − 1)², the gcd is (x − 1) up to
    // a constant, so s is x − 1 up to a constant, and s(A) = 0 only when A = I.
    const RationalPolynomial s = divide(p, gcd(p, p.derivative())).quotient;
    const std::uint64_t n = a.rows;
    auto scaled_identity = [&](const mpq_class& c) {
        RationalMatrix out{n, n, std::vector<mpq_class>(n * n)};
        for (std::uint64_t i = 0; i < n; ++i) out(i, i) = c;
        return out;
    };
    // Horner: R = (…(s_d·A + s_{d−1}·I)·A + …)·A + s_0·I.
    RationalMatrix r = scaled_identity(s.leading());
    for (std::int64_t k = s.degree() - 1; k >= 0; --k) {
        RationalMatrix next = scaled_identity(s.coefficient(static_cast<std::size_t>(k)));
        for (std::uint64_t i = 0; i < n; ++i)
            for (std::uint64_t l = 0; l < n; ++l) {
                // A zero entry of r adds nothing to its row of products, so its inner loop is
                // skipped.
                if (sgn(r(i, l)) == 0) continue;
                for (std::uint64_t j = 0; j < n; ++j) {
                    // The memory for each multiply-add is claimed from the summed bit sizes of its
                    // operands before the product is formed.
                    ensure_room_for_bits(kGmpWorkspaceFactor *
                                         (bits_of(next(i, j)) + bits_of(r(i, l)) + bits_of(a(l, j))));
                    next(i, j) += r(i, l) * a(l, j);
                }
            }
        r = std::move(next);
    }
    // Diagonalisable exactly when every entry of s(A) is zero.
    return std::all_of(r.data.begin(), r.data.end(), [](const mpq_class& x) { return sgn(x) == 0; });
}

// Largest over smallest singular value. An empty list gives 1, a NaN at either end gives NaN, and
// a zero smallest value gives infinity.
Expression ratio(const std::vector<double>& s) {
    if (s.empty()) return Expression::integer(1);
    const double largest = *std::max_element(s.begin(), s.end()), smallest = *std::min_element(s.begin(), s.end());
    if (std::isnan(largest) || std::isnan(smallest)) return Expression::float_value(std::nan(""));
    if (smallest == 0.0) return infinity();
    return Expression::float_value(largest / smallest);
}

// Any entry that is not a Number gives nothing, so the caller keeps the unevaluated form. If every
// entry is exact the ratio stays exact: diag(2, −1/2) has moduli 2 and 1/2, giving 4.
std::optional<Expression> diagonal_condition_number(const ExprList& d) {
    if (d.empty()) return Expression::integer(1);
    std::vector<mpq_class> exact;
    std::vector<double> approximate;
    for (const Expression& e : d) {
        if (!e.is_number()) return std::nullopt;
        if (auto value = exact_value(e)) exact.push_back(abs(*value));
        approximate.push_back(std::abs(number_to_double(e.as_number()).value_or(std::nan(""))));
    }
    // At least one entry had no exact value, so the whole ratio is taken in doubles; an entry that
    // does not convert counts as NaN.
    if (exact.size() < d.size()) return ratio(approximate);
    const mpq_class largest = *std::max_element(exact.begin(), exact.end());
    const mpq_class smallest = *std::min_element(exact.begin(), exact.end());
    if (smallest == 0) return infinity();
    return notation::fraction(mpq_class(largest / smallest));
}

// Builds ∏(λ − v_k), starting from the factor −v_0 + 1·λ and multiplying in one linear factor per
// further value. No values gives 0.
Expression characteristic_from_eigenvalues(const ExprList& values, const Symbol& variable) {
    if (values.empty()) return Expression::integer(0);
    CharacteristicPolynomial p{{negated(values.front()), Expression::integer(1)}, variable};
    for (std::size_t k = 1; k < values.size(); ++k) p = p.multiply_linear_factor(negated(values[k]), Expression::integer(1));
    return p.to_expression();
}

// The four kinds whose entries off the diagonal are all zero.
bool is_diagonal_kind(Kind k) { return k == Kind::Identity || k == Kind::Zero || k == Kind::Diagonal || k == Kind::Scalar; }

}  // namespace

// Non-square matrices fail. The diagonal-like kinds are answered directly. Exact entries take a
// rational power. Every other matrix uses repeated squaring through `Matrix::multiply`, on the
// inverse when n is negative.
std::variant<Matrix, MatrixPowerFailed, MatrixPowerTooLarge> matrix_power(const Matrix& m, std::int64_t n) {
    auto [rows, cols] = m.dimensions();
    if (rows != cols) return MatrixPowerFailed{};
    const Expression exponent = Expression::integer(n);
    switch (m.kind()) {
        case Kind::Identity: return m;
        case Kind::Diagonal: {
            ExprList out;
            for (const Expression& d : m.get<DiagonalMatrixData>().diagonal_elements)
                out.push_back(Expression::pow(d, exponent).simplify());
            // Each entry is raised and simplified, then re-detected, so powers that become equal
            // or unit collapse to Scalar or Identity.
            return Matrix::detect_special_form(DiagonalMatrixData{std::move(out)});
        }
        case Kind::Scalar: {
            const auto& s = m.get<ScalarMatrixData>();
            return Matrix(ScalarMatrixData{s.size, Expression::pow(s.scalar_value, exponent).simplify()});
        }
        case Kind::Zero:
            // The 0×0 zero matrix falls through to the general path, which returns Identity{0}.
            if (rows == 0) break;
            if (n > 0) return m;
            if (n == 0) return Matrix(IdentityMatrixData{rows});
            return MatrixPowerFailed{};
        default: break;
    }
    const EntryClass entries = classify_entries(m);
    // Exact numbers stay exact: products in floating point would round
    // entries beyond 2^53 (the 2^62-th power of [[1, 1], [0, 1]]).
    if (entries == EntryClass::Exact && rows > 0) {
        auto power = exact_matrix_power(*to_rational_matrix(m), n);
        if (auto* too_large = std::get_if<PowerTooLarge>(&power)) return MatrixPowerTooLarge{too_large->bits};
        // A negative power of a singular exact matrix has no inverse to raise.
        if (std::holds_alternative<NoInverse>(power)) return MatrixPowerFailed{};
        const RationalMatrix& r = std::get<RationalMatrix>(power);
        return detected_matrix(rows, rows, [&](std::uint64_t i, std::uint64_t j) { return notation::fraction(r(i, j)); });
    }
    // |n| without overflow, also for the least 64-bit integer.
    std::uint64_t remaining = n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    // Only symbolic powers are capped by `kMaxSymbolicMatrixPower`; float powers of any size
    // proceed.
    if (remaining > kMaxSymbolicMatrixPower && entries == EntryClass::Symbolic) return MatrixPowerFailed{};
    Matrix base = m;
    if (n < 0) {
        base = Matrix::inverse(m);
        // A failed inverse comes back as the Dense matrix without rows, so a row count that no
        // longer matches means singular.
        if (base.dimensions().first != rows) return MatrixPowerFailed{};
    }
    Matrix result = IdentityMatrixData{rows};
    // Binary exponentiation: for n = 5 (101 in binary), result takes base, then base⁴, giving
    // base·base⁴. The squaring after the last bit is skipped. Square operands of equal size keep
    // `multiply` from failing.
    while (remaining > 0) {
        if (remaining & 1) result = std::get<Matrix>(Matrix::multiply(result, base));
        remaining >>= 1;
        if (remaining > 0) base = std::get<Matrix>(Matrix::multiply(base, base));
    }
    return Matrix::detect_special_form(std::move(result));
}

// Non-square matrices give nothing. The order of tests matters: diagonal kinds first, then Float
// entries numerically, then the 0×0 matrix as Identity{0}. After that, eigenvalues are required
// for the exact spectral form.
std::optional<Matrix> matrix_exponential(const Matrix& m) {
    auto [rows, cols] = m.dimensions();
    if (rows != cols) return std::nullopt;
    if (is_diagonal_kind(m.kind())) return diagonal_exponential(Matrix::eigenvalues(m));
    const EntryClass entries = classify_entries(m);
    if (entries == EntryClass::Float) return numeric_exponential(*Matrix::to_numeric(m)).to_matrix();
    if (rows == 0) return Matrix(IdentityMatrixData{0});
    auto decomposition = Matrix::eigen_decomposition(m);
    if (!decomposition) return std::nullopt;
    const ExprList& values = decomposition->eigenvalues;
    const bool approximate = std::any_of(values.begin(), values.end(), contains_float);
    // An exact matrix whose eigenvalues came out approximate is exponentiated numerically instead
    // of mixing floats into the Putzer sum.
    if (approximate && entries == EntryClass::Exact) return numeric_exponential(*Matrix::to_numeric(m)).to_matrix();
    return spectral_exponential(m, values);
}

std::uint64_t matrix_rank(const Matrix& m) {
    switch (m.kind()) {
        case Kind::Identity: return m.get<IdentityMatrixData>().size;
        case Kind::Zero: return 0;
        case Kind::Diagonal: {
            const ExprList& d = m.get<DiagonalMatrixData>().diagonal_elements;
            // Counts the diagonal entries that `is_zero` does not recognise as zero.
            return static_cast<std::uint64_t>(std::count_if(d.begin(), d.end(), [](const Expression& e) { return !e.is_zero(); }));
        }
        case Kind::Scalar: {
            const auto& s = m.get<ScalarMatrixData>();
            return s.scalar_value.is_zero() ? 0 : s.size;
        }
        default: return rank_of_table(table_of(m));
    }
}

// Positive-definite exactly when a Cholesky factor exists.
bool is_positive_definite(const Matrix& m) { return Matrix::cholesky_decomposition(m).has_value(); }

bool is_diagonalizable(const Matrix& m) {
    // Every diagonal-like kind and every Symmetric matrix is accepted before any entry is read.
    if (is_diagonal_kind(m.kind()) || m.kind() == Kind::Symmetric) return true;
    auto [rows, cols] = m.dimensions();
    if (rows != cols) return false;
    const EntryClass entries = classify_entries(m);
    if (entries == EntryClass::Float) return float_diagonalizable(*Matrix::to_numeric(m));
    if (entries == EntryClass::Exact) return exact_diagonalizable(m, *to_rational_matrix(m));
    auto decomposition = Matrix::eigen_decomposition(m);
    // Without eigenvalues nothing can be tested; a symbolic matrix is
    // diagonalisable for generic values of its symbols.
    if (!decomposition) return true;
    const ExprList values = grouped(decomposition->eigenvalues);
    const Table a = table_of(m);
    for (std::size_t i = 0; i < values.size();) {
        std::size_t j = i;
        while (j < values.size() && values[j] == values[i]) ++j;
        const std::uint64_t multiplicity = j - i;
        if (multiplicity > 1) {
            if (contains_float(values[i])) {
                if (!float_diagonalizable(*Matrix::to_numeric(m))) return false;
            } else if (rows - rank_of_table(shifted(a, values[i])) < multiplicity) {
                return false;
            }
        }
        i = j;
    }
    return true;
}

// Identity gives 1, and Zero gives infinity unless it is empty. Diagonal and Scalar use their
// entries. Other kinds take the ratio of extreme singular values of the numeric matrix. Anything
// without a value is returned as the unevaluated call condition_number(m).
Expression condition_number(const Matrix& m) {
    switch (m.kind()) {
        case Kind::Identity: return Expression::integer(1);
        case Kind::Zero: {
            const auto& z = m.get<ZeroMatrixData>();
            return z.rows == 0 || z.cols == 0 ? Expression::integer(1) : infinity();
        }
        case Kind::Diagonal:
            if (auto value = diagonal_condition_number(m.get<DiagonalMatrixData>().diagonal_elements)) return *value;
            // A Diagonal with a non-numeric entry goes straight to the unevaluated form, not to
            // the singular-value path.
            break;
        case Kind::Scalar: {
            const auto& s = m.get<ScalarMatrixData>();
            if (s.size == 0) return Expression::integer(1);
            return s.scalar_value.is_zero() ? infinity() : Expression::integer(1);
        }
        default: {
            auto [rows, cols] = m.dimensions();
            if (rows == 0 || cols == 0) return Expression::integer(1);
            if (auto numeric = Matrix::to_numeric(m)) return ratio(jacobi_svd(*numeric).s);
        }
    }
    return Expression::function("condition_number", {Expression::matrix(m)});
}

Expression characteristic_polynomial(const Matrix& m, const Symbol& variable) {
    // The coefficient 1 is kept as an explicit factor of λ^n.
    if (m.kind() == Kind::Zero && m.dimensions().first > 0)  // λ^n, without multiplying n factors λ out
        return Expression::mul(
            {Expression::integer(1), Expression::pow(Expression::symbol(variable), count_expression(m.dimensions().first))});
    if (is_diagonal_kind(m.kind())) {
        // The product of its n linear factors updates n(n + 1)/2 coefficients.
        const std::uint64_t n = m.dimensions().first;
        // For n = 4 this is 4·5/2 = 10 updates; the bound is half of `kMaxMatrixEntries`.
        const double updates = static_cast<double>(n) * (static_cast<double>(n) + 1) / 2;
        constexpr double kMaxUpdates = static_cast<double>(kMaxMatrixEntries / 2);
        if (updates > kMaxUpdates)
            throw Refused("characteristic polynomial of a diagonal matrix of size " + std::to_string(n) + " needs " +
                          count_text(updates) + " coefficient updates, more than the bound of " +
                          count_text(kMaxUpdates));
        return characteristic_from_eigenvalues(Matrix::eigenvalues(m), variable);
    }
    auto [rows, cols] = m.dimensions();
    // A non-square or empty matrix gives 0.
    if (rows == 0 || rows != cols) return Expression::integer(0);
    return CharacteristicPolynomial{characteristic_coefficients(m), variable}.to_expression();
}

Expression determinant_via_eigenvalues(const Matrix& m) {
    ExprList values = Matrix::eigenvalues(m);
    // No eigenvalues gives 0; otherwise the determinant is their product, simplified.
    if (values.empty()) return Expression::integer(0);
    return Expression::mul(std::move(values)).simplify();
}

}  // namespace zentrope
