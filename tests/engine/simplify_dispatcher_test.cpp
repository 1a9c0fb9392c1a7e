// Expression::simplify: the rule of every variant, and the canonical
// constructors and tests built on it.
#include <gtest/gtest.h>

#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// The sum x + x, a child that simplify must rewrite; when a container case passes, its expected
// tree proves the rule reached that child.
Expression x_plus_x() { return raw_add({x(), x()}); }
// The form x + x takes after simplifying: the coefficient 2 leads the product, as the canonical
// constructor tests below also expect.
Expression two_x() { return raw_mul({num(2), x()}); }

// One test body is shared by three instantiations, each case holding a label, an input tree and
// the tree it must become.
class DispatchCases : public ::testing::TestWithParam<SimplifyCase> {};

TEST_P(DispatchCases, SimplifiesEachVariantByItsRule) {
    const SimplifyCase& c = GetParam();
    // Compares whole trees, so a case fails if any child is left unsimplified or if a node changes
    // kind, such as a big integer that should have become an int64 number.
    EXPECT_SAME_TREE(c.input.simplify(), c.expected);
}

// A big integer becomes a plain integer exactly when it fits int64: INT64_MAX and INT64_MIN fit,
// while one above INT64_MAX stays big. Rationals are reduced with the sign normalised, so -4/-6
// gives 2/3. Whole rationals become integers even past 64 bits: 2^64/2 gives 2^63, which stays a
// big integer. A float is kept as a float.
INSTANTIATE_TEST_SUITE_P(
    Numbers, DispatchCases,
    ::testing::Values(SimplifyCase{"big_integer_at_the_top", big("9223372036854775807"), num(INT64_MAX)},
                      SimplifyCase{"big_integer_at_the_bottom", big("-9223372036854775808"), num(INT64_MIN)},
                      SimplifyCase{"big_integer_beyond_stays", big("9223372036854775808"), big("9223372036854775808")},
                      SimplifyCase{"big_integer_zero", big("0"), num(0)},
                      SimplifyCase{"integral_rational_is_the_integer", ratio(2, 1), num(2)},
                      SimplifyCase{"unreduced_rational_is_reduced", ratio(-4, -6), ratio(2, 3)},
                      SimplifyCase{"whole_rational_beyond_64_bits", big_ratio("18446744073709551616", "2"), two_to(63)},
                      SimplifyCase{"float_stays", flt(2.0), flt(2.0)}),
    case_label);

// Containers simplify their children but keep their own shape: a set keeps order and duplicates,
// and a piecewise without a default stays without one. A matrix is only reclassified, so the 2×2
// identity becomes IdentityMatrixData, and its entries stay as written. A zero-argument undefined
// call stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Containers, DispatchCases,
    ::testing::Values(
        SimplifyCase{"set_keeps_order_and_duplicates", Expression::make_set({x(), x(), raw_add({num(1), num(1)})}),
                     Expression::make_set({x(), x(), num(2)})},
        SimplifyCase{"relation_sides",
                     Expression::relation(x_plus_x(), raw_add({num(1), num(1)}), RelationType::LessEqual),
                     Expression::relation(two_x(), num(2), RelationType::LessEqual)},
        SimplifyCase{"interval_ends", Expression::interval(x_plus_x(), num(3), true, false),
                     Expression::interval(two_x(), num(3), true, false)},
        SimplifyCase{"piecewise_pairs_and_default",
                     Expression::piecewise(PiecewiseData{{{x_plus_x(), raw_mul({num(1), num(3)})}}, x_plus_x()}),
                     Expression::piecewise(PiecewiseData{{{two_x(), num(3)}}, two_x()})},
        SimplifyCase{"piecewise_without_default", Expression::piecewise(PiecewiseData{{{x(), x_plus_x()}}, {}}),
                     Expression::piecewise(PiecewiseData{{{x(), two_x()}}, {}})},
        SimplifyCase{"matrix_kind_is_detected", Expression::matrix(MatrixData{{{num(1), num(0)}, {num(0), num(1)}}}),
                     Expression::matrix(IdentityMatrixData{2})},
        SimplifyCase{"matrix_entries_are_not_simplified", Expression::matrix(MatrixData{{{x_plus_x(), num(1)}}}),
                     Expression::matrix(MatrixData{{{x_plus_x(), num(1)}}})},
        SimplifyCase{"complex_parts", Expression::complex(raw_add({num(1), num(1)}), x_plus_x()),
                     Expression::complex(num(2), two_x())},
        SimplifyCase{"function_arguments", fn("f", {raw_add({num(1), num(1)})}), fn("f", {num(2)})},
        SimplifyCase{"function_without_arguments", undefined_call(), undefined_call()},
        SimplifyCase{"method_call_on_a_symbol", Expression::method_call(x_plus_x(), "det", {x_plus_x()}),
                     Expression::method_call(two_x(), "det", {two_x()})}),
    case_label);

// Wraps a CalculusData variant so that each case below reads as one call; the data is moved in.
Expression calculus(CalculusData data) { return Expression::calculus(std::move(data)); }
// The bound variable shared by every calculus case; the expected trees carry it through unchanged.
Symbol var_t() { return Symbol::new_("t"); }

