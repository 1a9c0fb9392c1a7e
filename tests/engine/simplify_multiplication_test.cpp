// Product simplification: flattening, two-factor rules, the numeric
// coefficient and its thresholds, merging equal bases, canonical order.
#include <gtest/gtest.h>

#include "core/expression/exact_numbers.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// Matrix symbols make a product noncommutative; the cases below use them to check that written
// order is kept.
Expression A() { return matrix_symbol("A"); }
Expression B() { return matrix_symbol("B"); }

// Shares one test body across the product case groups below.
class ProductCases : public ::testing::TestWithParam<SimplifyCase> {};

// The input is a raw product; its factors go to simplify_multiplication.
TEST_P(ProductCases, SimplifiesToTheCanonicalProduct) {
    const SimplifyCase& c = GetParam();
    // The raw product's operands go straight to simplify_multiplication, so these cases check the
    // product rule apart from Expression::simplify.
    EXPECT_SAME_TREE(simplify_multiplication(c.input.operands()), c.expected);
}

// No factors give 1, and a single factor comes back as given, even an unsimplified sum. With a
// second factor the sum is simplified. Nested products flatten, the coefficient leads and the rest
// sort. Sums are not distributed over. Noncommutative factors keep their order, but their numbers
// still fold. Identity matrices of unequal size stay unmultiplied.
INSTANTIATE_TEST_SUITE_P(
    Shape, ProductCases,
    ::testing::Values(
        SimplifyCase{"no_factors", raw_mul({}), num(1)},
        SimplifyCase{"one_factor_is_returned_as_it_is", raw_mul({raw_add({x(), x()})}), raw_add({x(), x()})},
        SimplifyCase{"a_sum_factor_is_simplified", raw_mul({raw_add({x(), x()}), num(1)}), raw_mul({num(2), x()})},
        SimplifyCase{"nested_products_flatten", raw_mul({num(2), raw_mul({x(), raw_mul({num(3), y()})})}),
                     raw_mul({num(6), x(), y()})},
        SimplifyCase{"coefficient_leads", raw_mul({x(), num(2)}), raw_mul({num(2), x()})},
        SimplifyCase{"sorted", raw_mul({y(), x()}), raw_mul({x(), y()})},
        SimplifyCase{"does_not_distribute", raw_mul({raw_add({x(), y()}), num(2)}),
                     raw_mul({num(2), raw_add({x(), y()})})},
        SimplifyCase{"noncommutative_keeps_written_order", raw_mul({A(), B(), A()}), raw_mul({A(), B(), A()})},
        SimplifyCase{"noncommutative_still_folds_numbers", raw_mul({num(2), A(), num(3)}), raw_mul({num(6), A()})},
        SimplifyCase{"matrices_of_unequal_shape_stay",
                     raw_mul({Expression::matrix(IdentityMatrixData{2}), Expression::matrix(IdentityMatrixData{3})}),
                     raw_mul({Expression::matrix(IdentityMatrixData{2}), Expression::matrix(IdentityMatrixData{3})})}),
    case_label);

