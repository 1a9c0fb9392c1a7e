// The explained simplification on trees built without simplification (which
// Python cannot build): each pass, the order of the passes, and the texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/expression/display.hpp"
#include "core/expression/structural_text.hpp"
#include "educational/explain_simplification.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {

using step_by_step::explain_power_rules;
using step_by_step::explain_simplification;
using testing::big;
using testing::constant;
using testing::flt;
using testing::fn;
using testing::matrix_symbol;
using testing::num;
using testing::raw_add;
using testing::raw_mul;
using testing::raw_pow;
using testing::sym;

// Tests the explained simplification on trees built with the raw constructors, so their sums,
// products and powers reach it unsimplified. Every explanation opens with a "Given Expression"
// step and closes with a "Final Simplified Form" step, so these helpers read the step titles and
// cut off those two steps to leave only the rewrite passes. The tests check each pass: like terms,
// the zero property, identity rules, power rules and coefficient multiplication. They also check
// exact big-integer arithmetic, the order in which passes repeat until nothing changes, and that
// the input tree is left as it was. explain_power_rules is also called directly; it returns an
// optional pair of the rewritten expression and its step.
std::vector<std::string> titles(const StepByStepExplanation& explanation) {
    std::vector<std::string> out;
    for (const Step& step : explanation.steps) out.push_back(step.title);
    return out;
}

// The rewrite steps only (without the opening and closing steps).
std::vector<std::string> rewrite_titles(const Expression& e) {
    // Every explanation has at least the opening and closing steps, so the range from one past the
    // first to one before the last is valid. For a symbol, which gets exactly those two steps, the
    // range is empty.
    std::vector<std::string> all = titles(explain_simplification(e));
    return {all.begin() + 1, all.end() - 1};
}

// The smallest explanation: a symbol needs no rewrite, so only the two framing steps appear.
TEST(ExplainSimplification, SymbolOpensAndCloses) {
    StepByStepExplanation explanation = explain_simplification(sym("x"));
    ASSERT_EQ(explanation.steps.size(), 2u);
    const Step& given = explanation.steps[0];
    EXPECT_EQ(given.title, "Given Expression");
    EXPECT_EQ(given.description, "Simplify: x");
    EXPECT_EQ(given.rule_applied, "Initial");
    EXPECT_EQ(given.expression, sym("x"));
    const Step& final = explanation.steps[1];
    EXPECT_EQ(final.title, "Final Simplified Form");
    EXPECT_EQ(final.description, "Fully simplified: x");
    EXPECT_EQ(final.rule_applied, "Final");
    // total_steps counts only rewrite steps, so it is 0 here even though steps holds two entries.
    EXPECT_EQ(explanation.total_steps, 0u);
    EXPECT_EQ(explanation.rules_used, std::vector<std::string>{"Simplification"});
    EXPECT_EQ(explanation.initial_expression, sym("x"));
    EXPECT_EQ(explanation.final_expression, sym("x"));
    // No step of the simplification carries LaTeX, so latex stays empty on both framing steps.
    for (const Step& step : explanation.steps) EXPECT_FALSE(step.latex);
}

TEST(ExplainSimplification, CanonicalFormsAreLeftAlone) {
    // Expression::add and Expression::mul build already-canonical trees, so none of the passes
    // finds anything to rewrite in them.
    Expression linear = Expression::add({Expression::mul({num(2), sym("x")}), num(3)});
    EXPECT_TRUE(rewrite_titles(linear).empty());
    // The coefficient pass gives 6*x back unchanged: discarded.
    EXPECT_TRUE(rewrite_titles(Expression::mul({num(6), sym("x")})).empty());
    EXPECT_TRUE(rewrite_titles(num(5)).empty());
    // An empty sum also passes through with no rewrite step.
    EXPECT_TRUE(rewrite_titles(Expression::make_add({})).empty());
}

// x + x takes one pass. The description is the rule text, a newline, then "Result: " and the
// display form, and the closing step repeats that display form.
TEST(ExplainSimplification, LikeTermsCombine) {
    StepByStepExplanation explanation = explain_simplification(raw_add({sym("x"), sym("x")}));
    ASSERT_EQ(explanation.steps.size(), 3u);
    const Step& step = explanation.steps[1];
    EXPECT_EQ(step.title, "Combine Like Terms");
    EXPECT_EQ(step.description, "Identify and combine like terms\nResult: 2 * x");
    EXPECT_EQ(step.rule_applied, "Combine Like Terms");
    EXPECT_EQ(step.expression, raw_mul({num(2), sym("x")}));
    EXPECT_EQ(explanation.final_expression, raw_mul({num(2), sym("x")}));
    EXPECT_EQ(explanation.steps[2].description, "Fully simplified: 2 * x");
    EXPECT_EQ(explanation.total_steps, 1u);
}