// Each expression slot is simplified: body, bounds, limit point, and the ranges of sums and
// products. The variable, the derivative order 3 and the limit direction carry over as they are.
// An integral without bounds must stay without them.
INSTANTIATE_TEST_SUITE_P(
    Calculus, DispatchCases,
    ::testing::Values(
        SimplifyCase{"derivative", calculus({CalculusData::Derivative{x_plus_x(), var_t(), 3}}),
                     calculus({CalculusData::Derivative{two_x(), var_t(), 3}})},
        SimplifyCase{"integral_without_bounds", calculus({CalculusData::Integral{x_plus_x(), var_t(), {}}}),
                     calculus({CalculusData::Integral{two_x(), var_t(), {}}})},
        SimplifyCase{"integral_with_bounds",
                     calculus({CalculusData::Integral{x(), var_t(), std::pair{raw_add({num(1), num(1)}), x_plus_x()}}}),
                     calculus({CalculusData::Integral{x(), var_t(), std::pair{num(2), two_x()}}})},
        SimplifyCase{"limit", calculus({CalculusData::Limit{x_plus_x(), var_t(), x_plus_x(), LimitDirection::Left}}),
                     calculus({CalculusData::Limit{two_x(), var_t(), two_x(), LimitDirection::Left}})},
        SimplifyCase{"sum", calculus({CalculusData::Sum{x_plus_x(), var_t(), raw_add({num(0), num(1)}), x_plus_x()}}),
                     calculus({CalculusData::Sum{two_x(), var_t(), num(1), two_x()}})},
        SimplifyCase{"product", calculus({CalculusData::Product{x(), var_t(), num(1), x_plus_x()}}),
                     calculus({CalculusData::Product{x(), var_t(), num(1), two_x()}})}),
    case_label);

// simplify returns its result, so comparing the structural text before and after the call shows
// that the raw sum is not rewritten in place.
TEST(Simplify, LeavesItsInputUnchanged) {
    Expression input = raw_add({x(), x()});
    std::string before = structural_text(input);
    input.simplify();
    EXPECT_EQ(structural_text(input), before);
}

// ---- Constructors and the expression-level tests ----

TEST(CanonicalConstructors, AreTheSimplifiers) {
    // Like terms merge, so x + 2 + x becomes 2·x, and the number 2 sorts before that product.
    EXPECT_SAME_TREE(Expression::add({x(), num(2), x()}), raw_add({num(2), two_x()}));
    // Equal factors become one power, so x·2·x gives 2·x^2.
    EXPECT_SAME_TREE(Expression::mul({x(), num(2), x()}), raw_mul({num(2), raw_pow(x(), num(2))}));
    // A power of a product distributes with the coefficient evaluated: (2x)^2 gives 4·x^2.
    EXPECT_SAME_TREE(Expression::pow(two_x(), num(2)), raw_mul({num(4), raw_pow(x(), num(2))}));
    // An empty sum and an empty product give the identities 0 and 1.
    EXPECT_SAME_TREE(Expression::add({}), num(0));
    EXPECT_SAME_TREE(Expression::mul({}), num(1));
}

TEST(CanonicalConstructors, DivideByMultiplyingWithTheReciprocal) {
    // The pairs are two integers, two symbols, a cancelling quotient and a float divisor. For
    // each, div must give the same tree as a times b^-1, so division has no rule apart from the
    // product and power rules.
    const Expression pairs[][2] = {{num(6), num(4)}, {x(), sym("y")}, {two_x(), x()}, {num(1), flt(4.0)}};
    for (const auto& [a, b] : pairs)
        EXPECT_SAME_TREE(Expression::div(a, b), Expression::mul({a, Expression::pow(b, num(-1))}));
    // 6/4 reduces to the rational 3/2, and 2x/x cancels to the number 2.
    EXPECT_SAME_TREE(Expression::div(num(6), num(4)), ratio(3, 2));
    EXPECT_SAME_TREE(Expression::div(two_x(), x()), num(2));
    // Dividing by an exact zero gives undefined() for a number or a symbol numerator, because 0^-1
    // is undefined under the power rules and undefined absorbs a product.
    EXPECT_SAME_TREE(Expression::div(num(1), num(0)), undefined_call());
    EXPECT_SAME_TREE(Expression::div(x(), num(0)), undefined_call());
}

// Both tests judge the simplified value. x + (-1)·x counts as zero even though it is not a literal
// zero. Floats this close count too: 1e-11 is zero and 0.99999999999 is one. NaN is not zero.
TEST(ExpressionTests, ZeroAndOneLookAtTheSimplifiedValue) {
    Expression cancelling = raw_add({x(), raw_mul({num(-1), x()})});
    EXPECT_TRUE(cancelling.is_zero());
    EXPECT_FALSE(cancelling.is_literal_zero());
    EXPECT_TRUE(raw_mul({num(0), sym("y")}).is_zero());
    EXPECT_TRUE(flt(1e-11).is_zero());
    EXPECT_FALSE(x().is_zero());
    EXPECT_FALSE(nan_float().is_zero());
    EXPECT_TRUE(raw_mul({x(), raw_pow(x(), num(-1))}).is_one());
    EXPECT_TRUE(ratio(3, 3).is_one());
    EXPECT_TRUE(flt(0.99999999999).is_one());
    EXPECT_FALSE(raw_add({x(), num(1)}).is_one());
}

}  // namespace
}  // namespace zentrope