// Integers fold exactly, so 2^62·2 gives the big integer 2^63 with two factors or three. A float
// coefficient of exactly 1.0 drops, but no tolerance snaps floats to 0 or 1: 1e-6·1e-6 stays
// 1e-12. Undefined and NaN absorb even a zero factor. Zero times infinity or a pole is undefined,
// or NaN for an infinite float, while a pole times x stays and sorts after x.
INSTANTIATE_TEST_SUITE_P(
    Coefficient, ProductCases,
    ::testing::Values(
        SimplifyCase{"two_integers", raw_mul({num(2), num(3)}), num(6)},
        SimplifyCase{"numbers_around_a_symbol", raw_mul({num(2), x(), num(3)}), raw_mul({num(6), x()})},
        SimplifyCase{"zero_absorbs", raw_mul({num(0), x()}), num(0)},
        // Exact beyond 64 bits with two factors or more.
        SimplifyCase{"two_factors_past_the_top", raw_mul({two_to(62), num(2)}), two_to(63)},
        SimplifyCase{"three_factors_past_the_top", raw_mul({two_to(62), num(2), num(1)}), two_to(63)},
        SimplifyCase{"three_factors_past_the_bottom", raw_mul({two_to(62), num(-3), num(1)}),
                     big("-13835058055282163712")},
        SimplifyCase{"big_integer_folds", raw_mul({two_to(70), x(), num(2)}), raw_mul({two_to(71), x()})},
        SimplifyCase{"float_coefficient_of_exactly_one_drops", raw_mul({flt(0.5), num(2)}), num(1)},
        SimplifyCase{"two_floats_take_no_threshold", raw_mul({flt(2.0), flt(0.5)}), flt(1.0)},
        SimplifyCase{"integer_times_half", raw_mul({num(2), ratio(1, 2)}), num(1)},
        SimplifyCase{"rational_coefficient", raw_mul({num(3), ratio(1, 2)}), ratio(3, 2)},
        SimplifyCase{"integral_rationals_multiply_as_integers", raw_mul({ratio(6, 1), num(2)}), num(12)},
        SimplifyCase{"two_integral_rationals", raw_mul({ratio(2, 1), ratio(3, 1)}), num(6)},
        // Only an exact zero makes the product zero.
        SimplifyCase{"tiny_float_product_stays", raw_mul({flt(1e-6), flt(1e-6), x()}), raw_mul({flt(1e-12), x()})},
        SimplifyCase{"float_zero_absorbs", raw_mul({flt(0.0), x()}), num(0)},
        SimplifyCase{"float_near_one_stays", raw_mul({flt(1.00000000001), x()}), raw_mul({flt(1.00000000001), x()})},
        SimplifyCase{"float_one_drops", raw_mul({flt(4.0), x(), flt(0.25)}), x()},
        SimplifyCase{"tiny_float_pair_stays", raw_mul({flt(1e-6), flt(1e-6)}), flt(1e-12)},
        // Undefined values absorb the product, a zero factor included.
        SimplifyCase{"zero_times_undefined", raw_mul({num(0), undefined_call()}), undefined_call()},
        SimplifyCase{"float_zero_times_undefined", raw_mul({flt(0.0), x(), undefined_call()}), undefined_call()},
        // undefined(x) has the value Undefined, which absorbs like the others.
        SimplifyCase{"undefined_call_with_arguments_absorbs", raw_mul({num(0), fn("undefined", {x()})}),
                     Expression::constant(MathConstant::Undefined)},
        SimplifyCase{"nan_times_zero", raw_mul({nan_float(), num(0)}), nan_float()},
        SimplifyCase{"nan_times_x", raw_mul({flt(2.0), nan_float(), x()}), nan_float()},
        // Zero times something without bound has no value.
        SimplifyCase{"zero_times_infinite_float", raw_mul({num(0), flt(std::numeric_limits<double>::infinity()), x()}), nan_float()},
        SimplifyCase{"zero_times_infinity", raw_mul({num(0), constant(MathConstant::Infinity)}), undefined_call()},
        SimplifyCase{"zero_times_pole", raw_mul({raw_pow(num(0), num(-2)), num(0)}), undefined_call()},
        SimplifyCase{"pole_times_x_stays", raw_mul({raw_pow(num(0), num(-2)), x()}),
                     raw_mul({x(), raw_pow(num(0), num(-2))})},
        // Equal bases without bound do not cancel either.
        SimplifyCase{"infinity_over_infinity",
                     raw_mul({constant(MathConstant::Infinity), raw_pow(constant(MathConstant::Infinity), num(-1))}),
                     undefined_call()},
        SimplifyCase{"infinite_powers_over_each_other",
                     raw_mul({raw_pow(constant(MathConstant::Infinity), num(2)),
                              raw_pow(constant(MathConstant::Infinity), num(-2))}),
                     undefined_call()},
        SimplifyCase{"undefined_in_the_merged_power", raw_mul({raw_pow(num(0), x()), raw_pow(num(0), raw_add({num(-1), raw_mul({num(-1), x()})}))}),
                     undefined_call()}),
    case_label);

// A number times n^(-1/1) divides exactly whichever factor comes first, and the result is reduced:
// 6/4 gives 3/2 and (1/2)/(3/4) gives 2/3. A zero base makes undefined() absorb the product.
INSTANTIATE_TEST_SUITE_P(
    Reciprocals, ProductCases,
    ::testing::Values(SimplifyCase{"integer_over_integer", raw_mul({num(6), raw_pow(num(3), ratio(-1, 1))}), num(2)},
                      SimplifyCase{"reduced_fraction", raw_mul({num(6), raw_pow(num(4), ratio(-1, 1))}), ratio(3, 2)},
                      SimplifyCase{"reciprocal_first", raw_mul({raw_pow(num(4), ratio(-1, 1)), num(6)}), ratio(3, 2)},
                      SimplifyCase{"rational_over_rational",
                                   raw_mul({ratio(1, 2), raw_pow(ratio(3, 4), ratio(-1, 1))}), ratio(2, 3)},
                      // 0^(-1/1) is 0^-1, which is undefined() and absorbs the product.
                      SimplifyCase{"zero_base_is_undefined", raw_mul({num(6), raw_pow(num(0), ratio(-1, 1))}),
                                   undefined_call()}),
    case_label);