TEST(ExplainSimplification, LikeTermsGroupProductsByTheirOtherFactors) {
    // 2*x*y + 3 + 3*x*y + sin(x) + 4: the products join, the integers add up,
    // the call is set aside and comes last.
    Expression e = raw_add({raw_mul({num(2), sym("x"), sym("y")}), num(3), raw_mul({num(3), sym("x"), sym("y")}),
                            fn("sin", {sym("x")}), num(4)});
    StepByStepExplanation explanation = explain_simplification(e);
    // Both products share the factors x*y, so their coefficients add: 2 + 3 = 5, kept as 5 times a
    // nested x*y. The integers add: 3 + 4 = 7. The call comes after them.
    Expression expected = raw_add({raw_mul({num(5), raw_mul({sym("x"), sym("y")})}), num(7), fn("sin", {sym("x")})});
    EXPECT_EQ(explanation.steps[1].expression, expected);
    EXPECT_EQ(explanation.final_expression, expected);
    EXPECT_EQ(explanation.steps[1].description, "Identify and combine like terms\nResult: 5 * x * y + 7 + sin(x)");
}

TEST(ExplainSimplification, LikeTermsKeepWhatIsNotAlike) {
    // A symbol and a product of it are different groups; x*y and y*x too.
    EXPECT_TRUE(rewrite_titles(raw_add({sym("x"), raw_mul({num(2), sym("x")})})).empty());
    // Grouping compares the other factors in their stored order, so x*y and y*x count as different
    // groups.
    EXPECT_TRUE(rewrite_titles(raw_add({raw_mul({sym("x"), sym("y")}), raw_mul({sym("y"), sym("x")})})).empty());
    // A scalar x and a matrix X of the same name are different symbols.
    EXPECT_TRUE(rewrite_titles(raw_add({sym("x"), matrix_symbol("x")})).empty());
    // Only integers add up into the constant, and only when a group combines.
    EXPECT_TRUE(rewrite_titles(raw_add({num(2), num(3), sym("x")})).empty());
}

TEST(ExplainSimplification, LikeTermsThatCancelLeaveZero) {
    // The coefficients 2 and -2 sum to 0, so the whole sum collapses to the integer 0 in a single
    // step.
    Expression e = raw_add({raw_mul({num(2), sym("x")}), raw_mul({num(-2), sym("x")})});
    StepByStepExplanation explanation = explain_simplification(e);
    ASSERT_EQ(explanation.steps.size(), 3u);
    EXPECT_EQ(explanation.steps[1].description, "Identify and combine like terms\nResult: 0");
    EXPECT_EQ(explanation.final_expression, num(0));
    // x + x - 2*x + 5: the x group cancels, the constant stays.
    Expression rest = raw_add({raw_mul({num(2), sym("y")}), raw_mul({num(-2), sym("y")}), num(5)});
    // The y terms cancel and only the constant 5 is left, not a sum with a zero term.
    EXPECT_EQ(explain_simplification(rest).final_expression, num(5));
}

TEST(ExplainSimplification, UnboundedAndUndefinedTermsNeverCancel) {
    Expression inf = constant(MathConstant::Infinity);
    // Coefficients 1 and -1 on infinity would sum to 0, but the result is undefined instead of 0.
    Expression e = raw_add({raw_mul({num(1), inf}), raw_mul({num(-1), inf})});
    EXPECT_EQ(explain_simplification(e).final_expression, Expression::undefined());
    Expression u = Expression::undefined();
    // A product holding undefined likewise gives undefined, even though 3 and -3 cancel.
    Expression f = raw_add({raw_mul({num(3), sym("x"), u}), raw_mul({num(-3), sym("x"), u})});
    EXPECT_EQ(explain_simplification(f).final_expression, Expression::undefined());
}

TEST(ExplainSimplification, IntegerArithmeticIsExact) {
    const std::int64_t max = INT64_MAX;
    // INT64_MAX + INT64_MAX = 9223372036854775807 * 2 = 18446744073709551614, which does not fit
    // in 64 bits. The sum must come out as a big integer, not a wrapped value.
    Expression sum = raw_add({sym("x"), sym("x"), num(max), num(max)});
    StepByStepExplanation explanation = explain_simplification(sum);
    EXPECT_EQ(explanation.final_expression, raw_add({raw_mul({num(2), sym("x")}), big("18446744073709551614")}));
    // The coefficient pass multiplies 9223372036854775807 * 4 = 36893488147419103228 exactly and
    // moves it to the front of the product.
    Expression product = raw_mul({num(max), sym("y"), num(4)});
    EXPECT_EQ(explain_simplification(product).final_expression, raw_mul({big("36893488147419103228"), sym("y")}));
}

