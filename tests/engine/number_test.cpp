/*
 * Checks the scalar Number type in the four forms the helpers below build: doubles, 64-bit
 * integers, big integers and big rationals. The table suite pins the tolerant predicates, where a
 * double within a strict bound of 0, 1 or -1 counts as that value, while is_exactly compares with
 * no tolerance. Later tests fix the one form exact_number picks, equality that needs the same
 * variant as well as the same value, and gcd_i64 up to the INT64_MIN edge.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "core/integer/int64_arithmetic.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {

Number F(double v) { return Number::float_value(v); }
Number I(std::int64_t v) { return Number::integer(v); }
Number B(const char* v) { return Number::big_integer(mpz_class(v)); }
// R passes numerator and denominator without reducing them first, as the unreduced rows of the
// table rely on.
Number R(long n, long d) { return Number::from_big_rational(BigRational{mpz_class(n), mpz_class(d)}); }

// The four flags are what is_zero, is_one, is_negative_one and is_negative must return for value.
struct PredicateCase {
    const char* label;
    Number value;
    bool zero, one, negative_one, negative;
};

class NumberPredicates : public ::testing::TestWithParam<PredicateCase> {};

TEST_P(NumberPredicates, MatchTheToleranceRules) {
    const PredicateCase& c = GetParam();
    EXPECT_EQ(c.value.is_zero(), c.zero);
    EXPECT_EQ(c.value.is_one(), c.one);
    EXPECT_EQ(c.value.is_negative_one(), c.negative_one);
    EXPECT_EQ(c.value.is_negative(), c.negative);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// In numbers: 1e-11 is zero but 1e-10 is not, and 0.99999999999 (1e-11 off) is one while
// 0.9999999999 (1e-10 off) is not. Sign is kept apart from the zero test: -1e-11 is zero yet
// negative, -0.0 is zero and not negative, and NaN fails every predicate.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberPredicates,
    ::testing::Values(PredicateCase{"int0", I(0), true, false, false, false},
                      PredicateCase{"int1", I(1), false, true, false, false},
                      PredicateCase{"intm1", I(-1), false, false, true, true},
                      PredicateCase{"tiny", F(1e-11), true, false, false, false},
                      PredicateCase{"tiny_negative", F(-1e-11), true, false, false, true},
                      PredicateCase{"bound_is_strict", F(1e-10), false, false, false, false},
                      PredicateCase{"negative_zero", F(-0.0), true, false, false, false},
                      PredicateCase{"nan", F(kNaN), false, false, false, false},
                      PredicateCase{"near_one", F(0.99999999999), false, true, false, false},
                      PredicateCase{"not_near_one", F(0.9999999999), false, false, false, false},
                      PredicateCase{"near_minus_one", F(-1.00000000001), false, false, true, true},
                      PredicateCase{"not_near_minus_one", F(-1.0000000001), false, false, false, true},
                      PredicateCase{"big_zero", B("0"), true, false, false, false},
                      PredicateCase{"big_minus_one", B("-1"), false, false, true, true},
                      PredicateCase{"big_huge", B("-123456789012345678901234567890"), false, false, false, true},
                      PredicateCase{"unreduced_one", R(3, 3), false, true, false, false},
                      PredicateCase{"unreduced_minus_one", R(-2, 2), false, false, true, true},
                      PredicateCase{"rational_zero", R(0, 1), true, false, false, false},
                      PredicateCase{"rational_half", R(-1, 2), false, false, false, true}),
    [](const auto& info) { return std::string(info.param.label); });

// The exact test that rewriting and printing use: no tolerance at all.
TEST(NumberIsExactly, TakesNoTolerance) {
    struct Case {
        Number value;
        std::int64_t target;
        bool expected;
    };
    // 1e-300 is not 0 although it is far inside the tolerance, and 2^53 + 1 has no double, so the
    // false for 9007199254740992.0 shows the target is not rounded to a double before comparing.
    for (const auto& [value, target, expected] :
         {Case{I(-1), -1, true}, Case{F(-1.0), -1, true}, Case{F(-1.00000000001), -1, false}, Case{F(1.0), 1, true},
          Case{F(0.99999999999), 1, false}, Case{F(-0.0), 0, true}, Case{F(1e-300), 0, false}, Case{F(kNaN), 0, false},
          Case{F(9007199254740992.0), 9007199254740993, false}, Case{B("-1"), -1, true}, Case{R(-2, 2), -1, true},
          Case{R(1, 2), 0, false}, Case{R(0, 5), 0, true}})
        EXPECT_EQ(value.is_exactly(target), expected) << target;
}

// Each exact value has one form: the integer when whole, else reduced.
TEST(ExactNumber, TakesTheOneForm) {
    EXPECT_EQ(exact_number(mpq_class(4, 2)), I(2));
    EXPECT_TRUE(exact_number(mpq_class(4, 2)).is_integer());
    // 2^65 / 2 = 2^64 lies just beyond int64, so the whole result takes the big-integer form.
    EXPECT_EQ(exact_number(mpq_class(mpz_class("36893488147419103232"), mpz_class(2))), B("18446744073709551616"));
    // -3/6 reduces to -1/2 with the sign on the numerator.
    Number half = exact_number(mpq_class(-3, 6));
    ASSERT_TRUE(half.is_rational());
    EXPECT_EQ(half.as_rational().numer, -1);
    EXPECT_EQ(half.as_rational().denom, 2);
    // INT64_MIN still fits, so the lowest int64 keeps the small integer form.
    EXPECT_EQ(integer_number(mpz_class(INT64_MIN)), I(INT64_MIN));
}

TEST(NumberEquality, SameVariantAndValueOnly) {
    // Floats follow double equality, rationals compare by value (1/2 equals 2/4), and one value
    // held in two different variants never compares equal.
    EXPECT_EQ(F(0.0), F(-0.0));
    EXPECT_FALSE(F(kNaN) == F(kNaN));
    EXPECT_EQ(R(1, 2), R(2, 4));
    EXPECT_FALSE(I(2) == F(2.0));
    EXPECT_FALSE(I(2) == B("2"));
    EXPECT_FALSE(I(2) == R(2, 1));
    EXPECT_FALSE(F(2.0) == R(2, 1));
    EXPECT_EQ(B("123456789012345678901234567890"), B("123456789012345678901234567890"));
}

struct GcdCase {
    std::int64_t a, b, expected;
};

TEST(GcdI64, EuclidOnMagnitudes) {
    // A zero argument gives the other's magnitude and gcd(0, 0) is 0; INT64_MIN, whose magnitude
    // 2^63 exceeds int64, still gives 2 with 6 and 1 with INT64_MAX.
    for (auto [a, b, expected] : {GcdCase{12, -18, 6}, GcdCase{-7, 0, 7}, GcdCase{0, -7, 7}, GcdCase{0, 0, 0},
                                  GcdCase{INT64_MAX, INT64_MAX - 1, 1}, GcdCase{INT64_MIN, 6, 2},
                                  GcdCase{INT64_MIN, INT64_MAX, 1}})
        EXPECT_EQ(gcd_i64(a, b), expected) << a << ", " << b;
    // 2^63 does not fit: the one negative result, and no overflow trap.
    EXPECT_EQ(gcd_i64(INT64_MIN, 0), INT64_MIN);
    // The gcd of INT64_MIN with itself is 2^63 as well, so it also comes back as INT64_MIN.
    EXPECT_EQ(gcd_i64(INT64_MIN, INT64_MIN), INT64_MIN);
}

}  // namespace
}  // namespace zentrope