// Equal bases merge by adding exponents, and the merged power sorts after plain symbols.
// sqrt(x)·sqrt(x) merges to x. When the exponents cancel, the 1 left over folds into the
// coefficient, so 2·x·x^-1 gives 2 and 2·x·3·y·x^-1 gives 6·y.
INSTANTIATE_TEST_SUITE_P(
    EqualBases, ProductCases,
    ::testing::Values(
        SimplifyCase{"x_times_x", raw_mul({x(), x()}), raw_pow(x(), num(2))},
        SimplifyCase{"merged_power_sorts_after_symbols", raw_mul({x(), y(), x()}),
                     raw_mul({y(), raw_pow(x(), num(2))})},
        SimplifyCase{"exponents_cancel", raw_mul({raw_pow(x(), num(2)), raw_pow(x(), num(-2))}), num(1)},
        SimplifyCase{"symbolic_exponents_add", raw_mul({raw_pow(x(), sym("a")), raw_pow(x(), sym("b"))}),
                     raw_pow(x(), raw_add({sym("a"), sym("b")}))},
        SimplifyCase{"square_roots_merge", raw_mul({fn("sqrt", {x()}), fn("sqrt", {x()})}), x()},
        // Numbers that merging produces fold into the coefficient.
        SimplifyCase{"cancelled_base_leaves_the_coefficient",
                     raw_mul({num(2), x(), raw_pow(x(), num(-1))}), num(2)},
        SimplifyCase{"cancelled_base_leaves_the_rest", raw_mul({x(), raw_pow(x(), num(-1)), y()}), y()},
        SimplifyCase{"cancelled_base_among_others",
                     raw_mul({num(2), x(), num(3), y(), raw_pow(x(), num(-1))}), raw_mul({num(6), y()})}),
    case_label);

// Exact numbers that no double holds, and the exp calls that stay for them.
Expression ten_to_400() { return exact(ten_to_the(400)); }
// An exact rational numerator/10^400, too small for a double, so folding it with a float
// underflows.
Expression over_ten_to_400(long numerator) { return exact(mpq_class(numerator, ten_to_the(400))); }
// An exp call; the cases below merge exp(q) with an exact q as a power of e.
Expression exp_of(Expression q) { return fn("exp", {std::move(q)}); }
// The constant e, the base that exp calls merge into.
Expression e_c() { return constant(MathConstant::E); }
// Positive infinity, negated below for an infinite float factor.
constexpr double kInf = std::numeric_limits<double>::infinity();
// 10^400 · 1e-300, rounded once.
double ten_to_400_times_float(double f) { return nearest_double(mpq_class(ten_to_the(400)) * mpq_class(f)); }

// If the folded coefficient fits no double, the floats and the exact part stay as separate sorted
// factors: 1e308·10 stays two factors. 10^400·1e-300 is in range, so it becomes the one double
// nearest the exact product, rounded once. A float zero still gives 0, and -inf keeps its sign
// against a positive tiny exact. exp(800)·exp(800) gives e^1600, exp(1/2)^2 gives e, opposite
// exponents cancel, and symbolic or lone exp calls stay.
INSTANTIATE_TEST_SUITE_P(
    BeyondTheDoubleRange, ProductCases,
    ::testing::Values(
        // A fold that no double holds keeps its numbers apart: the floats,
        // and the exact part exact.  Inside the range it is the double.
        // Floats that fold to one are a coefficient of one: dropped.
        SimplifyCase{"huge_exact_times_float_one", raw_mul({ten_to_400(), flt(1.0)}), ten_to_400()},
        SimplifyCase{"huge_exact_times_floats_folding_to_one", raw_mul({flt(0.5), ten_to_400(), flt(2.0), x()}),
                     raw_mul({ten_to_400(), x()})},
        SimplifyCase{"huge_exact_times_tiny_float", raw_mul({ten_to_400(), flt(1e-300), x()}),
                     raw_mul({flt(ten_to_400_times_float(1e-300)), x()})},
        SimplifyCase{"tiny_exact_times_float", raw_mul({over_ten_to_400(1), flt(2.0)}),
                     raw_mul({over_ten_to_400(1), flt(2.0)})},
        SimplifyCase{"infinite_float_times_tiny_exact", raw_mul({flt(-kInf), over_ten_to_400(1), x()}),
                     raw_mul({flt(-kInf), x()})},
        SimplifyCase{"float_zero_times_huge_exact", raw_mul({flt(0.0), ten_to_400(), x()}), num(0)},
        SimplifyCase{"float_times_exact_overflows", raw_mul({flt(1e308), num(10)}), raw_mul({num(10), flt(1e308)})},
        SimplifyCase{"float_times_exact_underflows", raw_mul({flt(1e-300), over_ten_to_400(1), x()}),
                     raw_mul({over_ten_to_400(1), flt(1e-300), x()})},
        SimplifyCase{"floats_overflow", raw_mul({flt(1e308), flt(10.0), x()}), raw_mul({flt(10.0), flt(1e308), x()})},
        SimplifyCase{"floats_underflow", raw_mul({flt(1e-200), flt(1e-200), x()}),
                     raw_mul({flt(1e-200), flt(1e-200), x()})},
        // Back inside the range, the double nearest to the floats' exact product.
        SimplifyCase{"floats_come_back_into_the_range", raw_mul({flt(1e300), flt(1e300), flt(1e-300)}),
                     flt(nearest_double(mpq_class(1e300) * mpq_class(1e300) * mpq_class(1e-300)))},
        SimplifyCase{"apart_numbers_fold_once_in_range",
                     raw_mul({raw_mul({flt(0.3), ten_to_400()}), over_ten_to_400(10)}),
                     flt(nearest_double(mpq_class(0.3) * 10))},
        SimplifyCase{"two_floats_that_overflow_stay_apart", raw_mul({flt(1e308), flt(2.0)}),
                     raw_mul({flt(2.0), flt(1e308)})},
        // exp(q) of an exact q merges as e^q.
        SimplifyCase{"exp_calls_cancel", raw_mul({exp_of(num(-800)), exp_of(num(800))}), num(1)},
        SimplifyCase{"exp_calls_merge_into_a_power_of_e", raw_mul({exp_of(num(800)), exp_of(num(800))}),
                     raw_pow(e_c(), num(1600))},
        SimplifyCase{"exp_of_halves_is_e", raw_mul({exp_of(ratio(1, 2)), exp_of(ratio(1, 2))}), e_c()},
        SimplifyCase{"exp_call_joins_a_power_of_e", raw_mul({raw_pow(e_c(), num(2)), exp_of(num(800))}),
                     raw_pow(e_c(), num(802))},
        SimplifyCase{"exp_calls_cancel_among_factors", raw_mul({exp_of(num(800)), x(), y(), exp_of(num(-800))}),
                     raw_mul({x(), y()})},
        SimplifyCase{"symbolic_exp_calls_stay", raw_mul({exp_of(y()), exp_of(x())}),
                     raw_mul({exp_of(x()), exp_of(y())})},
        SimplifyCase{"lone_exp_call_stays", raw_mul({num(2), exp_of(num(800))}), raw_mul({num(2), exp_of(num(800))})}),
    case_label);

