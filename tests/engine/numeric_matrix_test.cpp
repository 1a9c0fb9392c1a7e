/*
 * Tests the double-valued NumericMatrix: its construction and access errors with their exact
 * messages, the product, LU factorisation with partial pivoting, inverse, solve, determinant,
 * conversion to and from symbolic matrices, and refusal of impossible sizes. Failures arrive as a
 * variant holding a MathError, read through reason_of, and successes are taken with std::get.
 * Several tests compare against plain reference loops bit for bit, so the optimised routines must
 * perform the same floating-point operations in the same order as those loops.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include "core/matrix/numeric_matrix.hpp"
#include "matrix_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// Takes the success alternative; std::get throws if from_flat reports an error, so callers must
// pass data of exactly rows × cols entries, row-major.
NumericMatrix make(std::uint64_t rows, std::uint64_t cols, std::vector<double> data) {
    return std::get<NumericMatrix>(NumericMatrix::from_flat(rows, cols, std::move(data)));
}

TEST(NumericMatrix, ConstructionAndAccessErrors) {
    EXPECT_EQ(reason_of(NumericMatrix::from_flat(2, 2, {1, 2, 3})), "Data length 3 does not match dimensions 2x2");
    EXPECT_EQ(reason_of(NumericMatrix::from_flat(0, 3, {})), "Matrix dimensions must be positive");
    EXPECT_EQ(reason_of(NumericMatrix::identity(0)), "Matrix dimension must be positive");
    // With two rows, row index 2 is already past the end, so the access fails with the bounds
    // message.
    auto outside = make(2, 3, {1, 2, 3, 4, 5, 6}).get(2, 0);
    EXPECT_EQ(reason_of(outside), "Index (2, 0) out of bounds for 2x3 matrix");
    EXPECT_EQ(text(std::get<MathError::DomainError>(std::get<MathError>(outside).value).value), "Number(Integer(6))");
    EXPECT_EQ(reason_of(NumericMatrix::multiply(make(2, 3, std::vector<double>(6)), make(2, 3, std::vector<double>(6)))),
              "Cannot multiply 2x3 matrix with 2x3 matrix: inner dimensions must match");
}

// The product is compared with ASSERT_EQ rather than a tolerance, so every entry must be summed
// from 0.0 over k in increasing order exactly as the naive loop below does, whatever blocking the
// multiply uses.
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

// For [[1, 2], [3, 4]] column 0's larger magnitude 3 is pivoted up, giving perm {1, 0}, one swap,
// multiplier 1/3 and U(1,1) = 2 - 4/3. An all-zero matrix is refused with the 1e-10 pivot
// threshold in the message, and the rank-2 matrix 1..9 also reports singular.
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

// Random entries in [-1, 1), with a few exact zeros and repeated values so
// that ties and zero multipliers occur.
std::vector<double> random_entries(std::uint64_t n, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> value(-1, 1);
    std::vector<double> data(n * n);
    for (double& x : data) x = value(random);
    // Zeros land at positions 7t mod n² for t = 1, 4, 7, ...; for n = 5, t = 1 and 4 give
    // positions 7 and 3.
    for (std::uint64_t t = 1; t < n; t += 3) data[(t * 7) % (n * n)] = 0.0;
    // Row 1's second entry copies row 0's, giving a repeated value; this is done only for n > 2.
    if (n > 2) data[n + 1] = data[1];
    return data;
}

// Equal to the bit (a zero's sign included); any NaN matches any NaN, whose
// payload depends on the order of an instruction's operands.
bool same_bits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

// Sizes around the elimination's panels of four pivots.
constexpr std::uint64_t kFactorSizes[] = {1, 2, 3, 4, 5, 8, 9, 37, 100};

TEST(NumericMatrix, LuEqualsEliminatingOnePivotAtATimeBitForBit) {
    for (std::uint64_t n : kFactorSizes) {
        std::vector<double> data = random_entries(n, static_cast<unsigned>(n));
        NumericLU lu = std::get<NumericLU>(make(n, n, data).lu_decomposition());
        // The plain loop: pivot on the first largest magnitude, swap whole
        // rows of U and the multipliers of L, subtract from column k on.
        std::vector<double> u = data, l(n * n, 0.0);
        std::vector<std::uint64_t> perm(n);
        for (std::uint64_t i = 0; i < n; ++i) perm[i] = i, l[i * n + i] = 1.0;
        std::uint64_t swaps = 0;
        for (std::uint64_t k = 0; k < n; ++k) {
            std::uint64_t p = k;
            double best = 0.0;
            // The strict > keeps the first row of largest magnitude on a tie, and a column of
            // zeros leaves p = k with no swap.
            for (std::uint64_t r = k; r < n; ++r)
                if (std::abs(u[r * n + k]) > best) best = std::abs(u[r * n + k]), p = r;
            if (p != k) {
                for (std::uint64_t j = 0; j < n; ++j) std::swap(u[k * n + j], u[p * n + j]);
                // Only multipliers already stored left of column k travel with the swapped rows;
                // the unit diagonal stays in place.
                for (std::uint64_t j = 0; j < k; ++j) std::swap(l[k * n + j], l[p * n + j]);
                std::swap(perm[k], perm[p]);
                ++swaps;
            }
            for (std::uint64_t i = k + 1; i < n; ++i) {
                const double f = u[i * n + k] / u[k * n + k];
                l[i * n + k] = f;
                // Starting j at k stores the residue u - f·u below the diagonal instead of an
                // exact zero, and the comparison below covers all n² entries, so the
                // factorisation's U must hold those same residues.
                for (std::uint64_t j = k; j < n; ++j) u[i * n + j] = u[i * n + j] - f * u[k * n + j];
            }
        }
        EXPECT_EQ(lu.perm, perm) << n;
        EXPECT_EQ(lu.swaps, swaps) << n;
        for (std::uint64_t t = 0; t < n * n; ++t) {
            ASSERT_TRUE(same_bits(lu.l.data()[t], l[t])) << n << " L " << t;
            ASSERT_TRUE(same_bits(lu.u.data()[t], u[t])) << n << " U " << t;
        }
    }
}

// Column j of the inverse is the solve of e_j, to the bit (signs of zero
// included).
void expect_inverse_equals_column_solves(const NumericLU& lu) {
    const std::uint64_t n = lu.l.rows();
    // inverse_factored must reproduce each unit-vector solve exactly, so both must order their
    // operations identically.
    NumericMatrix inverse = std::get<NumericMatrix>(NumericMatrix::inverse_factored(lu));
    for (std::uint64_t j = 0; j < n; ++j) {
        std::vector<double> unit(n, 0.0);
        unit[j] = 1.0;
        auto column = std::get<std::vector<double>>(NumericMatrix::solve_factored(lu, unit));
        for (std::uint64_t i = 0; i < n; ++i)
            ASSERT_TRUE(same_bits(inverse(i, j), column[i])) << n << ": (" << i << ", " << j << ")";
    }
}

TEST(NumericMatrix, InverseEqualsTheColumnSolvesBitForBit) {
    for (std::uint64_t n : kFactorSizes)
        expect_inverse_equals_column_solves(
            std::get<NumericLU>(make(n, n, random_entries(n, 100 + static_cast<unsigned>(n))).lu_decomposition()));
    // A multiplier that is not finite turns the zeros it multiplies into NaN:
    // those terms count too.
    NumericLU odd{make(3, 3, {1, 0, 0, NAN, 1, 0, 0.5, INFINITY, 1}), make(3, 3, {2, 1, 1, 0, 3, 1, 0, 0, 4}),
                  {2, 0, 1}, 2};
    expect_inverse_equals_column_solves(odd);
    // U(1,1) = 1e-12 is refused by the inverse, which names the index of the offending diagonal
    // element.
    EXPECT_EQ(reason_of(NumericMatrix::inverse_factored(
                  NumericLU{make(2, 2, {1, 0, 0.5, 1}), make(2, 2, {1, 2, 0, 1e-12}), {0, 1}, 0})),
              "Near-zero diagonal element at position 1");
}

TEST(NumericMatrix, Solve) {
    // With diagonal 2 and 4 the answers 1/2 and 1/4 are exact, so exact equality holds.
    auto x = std::get<std::vector<double>>(make(2, 2, {2, 0, 0, 4}).solve({1, 1}));
    EXPECT_EQ(x, (std::vector<double>{0.5, 0.25}));
    EXPECT_EQ(reason_of(make(2, 2, {2, 0, 0, 4}).solve({1, 1, 1})),
              "Right-hand side length 3 does not match matrix dimension 2");
}

// Unlike lu_decomposition, determinant keeps the 1e-12 pivot and returns 1e-12, yields 0.0 for a
// zero column instead of an error, and lets NaN through.
TEST(NumericMatrix, DeterminantKeepsTinyPivotsAndGivesZeroForAZeroColumn) {
    EXPECT_EQ(make(2, 2, {0, 1, 0, 2}).determinant(), 0.0);
    EXPECT_DOUBLE_EQ(make(3, 3, {1e-12, 0, 0, 0, 1, 0, 0, 1, 1}).determinant(), 1e-12);
    EXPECT_TRUE(std::isnan(make(2, 2, {NAN, 1, 1, 1}).determinant()));
}

TEST(NumericMatrix, ConversionsToAndFromMatrices) {
    // A symbolic entry or a zero dimension gives no numeric matrix; identity expands to row-major
    // 1, 0, 0, 1.
    EXPECT_FALSE(Matrix::to_numeric(dense({{num(1), sym("x")}})));
    EXPECT_FALSE(Matrix::to_numeric(ZeroMatrixData{2, 0}));
    EXPECT_EQ(Matrix::to_numeric(IdentityMatrixData{2})->data(), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(Matrix::to_numeric(dense({{ratio(1, 3)}}))->data().front(), 1.0 / 3.0);
    // A ratio of two numbers beyond the double range is still its value.
    mpz_class huge = mpz_class(1) << 2000;
    Expression r = Expression::number(Number::from_big_rational(BigRational{huge, huge * 4}));
    EXPECT_EQ(Matrix::to_numeric(dense({{r}}))->data().front(), 0.25);
    // The 2x2 identity converts back as a scalar matrix of 1.0 and the all-zero matrix as the zero
    // form.
    EXPECT_EQ(text(make(2, 2, {1, 0, 0, 1}).to_matrix()),
              "Scalar(ScalarMatrixData { size: 2, scalar_value: Number(Float(1.0)) })");
    EXPECT_EQ(text(make(2, 2, {0, 0, 0, 0}).to_matrix()), "Zero(ZeroMatrixData { rows: 2, cols: 2 })");
}

TEST(NumericMatrix, SizesBeyondMemoryAreRefusedBeforeAllocating) {
    // 2^40 × 2^40 = 2^80 entries cannot be counted in 64 bits, and an identity of side 2^32 needs
    // 2^64 entries; both must throw bad_alloc before any allocation is attempted.
    EXPECT_THROW(NumericMatrix::zeros(std::uint64_t{1} << 40, std::uint64_t{1} << 40), std::bad_alloc);
    EXPECT_THROW(Matrix::to_numeric(IdentityMatrixData{std::uint64_t{1} << 32}), std::bad_alloc);
}

}  // namespace
}  // namespace zentrope