TEST(ExplainSimplification, ZeroProperty) {
    // A zero factor anywhere in the product turns the whole product into 0 in one step, whatever
    // the other factors are.
    StepByStepExplanation explanation = explain_simplification(raw_mul({sym("x"), num(0), sym("y")}));
    ASSERT_EQ(explanation.steps.size(), 3u);
    const Step& step = explanation.steps[1];
    EXPECT_EQ(step.title, "Zero Property");
    EXPECT_EQ(step.description, "Any expression multiplied by 0 equals 0\nResult: 0");
    EXPECT_EQ(step.rule_applied, "Zero Property");
    EXPECT_EQ(step.expression, num(0));
    EXPECT_EQ(explanation.steps[2].description, "Fully simplified: 0");
}

TEST(ExplainSimplification, ZeroDoesNotSwallowWhatHasNoValue) {
    // Infinity, both kinds of undefined and 0^(-1) have no finite value. A zero factor beside any
    // of them must not produce the Zero Property step or a final 0. fmt_display names the failing
    // case in the message.
    for (const Expression& other : {constant(MathConstant::Infinity), Expression::undefined(),
                                    constant(MathConstant::Undefined), raw_pow(num(0), num(-1))}) {
        StepByStepExplanation explanation = explain_simplification(raw_mul({num(0), other}));
        for (const Step& step : explanation.steps) EXPECT_NE(step.title, "Zero Property") << fmt_display(other);
        EXPECT_FALSE(explanation.final_expression.is_integer(0)) << fmt_display(other);
    }
}

// One identity case: the raw input, the expected description of its single identity step, and the
// expected final expression.
struct IdentityCase {
    Expression input;
    std::string description;
    Expression result;
};

TEST(ExplainSimplification, IdentityRules) {
    const IdentityCase cases[] = {
        {raw_mul({num(1), sym("x")}), "Remove multiplicative identity (* 1)\nResult: x", sym("x")},
        {raw_mul({num(1), num(1)}), "Remove multiplicative identity (* 1)\nResult: 1", num(1)},
        {raw_mul({sym("x"), num(1), sym("y")}), "Remove multiplicative identity (* 1)\nResult: x * y",
         raw_mul({sym("x"), sym("y")})},
        {raw_add({num(0), num(0)}), "Remove additive identity (+ 0)\nResult: 0", num(0)},
        {raw_add({sym("x"), num(0)}), "Remove additive identity (+ 0)\nResult: x", sym("x")},
    };
    // Each case must give exactly one rewrite step between the framing steps.
    for (const IdentityCase& c : cases) {
        StepByStepExplanation explanation = explain_simplification(c.input);
        ASSERT_EQ(explanation.steps.size(), 3u) << fmt_display(c.input);
        EXPECT_EQ(explanation.steps[1].title, "Apply Identity Rules");
        EXPECT_EQ(explanation.steps[1].rule_applied, "Identity Rules");
        EXPECT_EQ(explanation.steps[1].description, c.description);
        EXPECT_EQ(explanation.final_expression, c.result);
    }
    // Only the machine integers 0 and 1 are identities.
    EXPECT_TRUE(rewrite_titles(raw_add({sym("x"), flt(0.0)})).empty());
    EXPECT_TRUE(rewrite_titles(raw_mul({flt(1.0), sym("x")})).empty());
}

// One power case: the raw input, plus the expected rewritten expression and the title and
// description of its step.
struct PowerCase {
    Expression input;
    std::string title;
    std::string description;
    Expression result;
};

TEST(ExplainPowerRules, OnOnePower) {
    // 0^0 is rewritten to 1 by the x^0 rule, like any other base raised to the integer 0.
    const PowerCase cases[] = {
        {raw_pow(sym("x"), num(1)), "Power Rule: x^1 = x", "Any expression to the power of 1 equals itself\nResult: x",
         sym("x")},
        {raw_pow(num(0), num(0)), "Power Rule: x^0 = 1", "Any expression to the power of 0 equals 1\nResult: 1", num(1)},
        {raw_pow(sym("y"), num(0)), "Power Rule: x^0 = 1", "Any expression to the power of 0 equals 1\nResult: 1", num(1)},
        {raw_pow(num(1), sym("y")), "Power Rule: 1^n = 1", "1 to any power equals 1\nResult: 1", num(1)},
    };
    for (const PowerCase& c : cases) {
        // On success, first is the rewritten expression and second is the step. The step's
        // expression is that same result, its rule is always "Power Rules", and it has no LaTeX.
        auto rewritten = explain_power_rules(c.input);
        ASSERT_TRUE(rewritten) << fmt_display(c.input);
        EXPECT_EQ(rewritten->first, c.result);
        EXPECT_EQ(rewritten->second.title, c.title);
        EXPECT_EQ(rewritten->second.description, c.description);
        EXPECT_EQ(rewritten->second.rule_applied, "Power Rules");
        EXPECT_EQ(rewritten->second.expression, c.result);
        EXPECT_FALSE(rewritten->second.latex);
    }
    // A float exponent does not count, nor does any other power.
    EXPECT_FALSE(explain_power_rules(raw_pow(sym("x"), flt(1.0))));
    EXPECT_FALSE(explain_power_rules(raw_pow(sym("x"), num(2))));
    EXPECT_FALSE(explain_power_rules(sym("x")));
    // An undefined base or exponent stays undefined, as the simplifier keeps it.
    EXPECT_FALSE(explain_power_rules(raw_pow(Expression::undefined(), num(0))));
    EXPECT_FALSE(explain_power_rules(raw_pow(num(1), constant(MathConstant::Undefined))));
}