// Only two integers, two floats and two powers of one base are settled; 2^62·2 becomes 2^63 even
// past int64. A float with an integer, a rational with an integer, a big integer with an integer,
// or unrelated symbols give no value, which leaves them to the full product rule.
TEST(CombineFactorPair, SettlesOnlyTheListedPairs) {
    EXPECT_SAME_TREE(*combine_factor_pair(num(4611686018427387904), num(2)), two_to(63));
    EXPECT_SAME_TREE(*combine_factor_pair(flt(1e-6), flt(1e-6)), flt(1e-12));
    EXPECT_SAME_TREE(*combine_factor_pair(raw_pow(x(), num(2)), raw_pow(x(), num(3))), raw_pow(x(), num(5)));
    EXPECT_FALSE(combine_factor_pair(flt(2.0), num(3)).has_value());
    EXPECT_FALSE(combine_factor_pair(ratio(1, 2), num(3)).has_value());
    EXPECT_FALSE(combine_factor_pair(two_to(70), num(3)).has_value());
    EXPECT_FALSE(combine_factor_pair(x(), y()).has_value());
}

// Numbers come first; each base then gets one factor at the place where it first appeared. Here y
// and y^-1 cancel to the 1 in the second slot, x^2 and x become x^3, and f(x) is kept.
TEST(CombinePowers, NumbersFirstThenOneFactorPerBaseInFirstOccurrenceOrder) {
    CombinedFactors combined =
        combine_powers({y(), num(2), raw_pow(x(), num(2)), x(), raw_pow(y(), num(-1)), fn("f", {x()})});
    ExprList expected{num(2), num(1), raw_pow(x(), num(3)), fn("f", {x()})};
    ASSERT_EQ(combined.factors.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_SAME_TREE(combined.factors[i], expected[i]);
    EXPECT_FALSE(combined.kept_every_factor);
}

// The flag is true only when every factor comes out unchanged. An already canonical y^2 keeps it
// true, while y^1 is rewritten to y and clears it.
TEST(CombinePowers, TellsWhetherEveryFactorCameThroughAsItWas) {
    EXPECT_TRUE(combine_powers({num(2), x(), fn("f", {x()}), Expression::pow(y(), num(2))}).kept_every_factor);
    EXPECT_FALSE(combine_powers({x(), raw_pow(y(), num(2))}).kept_every_factor);  // rebuilt by simplifying it
    EXPECT_FALSE(combine_powers({x(), raw_pow(y(), num(1))}).kept_every_factor);
}

}  // namespace
}  // namespace zentrope
