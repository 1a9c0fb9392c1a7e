// Transform multiplication against the schoolbook product, and the
// transform tables' cache.

#include <gtest/gtest.h>

#include <random>

#include "core/guard/stop_request.hpp"
#include "core/integer/modular_arithmetic.hpp"
#include "core/polynomial/finite_field/finite_field_poly.hpp"
#include "core/polynomial/finite_field/ntt.hpp"

namespace zentrope {
namespace {

FiniteFieldPoly random_poly(std::mt19937_64& rng, std::size_t length, std::uint64_t p) {
    std::vector<std::uint64_t> values(length);
    for (auto& v : values) v = rng() % p;
    values.back() = 1 + rng() % (p - 1);
    return FiniteFieldPoly::from_values(std::move(values), p);
}

struct ProductCase {
    std::uint64_t modulus;
    std::size_t la, lb;
};

class TransformProduct : public ::testing::TestWithParam<ProductCase> {};

TEST_P(TransformProduct, EqualsSchoolbook) {
    auto [p, la, lb] = GetParam();
    std::mt19937_64 rng(p ^ la ^ (lb << 20));
    FiniteFieldPoly a = random_poly(rng, la, p), b = random_poly(rng, lb, p);
    EXPECT_EQ(a.mul_fast(b), a.mul(b));
}

INSTANTIATE_TEST_SUITE_P(
    Moduli, TransformProduct,
    ::testing::Values(ProductCase{2013265921, 33, 33}, ProductCase{2013265921, 32, 1000},
                      ProductCase{469762049, 300, 700}, ProductCase{1004535809, 1025, 1024},
                      ProductCase{998244353, 513, 512}, ProductCase{2147483647, 400, 401},
                      ProductCase{2305843009213693951ULL, 777, 333}, ProductCase{18446744073709551557ULL, 600, 600},
                      ProductCase{18446744073709551615ULL, 100, 3000}, ProductCase{4294967296ULL, 90, 90},
                      ProductCase{6, 70, 70}));

TEST(TransformProduct, ExtremeCoefficientsStayExact) {
    // Every coefficient p - 1: the exact product coefficients are as large as
    // they can be, which is where a too-small CRT basis would fail.
    for (std::uint64_t p : {18446744073709551557ULL, 4294967291ULL, 2305843009213693951ULL}) {
        FiniteFieldPoly a = FiniteFieldPoly::from_values(std::vector<std::uint64_t>(1500, p - 1), p);
        EXPECT_EQ(a.mul_fast(a), a.mul(a)) << p;
    }
}

TEST(TransformProduct, LongProductsAgreeAtRandomPoints) {
    // Lengths beyond one cache block, for a modulus transformed directly and
    // for moduli through two and three CRT primes: (ab)(x) = a(x) b(x).
    std::mt19937_64 rng(42);
    for (std::uint64_t p : {998244353ULL, 4294967291ULL, 2305843009213693951ULL}) {
        FiniteFieldPoly a = random_poly(rng, 40000, p), b = random_poly(rng, 30001, p);
        FiniteFieldPoly product = a.mul_fast(b);
        ASSERT_EQ(product.coefficients.size(), 70000u);
        modular::Divisor divisor(p);
        for (int i = 0; i < 3; ++i) {
            std::uint64_t x = rng() % p;
            EXPECT_EQ(product.evaluate(x), divisor.mul(a.evaluate(x), b.evaluate(x))) << p;
        }
    }
}

TEST(TransformProduct, StopsWhenAskedAndAfterwardsComputesAsBefore) {
    // A modulus transformed directly, and one through three CRT primes;
    // lengths beyond one cache block, so the outer levels are polled too.
    std::mt19937_64 rng(7);
    for (std::uint64_t p : {998244353ULL, 2305843009213693951ULL}) {
        FiniteFieldPoly a = random_poly(rng, 1 << 17, p), b = random_poly(rng, 1 << 17, p);
        int questions = 0;
        StopRequest stop_at_third = [&] { return ++questions == 3; };
        {
            StopRequestScope scope(&stop_at_third);
            EXPECT_THROW((void)a.mul_fast(b), StopRequested) << p;
        }
        EXPECT_EQ(questions, 3) << p;
        FiniteFieldPoly product = a.mul_fast(b);
        modular::Divisor divisor(p);
        std::uint64_t x = rng() % p;
        EXPECT_EQ(product.evaluate(x), divisor.mul(a.evaluate(x), b.evaluate(x))) << p;
    }
}

TEST(NttTables, BuiltOncePerPrimeAndLength) {
    FiniteFieldPoly a = FiniteFieldPoly::from_values(std::vector<std::uint64_t>(100, 3), 469762049);
    (void)a.mul_fast(a);
    std::size_t built = ntt::tables_built();
    for (int i = 0; i < 3; ++i) (void)a.mul_fast(a);
    EXPECT_EQ(ntt::tables_built(), built);
}

TEST(NttTransform, MatchesEvaluationAtRoots) {
    const std::uint64_t p = 998244353;
    const std::size_t n = 16;
    auto tables = ntt::tables_for(p, n);
    std::vector<std::uint64_t> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = (i * i + 7) % p;
    std::vector<std::uint64_t> y = x;
    ntt::forward_transform(y.data(), n, *tables);
    modular::Divisor divisor(p);
    // Output i is the polynomial at w^rev(i), w = root of order n.
    std::uint64_t w = tables->arithmetic.mul(tables->roots[n / 2 + 1], 1);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t rev = 0;
        for (std::size_t bit = 1, r = n / 2; bit < n; bit <<= 1, r >>= 1) rev |= (i & bit) ? r : 0;
        std::uint64_t point = modular::pow(w, rev, divisor), value = 0;
        for (std::size_t j = n; j-- > 0;) value = (divisor.mul(value, point) + x[j]) % p;
        EXPECT_EQ(y[i] % p, value) << i;
    }
}

}  // namespace
}  // namespace zentrope
