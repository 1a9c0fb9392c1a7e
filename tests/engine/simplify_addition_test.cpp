// Sum simplification: flattening, the three numeric accumulators, like
// terms, sin² + cos², canonical order, and matrix sums.
#include <gtest/gtest.h>

#include <cmath>

#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// z joins x and y from the test support as a third symbol.
Expression z() { return sym("z"); }
// sin(a)^2 and cos(a)^2 as raw powers, the bare squares that the Pythagorean pair looks for.
Expression sin_sq(Expression a) { return raw_pow(fn("sin", {std::move(a)}), num(2)); }
Expression cos_sq(Expression a) { return raw_pow(fn("cos", {std::move(a)}), num(2)); }
// Bounds of int64, so sums just past them test exact integer arithmetic.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// One fixture covers all scalar sum cases, and each SimplifyCase is named by case_label.
class SumCases : public ::testing::TestWithParam<SimplifyCase> {};

// The input is a raw sum; its terms go to simplify_addition.
TEST_P(SumCases, SimplifiesToTheCanonicalSum) {
    const SimplifyCase& c = GetParam();
    // Only the operand list is passed, so the raw outer sum node itself is never simplified, and
    // splicing of inner sums is left to simplify_addition.
    EXPECT_SAME_TREE(simplify_addition(c.input.operands()), c.expected);
}

// Empty sums, alone or nested, give 0. Nested sums splice in with their numbers folded, so 1 + 2 =
// 3 leads. A number times a sum distributes, with the number first in each product even when it
// was written last, and 2^2 folds as the number 4.
INSTANTIATE_TEST_SUITE_P(
    Flattening, SumCases,
    ::testing::Values(SimplifyCase{"no_terms", raw_add({}), num(0)},
                      SimplifyCase{"only_an_empty_sum", raw_add({raw_add({})}), num(0)},
                      SimplifyCase{"zero_plus_zero", raw_add({num(0), num(0)}), num(0)},
                      SimplifyCase{"x_plus_zero", raw_add({x(), num(0)}), x()},
                      SimplifyCase{"nested_sums_splice_in",
                                   raw_add({x(), raw_add({y(), raw_add({z(), num(1)})}), num(2)}),
                                   raw_add({num(3), x(), y(), z()})},
                      SimplifyCase{"number_times_sum_distributes",
                                   raw_add({raw_mul({num(2), raw_add({x(), y()})}), z()}),
                                   raw_add({z(), raw_mul({num(2), x()}), raw_mul({num(2), y()})})},
                      SimplifyCase{"sum_times_number_distributes_number_first",
                                   raw_add({raw_mul({raw_add({x(), y()}), num(3)}), z()}),
                                   raw_add({z(), raw_mul({num(3), x()}), raw_mul({num(3), y()})})},
                      SimplifyCase{"power_value_counts_as_a_number",
                                   raw_add({x(), raw_pow(num(2), num(2)), y()}), raw_add({num(4), x(), y()})}),
    case_label);

