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

}  // namespace
}  // namespace zentrope
