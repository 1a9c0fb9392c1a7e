// Power simplification: the zero and one rules, exact integer and rational
// powers, powers of products and of powers, square roots, and powers out of reach.
#include <gtest/gtest.h>

#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;


// Shares one test body across the power case groups below.
class PowerCases : public ::testing::TestWithParam<SimplifyCase> {};

// The input is a raw power; its base and exponent go to simplify_power.
TEST_P(PowerCases, SimplifiesToTheCanonicalPower) {
    const SimplifyCase& c = GetParam();
    // The raw power's base and exponent go straight to simplify_power, skipping
    // Expression::simplify.
    EXPECT_SAME_TREE(simplify_power(c.input.base(), c.input.exponent()), c.expected);
}

// An exponent of 0 gives 1, so 0^0 and infinity^0 are 1, but Undefined and NaN propagate even to
// the power 0. An exponent of 1 or 1/1 leaves the base. 0^-1 is undefined(), while 0^-2, 0^x and
// 0^-0.5 stay as written. One to a symbol or float is 1.
INSTANTIATE_TEST_SUITE_P(
    ZeroAndOne, PowerCases,
    ::testing::Values(SimplifyCase{"x_to_one", raw_pow(x(), num(1)), x()},
                      SimplifyCase{"x_to_rational_one", raw_pow(x(), ratio(1, 1)), x()},
                      SimplifyCase{"x_to_zero", raw_pow(x(), num(0)), num(1)},
                      SimplifyCase{"zero_to_zero", raw_pow(num(0), num(0)), num(1)},
                      // Undefined stays undefined, also to the power 0.
                      SimplifyCase{"undefined_to_zero", raw_pow(undefined_call(), num(0)), undefined_call()},
                      SimplifyCase{"nan_to_zero", raw_pow(nan_float(), num(0)), nan_float()},
                      SimplifyCase{"one_to_undefined", raw_pow(num(1), constant(MathConstant::Undefined)),
                                   constant(MathConstant::Undefined)},
                      SimplifyCase{"infinity_to_zero", raw_pow(constant(MathConstant::Infinity), num(0)), num(1)},
                      SimplifyCase{"zero_to_positive", raw_pow(num(0), num(5)), num(0)},
                      SimplifyCase{"zero_to_huge_positive", raw_pow(num(0), two_to(70)), num(0)},
                      SimplifyCase{"zero_to_minus_one", raw_pow(num(0), num(-1)), undefined_call()},
                      SimplifyCase{"rational_zero_to_minus_one", raw_pow(ratio(0, 1), num(-1)), undefined_call()},
                      SimplifyCase{"zero_to_minus_two", raw_pow(num(0), num(-2)), raw_pow(num(0), num(-2))},
                      SimplifyCase{"zero_to_symbol", raw_pow(num(0), x()), raw_pow(num(0), x())},
                      SimplifyCase{"zero_to_float", raw_pow(num(0), flt(0.5)), num(0)},
                      SimplifyCase{"zero_to_negative_float", raw_pow(num(0), flt(-0.5)), raw_pow(num(0), flt(-0.5))},
                      SimplifyCase{"one_to_symbol", raw_pow(num(1), x()), num(1)},
                      SimplifyCase{"one_to_float", raw_pow(num(1), flt(0.5)), num(1)}),
    case_label);