INSTANTIATE_TEST_SUITE_P(
    NumericPart, SumCases,
    ::testing::Values(
        SimplifyCase{"integers", raw_add({num(2), num(3)}), num(5)},
        SimplifyCase{"numbers_lead_one_other_term", raw_add({x(), num(2), num(3)}), raw_add({num(5), x()})},
        // Exact beyond 64 bits, where a saturating sum would stop at the limit.
        SimplifyCase{"past_the_top", raw_add({num(kMax), num(1)}), big("9223372036854775808")},
        SimplifyCase{"past_the_bottom", raw_add({num(kMin), num(-1)}), big("-9223372036854775809")},
        SimplifyCase{"back_within_range", raw_add({num(kMax), num(kMax), num(-kMax)}), num(kMax)},
        SimplifyCase{"big_integers_fold_with_the_rest", raw_add({two_to(70), x(), num(1), y()}),
                     raw_add({big("1180591620717411303425"), x(), y()})},
        // Only an exact zero vanishes: a small total is a value.
        SimplifyCase{"float_total_is_what_the_floats_give", raw_add({flt(0.1), flt(0.2), flt(-0.3)}),
                     flt(0.1 + 0.2 - 0.3)},
        SimplifyCase{"tiny_float_stays", raw_add({flt(1e-11), x()}), raw_add({flt(1e-11), x()})},
        SimplifyCase{"float_zero_vanishes", raw_add({flt(-0.0), x()}), x()},
        SimplifyCase{"floats_cancelling_exactly", raw_add({flt(0.5), x(), flt(-0.5)}), x()},
        SimplifyCase{"integer_and_float", raw_add({num(1), flt(0.5)}), flt(1.5)},
        SimplifyCase{"rational_and_float", raw_add({ratio(1, 2), flt(0.5)}), flt(1.0)},
        SimplifyCase{"all_three_accumulators", raw_add({ratio(1, 2), num(1), flt(0.25)}), flt(1.75)},
        SimplifyCase{"whole_rational_sum_is_the_integer", raw_add({ratio(1, 2), ratio(1, 2)}), num(1)},
        SimplifyCase{"rational_and_integer", raw_add({ratio(1, 3), num(1)}), ratio(4, 3)},
        // A NaN absorbs the sum.
        SimplifyCase{"nan_term_absorbs", raw_add({x(), nan_float()}), nan_float()},
        SimplifyCase{"infinities_cancel_to_nan",
                     raw_add({flt(std::numeric_limits<double>::infinity()),
                              flt(-std::numeric_limits<double>::infinity())}),
                     nan_float()}),
    case_label);

// For the Undefined cases: ∞ − ∞, 2x∞ − 2x∞ and 0^−2 − 0^−2 become undefined rather than 0. A NaN
// wins over undefined() in either order, and ∞ + ∞ merge as like terms to 2·∞.
Expression infinity() { return constant(MathConstant::Infinity); }

// Undefined values absorb the sum; terms without bound do not cancel.
INSTANTIATE_TEST_SUITE_P(
    Undefined, SumCases,
    ::testing::Values(
        SimplifyCase{"undefined_constant_absorbs", raw_add({x(), constant(MathConstant::Undefined), num(2)}),
                     constant(MathConstant::Undefined)},
        SimplifyCase{"undefined_terms_do_not_cancel", raw_add({undefined_call(), raw_mul({num(-1), undefined_call()})}),
                     undefined_call()},
        SimplifyCase{"undefined_from_a_term_value", raw_add({x(), raw_pow(num(0), num(-1))}), undefined_call()},
        SimplifyCase{"the_choice_does_not_depend_on_order", raw_add({undefined_call(), x(), nan_float()}),
                     nan_float()},
        SimplifyCase{"the_choice_in_the_other_order", raw_add({nan_float(), undefined_call()}), nan_float()},
        SimplifyCase{"infinities_do_not_cancel", raw_add({infinity(), raw_mul({num(-1), infinity()})}),
                     undefined_call()},
        SimplifyCase{"infinite_products_do_not_cancel",
                     raw_add({raw_mul({num(2), x(), infinity()}), raw_mul({num(-2), x(), infinity()}), y()}),
                     undefined_call()},
        SimplifyCase{"poles_do_not_cancel",
                     raw_add({raw_pow(num(0), num(-2)), raw_mul({num(-1), raw_pow(num(0), num(-2))})}),
                     undefined_call()},
        SimplifyCase{"infinite_float_coefficients_cancel_to_nan",
                     raw_add({raw_mul({flt(HUGE_VAL), x()}), raw_mul({flt(-HUGE_VAL), x()}), y()}), nan_float()},
        SimplifyCase{"infinities_add", raw_add({infinity(), infinity()}), raw_mul({num(2), infinity()})}),
    case_label);

