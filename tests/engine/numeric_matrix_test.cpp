#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/matrix/numeric_matrix.hpp"
#include "matrix_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

NumericMatrix make(std::uint64_t rows, std::uint64_t cols, std::vector<double> data) {
    return std::get<NumericMatrix>(NumericMatrix::from_flat(rows, cols, std::move(data)));
}

TEST(NumericMatrix, ConstructionAndAccessErrors) {
    EXPECT_EQ(reason_of(NumericMatrix::from_flat(2, 2, {1, 2, 3})), "Data length 3 does not match dimensions 2x2");
    EXPECT_EQ(reason_of(NumericMatrix::from_flat(0, 3, {})), "Matrix dimensions must be positive");
    EXPECT_EQ(reason_of(NumericMatrix::identity(0)), "Matrix dimension must be positive");
    auto outside = make(2, 3, {1, 2, 3, 4, 5, 6}).get(2, 0);
    EXPECT_EQ(reason_of(outside), "Index (2, 0) out of bounds for 2x3 matrix");
    EXPECT_EQ(text(std::get<MathError::DomainError>(std::get<MathError>(outside).value).value), "Number(Integer(6))");
    EXPECT_EQ(reason_of(NumericMatrix::multiply(make(2, 3, std::vector<double>(6)), make(2, 3, std::vector<double>(6)))),
              "Cannot multiply 2x3 matrix with 2x3 matrix: inner dimensions must match");
}

TEST(NumericMatrix, TiledProductEqualsThePlainLoopBitForBit) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-1, 1);
    std::vector<double> a(200 * 150), b(150 * 130);
    for (double& x : a) x = value(random);
    for (double& x : b) x = value(random);
    NumericMatrix product = std::get<NumericMatrix>(NumericMatrix::multiply(make(200, 150, a), make(150, 130, b)));
    for (std::uint64_t i = 0; i < 200; ++i)
        for (std::uint64_t j = 0; j < 130; ++j) {
            double sum = 0.0;
            for (std::uint64_t k = 0; k < 150; ++k) sum += a[i * 150 + k] * b[k * 130 + j];
            ASSERT_EQ(product(i, j), sum);
        }
}

TEST(NumericMatrix, LuPivotsAndRefusesTinyPivots) {
    NumericLU lu = std::get<NumericLU>(make(2, 2, {1, 2, 3, 4}).lu_decomposition());
    EXPECT_EQ(lu.perm, (std::vector<std::uint64_t>{1, 0}));
    EXPECT_EQ(lu.swaps, 1u);
    EXPECT_DOUBLE_EQ(lu.l(1, 0), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(lu.u(0, 0), 3.0);
    EXPECT_DOUBLE_EQ(lu.u(1, 1), 2.0 - 4.0 / 3.0);
    EXPECT_EQ(reason_of(make(2, 2, {0, 0, 0, 0}).lu_decomposition()),
              "Matrix is singular or nearly singular (pivot 0 < 0.0000000001)");
    EXPECT_NE(reason_of(make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}).lu_decomposition()).find("singular"), std::string::npos);
}

TEST(NumericMatrix, Solve) {
    auto x = std::get<std::vector<double>>(make(2, 2, {2, 0, 0, 4}).solve({1, 1}));
    EXPECT_EQ(x, (std::vector<double>{0.5, 0.25}));
    EXPECT_EQ(reason_of(make(2, 2, {2, 0, 0, 4}).solve({1, 1, 1})),
              "Right-hand side length 3 does not match matrix dimension 2");
}

TEST(NumericMatrix, DeterminantKeepsTinyPivotsAndGivesZeroForAZeroColumn) {
    EXPECT_EQ(make(2, 2, {0, 1, 0, 2}).determinant(), 0.0);
    EXPECT_DOUBLE_EQ(make(3, 3, {1e-12, 0, 0, 0, 1, 0, 0, 1, 1}).determinant(), 1e-12);
    EXPECT_TRUE(std::isnan(make(2, 2, {NAN, 1, 1, 1}).determinant()));
}

TEST(NumericMatrix, ConversionsToAndFromMatrices) {
    EXPECT_FALSE(Matrix::to_numeric(dense({{num(1), sym("x")}})));
    EXPECT_FALSE(Matrix::to_numeric(ZeroMatrixData{2, 0}));
    EXPECT_EQ(Matrix::to_numeric(IdentityMatrixData{2})->data(), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(Matrix::to_numeric(dense({{ratio(1, 3)}}))->data().front(), 1.0 / 3.0);
    // A ratio of two numbers beyond the double range is still its value.
    mpz_class huge = mpz_class(1) << 2000;
    Expression r = Expression::number(Number::from_big_rational(BigRational{huge, huge * 4}));
    EXPECT_EQ(Matrix::to_numeric(dense({{r}}))->data().front(), 0.25);
    EXPECT_EQ(text(make(2, 2, {1, 0, 0, 1}).to_matrix()),
              "Scalar(ScalarMatrixData { size: 2, scalar_value: Number(Float(1.0)) })");
    EXPECT_EQ(text(make(2, 2, {0, 0, 0, 0}).to_matrix()), "Zero(ZeroMatrixData { rows: 2, cols: 2 })");
}

TEST(NumericMatrix, SizesBeyondMemoryAreRefusedBeforeAllocating) {
    EXPECT_THROW(NumericMatrix::zeros(std::uint64_t{1} << 40, std::uint64_t{1} << 40), std::bad_alloc);
    EXPECT_THROW(Matrix::to_numeric(IdentityMatrixData{std::uint64_t{1} << 32}), std::bad_alloc);
}

}  // namespace
}  // namespace zentrope