// Zero to an exponent known to be positive is zero, whatever its kind.
INSTANTIATE_TEST_SUITE_P(
    ZeroToPositive, PowerCases,
    ::testing::Values(
        SimplifyCase{"rational_zero_to_float", raw_pow(ratio(0, 1), flt(1.5)), num(0)},
        SimplifyCase{"zero_to_pi", raw_pow(num(0), pi()), num(0)},
        SimplifyCase{"zero_to_half_pi", raw_pow(num(0), raw_mul({ratio(1, 2), pi()})), num(0)},
        SimplifyCase{"zero_to_root_two", raw_pow(num(0), raw_pow(num(2), ratio(1, 2))), num(0)},
        SimplifyCase{"zero_to_infinity", raw_pow(num(0), constant(MathConstant::Infinity)), num(0)},
        SimplifyCase{"float_zero_to_float", raw_pow(flt(0.0), flt(1.5)), flt(0.0)},
        SimplifyCase{"negative_float_zero_to_odd_power", raw_pow(flt(-0.0), num(3)), flt(-0.0)},
        SimplifyCase{"float_zero_to_minus_one_stays", raw_pow(flt(0.0), num(-1)), raw_pow(flt(0.0), num(-1))},
        SimplifyCase{"zero_to_pi_minus_four_stays", raw_pow(num(0), raw_add({num(-4), pi()})),
                     raw_pow(num(0), raw_add({num(-4), pi()}))},
        SimplifyCase{"zero_to_i_stays", raw_pow(num(0), constant(MathConstant::I)),
                     raw_pow(num(0), constant(MathConstant::I))}),
    case_label);

// Integer results past int64 become big integers: 2^63 is big, but (-2)^63 is INT64_MIN. Negative
// exponents give reduced rationals with the sign in the numerator, and whole results become
// integers. Roots fold only for perfect powers of nonnegative bases: (9/4)^(1/2) gives 3/2, while
// (-8)^(1/3) stays. Exponents of magnitude 2^32 and results too large stay, yet (-1)^4294967295 is
// -1.
INSTANTIATE_TEST_SUITE_P(
    ExactNumbers, PowerCases,
    ::testing::Values(
        SimplifyCase{"two_to_ten", raw_pow(num(2), num(10)), num(1024)},
        SimplifyCase{"two_to_62", raw_pow(num(2), num(62)), two_to(62)},
        SimplifyCase{"two_to_63_is_a_big_integer", raw_pow(num(2), num(63)), two_to(63)},
        SimplifyCase{"minus_two_to_63_fits", raw_pow(num(-2), num(63)), num(std::numeric_limits<std::int64_t>::min())},
        SimplifyCase{"big_integer_base", raw_pow(two_to(64), num(2)), two_to(128)},
        SimplifyCase{"big_integer_reciprocal", raw_pow(two_to(64), num(-1)), big_ratio("1", "18446744073709551616")},
        SimplifyCase{"reciprocal", raw_pow(num(2), num(-1)), ratio(1, 2)},
        SimplifyCase{"negative_reciprocal", raw_pow(num(-2), num(-1)), ratio(-1, 2)},
        SimplifyCase{"reciprocal_power", raw_pow(num(2), num(-3)), ratio(1, 8)},
        SimplifyCase{"negative_reciprocal_power", raw_pow(num(-2), num(-3)), ratio(-1, 8)},
        // A whole result is the integer, within 64 bits or beyond.
        SimplifyCase{"whole_rational_reciprocal", raw_pow(ratio(1, 2), num(-1)), num(2)},
        SimplifyCase{"whole_reciprocal_beyond_64_bits", raw_pow(big_ratio("1", "18446744073709551616"), num(-1)),
                     two_to(64)},
        SimplifyCase{"whole_rational_to_a_power", raw_pow(ratio(3, 1), num(2)), num(9)},
        SimplifyCase{"rational_square", raw_pow(ratio(2, 3), num(2)), ratio(4, 9)},
        SimplifyCase{"negative_rational_reciprocal", raw_pow(ratio(-2, 3), num(-1)), ratio(-3, 2)},
        SimplifyCase{"rational_to_minus_two", raw_pow(ratio(2, 3), num(-2)), ratio(9, 4)},
        SimplifyCase{"rational_to_half_stays", raw_pow(ratio(2, 3), ratio(1, 2)), raw_pow(ratio(2, 3), ratio(1, 2))},
        SimplifyCase{"integer_to_rational_stays", raw_pow(num(2), ratio(1, 2)), raw_pow(num(2), ratio(1, 2))},
        // Exact roots of perfect powers fold; other roots and negative bases stay.
        SimplifyCase{"zero_to_half", raw_pow(num(0), ratio(1, 2)), num(0)},
        SimplifyCase{"zero_to_minus_half_stays", raw_pow(num(0), ratio(-1, 2)), raw_pow(num(0), ratio(-1, 2))},
        SimplifyCase{"square_root_of_square", raw_pow(num(4), ratio(1, 2)), num(2)},
        SimplifyCase{"rational_square_root", raw_pow(ratio(9, 4), ratio(1, 2)), ratio(3, 2)},
        SimplifyCase{"cube_root_squared", raw_pow(num(8), ratio(2, 3)), num(4)},
        SimplifyCase{"reciprocal_cube_root", raw_pow(num(27), ratio(-1, 3)), ratio(1, 3)},
        SimplifyCase{"root_of_a_big_square", raw_pow(two_to(100), ratio(1, 2)), two_to(50)},
        SimplifyCase{"half_square_root_stays", raw_pow(ratio(9, 2), ratio(1, 2)), raw_pow(ratio(9, 2), ratio(1, 2))},
        SimplifyCase{"negative_base_cube_root_stays", raw_pow(num(-8), ratio(1, 3)), raw_pow(num(-8), ratio(1, 3))},
        SimplifyCase{"float_base_stays", raw_pow(flt(2.0), num(2)), raw_pow(flt(2.0), num(2))},
        SimplifyCase{"minus_one_to_a_large_odd_power", raw_pow(num(-1), num(4294967295)), num(-1)},
        // Beyond the exponent range, or out of reach (writing the value out
        // would take longer than any use), the power is left alone.
        SimplifyCase{"exponent_at_two_to_32", raw_pow(num(2), num(4294967296)), raw_pow(num(2), num(4294967296))},
        SimplifyCase{"negative_exponent_at_two_to_32", raw_pow(num(2), num(-4294967296)),
                     raw_pow(num(2), num(-4294967296))},
        SimplifyCase{"enormous_result", raw_pow(num(9), num(4294967295)), raw_pow(num(9), num(4294967295))},
        SimplifyCase{"enormous_reciprocal", raw_pow(num(3), num(-4294967295)), raw_pow(num(3), num(-4294967295))},
        SimplifyCase{"enormous_rational", raw_pow(ratio(2, 3), num(4294967295)),
                     raw_pow(ratio(2, 3), num(4294967295))}),
    case_label);