// Terms merge when their bases match after the leading number is split off. So 2xy + 3xy = 5xy,
// which is flat when it is the whole sum and nested as 5·(x·y) beside z. A zero total removes the
// term, and a float total of exactly 1.0 (0.5 + 0.5) leaves the bare base. 1.00000000001 − 1 is
// not zero in doubles, so it keeps its float coefficient.
INSTANTIATE_TEST_SUITE_P(
    LikeTerms, SumCases,
    ::testing::Values(
        SimplifyCase{"x_plus_x", raw_add({x(), x()}), raw_mul({num(2), x()})},
        SimplifyCase{"cancelling_pair", raw_add({x(), raw_mul({num(-1), x()})}), num(0)},
        SimplifyCase{"three_cancelling_coefficients",
                     raw_add({raw_mul({num(2), x()}), raw_mul({num(3), x()}), raw_mul({num(-5), x()})}), num(0)},
        SimplifyCase{"only_the_other_term_left", raw_add({x(), y(), raw_mul({num(-1), x()})}), y()},
        // The merged coefficient leads; a product that is the whole sum is
        // flat, one that is a term among others keeps its base nested.
        SimplifyCase{"product_bases_merge",
                     raw_add({raw_mul({num(2), x(), y()}), raw_mul({num(3), x(), y()})}),
                     raw_mul({num(5), x(), y()})},
        SimplifyCase{"product_bases_merge_beside_another_term",
                     raw_add({raw_mul({num(2), x(), y()}), z(), raw_mul({num(3), x(), y()})}),
                     raw_add({z(), raw_mul({num(5), raw_mul({x(), y()})})})},
        SimplifyCase{"single_coefficient_over_a_product_base", raw_add({raw_mul({num(2), x(), y()}), z()}),
                     raw_add({z(), raw_mul({num(2), raw_mul({x(), y()})})})},
        // A product left alone after cancelling takes its flat form.
        SimplifyCase{"lone_product_left_is_flat",
                     raw_add({x(), raw_mul({num(2), x(), y()}), raw_mul({num(-1), x()})}),
                     raw_mul({num(2), x(), y()})},
        SimplifyCase{"lone_product_beside_a_number_is_flat",
                     raw_add({num(1), x(), raw_mul({num(2), x(), y()}), raw_mul({num(-1), x()})}),
                     raw_add({num(1), raw_mul({num(2), x(), y()})})},
        // A coefficient exactly 1.0 is dropped, as a product drops it.
        SimplifyCase{"float_coefficients_summing_to_one",
                     raw_add({raw_mul({flt(0.5), x()}), raw_mul({flt(0.5), x()})}), x()},
        SimplifyCase{"coefficients_nearly_cancelling_stay",
                     raw_add({raw_mul({flt(1.00000000001), x()}), raw_mul({num(-1), x()})}),
                     raw_mul({flt(1.00000000001 - 1.0), x()})}),
    case_label);

// sin²a + cos²a with the same argument becomes 1 and joins the numbers, so cos²x + 3 + sin²x = 4.
// Squares with different arguments, and scaled squares, stay and are sorted with cos before sin.
INSTANTIATE_TEST_SUITE_P(
    PythagoreanPair, SumCases,
    ::testing::Values(
        SimplifyCase{"sin_sq_plus_cos_sq", raw_add({sin_sq(x()), cos_sq(x())}), num(1)},
        SimplifyCase{"pair_among_numbers", raw_add({cos_sq(x()), num(3), sin_sq(x())}), num(4)},
        SimplifyCase{"pair_among_terms", raw_add({y(), cos_sq(x()), sin_sq(x())}), raw_add({num(1), y()})},
        SimplifyCase{"different_arguments", raw_add({sin_sq(x()), cos_sq(y())}), raw_add({cos_sq(y()), sin_sq(x())})},
        SimplifyCase{"scaled_squares_do_not_match",
                     raw_add({raw_mul({num(2), sin_sq(x())}), raw_mul({num(2), cos_sq(x())})}),
                     raw_add({raw_mul({num(2), cos_sq(x())}), raw_mul({num(2), sin_sq(x())})})},
        SimplifyCase{"two_pairs", raw_add({sin_sq(x()), cos_sq(y()), cos_sq(x()), sin_sq(y())}), num(2)}),
    case_label);

// Canonical order puts numbers first, then symbols, then the constant pi, then calls, as the
// by_rank case expects. A matrix symbol makes the sum noncommutative, so its written order stays.
INSTANTIATE_TEST_SUITE_P(
    Order, SumCases,
    ::testing::Values(SimplifyCase{"sorted", raw_add({y(), x()}), raw_add({x(), y()})},
                      SimplifyCase{"by_rank", raw_add({raw_add({num(1), x()}), fn("sin", {x()}), pi(), y()}),
                                   raw_add({num(1), x(), y(), pi(), fn("sin", {x()})})},
                      SimplifyCase{"noncommutative_keeps_written_order",
                                   raw_add({x(), matrix_symbol("A"), y()}), raw_add({x(), matrix_symbol("A"), y()})}),
    case_label);