TEST(ExplainPowerRules, FirstApplicablePowerInAProduct) {
    // In a product, only the first factor to which a power rule applies is rewritten. x^2 is
    // skipped, y^1 becomes y, and z^0 is left for a later pass.
    Expression e = raw_mul({raw_pow(sym("x"), num(2)), raw_pow(sym("y"), num(1)), raw_pow(sym("z"), num(0))});
    auto rewritten = explain_power_rules(e);
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->first, raw_mul({raw_pow(sym("x"), num(2)), sym("y"), raw_pow(sym("z"), num(0))}));
    EXPECT_EQ(rewritten->second.title, "Simplify Power in Product");
    EXPECT_EQ(rewritten->second.description, "Apply power rule in multiplication\nResult: x^2 * y * z^0");
    // A product with no factor that a power rule fits gives no result.
    EXPECT_FALSE(explain_power_rules(raw_mul({raw_pow(sym("x"), num(2)), sym("y")})));
}

TEST(ExplainSimplification, PowerInProductThenCoefficients) {
    // Two passes in order: y^1 loses its exponent inside the product, then the coefficients
    // multiply, 2 * 3 = 6, giving 6 * y.
    StepByStepExplanation explanation = explain_simplification(raw_mul({num(2), raw_pow(sym("y"), num(1)), num(3)}));
    EXPECT_EQ(titles(explanation), (std::vector<std::string>{"Given Expression", "Simplify Power in Product",
                                                             "Multiply Coefficients", "Final Simplified Form"}));
    EXPECT_EQ(explanation.steps[1].expression, raw_mul({num(2), sym("y"), num(3)}));
    const Step& coefficients = explanation.steps[2];
    EXPECT_EQ(coefficients.description, "Multiply numeric coefficients together\nResult: 6 * y");
    EXPECT_EQ(coefficients.rule_applied, "Coefficient Multiplication");
    EXPECT_EQ(coefficients.expression, raw_mul({num(6), sym("y")}));
    EXPECT_EQ(explanation.total_steps, 2u);
    EXPECT_EQ(explanation.steps[3].description, "Fully simplified: 6 * y");
}

TEST(ExplainSimplification, CoefficientsAlone) {
    EXPECT_EQ(explain_simplification(raw_mul({num(2), num(3)})).final_expression, num(6));
    // (-1) * (-1) = 1, and the coefficient 1 is dropped, leaving x alone or the product x*y.
    EXPECT_EQ(explain_simplification(raw_mul({num(-1), num(-1), sym("x")})).final_expression, sym("x"));
    EXPECT_EQ(explain_simplification(raw_mul({num(-1), num(-1), sym("x"), sym("y")})).final_expression,
              raw_mul({sym("x"), sym("y")}));
    // A one-factor product has nothing to multiply.
    EXPECT_TRUE(rewrite_titles(raw_mul({num(4)})).empty());
}

TEST(ExplainSimplification, PassesRepeatUntilNothingChanges) {
    // (x + x + 0)^1: the power goes, the like terms combine.
    Expression e = raw_pow(raw_add({sym("x"), sym("x"), num(0)}), num(1));
    StepByStepExplanation explanation = explain_simplification(e);
    EXPECT_EQ(titles(explanation), (std::vector<std::string>{"Given Expression", "Power Rule: x^1 = x",
                                                             "Combine Like Terms", "Final Simplified Form"}));
    EXPECT_EQ(explanation.final_expression, raw_mul({num(2), sym("x")}));
    // initial_expression keeps the input tree as given, with the ^1 still in place.
    EXPECT_EQ(explanation.initial_expression, e);
    EXPECT_EQ(explanation.total_steps, 2u);
}

TEST(ExplainSimplification, InputIsNotChanged) {
    Expression e = raw_add({sym("x"), sym("x")});
    // The structural text is compared before and after to show the explanation leaves its argument
    // untouched; the explanation itself is discarded.
    const std::string before = structural_text(e);
    explain_simplification(e);
    EXPECT_EQ(structural_text(e), before);
}

}  // namespace
}  // namespace zentrope
