// Symbolic derivatives: the rules on their canonical results, unevaluated
// derivative nodes, repeated differentiation and the differentiability test.
#include <gtest/gtest.h>

#include "calculus/derivatives/derivative.hpp"
#include "core/guard/depth_guard.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// X is the variable every d and nth_derivative call here differentiates in.
const Symbol X = Symbol::new_("x");
Expression d(const Expression& e) { return derivative(e, X); }
// node builds an unevaluated derivative of e, of first order in x unless told otherwise; the cases
// expect this form wherever no rule applies.
Expression node(Expression e, std::uint32_t order = 1, Symbol v = X) {
    return Expression::calculus({CalculusData::Derivative{std::move(e), std::move(v), order}});
}
Expression product(ExprList factors) { return Expression::mul(std::move(factors)); }
Expression sum(ExprList terms) { return Expression::add(std::move(terms)); }
Expression power(Expression b, Expression e) { return Expression::pow(std::move(b), std::move(e)); }

class DifferentiationRules : public ::testing::TestWithParam<SimplifyCase> {};

// Each input is differentiated in x and must equal the expected tree exactly, not merely in value.
TEST_P(DifferentiationRules, GiveTheCanonicalResult) { EXPECT_SAME_TREE(d(GetParam().input), GetParam().expected); }

// Traces: d(x^-2) = -2·x^-3. For x^INT64_MIN the new exponent INT64_MIN - 1 has no 64-bit value,
// so it is kept as the sum of INT64_MIN and -1. sin(x^2) gives 2x·cos(x^2) by the chain rule. An
// unevaluated derivative of order 2 becomes order 3, but one already at UINT32_MAX is wrapped in a
// further node. A matrix symbol named x is not the variable, so its derivative is 0, and so are
// the derivatives of empty sums and products.
INSTANTIATE_TEST_SUITE_P(
    Table, DifferentiationRules,
    ::testing::Values(
        SimplifyCase{"number", num(5), num(0)}, SimplifyCase{"constant", pi(), num(0)},
        SimplifyCase{"variable", x(), num(1)}, SimplifyCase{"other_symbol", y(), num(0)},
        SimplifyCase{"same_name_other_type", matrix_symbol("x"), num(0)},
        SimplifyCase{"cube", raw_pow(x(), num(3)), product({num(3), power(x(), num(2))})},
        SimplifyCase{"first_power_unsimplified", raw_pow(x(), num(1)), num(1)},
        SimplifyCase{"zeroth_power_unsimplified", raw_pow(x(), num(0)), num(0)},
        SimplifyCase{"negative_power", raw_pow(x(), num(-2)), product({num(-2), power(x(), num(-3))})},
        SimplifyCase{"most_negative_power", raw_pow(x(), num(INT64_MIN)),
                     product({num(INT64_MIN), power(x(), sum({num(INT64_MIN), num(-1)}))})},
        SimplifyCase{"one_factor_products_unwrap", raw_mul({raw_mul({raw_pow(x(), num(2))})}),
                     product({num(2), x()})},
        SimplifyCase{"empty_product", raw_mul({}), num(0)}, SimplifyCase{"empty_sum", raw_add({}), num(0)},
        SimplifyCase{"scaled", product({num(2), x()}), num(2)},
        // ∞ + 0 is ∞ once simplified: its product with the 0 of the constant
        // y has no value.
        SimplifyCase{"unsimplified_unbounded_factor",
                     raw_mul({raw_add({constant(MathConstant::Infinity), num(0)}), y(), x()}), undefined_call()},
        SimplifyCase{"product_rule", product({x(), fn("sin", {x()})}),
                     sum({fn("sin", {x()}), product({x(), fn("cos", {x()})})})},
        SimplifyCase{"three_factors", raw_mul({x(), fn("sin", {x()}), fn("exp", {x()})}),
                     sum({product({fn("sin", {x()}), fn("exp", {x()})}),
                          product({x(), fn("cos", {x()}), fn("exp", {x()})}),
                          product({x(), fn("sin", {x()}), fn("exp", {x()})})})},
        SimplifyCase{"chain", fn("sin", {raw_pow(x(), num(2))}),
                     product({num(2), x(), fn("cos", {power(x(), num(2))})})},
        SimplifyCase{"exp", fn("exp", {x()}), fn("exp", {x()})},
        SimplifyCase{"ln", fn("ln", {x()}), power(x(), num(-1))},
        SimplifyCase{"variable_to_itself", raw_pow(x(), x()),
                     product({power(x(), x()), sum({num(1), fn("ln", {x()})})})},
        SimplifyCase{"symbolic_exponent", raw_pow(x(), y()), product({y(), power(x(), sum({num(-1), y()}))})},
        SimplifyCase{"unknown_function_of_the_variable", fn("f", {x()}), node(fn("f", {x()}))},
        // The node already stands for the whole derivative: no second chain factor.
        SimplifyCase{"unknown_function_of_a_compound", fn("f", {raw_pow(x(), num(2))}),
                     node(fn("f", {raw_pow(x(), num(2))}))},
        SimplifyCase{"special_function", fn("gamma", {x()}), node(fn("gamma", {x()}))},
        SimplifyCase{"unknown_function_of_a_constant", fn("f", {y()}), num(0)},
        SimplifyCase{"two_arguments", fn("f", {x(), y()}), node(fn("f", {x(), y()}))},
        SimplifyCase{"no_arguments", fn("g", {}), node(fn("g", {}))},
        SimplifyCase{"derivative_node_gains_an_order", node(fn("f", {x()}), 2), node(fn("f", {x()}), 3)},
        SimplifyCase{"derivative_in_another_variable", node(fn("f", {y()}), 2, Symbol::new_("y")), num(0)},
        SimplifyCase{"order_at_the_top_nests", node(fn("f", {x()}), UINT32_MAX),
                     node(node(fn("f", {x()}), UINT32_MAX))},
        SimplifyCase{"integral_node",
                     Expression::calculus({CalculusData::Integral{x(), X, std::nullopt}}),
                     node(Expression::calculus({CalculusData::Integral{x(), X, std::nullopt}}))},
        SimplifyCase{"undefined_stays", undefined_call(), undefined_call()},
        SimplifyCase{"undefined_constant_stays", constant(MathConstant::Undefined), constant(MathConstant::Undefined)}),
    case_label);