// Positive integer powers distribute over commutative factors with the coefficient evaluated, so
// (2x)^3 gives 8·x^3. A negative power of x·y stays, and so does a power of a matrix product.
INSTANTIATE_TEST_SUITE_P(
    Products, PowerCases,
    ::testing::Values(
        SimplifyCase{"distributes_over_factors", raw_pow(raw_mul({x(), y()}), num(2)),
                     raw_mul({raw_pow(x(), num(2)), raw_pow(y(), num(2))})},
        SimplifyCase{"coefficient_is_evaluated", raw_pow(raw_mul({num(2), x()}), num(3)),
                     raw_mul({num(8), raw_pow(x(), num(3))})},
        SimplifyCase{"negative_power_stays", raw_pow(raw_mul({x(), y()}), num(-1)),
                     raw_pow(raw_mul({x(), y()}), num(-1))},
        SimplifyCase{"noncommutative_stays", raw_pow(raw_mul({matrix_symbol("A"), matrix_symbol("B")}), num(2)),
                     raw_pow(raw_mul({matrix_symbol("A"), matrix_symbol("B")}), num(2))}),
    case_label);

// (x^a)^b = x^(a·b) only where it holds for every complex x: b an integer,
// or -1 < a < 1.  The product exponent 1 leaves x itself.
INSTANTIATE_TEST_SUITE_P(
    PowersOfPowers, PowerCases,
    ::testing::Values(
        SimplifyCase{"integer_outer", raw_pow(raw_pow(x(), num(2)), num(3)), raw_pow(x(), num(6))},
        SimplifyCase{"symbolic_inner_integer_outer", raw_pow(raw_pow(x(), sym("a")), num(2)),
                     raw_pow(x(), raw_mul({num(2), sym("a")}))},
        SimplifyCase{"square_root_of_square_stays", raw_pow(raw_pow(x(), num(2)), ratio(1, 2)),
                     raw_pow(raw_pow(x(), num(2)), ratio(1, 2))},
        SimplifyCase{"symbolic_both_stays", raw_pow(raw_pow(x(), sym("a")), sym("b")),
                     raw_pow(raw_pow(x(), sym("a")), sym("b"))},
        SimplifyCase{"square_of_square_root", raw_pow(raw_pow(x(), ratio(1, 2)), num(2)), x()},
        SimplifyCase{"reciprocal_of_reciprocal", raw_pow(raw_pow(x(), num(-1)), num(-1)), x()},
        SimplifyCase{"small_inner_exponent", raw_pow(raw_pow(x(), ratio(1, 3)), ratio(1, 2)),
                     raw_pow(x(), ratio(1, 6))},
        SimplifyCase{"small_float_inner_exponent", raw_pow(raw_pow(x(), flt(0.5)), y()),
                     raw_pow(x(), raw_mul({flt(0.5), y()}))},
        SimplifyCase{"inner_minus_one_stays", raw_pow(raw_pow(x(), num(-1)), ratio(1, 2)),
                     raw_pow(raw_pow(x(), num(-1)), ratio(1, 2))},
        // The merged power is simplified in turn.
        SimplifyCase{"number_base_is_evaluated", raw_pow(raw_pow(num(2), ratio(1, 2)), num(4)), num(4)},
        SimplifyCase{"number_base_beyond_one", raw_pow(raw_pow(num(3), ratio(4, 3)), num(3)), num(81)},
        SimplifyCase{"pole_inverted", raw_pow(raw_pow(num(0), num(-2)), num(-1)), num(0)},
        SimplifyCase{"product_base_distributes", raw_pow(raw_pow(raw_mul({num(6), sym("z")}), num(-2)), num(-1)),
                     raw_mul({num(36), raw_pow(sym("z"), num(2))})}),
    case_label);

