/*
 * Tests Matrix operations across its storage kinds (Zero, Identity, Diagonal, Scalar, Permutation,
 * triangular and Dense), together with the decompositions and matrix functions built on them. Most
 * checks compare the debug text of a result, so they assert which storage kind an operation
 * returns as well as its entries. Small helpers unwrap successful results, read entries as doubles
 * for tolerance checks and compare shapes before comparing entries. A reference partial-pivoting
 * elimination is matched bit for bit against the library's Float LU factors. The last test checks
 * that simplify turns method calls such as det and trace into the same matrix operations.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "core/matrix/numeric_matrix.hpp"
#include "matrices/decomposition/decompositions.hpp"
#include "matrices/eigenvalues/eigen.hpp"
#include "matrices/unified/exact_power.hpp"
#include "matrices/unified/matrix_functions.hpp"
#include "matrix_test_support.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// Takes the success alternative of multiply. std::get throws bad_variant_access if the product
// failed, which fails the calling test.
Matrix product(const Matrix& a, const Matrix& b) { return std::get<Matrix>(Matrix::multiply(a, b)); }

// Keeps the debug text up to the first parenthesis, which is the storage kind name, such as
// Identity or Dense.
std::string kind_of(const Matrix& m) { return text(m).substr(0, text(m).find('(')); }

// Entry (i, j) of a matrix as a double (every entry must be a number).
double at(const Matrix& m, std::uint64_t i, std::uint64_t j) {
    Expression e = m.get_element(i, j);
    // A non-number entry gives nullopt, and so does a number that number_to_double cannot convert.
    // Both record a failure and return NaN, so EXPECT_NEAR on that entry fails as well.
    std::optional<double> value = e.is_number() ? number_to_double(e.as_number()) : std::nullopt;
    if (!value) {
        ADD_FAILURE() << "entry (" << i << ", " << j << ") is not a number: " << text(m.get_element(i, j));
        return std::nan("");
    }
    return *value;
}

void expect_close(const Matrix& a, const Matrix& b, double tolerance = 1e-9) {
    // The ASSERT returns from this helper when the shapes differ, so the loop never reads outside
    // either matrix.
    ASSERT_EQ(a.dimensions(), b.dimensions());
    auto [rows, cols] = a.dimensions();
    for (std::uint64_t i = 0; i < rows; ++i)
        for (std::uint64_t j = 0; j < cols; ++j) EXPECT_NEAR(at(a, i, j), at(b, i, j), tolerance) << i << "," << j;
}

// ---- Products, transpose, trace ----

TEST(MatrixProduct, ShapesAndSpecialKinds) {
    // Multiplying 2x3 by 2x2 fails because the inner sizes 3 and 2 differ. The result is a
    // DomainError whose operation is matrix_multiplication.
    auto mismatch = Matrix::multiply(ints({{1, 2, 3}, {4, 5, 6}}), ints({{1, 2}, {3, 4}}));
    EXPECT_EQ(reason_of(mismatch), "Cannot multiply 2x3 matrix by 2x2 matrix (inner dimensions 3 != 2)");
    EXPECT_EQ(std::get<MathError::DomainError>(std::get<MathError>(mismatch).value).operation, "matrix_multiplication");
    // A 2x3 Zero times a 3x4 matrix stays the Zero kind with shape 2x4.
    EXPECT_EQ(text(product(ZeroMatrixData{2, 3}, ints({{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}}))),
              "Zero(ZeroMatrixData { rows: 2, cols: 4 })");
    EXPECT_EQ(text(product(IdentityMatrixData{2}, ints({{1, 2}, {3, 4}}))), text(ints({{1, 2}, {3, 4}})));
    EXPECT_EQ(text(product(DiagonalMatrixData{{num(2), num(3)}}, DiagonalMatrixData{{sym("x"), sym("y")}})),
              text(Matrix(DiagonalMatrixData{{raw_mul({num(2), sym("x")}), raw_mul({num(3), sym("y")})}})));
    // A Scalar 2 times a dense matrix scales each entry. The zero entry stays 0 rather than
    // becoming 2·0.
    EXPECT_EQ(text(product(ScalarMatrixData{2, num(2)}, dense({{sym("x"), num(1)}, {num(0), sym("y")}}))),
              text(dense({{raw_mul({num(2), sym("x")}), num(2)}, {num(0), raw_mul({num(2), sym("y")})}})));
}

TEST(MatrixProduct, AllNumberMatricesMultiplyInFloats) {
    // Dense inputs made only of numbers give Float entries: [[1,2],[3,4]]·[[5,6],[7,8]] =
    // [[19,22],[43,50]] as floats.
    EXPECT_EQ(text(product(ints({{1, 2}, {3, 4}}), ints({{5, 6}, {7, 8}}))), text(floats({{19, 22}, {43, 50}})));
    // The product [[1,1],[0,1]]·[[1,-1],[0,1]] = [[1,0],[0,1]] is recognised as a Scalar matrix
    // holding float 1, not as the Identity kind.
    EXPECT_EQ(text(product(ints({{1, 1}, {0, 1}}), ints({{1, -1}, {0, 1}}))),
              "Scalar(ScalarMatrixData { size: 2, scalar_value: Number(Float(1.0)) })");
    // The product simplifier forms matrix products through the same operation.
    Expression simplified = simplify_multiplication({Expression::matrix(ints({{1, 2}, {3, 4}})), Expression::matrix(ints({{5, 6}, {7, 8}}))});
    EXPECT_EQ(text(simplified), "Matrix(" + text(floats({{19, 22}, {43, 50}})) + ")");
}

TEST(MatrixTranspose, EveryShape) {
    EXPECT_EQ(text(Matrix::transpose(ZeroMatrixData{2, 3})), "Zero(ZeroMatrixData { rows: 3, cols: 2 })");
    EXPECT_EQ(text(Matrix::transpose(ints({{1, 2, 3}, {4, 5, 6}}))), text(ints({{1, 4}, {2, 5}, {3, 6}})));
    // The short second row is filled with 0 before transposing, which gives [[1,3],[2,0]].
    EXPECT_EQ(text(Matrix::transpose(dense({{num(1), num(2)}, {num(3)}}))), text(ints({{1, 3}, {2, 0}})));
    ExprList six{sym("a"), sym("b"), sym("c"), sym("d"), sym("e"), sym("f")};
    // Read row by row, the lower-triangular storage a; b c; d e f becomes the upper-triangular
    // storage a b d; c e; f.
    EXPECT_EQ(text(Matrix::transpose(LowerTriangularMatrixData{3, six})),
              text(Matrix(UpperTriangularMatrixData{3, {sym("a"), sym("b"), sym("d"), sym("c"), sym("e"), sym("f")}})));
}

TEST(MatrixTrace, EveryKind) {
    EXPECT_EQ(text(Matrix::trace(IdentityMatrixData{4})), "Number(Integer(4))");
    EXPECT_EQ(text(Matrix::trace(ScalarMatrixData{3, sym("x")})), text(raw_mul({num(3), sym("x")})));
    EXPECT_EQ(text(Matrix::trace(ZeroMatrixData{2, 5})), "Number(Integer(0))");
    // A non-square dense matrix sums its leading diagonal: 1 + 5 = 6.
    EXPECT_EQ(text(Matrix::trace(ints({{1, 2, 3}, {4, 5, 6}}))), "Number(Integer(6))");
    // An empty diagonal has trace 0.
    EXPECT_EQ(text(Matrix::trace(DiagonalMatrixData{{}})), "Number(Integer(0))");
    // A size beyond 64 signed bits is an exact integer.
    EXPECT_EQ(text(Matrix::trace(IdentityMatrixData{~std::uint64_t{0}})), text(big("18446744073709551615")));
}

// ---- Determinant ----

TEST(MatrixDeterminant, ShapesAndKinds) {
    // Non-square inputs fail with the same message naming the shape, whether held as Dense or as
    // Zero.
    EXPECT_EQ(reason_of(Matrix::determinant(ints({{1, 2, 3}, {4, 5, 6}}))), "Determinant requires square matrix, got 2x3");
    EXPECT_EQ(reason_of(Matrix::determinant(ZeroMatrixData{2, 3})), "Determinant requires square matrix, got 2x3");
    auto det = [](const Matrix& m) { return text(std::get<Expression>(Matrix::determinant(m))); };
    EXPECT_EQ(det(ZeroMatrixData{3, 3}), "Number(Integer(0))");
    // An Identity of size 2^60 gives determinant 1, which would be impossible if every entry had
    // to be built.
    EXPECT_EQ(det(IdentityMatrixData{std::uint64_t{1} << 60}), "Number(Integer(1))");
    EXPECT_EQ(det(DiagonalMatrixData{{num(2), num(3)}}), "Number(Integer(6))");
    EXPECT_EQ(det(ScalarMatrixData{3, sym("x")}), text(raw_pow(sym("x"), num(3))));
    // A permutation's determinant is its sign. [1,0,2] is one swap, so -1; the 3-cycle [1,2,0] is
    // two swaps, so +1.
    EXPECT_EQ(det(PermutationMatrixData{{1, 0, 2}}), "Number(Integer(-1))");
    EXPECT_EQ(det(PermutationMatrixData{{1, 2, 0}}), "Number(Integer(1))");
    // Exact entries give the exact determinant; singular ones exactly 0.
    EXPECT_EQ(det(ints({{1, 2}, {3, 4}})), "Number(Integer(-2))");
    EXPECT_EQ(det(ints({{2, 0, 1}, {1, 3, 2}, {1, 1, 2}})), "Number(Integer(6))");
    EXPECT_EQ(det(ints({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})), "Number(Integer(0))");
    // 1/2·1 - 1/3·3/2 = 0 exactly, so rational entries give integer 0 rather than a float.
    EXPECT_EQ(det(dense({{ratio(1, 2), ratio(1, 3)}, {ratio(3, 2), num(1)}})), "Number(Integer(0))");
    // 1/2·1/3 - 1·1 = -5/6.
    EXPECT_EQ(det(dense({{ratio(1, 2), num(1)}, {num(1), ratio(1, 3)}})), text(ratio(-5, 6)));
    // A Float input gives a Float result: 0.5·4 - 1.5·2 = -1.0.
    EXPECT_EQ(det(floats({{0.5, 1.5}, {2, 4}})), "Number(Float(-1.0))");
}

TEST(MatrixDeterminant, Symbolic) {
    auto det = [](const Matrix& m) { return std::get<Expression>(Matrix::determinant(m)); };
    Matrix abcd = dense({{sym("a"), sym("b")}, {sym("c"), sym("d")}});
    EXPECT_EQ(det(abcd), Expression::add({raw_mul({sym("a"), sym("d")}), raw_mul({num(-1), sym("b"), sym("c")})}));
    // The first column is all zeros, so the determinant is exactly 0 even though the symbol x
    // appears.
    EXPECT_TRUE(det(dense({{num(0), sym("x"), num(1)}, {num(0), num(1), num(2)}, {num(0), num(3), num(4)}})).is_integer(0));
}

// ---- LU, inverse ----

TEST(MatrixLu, ExactFactors) {
    // No row swap is needed when the first pivot is nonzero. The multiplier 6/4 = 3/2 goes into L,
    // U's corner is 3 - 3/2·3 = -3/2, and P is the Identity kind.
    auto lu = Matrix::lu_decomposition(ints({{4, 3}, {6, 3}}));
    EXPECT_EQ(text(lu->l), text(dense({{num(1), num(0)}, {ratio(3, 2), num(1)}})));
    EXPECT_EQ(text(lu->u), text(dense({{num(4), num(3)}, {num(0), ratio(-3, 2)}})));
    EXPECT_EQ(kind_of(*lu->p), "Identity");
    // A zero leading pivot forces a row swap, so P is the swap matrix and U comes out as the
    // Identity kind.
    auto swapped = Matrix::lu_decomposition(ints({{0, 1}, {1, 0}}));
    EXPECT_EQ(text(*swapped->p), text(ints({{0, 1}, {1, 0}})));
    EXPECT_EQ(kind_of(swapped->u), "Identity");
    // Every pivot is nonzero, so the row order is kept. The multipliers 2 and 4 in the first
    // column and 3 in the second fill L.
    auto kept = Matrix::lu_decomposition(ints({{2, 1, 1}, {4, 3, 3}, {8, 7, 9}}));
    EXPECT_EQ(text(kept->l), text(ints({{1, 0, 0}, {2, 1, 0}, {4, 3, 1}})));
    EXPECT_EQ(text(kept->u), text(ints({{2, 1, 1}, {0, 1, 1}, {0, 0, 2}})));
    // A singular matrix still factors, leaving a zero row in U.
    EXPECT_EQ(text(Matrix::lu_decomposition(ints({{1, 2}, {2, 4}}))->u), text(ints({{1, 2}, {0, 0}})));
    // Non-square inputs give no decomposition, whether held as Dense or as Zero.
    EXPECT_FALSE(Matrix::lu_decomposition(ints({{1, 2, 3}, {4, 5, 6}})));
    EXPECT_FALSE(Matrix::lu_decomposition(ZeroMatrixData{2, 3}));
}

TEST(MatrixRowOperations, RebuildAndDetect) {
    // Row operations on an Identity return Dense, unless the result is still the identity, as the
    // set_element at (1, 1) to 1 shows.
    EXPECT_EQ(text(Matrix::swap_rows(IdentityMatrixData{3}, 0, 2)), text(ints({{0, 0, 1}, {0, 1, 0}, {1, 0, 0}})));
    EXPECT_EQ(text(Matrix::set_element(IdentityMatrixData{2}, 0, 1, num(5))), text(ints({{1, 5}, {0, 1}})));
    EXPECT_EQ(kind_of(Matrix::set_element(IdentityMatrixData{2}, 1, 1, num(1))), "Identity");
}

TEST(MatrixLu, FloatMatricesPivotOnTheLargestEntry) {
    // 1e-20 would be a tiny pivot. The largest entry in the column, 1, is chosen instead, so P
    // swaps the rows and P·A = L·U holds to within 1e-12.
    Matrix a = floats({{1e-20, 1}, {1, 1}});
    auto lu = Matrix::lu_decomposition(a);
    expect_close(product(*lu->p, a), product(lu->l, lu->u), 1e-12);
    EXPECT_EQ(text(*lu->p), text(ints({{0, 1}, {1, 0}})));
}

// The plain partial-pivoting elimination of a Float matrix, one pivot at a
// time: the largest magnitude of the column is the pivot, a column without
// one is skipped, the multipliers stay in place.
std::pair<std::vector<double>, std::vector<std::uint64_t>> plain_float_lu(std::vector<double> a, std::uint64_t n) {
    // perm[i] is the original row now at position i. It starts as the identity order.
    std::vector<std::uint64_t> perm(n);
    for (std::uint64_t i = 0; i < n; ++i) perm[i] = i;
    for (std::uint64_t k = 0; k < n; ++k) {
        std::uint64_t p = k;
        for (std::uint64_t r = k + 1; r < n; ++r)
            if (std::abs(a[r * n + k]) > std::abs(a[p * n + k])) p = r;
        for (std::uint64_t j = 0; j < n; ++j) std::swap(a[k * n + j], a[p * n + j]);
        std::swap(perm[k], perm[p]);
        // If the pivot is zero after the swap, the whole column below is zero and it is skipped
        // rather than divided by zero.
        if (a[k * n + k] == 0.0) continue;
        for (std::uint64_t i = k + 1; i < n; ++i) {
            const double f = a[i * n + k] / a[k * n + k];
            // The multiplier overwrites the entry it eliminates, so the returned array holds L
            // below the diagonal and U on and above it.
            a[i * n + k] = f;
            for (std::uint64_t j = k + 1; j < n; ++j) a[i * n + j] -= f * a[k * n + j];
        }
    }
    return {a, perm};
}

TEST(MatrixLu, FloatFactorsEqualThePlainEliminationBitForBit) {
    // Sizes around the panels of four pivots; integer-valued entries with
    // zero columns and a repeated row make zero pivots and skipped columns.
    for (std::uint64_t n : {1, 3, 5, 9, 14, 40}) {
        std::vector<double> values(n * n);
        // (t·37 + n) mod 11 lies in 0..10, so the entries are integers from -5 to 5.
        for (std::uint64_t t = 0; t < n * n; ++t) values[t] = static_cast<double>((t * 37 + n) % 11) - 5.0;
        for (std::uint64_t i = 0; i < n; ++i) {
            // Zeroing column 2, and column n-3 when n is above 9, makes columns with no usable
            // pivot.
            if (n > 4) values[i * n + 2] = 0.0;
            if (n > 9) values[i * n + n - 3] = 0.0;
        }
        // Row 4 becomes a copy of row 1, so the matrix is singular for n above 5.
        if (n > 5) std::copy_n(values.begin() + n, n, values.begin() + 4 * n);
        values[0] += 0.5;  // one Float entry at least
        std::vector<std::vector<double>> rows(n);
        for (std::uint64_t i = 0; i < n; ++i) rows[i].assign(values.begin() + i * n, values.begin() + (i + 1) * n);
        auto lu = Matrix::lu_decomposition(floats(rows));
        ASSERT_TRUE(lu);
        auto [expected, perm] = plain_float_lu(values, n);
        for (std::uint64_t i = 0; i < n; ++i)
            for (std::uint64_t j = 0; j < n; ++j) {
                const Expression l = lu->l.get_element(i, j), u = lu->u.get_element(i, j);
                // Below the diagonal the reference array holds L; on and above it, U.
                const Expression& factor = i > j ? l : u;
                // L entries that are not Float, such as an exact multiplier, are skipped. U
                // entries on and above the diagonal are always compared through bit_cast, so even
                // the sign of a zero must match.
                if (i <= j || l.as_number().is_float()) {
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(factor.as_number().as_float()),
                              std::bit_cast<std::uint64_t>(expected[i * n + j]))
                        << n << ": (" << i << ", " << j << ")";
                }
                // L must be unit lower triangular and U upper triangular, with exact integer zeros
                // in the other half.
                EXPECT_TRUE(i > j ? u.is_integer(0) : i < j ? l.is_integer(0) : l.is_integer(1)) << n;
                // P has a 1 at (i, perm[i]), so row i of P·A is the original row perm[i].
                EXPECT_EQ(lu->p->get_element(i, j).is_integer(1), perm[i] == j) << n;
            }
    }
}

TEST(MatrixInverse, KindsAndStrategies) {
    // A Diagonal inverse inverts each entry exactly: 2 and 4 become 1/2 and 1/4.
    EXPECT_EQ(text(Matrix::inverse(DiagonalMatrixData{{num(2), num(4)}})),
              text(Matrix(DiagonalMatrixData{{ratio(1, 2), ratio(1, 4)}})));
    // A zero diagonal entry becomes undefined in place, while the other entries are still
    // inverted.
    EXPECT_EQ(text(Matrix::inverse(DiagonalMatrixData{{num(2), num(0)}})),
              text(Matrix(DiagonalMatrixData{{ratio(1, 2), Expression::undefined()}})));
    // Dense integer matrices invert in floats: [[1,2],[3,4]]^-1 = [[-2,1],[1.5,-0.5]].
    expect_close(Matrix::inverse(ints({{1, 2}, {3, 4}})), floats({{-2, 1}, {1.5, -0.5}}), 1e-12);
    // Singular, Zero and non-square inputs all return an empty Dense matrix rather than an error
    // value.
    for (const Matrix& singular : {ints({{1, 2}, {2, 4}}), Matrix(ZeroMatrixData{3, 3}), ints({{1, 2, 3}, {4, 5, 6}})})
        EXPECT_EQ(text(Matrix::inverse(singular)), "Dense(MatrixData { rows: [] })");
    // For the upper-triangular symbolic matrix, the off-diagonal entry is -1·x^-1, which comes
    // from -(1/x)·1.
    EXPECT_EQ(text(Matrix::inverse(dense({{sym("x"), num(1)}, {num(0), num(1)}}))),
              text(dense({{raw_pow(sym("x"), num(-1)), raw_mul({num(-1), raw_pow(sym("x"), num(-1))})}, {num(0), num(1)}})));
    // A Scalar inverts its single value and stays Scalar.
    EXPECT_EQ(text(Matrix::inverse(ScalarMatrixData{2, sym("x")})),
              text(Matrix(ScalarMatrixData{2, raw_pow(sym("x"), num(-1))})));
}

TEST(MatrixSubstitution, ShapeErrors) {
    // Forward substitution needs a square matrix, and backward substitution needs b's length to
    // match the matrix size.
    EXPECT_EQ(reason_of(Matrix::forward_substitution(ints({{1, 2, 3}}), {num(1)})),
              "Forward substitution requires square matrix, got 1x3");
    EXPECT_EQ(reason_of(Matrix::backward_substitution(IdentityMatrixData{2}, {num(1)})),
              "Dimension mismatch: matrix is 2x2 but b has 1 elements");
    // For [[2,0],[1,3]] and b = (1, 2), the first unknown is the exact 1/2.
    auto y = Matrix::forward_substitution(ints({{2, 0}, {1, 3}}), {num(1), num(2)});
    EXPECT_EQ(text(std::get<ExprList>(y)[0]), text(ratio(1, 2)));
}

// ---- QR, Cholesky ----

TEST(MatrixQr, ExactAndFloat) {
    // The Identity factors with Q as the Identity kind. A 2x3 Zero gets Q as the 2x2 Identity.
    auto identity = Matrix::qr_decomposition(IdentityMatrixData{3});
    EXPECT_EQ(kind_of(identity->q), "Identity");
    auto zero = Matrix::qr_decomposition(ZeroMatrixData{2, 3});
    EXPECT_EQ(text(zero->q), "Identity(IdentityMatrixData { size: 2 })");
    // A Diagonal with a zero entry gives no QR.
    EXPECT_FALSE(Matrix::qr_decomposition(DiagonalMatrixData{{num(1), num(0)}}));
    // Exact entries stay exact: R's diagonal holds the column norms, exact
    // square roots folded.
    auto exact = Matrix::qr_decomposition(ints({{3, 0}, {4, 5}}));
    // The column (3, 4) has norm 5, folded to an exact integer. The entry below R's diagonal is
    // exact 0.
    EXPECT_EQ(text(exact->r.get_element(0, 0)), text(num(5)));
    EXPECT_TRUE(exact->r.get_element(1, 0).is_integer(0));
    Matrix a = floats({{1, 2}, {3, 4}, {5, 6}});
    // For a Float 3x2 input, Q·R rebuilds A, Q's two columns are orthonormal, and R(0,0) is
    // positive.
    auto qr = Matrix::qr_decomposition(a);
    expect_close(product(qr->q, qr->r), a);
    expect_close(product(Matrix::transpose(qr->q), qr->q), IdentityMatrixData{2});
    EXPECT_GT(at(qr->r, 0, 0), 0.0);
}

TEST(MatrixCholesky, SymmetricPositiveDefiniteOnly) {
    // The Identity factors to itself.
    EXPECT_EQ(kind_of(*Matrix::cholesky_decomposition(IdentityMatrixData{3})), "Identity");
    Matrix a = ints({{4, 2, 1}, {2, 3, 0}, {1, 0, 2}});
    // Symmetric and positive definite although held as Dense.
    auto l = Matrix::cholesky_decomposition(a);
    ASSERT_TRUE(l);
    // L(0,0) = sqrt(4) = 2 exactly, and L is lower triangular, so (0,1) is exact 0.
    EXPECT_EQ(text(l->get_element(0, 0)), text(num(2)));
    EXPECT_TRUE(l->get_element(0, 1).is_integer(0));
    // Refused inputs: non-symmetric; symmetric with eigenvalues 3 and -1; the Zero kind, square
    // and non-square; a swap permutation; a diagonal with a negative entry; and the same
    // indefinite case in floats.
    for (const Matrix& refused : {ints({{1, 2}, {3, 4}}), ints({{1, 2}, {2, 1}}), Matrix(ZeroMatrixData{2, 2}),
                                  Matrix(ZeroMatrixData{2, 3}), Matrix(PermutationMatrixData{{1, 0}}),
                                  Matrix(DiagonalMatrixData{{num(1), num(-2)}}), floats({{1, 2}, {2, 1}})})
        EXPECT_FALSE(Matrix::cholesky_decomposition(refused)) << text(refused);
    // A Scalar x factors to the Scalar x^(1/2).
    EXPECT_EQ(text(*Matrix::cholesky_decomposition(ScalarMatrixData{2, sym("x")})),
              text(Matrix(ScalarMatrixData{2, raw_pow(sym("x"), ratio(1, 2))})));
    Matrix f = floats({{4, 2}, {2, 3}});
    // For Float input, L·Lᵀ rebuilds the matrix to within 1e-9.
    expect_close(product(*Matrix::cholesky_decomposition(f), Matrix::transpose(*Matrix::cholesky_decomposition(f))), f);
}

// ---- Eigenvalues, characteristic polynomial ----

std::vector<std::string> texts(const ExprList& list) {
    std::vector<std::string> out;
    for (const Expression& e : list) out.push_back(text(e));
    return out;
}

TEST(MatrixEigenvalues, ReadOffAndClosedForm) {
    using V = std::vector<std::string>;
    // Identity and Zero give their diagonal value once per row, so the 2x3 Zero gives two zeros.
    EXPECT_EQ(texts(Matrix::eigenvalues(IdentityMatrixData{2})), (V{text(num(1)), text(num(1))}));
    EXPECT_EQ(texts(Matrix::eigenvalues(ZeroMatrixData{2, 3})), (V{text(num(0)), text(num(0))}));
    EXPECT_EQ(texts(Matrix::eigenvalues(DiagonalMatrixData{{num(2), num(3)}})), (V{text(num(2)), text(num(3))}));
    // A non-square dense matrix gives an empty list rather than an error.
    EXPECT_EQ(Matrix::eigenvalues(ints({{1, 2, 3}, {4, 5, 6}})).size(), 0u);
    EXPECT_EQ(texts(Matrix::eigenvalues(dense({{sym("x")}}))), (V{text(sym("x"))}));
    // [[1,1],[0,1]] has the eigenvalue 1 twice, and both list entries are equal.
    ExprList repeated = Matrix::eigenvalues(ints({{1, 1}, {0, 1}}));
    EXPECT_EQ(repeated[0], repeated[1]);
    // Symmetric [[2,1],[1,2]] gives 3 and then 1, the larger first.
    EXPECT_EQ(texts(Matrix::eigenvalues(ints({{2, 1}, {1, 2}}))), (V{text(num(3)), text(num(1))}));
    // Irrational and complex pairs in radicals, the + root first.
    Expression s33 = Expression::pow(num(33), ratio(1, 2));
    // [[1,2],[3,4]] has trace 5 and determinant -2, so λ² - 5λ - 2 = 0 and λ = 5/2 ± √33/2.
    EXPECT_EQ(texts(Matrix::eigenvalues(ints({{1, 2}, {3, 4}}))),
              (V{text(Expression::add({ratio(5, 2), Expression::mul({ratio(1, 2), s33})})),
                 text(Expression::add({ratio(5, 2), Expression::mul({ratio(-1, 2), s33})}))}));
    // A repeated irrational pair: the same expressions twice.
    ExprList twice = Matrix::eigenvalues(ints({{0, 2, 1, 0}, {1, 0, 0, 1}, {0, 0, 0, 2}, {0, 0, 1, 0}}));
    // The 4x4 matrix is block upper triangular with two [[0,2],[1,0]] blocks. Each block gives
    // ±√2, so each root appears twice.
    EXPECT_EQ(texts(twice), (V{text(Expression::pow(num(2), ratio(1, 2))), text(Expression::pow(num(2), ratio(1, 2))),
                               text(Expression::mul({num(-1), Expression::pow(num(2), ratio(1, 2))})),
                               text(Expression::mul({num(-1), Expression::pow(num(2), ratio(1, 2))}))}));
    // The symbolic Jordan-like matrix gives x twice.
    ExprList symbolic_double = Matrix::eigenvalues(dense({{sym("x"), num(1)}, {num(0), sym("x")}}));
    EXPECT_EQ(texts(symbolic_double), (V{text(sym("x")), text(sym("x"))}));
    // An Identity of size 2^40 throws bad_alloc, because the result list needs one entry per row.
    EXPECT_THROW(Matrix::eigenvalues(IdentityMatrixData{std::uint64_t{1} << 40}), std::bad_alloc);
}

TEST(MatrixEigenvalues, EveryEigenvalueOfLargerMatrices) {
    using V = std::vector<std::string>;
    // Rational eigenvalues are found exactly, with multiplicity.
    EXPECT_EQ(texts(Matrix::eigenvalues(ints({{2, 0, 0}, {0, 3, 4}, {0, 4, 9}}))),
              (V{text(num(11)), text(num(2)), text(num(1))}));
    // As in the case above, where the block [[3,4],[4,9]] has trace 12 and determinant 11 and
    // gives 11 and 1, rational roots come out largest first and with multiplicity.
    EXPECT_EQ(texts(Matrix::eigenvalues(ints({{2, 1, 0}, {0, 2, 0}, {0, 0, 3}}))),
              (V{text(num(3)), text(num(2)), text(num(2))}));
    // Lower triangular with rational diagonal 1/2, 1/3 and 5, reported as 5, 1/2, 1/3.
    EXPECT_EQ(texts(Matrix::eigenvalues(dense({{ratio(1, 2), num(0), num(0)}, {num(1), ratio(1, 3), num(0)}, {num(0), num(1), num(5)}}))),
              (V{text(num(5)), text(ratio(1, 2)), text(ratio(1, 3))}));
    // Symbolic triangular matrices give their diagonal.
    EXPECT_EQ(texts(Matrix::eigenvalues(dense({{sym("a"), sym("b"), sym("c")}, {num(0), sym("d"), sym("e")}, {num(0), num(0), sym("f")}}))),
              (V{text(sym("a")), text(sym("d")), text(sym("f"))}));
    // Block triangular up to a reordering: the blocks' eigenvalues together.
    Matrix blocks = dense({{sym("y"), num(0), num(0)}, {num(2), sym("x"), num(1)}, {num(3), num(1), sym("x")}});
    // Row 0 holds y and then zeros, so y splits off and the rest is the 2x2 [[x,1],[1,x]]. The
    // expected list is y followed by that pair as computed directly.
    ExprList from_blocks = Matrix::eigenvalues(blocks);
    ExprList pair = Matrix::eigenvalues(dense({{sym("x"), num(1)}, {num(1), sym("x")}}));
    EXPECT_EQ(texts(from_blocks), (V{text(sym("y")), text(pair[0]), text(pair[1])}));
    // The symbolic 3x3 has no zero block to split on, and no eigen decomposition is returned.
    EXPECT_FALSE(Matrix::eigen_decomposition(dense({{sym("a"), num(1), num(0)}, {num(0), sym("b"), num(1)}, {num(1), num(0), sym("c")}})));
    // A Float rotation has a complex pair, + first.
    ExprList rotation = Matrix::eigenvalues(floats({{0, -1}, {1, 0}}));
    ASSERT_EQ(rotation.size(), 2u);
    // [[0,-1],[1,0]] has eigenvalues ±i. The first is the Float complex 0 + 1i.
    EXPECT_EQ(text(rotation[0]), text(Expression::complex(flt(0), flt(1))));
}

TEST(CharacteristicPolynomial, FactorsAndExpression) {
    const Symbol x = Symbol::new_("x");
    // Coefficients run in ascending powers. {1} is the constant 1, and multiplying by the factor
    // with coefficients -3 and 1 gives {-3, 1}.
    CharacteristicPolynomial p{{num(1)}, x};
    EXPECT_EQ(texts(p.multiply_linear_factor(num(-3), num(1)).coefficients), (std::vector<std::string>{text(num(-3)), text(num(1))}));
    // An empty coefficient list stays empty after multiplying.
    EXPECT_TRUE((CharacteristicPolynomial{{}, x}.multiply_linear_factor(num(1), num(1)).coefficients.empty()));
    EXPECT_EQ(CharacteristicPolynomial({{num(0), num(0), num(1)}, x}).to_expression(), raw_pow(sym("x"), num(2)));
    // A list holding only 0 becomes the exact integer 0.
    EXPECT_TRUE(CharacteristicPolynomial({{num(0)}, x}).to_expression().is_integer(0));
    // For the matrix whose determinant was 6, the coefficients are -det = -6, the sum of principal
    // 2x2 minors 6 + 3 + 4 = 13, -trace = -7, and 1.
    EXPECT_EQ(texts(characteristic_coefficients(ints({{2, 0, 1}, {1, 3, 2}, {1, 1, 2}}))),
              (std::vector<std::string>{text(num(-6)), text(num(13)), text(num(-7)), text(num(1))}));
    // diag(2, 3) gives (x - 2)(x - 3) = 6 - 5x + x^2.
    EXPECT_EQ(text(characteristic_polynomial(DiagonalMatrixData{{num(2), num(3)}}, x)),
              text(Expression::add({num(6), Expression::mul({num(-5), sym("x")}), Expression::pow(sym("x"), num(2))})));
}

// ---- SVD ----

TEST(MatrixSvd, KindsAndFloatDecomposition) {
    // A 2x3 Zero gets V as the 3x3 Identity.
    auto zero = Matrix::svd(ZeroMatrixData{2, 3});
    EXPECT_EQ(text(zero->v), "Identity(IdentityMatrixData { size: 3 })");
    auto diagonal = Matrix::svd(DiagonalMatrixData{{num(-2), num(3)}});
    // A Diagonal SVD keeps its singular values as unevaluated abs calls and puts the signs -1 and
    // 1 into U.
    EXPECT_EQ(text(diagonal->sigma), text(Matrix(DiagonalMatrixData{{fn("abs", {num(-2)}), fn("abs", {num(3)})}})));
    EXPECT_EQ(text(diagonal->u), text(Matrix(DiagonalMatrixData{{num(-1), num(1)}})));
    Matrix a = ints({{1, 2}, {3, 4}, {5, 6}});
    auto svd = Matrix::svd(a);
    // This is the full SVD: for a 3x2 input U is 3x3 and Sigma 3x2. U·Sigma·Vᵀ rebuilds A and U is
    // orthogonal.
    ASSERT_EQ(svd->u.dimensions(), (std::pair<std::uint64_t, std::uint64_t>{3, 3}));
    ASSERT_EQ(svd->sigma.dimensions(), (std::pair<std::uint64_t, std::uint64_t>{3, 2}));
    expect_close(product(product(svd->u, svd->sigma), Matrix::transpose(svd->v)), a);
    expect_close(product(Matrix::transpose(svd->u), svd->u), IdentityMatrixData{3});
    // Sigma(0,0) is the largest singular value, about 9.5255.
    EXPECT_NEAR(at(svd->sigma, 0, 0), 9.525518091565107, 1e-12);
    // Symbolic entries give no SVD.
    EXPECT_FALSE(Matrix::svd(dense({{sym("x"), num(1)}, {num(0), num(1)}})));
    // A wide 2x5 input also rebuilds from its factors.
    auto wide = Matrix::svd(ints({{1, 0, 2, 0, 1}, {0, 3, 0, 1, 0}}));
    expect_close(product(product(wide->u, wide->sigma), Matrix::transpose(wide->v)), ints({{1, 0, 2, 0, 1}, {0, 3, 0, 1, 0}}));
}

// ---- Powers, exponential, rank, definiteness, diagonalisability, condition ----

Matrix power_of(const Matrix& m, std::int64_t n) { return std::get<Matrix>(matrix_power(m, n)); }
// matrix_power returns a variant, and fails checks for its MatrixPowerFailed alternative.
bool fails(const Matrix& m, std::int64_t n) { return std::holds_alternative<MatrixPowerFailed>(matrix_power(m, n)); }

TEST(MatrixFunctions, Powers) {
    EXPECT_EQ(text(power_of(DiagonalMatrixData{{num(2), num(3)}}, 3)), text(Matrix(DiagonalMatrixData{{num(8), num(27)}})));
    // [[1,1],[1,0]]^10 holds the Fibonacci numbers F11, F10 and F9 = 89, 55 and 34.
    expect_close(power_of(ints({{1, 1}, {1, 0}}), 10), floats({{89, 55}, {55, 34}}));
    // A negative exponent inverts: [[2,1],[1,1]] has inverse [[1,-1],[-1,2]], whose square is
    // [[2,-3],[-3,5]].
    expect_close(power_of(ints({{2, 1}, {1, 1}}), -2), floats({{2, -3}, {-3, 5}}), 1e-12);
    EXPECT_EQ(kind_of(power_of(ints({{2, 1}, {1, 1}}), 0)), "Identity");
    // INT64_MIN has no positive counterpart in int64, yet the Identity still comes back as
    // Identity.
    EXPECT_EQ(kind_of(power_of(IdentityMatrixData{3}, INT64_MIN)), "Identity");
    // Kinds without entries answer at any size.
    EXPECT_EQ(kind_of(power_of(ZeroMatrixData{std::uint64_t{1} << 40, std::uint64_t{1} << 40}, 3)), "Zero");
    // Negative powers of singular matrices fail, and so does any power of a non-square matrix.
    EXPECT_TRUE(fails(ZeroMatrixData{2, 2}, -1));
    EXPECT_TRUE(fails(ints({{1, 2}, {2, 4}}), -1));
    EXPECT_TRUE(fails(ints({{1, 2, 3}}), 2));
    // Symbolic entries grow with n: bounded.
    Matrix symbolic = dense({{sym("x"), num(1)}, {num(1), num(0)}});
    // Symbolic powers are allowed up to kMaxSymbolicMatrixPower, while INT64_MAX fails.
    EXPECT_TRUE(std::holds_alternative<Matrix>(matrix_power(symbolic, kMaxSymbolicMatrixPower)));
    EXPECT_TRUE(fails(symbolic, INT64_MAX));
    // Exact entries stay exact at any exponent ...
    EXPECT_EQ(text(power_of(ints({{1, 1}, {0, 1}}), INT64_MAX)),
              text(ints({{1, INT64_MAX}, {0, 1}})));
    // The swap matrix to the even power INT64_MIN is the Identity. The line above shows
    // [[1,1],[0,1]]^n = [[1,n],[0,1]] staying integer at n = INT64_MAX.
    EXPECT_EQ(kind_of(power_of(ints({{0, 1}, {1, 0}}), INT64_MIN)), "Identity");
    // ... and a power whose entries cannot fit is refused before the work,
    // with a lower bound on their size: F(2^63) has about 0.694·2^63 bits,
    // and the first square's trace already shows 0.29·2^63.
    auto refused = matrix_power(ints({{1, 1}, {1, 0}}), INT64_MAX);
    // The refusal carries a size estimate in bits, checked to lie between 0.25·2^63 and
    // 0.694·2^63.
    ASSERT_TRUE(std::holds_alternative<MatrixPowerTooLarge>(refused));
    EXPECT_GT(std::get<MatrixPowerTooLarge>(refused).bits, 0.25 * 0x1p63);
    EXPECT_LE(std::get<MatrixPowerTooLarge>(refused).bits, 0.694 * 0x1p63);
}

TEST(MatrixFunctions, PowerSizeLowerBound) {
    // [[1, 1], [1, 0]]^2 has trace 3 > 2: at least n·log2(3/2)/2 - 1 bits.
    EXPECT_DOUBLE_EQ(power_bits_at_least(3, 2, 1000, 2), 500 * std::log2(1.5) - 1);
    // Traces of unipotent and permutation matrices say nothing.
    EXPECT_EQ(power_bits_at_least(2, 1 << 20, 1 << 30, 2), 0);
    // Trace 0 of a 3x3 is below the size, so the trace shows no growth and the bound is 0.
    EXPECT_EQ(power_bits_at_least(0, 1, 1 << 30, 3), 0);
    // A denominator 6 in the trace of a^4: the denominators of a^1000 hold
    // 6^250.
    EXPECT_DOUBLE_EQ(power_bits_at_least(mpq_class(1, 6), 4, 1000, 2), 250 * std::log2(6.0));
}

TEST(MatrixFunctions, ExponentialOfNonDiagonalMatrices) {
    // Nilpotent: e^N = I + N.
    Matrix nilpotent = *matrix_exponential(ints({{0, 1}, {0, 0}}));
    // e^N = I + N for [[0,1],[0,0]], so entry (0,1) equals the diagonal entry, both 1, and (1,0)
    // is exact 0.
    EXPECT_EQ(nilpotent.get_element(0, 1), nilpotent.get_element(0, 0));
    EXPECT_TRUE(nilpotent.get_element(1, 0).is_integer(0));
    // Float matrices: e^[[0, t], [−t, 0]] is the rotation by t.
    expect_close(*matrix_exponential(floats({{0, 1}, {-1, 0}})),
                 floats({{std::cos(1.0), std::sin(1.0)}, {-std::sin(1.0), std::cos(1.0)}}), 1e-14);
    // [[1,1],[0,1]] is I + N with commuting parts, so its exponential is e·(I + N).
    expect_close(*matrix_exponential(floats({{1, 1}, {0, 1}})), floats({{M_E, M_E}, {0, M_E}}), 1e-14);
    // A 2x2 Zero gives a Scalar matrix holding exp(0) unevaluated.
    EXPECT_EQ(text(*matrix_exponential(ZeroMatrixData{2, 2})),
              text(Matrix(ScalarMatrixData{2, fn("exp", {num(0)})})));
    // A non-square matrix has no exponential.
    EXPECT_FALSE(matrix_exponential(ints({{1, 2, 3}})));
}

TEST(MatrixFunctions, RankDefinitenessDiagonalisability) {
    // Two of the three diagonal entries are nonzero, so the rank is 2.
    EXPECT_EQ(matrix_rank(DiagonalMatrixData{{num(1), num(0), num(2)}}), 2u);
    // A Scalar x counts as full rank, 2.
    EXPECT_EQ(matrix_rank(ScalarMatrixData{2, sym("x")}), 2u);
    // The exact and Float [[1..9]] matrices both have rank 2, and the symbolic rows (x, y) and
    // (2x, 2y) are dependent, giving rank 1.
    EXPECT_EQ(matrix_rank(ints({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})), 2u);
    EXPECT_EQ(matrix_rank(floats({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})), 2u);
    EXPECT_EQ(matrix_rank(dense({{sym("x"), sym("y")}, {raw_mul({num(2), sym("x")}), raw_mul({num(2), sym("y")})}})), 1u);
    EXPECT_EQ(matrix_rank(ints({{1, 2}})), 1u);

    // [[2,1],[1,2]] has eigenvalues 3 and 1, both positive. [[1,2],[2,1]] has -1.
    EXPECT_TRUE(is_positive_definite(ints({{2, 1}, {1, 2}})));
    EXPECT_FALSE(is_positive_definite(ints({{1, 2}, {2, 1}})));
    EXPECT_TRUE(is_positive_definite(ScalarMatrixData{2, num(5)}));
    EXPECT_FALSE(is_positive_definite(ScalarMatrixData{2, num(-2)}));
    EXPECT_FALSE(is_positive_definite(ZeroMatrixData{2, 2}));

    // The Jordan block is not diagonalisable, but distinct eigenvalues are. A coupling 1 between
    // two copies of eigenvalue 2 prevents it, while a 1 linking 2 to 3 leaves two independent
    // eigenvectors for 2.
    EXPECT_FALSE(is_diagonalizable(ints({{1, 1}, {0, 1}})));
    EXPECT_TRUE(is_diagonalizable(ints({{1, 2}, {3, 4}})));
    EXPECT_FALSE(is_diagonalizable(ints({{2, 1, 0}, {0, 2, 0}, {0, 0, 3}})));
    EXPECT_TRUE(is_diagonalizable(ints({{2, 0, 0}, {0, 2, 0}, {1, 0, 3}})));
    // Float inputs follow the same rule, the rotation's complex pair included. The symbolic Jordan
    // block is refused.
    EXPECT_FALSE(is_diagonalizable(floats({{2, 1}, {0, 2}})));
    EXPECT_TRUE(is_diagonalizable(floats({{0, -1}, {1, 0}})));
    EXPECT_FALSE(is_diagonalizable(dense({{sym("x"), num(1)}, {num(0), sym("x")}})));
}

TEST(MatrixFunctions, ConditionNumber) {
    // The Identity has condition number exactly 1. diag(-4, 2) gives |-4|/|2| = 2.
    EXPECT_TRUE(condition_number(IdentityMatrixData{3}).is_integer(1));
    EXPECT_EQ(text(condition_number(DiagonalMatrixData{{num(-4), num(2)}})), "Number(Integer(2))");
    // Singular and Zero matrices give Infinity.
    EXPECT_TRUE(condition_number(ints({{1, 2}, {2, 4}})).is_constant(MathConstant::Infinity));
    EXPECT_TRUE(condition_number(ZeroMatrixData{2, 2}).is_constant(MathConstant::Infinity));
    Expression c = condition_number(ints({{1, 2}, {3, 4}}));
    // For [[1,2],[3,4]] the singular values are about 5.465 and 0.366, a ratio of about 14.933.
    EXPECT_NEAR(c.as_number().as_float(), 14.933034373659268, 1e-9);
    // Symbolic input stays an unevaluated condition_number call.
    EXPECT_TRUE(condition_number(dense({{sym("x"), num(1)}, {num(0), num(1)}})).is_function("condition_number"));
}

}  // namespace
}  // namespace zentrope

namespace zentrope {
namespace {
using namespace zentrope::testing;

TEST(MatrixMethodCalls, SimplifyRunsTheMatrixMethods) {
    Expression m = Expression::matrix(dense({{sym("a"), sym("b")}, {sym("c"), sym("d")}}));
    auto call = [](Expression object, const char* name) { return Expression::method_call(std::move(object), name, {}); };
    // The determinant is computed directly as the reference. A det or a determinant method call
    // must simplify to the same expression.
    Expression det = std::get<Expression>(Matrix::determinant(m.as_matrix()));
    EXPECT_EQ(call(m, "det").simplify(), det);
    EXPECT_EQ(call(m, "determinant").simplify(), det);
    // A chained call simplifies the inner transpose first and then its det.
    EXPECT_EQ(call(call(m, "transpose"), "det").simplify(), std::get<Expression>(Matrix::determinant(Matrix::transpose(m.as_matrix()))));
    EXPECT_EQ(call(m, "trace").simplify(), Matrix::trace(m.as_matrix()));
    // det of a non-square matrix simplifies to the undefined function.
    EXPECT_TRUE(call(Expression::matrix(ints({{1, 2, 3}, {4, 5, 6}})), "det").simplify().is_function("undefined"));
    // A failed inverse is undefined, never an empty matrix reported as a result.
    EXPECT_TRUE(call(Expression::matrix(ints({{1, 2}, {2, 4}})), "inverse").simplify().is_function("undefined"));
    // A rank call, and a det call on a non-matrix object, both stay MethodCall nodes after
    // simplify.
    EXPECT_TRUE(call(m, "rank").simplify().is(ExprKind::MethodCall));
    EXPECT_TRUE(call(sym("x"), "det").simplify().is(ExprKind::MethodCall));
}

}  // namespace
}  // namespace zentrope