// d(2^x) is 2^x times ln 2, with ln 2 in whatever form simplification leaves it.
TEST(Derivative, TwoToTheXKeepsLnTwoAsTheSimplifierLeavesIt) {
    Expression two_x = power(num(2), x());
    EXPECT_SAME_TREE(d(two_x), product({two_x, fn("ln", {num(2)})}).simplify());
}

TEST(Derivative, MatrixExpressionsKeepTheirFactorOrder) {
    Expression a = matrix_symbol("A");
    Expression b = matrix_symbol("B");
    // d(A·x·B) = A·1·B … kept in written order.
    Expression e = raw_mul({a, x(), b});
    EXPECT_SAME_TREE(d(e), product({a, b}));
}

// power_rule_derivative(n, x) builds d(x^n) directly: exponent 0 gives 0, 1 gives 1 and -1 gives
// -x^-2.
TEST(PowerRule, SmallExponents) {
    EXPECT_SAME_TREE(power_rule_derivative(0, X), num(0));
    EXPECT_SAME_TREE(power_rule_derivative(1, X), num(1));
    EXPECT_SAME_TREE(power_rule_derivative(-1, X), product({num(-1), power(x(), num(-2))}));
}

TEST(NthDerivative, RepeatsAndStops) {
    // x^3, then 3x^2, then 6x, then 6: three steps reach 6.
    EXPECT_SAME_TREE(nth_derivative(raw_pow(x(), num(3)), X, 3), num(6));
    // Once a derivative is 0 the remaining steps leave it 0, so an order of four billion still
    // ends at 0.
    EXPECT_SAME_TREE(nth_derivative(raw_pow(x(), num(3)), X, 4000000000u), num(0));
    Expression unsimplified = raw_add({x(), x()});
    // Order 0 returns the input as given, unsimplified.
    EXPECT_SAME_TREE(nth_derivative(unsimplified, X, 0), unsimplified);
    // Cycles are read off: sin has period 4, exp is a fixed point.
    Expression sine = fn("sin", {x()});
    // 4000000001 leaves remainder 1 on division by 4, so the result is the first derivative,
    // cos(x); 4000000002 leaves 2, giving -sin(x).
    EXPECT_SAME_TREE(nth_derivative(sine, X, 4000000001u), fn("cos", {x()}));
    EXPECT_SAME_TREE(nth_derivative(sine, X, 4000000002u), product({num(-1), sine}));
    EXPECT_SAME_TREE(nth_derivative(fn("exp", {x()}), X, UINT32_MAX), fn("exp", {x()}));
    // Without a cycle each step is taken.
    EXPECT_SAME_TREE(nth_derivative(fn("exp", {product({num(2), x()})}), X, 3),
                     product({num(8), fn("exp", {product({num(2), x()})})}));
}