// 10^400 lies above the largest double, about 1.8·10^308, so it has no double value.
Expression ten_to_400() { return exact(ten_to_the(400)); }
// 1/10^400 lies below the smallest positive double, which would round it to zero.
Expression over_ten_to_400() { return exact(mpq_class(1, ten_to_the(400))); }
constexpr double kInf = std::numeric_limits<double>::infinity();

// Numbers fold to one double only when the total fits: 1/10^400 + 2.0 gives 2.0 and ∞ − 10^400
// gives ∞, but 10^400 + 1.5 stays two terms, exact first, unless the exact parts cancel first.
// Overflowing floats such as 1.7e308 + 1e308 stay apart in ascending order, yet 1e308 + 1e308 −
// 1e308 returns 1e308. Like terms whose coefficients would total 2e308 stay apart. exp(710) lies
// past the double range, yet its two calls cancel as like terms.
INSTANTIATE_TEST_SUITE_P(
    BeyondTheDoubleRange, SumCases,
    ::testing::Values(
        // A sum that no double holds keeps its numbers apart: the floats,
        // and the exact part exact.  Inside the range it is the double.
        SimplifyCase{"huge_exact_plus_float", raw_add({ten_to_400(), flt(1.5)}), raw_add({ten_to_400(), flt(1.5)})},
        SimplifyCase{"huge_exacts_cancel_first", raw_add({ten_to_400(), flt(1.5), neg(ten_to_400())}), flt(1.5)},
        SimplifyCase{"tiny_exact_plus_float_zero", raw_add({over_ten_to_400(), flt(0.0), x()}),
                     raw_add({over_ten_to_400(), x()})},
        SimplifyCase{"tiny_exact_beside_a_float", raw_add({over_ten_to_400(), flt(2.0)}), flt(2.0)},
        SimplifyCase{"infinite_float_beside_huge_exact", raw_add({flt(kInf), neg(ten_to_400())}), flt(kInf)},
        SimplifyCase{"float_plus_exact_overflows", raw_add({flt(1.7e308), exact(ten_to_the(308))}),
                     raw_add({exact(ten_to_the(308)), flt(1.7e308)})},
        SimplifyCase{"floats_overflow", raw_add({flt(1.7e308), flt(1e308), x()}),
                     raw_add({flt(1e308), flt(1.7e308), x()})},
        SimplifyCase{"floats_come_back_into_the_range", raw_add({flt(1e308), flt(1e308), flt(-1e308)}), flt(1e308)},
        // Like terms whose coefficients would add up beyond the range stay apart.
        SimplifyCase{"like_terms_beyond_the_range", raw_add({raw_mul({flt(1e308), x()}), raw_mul({flt(1e308), x()})}),
                     raw_add({raw_mul({flt(1e308), x()}), raw_mul({flt(1e308), x()})})},
        SimplifyCase{"exp_calls_cancel", raw_add({fn("exp", {num(710)}), neg(fn("exp", {num(710)}))}), num(0)}),
    case_label);

// Only a leading number splits off: 3x gives 3 and x, and 2.5xy gives 2.5 and the product x·y, but
// x·3 keeps coefficient 1 with the whole product as its base.
TEST(SplitTermCoefficient, SplitsALeadingNumberOffAProduct) {
    auto [c1, b1] = split_term_coefficient(raw_mul({num(3), x()}));
    EXPECT_SAME_TREE(c1, num(3));
    EXPECT_SAME_TREE(b1, x());
    auto [c2, b2] = split_term_coefficient(raw_mul({flt(2.5), x(), y()}));
    EXPECT_SAME_TREE(c2, flt(2.5));
    EXPECT_SAME_TREE(b2, raw_mul({x(), y()}));
    auto [c3, b3] = split_term_coefficient(raw_mul({x(), num(3)}));
    EXPECT_SAME_TREE(c3, num(1));
    EXPECT_SAME_TREE(b3, raw_mul({x(), num(3)}));
}

