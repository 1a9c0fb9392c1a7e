// Wide reals: products, powers and function values that leave the double
// range on the way and come back into it, and the edges of the range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "core/expression/wide_real.hpp"

namespace zentrope {
namespace {

WideReal wide(long double v) { return *WideReal::of(v); }

// 2^k exactly.
WideReal two_to(std::int64_t k) { return *WideReal::normalized(0.5L, k + 1); }

// How many units in the last place of the double `got` lie between it and `want`.
double ulps_from(double got, long double want) {
    const long double ulp = std::nextafter(std::fabs(got), 1e308) - std::fabs(got);
    return static_cast<double>(std::fabs(static_cast<long double>(got) - want) / ulp);
}

TEST(WideReal, ComesBackIntoTheRangeAfterLeavingIt) {
    // 0.5^2000 · 2^1990 = 2^-10, exactly: powers of two stay exact.
    std::optional<WideReal> tiny = power(wide(0.5L), std::int64_t{2000});
    ASSERT_TRUE(tiny && !tiny->as_double());
    std::optional<WideReal> value = *tiny * *power(wide(2.0L), std::int64_t{1990});
    ASSERT_TRUE(value);
    EXPECT_EQ(value->as_double(), 0x1p-10);
    // e^1000 / e^999 is e, to a unit in the last place.
    std::optional<WideReal> e = *exp_of(1000.0L) / *exp_of(999.0L);
    ASSERT_TRUE(e && e->as_double());
    EXPECT_LE(ulps_from(*e->as_double(), 2.718281828459045235360287L), 1.0);
    // 1.5^-2000 · 10^300 by a real exponent, a few units in the last place.
    std::optional<WideReal> mixed = power(wide(1.5L), -2000.0L);
    ASSERT_TRUE(mixed && !mixed->as_double());
    mpz_class ten_to_300;
    mpz_ui_pow_ui(ten_to_300.get_mpz_t(), 10, 300);
    std::optional<WideReal> product = *mixed * *WideReal::of(mpq_class(ten_to_300));
    ASSERT_TRUE(product && product->as_double());
    EXPECT_LE(ulps_from(*product->as_double(), 6.5687372233091541616e-53L), 1.0);
}

TEST(WideReal, TheEdgesOfTheDoubleRange) {
    EXPECT_EQ(two_to(1023).as_double(), 0x1p1023);
    EXPECT_FALSE(two_to(1024).as_double());
    EXPECT_EQ(two_to(1024).nearest_double(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(two_to(-1022).as_double(), 0x1p-1022);  // the least normal double
    EXPECT_FALSE(two_to(-1023).as_double());           // subnormal: no double holds it
    EXPECT_EQ(two_to(-1023).nearest_double(), 0x1p-1023);
    EXPECT_EQ(two_to(-2000).nearest_double(), 0.0);
    EXPECT_EQ(WideReal().as_double(), 0.0);
    // A value that rounds up to the largest double's successor is beyond.
    EXPECT_FALSE(WideReal::normalized(1.0L - 0x1p-60L, 1024)->as_double());
}

TEST(WideReal, ExactNumbersAndRoots) {
    mpz_class ten_to_401;
    mpz_ui_pow_ui(ten_to_401.get_mpz_t(), 10, 401);
    WideReal big = *WideReal::of(mpq_class(ten_to_401));
    EXPECT_FALSE(big.as_double());
    std::optional<WideReal> root = square_root(big);  // an odd binary exponent halved
    ASSERT_TRUE(root && root->as_double());
    EXPECT_LE(ulps_from(*root->as_double(), 3.1622776601683793320e200L), 1.0);
    EXPECT_NEAR(static_cast<double>(big.log()), 401 * std::log(10.0), 1e-12);
    EXPECT_FALSE(square_root(wide(-4.0L)));
    EXPECT_FALSE(power(wide(-2.0L), 0.5L));  // no real value
    EXPECT_FALSE(power(WideReal(), std::int64_t{-1}));
}

TEST(WideReal, FunctionValuesBeyondTheRange) {
    // Γ(200) = 199! ≈ 3.9432893368239526e372 and erfc(200) ≈ 4.7e-17375: the
    // values scaled back into the range by exact powers of ten.
    mpz_class ten_to_372;
    mpz_ui_pow_ui(ten_to_372.get_mpz_t(), 10, 372);
    std::optional<WideReal> gamma = *gamma_of(200.0L) / *WideReal::of(mpq_class(ten_to_372));
    ASSERT_TRUE(gamma && gamma->as_double());
    EXPECT_LE(ulps_from(*gamma->as_double(), 3.9432893368239525178L), 1.0);
    mpz_class ten_to_17375;
    mpz_ui_pow_ui(ten_to_17375.get_mpz_t(), 10, 17375);
    std::optional<WideReal> erfc = *erfc_of(200.0L) * *WideReal::of(mpq_class(ten_to_17375));
    ASSERT_TRUE(erfc && erfc->as_double());
    EXPECT_LE(ulps_from(*erfc->as_double(), 4.6893592959836014980L), 1.0);
    EXPECT_FALSE(gamma_of(-3.0L));  // a pole
    EXPECT_TRUE(gamma_of(-2000.5L) && gamma_of(-2000.5L)->is_negative());
    // A negative base to a whole real exponent has the sign of its parity.
    EXPECT_EQ(power(wide(-2.0L), 1025.0L)->nearest_double(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ((*power(wide(-2.0L), 1026.0L) / two_to(1020))->as_double(), 64.0);
}

TEST(WideReal, RefusesExponentsBeyondItsRange) {
    EXPECT_FALSE(power(wide(10.0L), std::int64_t{1} << 50));
    EXPECT_FALSE(exp_of(1e30L));
    EXPECT_FALSE(WideReal::of(std::numeric_limits<long double>::infinity()));
}

}  // namespace
}  // namespace zentrope