// Only the square of a one-argument sqrt folds back to its argument; the fourth power, or sqrt
// with two arguments, stays.
INSTANTIATE_TEST_SUITE_P(
    SquareRoots, PowerCases,
    ::testing::Values(SimplifyCase{"squared", raw_pow(fn("sqrt", {x()}), num(2)), x()},
                      SimplifyCase{"fourth_power_stays", raw_pow(fn("sqrt", {x()}), num(4)),
                                   raw_pow(fn("sqrt", {x()}), num(4))},
                      SimplifyCase{"two_arguments_stay", raw_pow(fn("sqrt", {x(), y()}), num(2)),
                                   raw_pow(fn("sqrt", {x(), y()}), num(2))}),
    case_label);

// Base and exponent are simplified before the power rules run: (x+x)^(1+1) becomes (2x)^2 and then
// 4·x^2, and an exponent that sums to 0 gives 1.
TEST(SimplifyPower, SimplifiesBaseAndExponentFirst) {
    EXPECT_SAME_TREE(simplify_power(raw_add({x(), x()}), raw_add({num(1), num(1)})),
                     raw_mul({num(4), raw_pow(x(), num(2))}));
    EXPECT_SAME_TREE(simplify_power(x(), raw_add({num(1), num(-1)})), num(1));
}

// Exponents 1/2 + 1/2 add up to the Rational 1/1, which leaves x itself.
TEST(SimplifyPower, HalvesOfOneBaseMergeBackToTheBase) {
    // x^(1/2) is used as both factors, so the merge adds the two exponents.
    Expression root = raw_pow(x(), ratio(1, 2));
    // The merged exponent must be treated as exponent one, or x^(1/1) would remain.
    EXPECT_SAME_TREE(simplify_multiplication({root, root}), x());
}

}  // namespace
}  // namespace zentrope