TEST(NthDerivative, StopsWhereADerivativeGrowsTooLarge) {
    // A sum of more than kMaxDifferentiatedNodes nodes is not differentiated:
    // the rest of the order stays unevaluated around it.
    Expression huge = Expression::make_add(ExprList(kMaxDifferentiatedNodes, x()));
    // The first step would already exceed the node limit, so all three orders stay in one
    // unevaluated node that holds the very input, checked by identity.
    Expression rest = nth_derivative(huge, X, 3);
    ASSERT_TRUE(rest.is(ExprKind::Calculus));
    const auto& unevaluated = std::get<CalculusData::Derivative>(rest.as_calculus().value);
    EXPECT_EQ(unevaluated.order, 3u);
    EXPECT_EQ(unevaluated.expression.identity(), huge.identity());
    // DerivativeSequence steps one order at a time. Here advance fails at once and the order stays
    // 0, and order_of_vanishing gives no result within 10 orders.
    DerivativeSequence sequence(huge, X);
    EXPECT_FALSE(sequence.advance());
    EXPECT_EQ(sequence.order(), 0u);
    EXPECT_FALSE(order_of_vanishing(huge, X, 10));
}

TEST(Derivative, ProductsTooLongForTheProductRuleStayUnevaluated) {
    // With one factor past kMaxProductRuleFactors the product rule is not applied, and the
    // derivative stays a first-order node.
    Expression too_long = Expression::make_mul(ExprList(kMaxProductRuleFactors + 1, x()));
    EXPECT_SAME_TREE(d(too_long), node(too_long));
}

// Any abs, sign, floor or ceil call makes the result false, even one in an exponent or one applied
// only to y. Entries of a literal matrix are not searched, and a call with no arguments counts as
// differentiable.
TEST(IsDifferentiable, LooksForNonSmoothCallsAnywhere) {
    EXPECT_FALSE(is_differentiable(fn("abs", {x()}), X));
    EXPECT_FALSE(is_differentiable(raw_add({raw_mul({num(2), fn("sign", {x()})}), num(1)}), X));
    EXPECT_FALSE(is_differentiable(fn("sin", {fn("floor", {x()})}), X));
    EXPECT_FALSE(is_differentiable(raw_pow(x(), fn("ceil", {y()})), X));
    EXPECT_FALSE(is_differentiable(fn("abs", {y()}), X));
    EXPECT_TRUE(is_differentiable(raw_add({raw_pow(x(), num(2)), num(1)}), X));
    EXPECT_TRUE(is_differentiable(Expression::matrix(MatrixData{{{fn("abs", {x()})}}}), X));
    EXPECT_TRUE(is_differentiable(fn("g", {}), X));
}

TEST(Derivative, DeepTreesStopCleanly) {
    Expression deep = x();
    // 200000 nested calls pass the depth guard's limit, and d reports this by throwing
    // DepthLimitExceeded.
    for (int i = 0; i < 200000; ++i) deep = fn("sin", {std::move(deep)});
    EXPECT_THROW(d(deep), DepthLimitExceeded);
    Expression wide = x();
    // A sum nested equally deep still gets an answer: is_differentiable finds the abs calls and
    // returns false without throwing.
    for (int i = 0; i < 200000; ++i) wide = raw_add({std::move(wide), fn("abs", {y()})});
    EXPECT_FALSE(is_differentiable(wide, X));
}

}  // namespace
}  // namespace zentrope
