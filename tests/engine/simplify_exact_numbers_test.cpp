// The exact arithmetic under number folding: an integer accumulator that
// outgrows 64 bits without losing a digit, and correctly rounded doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/expression/exact_numbers.hpp"

namespace zentrope {
namespace {

mpz_class pow2(unsigned k) {
    mpz_class v = 1;
    v <<= k;
    return v;
}

TEST(ExactInteger, GrowsPastSixtyFourBitsAndComesBack) {
    ExactInteger sum(std::numeric_limits<std::int64_t>::max());
    sum.add(1);
    EXPECT_EQ(sum.value(), pow2(63));
    EXPECT_TRUE(sum.to_number().is_big_integer());
    sum.add(-2);
    ASSERT_TRUE(sum.to_number().is_integer());
    EXPECT_EQ(sum.to_number().as_integer(), std::numeric_limits<std::int64_t>::max() - 1);

    ExactInteger product(std::numeric_limits<std::int64_t>::min());
    product.multiply(-1);
    EXPECT_EQ(product.value(), pow2(63));
    product.multiply(pow2(10));
    EXPECT_EQ(product.value(), pow2(73));
    EXPECT_DOUBLE_EQ(product.to_double(), std::ldexp(1.0, 73));
}

double nearest(const mpz_class& v) { return nearest_double(v); }

TEST(NearestDouble, RoundsWideIntegersToNearestTiesToEven) {
    EXPECT_EQ(nearest(pow2(64) + 1), std::ldexp(1.0, 64));
    // Just above the halfway point between two doubles: up.
    EXPECT_EQ(nearest(pow2(64) + pow2(11) + 1), std::ldexp(1.0, 64) + std::ldexp(1.0, 12));
    // Exactly halfway: to the even neighbour.
    EXPECT_EQ(nearest(pow2(64) + pow2(11)), std::ldexp(1.0, 64));
    EXPECT_EQ(nearest(-(pow2(64) + pow2(11) * 3)), -(std::ldexp(1.0, 64) + std::ldexp(1.0, 13)));
    // Read from a negative value as it is: its lowest bits decide too.
    EXPECT_EQ(nearest(-(pow2(64) + pow2(11) + 1)), -(std::ldexp(1.0, 64) + std::ldexp(1.0, 12)));
    EXPECT_EQ(nearest(pow2(2000)), std::numeric_limits<double>::infinity());
}

TEST(NearestDouble, RoundsRationalsCorrectly) {
    EXPECT_EQ(nearest_double(mpq_class(1, 3)), 1.0 / 3.0);
    EXPECT_EQ(nearest_double(mpq_class(-2, 7)), -2.0 / 7.0);
    mpq_class tiny(mpz_class(1), pow2(80));
    EXPECT_EQ(nearest_double(tiny), std::ldexp(1.0, -80));
    mpq_class near_one(pow2(80) + 1, pow2(80));
    EXPECT_EQ(nearest_double(near_one), 1.0);
    // Wide numerator and denominator: 10^30 / 3 = 3.33…e29.
    mpq_class third(mpz_class("1000000000000000000000000000000"), mpz_class(3));
    EXPECT_EQ(nearest_double(third), 1e30 / 3.0);
    EXPECT_EQ(nearest_double(mpq_class(0)), 0.0);
}

// Whether `d` is the double nearest to q, ties to even: no neighbour of d
// lies closer, and at a tie d is the one with an even last digit.
::testing::AssertionResult is_nearest(double d, const mpq_class& q) {
    if (std::isinf(d)) {
        // At or beyond halfway between the largest double and 2^1024.
        const mpq_class halfway = mpq_class(pow2(1024) - pow2(970));
        if ((d > 0 && q >= halfway) || (d < 0 && q <= -halfway)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "inf for " << q.get_d();
    }
    const mpq_class at(d);
    const mpq_class distance = abs(q - at);
    for (double neighbour : {std::nextafter(d, -INFINITY), std::nextafter(d, INFINITY)}) {
        if (std::isinf(neighbour)) continue;
        const mpq_class other = abs(q - mpq_class(neighbour));
        if (other < distance) return ::testing::AssertionFailure() << d << " but " << neighbour << " is nearer";
        if (other == distance) {
            int exponent = 0;
            const double mantissa = std::frexp(d, &exponent);
            const bool subnormal = std::fabs(d) < std::numeric_limits<double>::min();
            const double units = subnormal ? std::ldexp(std::fabs(d), 1074) : std::ldexp(std::fabs(mantissa), 53);
            if (std::fmod(units, 2.0) != 0) return ::testing::AssertionFailure() << d << " is odd at a tie";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(NearestDouble, RoundsQuotientsOnceSubnormalsIncluded) {
    // 2^-1040 + 2^-1075·(1 + 2^-40) lies just above the halfway point
    // between two subnormals: up, where rounding to 64 bits first would tie.
    const mpq_class above(pow2(35) * pow2(40) + pow2(40) + 1, pow2(1075) * pow2(40));
    EXPECT_EQ(nearest_double(above), std::ldexp(1.0, -1040) + std::ldexp(1.0, -1074));
    EXPECT_TRUE(is_nearest(nearest_double(above), above));
    // Exactly half the least subnormal: to 0 (even); just above it: up.
    EXPECT_EQ(nearest_double(mpq_class(mpz_class(1), pow2(1075))), 0.0);
    EXPECT_EQ(nearest_double(mpq_class(pow2(200) + 1, pow2(1275))), std::ldexp(1.0, -1074));
    EXPECT_EQ(nearest_double(mpq_class(mpz_class(3), pow2(1076))), std::ldexp(1.0, -1074));
    EXPECT_TRUE(std::signbit(nearest_double(mpq_class(mpz_class(-1), pow2(1200)))));
    // Random quotients of every size, across the subnormals and the edges
    // of the range.
    gmp_randclass random(gmp_randinit_default);
    random.seed(63);
    for (int i = 0; i < 3000; ++i) {
        mpz_class n = random.get_z_bits(1 + i % 190) + 1, d = random.get_z_bits(1 + (i * 7) % 170) + 1;
        const long shift = static_cast<long>(i % 2300) - 1150;
        if (shift > 0) n <<= static_cast<mp_bitcnt_t>(shift);
        else d <<= static_cast<mp_bitcnt_t>(-shift);
        if (i % 3 == 0) n = -n;
        mpq_class q(n, d);
        q.canonicalize();
        EXPECT_TRUE(is_nearest(nearest_double(q), q)) << n << " / " << d;
    }
}

TEST(NearestDouble, NeedsNoLowestTermsNorAPositiveDenominator) {
    EXPECT_EQ(nearest_double_of_quotient(mpz_class(6), mpz_class(4)), 1.5);
    EXPECT_EQ(nearest_double_of_quotient(mpz_class(2), mpz_class(-4)), -0.5);
    EXPECT_EQ(nearest_double_of_quotient(mpz_class(-2), mpz_class(-6)), 1.0 / 3.0);
    const mpz_class factor = pow2(300) + 1;
    EXPECT_EQ(nearest_double_of_quotient(factor * 2, factor * -3), -2.0 / 3.0);
    EXPECT_EQ(nearest_double_of_quotient(factor * pow2(1100), factor), std::numeric_limits<double>::infinity());
    EXPECT_EQ(nearest_double_of_quotient(mpz_class(0), mpz_class(-5)), 0.0);
}

}  // namespace
}  // namespace zentrope