// ---- Matrix sums ----

Expression dense(std::vector<ExprList> rows) { return Expression::matrix(MatrixData{std::move(rows)}); }
// Builders for each matrix kind: identity of order n, an r × c zero, a diagonal from its entries,
// and an n × n scalar with value v.
Expression identity(std::uint64_t n) { return Expression::matrix(IdentityMatrixData{n}); }
Expression zero(std::uint64_t r, std::uint64_t c) { return Expression::matrix(ZeroMatrixData{r, c}); }
Expression diagonal(ExprList d) { return Expression::matrix(DiagonalMatrixData{std::move(d)}); }
Expression scalar(std::uint64_t n, Expression v) { return Expression::matrix(ScalarMatrixData{n, std::move(v)}); }

// Two-term matrix sums, checked the same way as the scalar cases.
class MatrixSumCases : public ::testing::TestWithParam<SimplifyCase> {};

TEST_P(MatrixSumCases, AddsTwoMatrixTerms) {
    const SimplifyCase& c = GetParam();
    EXPECT_SAME_TREE(simplify_addition(c.input.operands()), c.expected);
}

// Two matrices of one shape add entrywise, and the kind of the result is detected anew. So dense
// identity plus dense zero is identity(2), identity + identity is scalar(2, 2), and diag(x, 2) + I
// = diag(x + 1, 3). A zero matrix yields the other term. Shapes that differ stay in written order,
// and three matrix terms are never added. Equal matrices still group as like terms, giving
// 3·identity(2).
INSTANTIATE_TEST_SUITE_P(
    Kinds, MatrixSumCases,
    ::testing::Values(
        SimplifyCase{"dense_entry_by_entry",
                     raw_add({dense({{x(), num(1)}, {num(2), y()}}), dense({{x(), num(3)}, {num(4), num(5)}})}),
                     dense({{raw_mul({num(2), x()}), num(4)}, {num(6), raw_add({num(5), y()})}})},
        SimplifyCase{"dense_sum_is_redetected",
                     raw_add({dense({{num(1), num(0)}, {num(0), num(1)}}), dense({{num(0), num(0)}, {num(0), num(0)}})}),
                     identity(2)},
        SimplifyCase{"two_identities_make_a_scalar", raw_add({identity(2), identity(2)}), scalar(2, num(2))},
        SimplifyCase{"zero_gives_the_other", raw_add({zero(2, 2), diagonal({x(), y()})}), diagonal({x(), y()})},
        SimplifyCase{"other_plus_zero", raw_add({identity(2), zero(2, 2)}), identity(2)},
        // The sum's kind is detected again, as simplifying it would.
        SimplifyCase{"identity_into_dense_is_redetected",
                     raw_add({identity(2), dense({{num(1), num(0)}, {num(0), num(1)}})}), scalar(2, num(2))},
        SimplifyCase{"diagonal_plus_identity", raw_add({diagonal({x(), num(2)}), identity(2)}),
                     diagonal({raw_add({num(1), x()}), num(3)})},
        SimplifyCase{"scalars", raw_add({scalar(3, x()), scalar(3, x())}), scalar(3, raw_mul({num(2), x()}))},
        SimplifyCase{"diagonals", raw_add({diagonal({x(), num(1)}), diagonal({x(), num(2)})}),
                     diagonal({raw_mul({num(2), x()}), num(3)})},
        SimplifyCase{"shapes_differ_two_terms_in_written_order", raw_add({identity(3), identity(2)}),
                     raw_add({identity(3), identity(2)})},
        SimplifyCase{"three_matrices_are_never_added", raw_add({identity(2), diagonal({x(), y()}), scalar(2, z())}),
                     raw_add({identity(2), diagonal({x(), y()}), scalar(2, z())})},
        // Equal matrices are still like terms.
        SimplifyCase{"equal_matrices_group", raw_add({identity(2), identity(2), identity(2)}),
                     raw_mul({num(3), identity(2)})}),
    case_label);

}  // namespace
}  // namespace zentrope
