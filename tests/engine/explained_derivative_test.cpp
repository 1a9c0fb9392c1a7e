// The explained derivative: every field of the steps of each branch, the
// LaTeX fallbacks on trees past the formatter's limits, and results that
// match `derivative`.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calculus/derivatives/derivative.hpp"
#include "calculus/derivatives/explained_derivative.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {

using testing::constant;
using testing::flt;
using testing::fn;
using testing::num;
using testing::raw_add;
using testing::raw_mul;
using testing::raw_pow;
using testing::sym;

// Tests derivative_with_steps with respect to the scalar symbol x. For each branch it checks the
// title, description, rule name and LaTeX of every step. The branches are constant, the variable,
// another symbol, sum, quotient, power, general power, chain rule, other calls, the general
// product and general differentiation. Most tests also check that final_expression equals what
// derivative returns. expect_steps compares the four text fields step by step, and latex_of_steps
// lists only the LaTeX. The last test nests sin over 1100 levels, past the LaTeX formatter's
// depth, and checks that the steps fall back to short fixed LaTeX labels while the plain texts
// still render.
const Symbol x = Symbol::new_("x");

// (title, description, rule, latex) of one step; latex "-" for none.
struct StepText {
    // Expected texts of one step. latex holds "-" where the step must have no LaTeX.
    std::string title, description, rule, latex;
};

void expect_steps(const StepByStepExplanation& explanation, const std::vector<StepText>& expected) {
    // The size is asserted first so that indexing both vectors below stays in range. SCOPED_TRACE
    // tags each failure with the step's index and its actual title.
    ASSERT_EQ(explanation.steps.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Step& step = explanation.steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + " " + step.title);
        EXPECT_EQ(step.title, expected[i].title);
        EXPECT_EQ(step.description, expected[i].description);
        EXPECT_EQ(step.rule_applied, expected[i].rule);
        EXPECT_EQ(step.latex.value_or("-"), expected[i].latex);
    }
}

TEST(ExplainedDerivative, ConstantVariableAndOtherSymbol) {
    StepByStepExplanation seven = derivative_with_steps(num(7), x);
    // A constant takes four steps. The "Custom" step carries no LaTeX, and the result step names
    // the rule that was used.
    expect_steps(seven, {
                            {"Find Derivative of 7", "Differentiate 7 with respect to x", "Initial", "7"},
                            {"Identify Constant", "7 is a constant (does not depend on x)", "Identification", "7"},
                            {"Derivative of Constant", "The derivative of a constant is zero.\nd/dx(7) = 0", "Custom",
                             "-"},
                            {"Result", "0", "Constant Rule", "0"},
                        });
    EXPECT_EQ(seven.rules_used, std::vector<std::string>{"Differentiation"});
    // Unlike the simplification, total_steps here equals the full number of steps, including the
    // opening one.
    EXPECT_EQ(seven.total_steps, 4u);
    EXPECT_EQ(seven.initial_expression, num(7));
    EXPECT_EQ(seven.final_expression, num(0));
    EXPECT_EQ(seven.steps[1].expression, num(7));
    // The third step already holds the derivative 0 as its expression.
    EXPECT_EQ(seven.steps[2].expression, num(0));

    StepByStepExplanation variable = derivative_with_steps(sym("x"), x);
    expect_steps(variable,
                 {
                     {"Find Derivative of x", "Differentiate x with respect to x", "Initial", "x"},
                     {"Differentiate Variable", "Differentiating x with respect to itself", "Identification", "x"},
                     {"Derivative of Variable", "The derivative of x with respect to x is 1.\nd/dx(x) = 1", "Custom",
                      "-"},
                     {"Result", "1", "Variable Rule", "1"},
                 });
    EXPECT_EQ(variable.final_expression, num(1));

    StepByStepExplanation other = derivative_with_steps(sym("y"), x);
    // A symbol other than x skips the custom step, so its explanation has three steps.
    expect_steps(other, {
                            {"Find Derivative of y", "Differentiate y with respect to x", "Initial", "y"},
                            {"Different Variable", "y does not depend on x (treating as constant)", "Identification",
                             "y"},
                            {"Result", "0", "Constant Rule", "0"},
                        });
    EXPECT_EQ(other.total_steps, 3u);
    // A matrix-typed x is another symbol than the scalar x.
    EXPECT_EQ(derivative_with_steps(testing::matrix_symbol("x"), x).steps[1].title, "Different Variable");
}

TEST(ExplainedDerivative, SumStepsPerTermInStoredOrder) {
    // Expression::add fixes the order of the terms, and the per-term steps follow that stored
    // order: x^2 first, then sin(x). The final sum is displayed as cos(x) + 2 * x.
    Expression e = Expression::add({Expression::pow(sym("x"), num(2)), fn("sin", {sym("x")})});
    StepByStepExplanation explanation = derivative_with_steps(e, x);
    ASSERT_EQ(explanation.steps.size(), 6u);
    EXPECT_EQ(explanation.steps[1].description, "Function is a sum of 2 terms");
    EXPECT_EQ(explanation.steps[3].title, "Differentiate Term 1");
    EXPECT_EQ(explanation.steps[3].description, "d/dx(x^2) = 2 * x");
    EXPECT_EQ(explanation.steps[3].rule_applied, "Term 1 Derivative");
    EXPECT_EQ(explanation.steps[4].description, "d/dx(sin(x)) = cos(x)");
    EXPECT_EQ(explanation.steps[4].rule_applied, "Term 2 Derivative");
    EXPECT_EQ(explanation.steps[5].description, "Add all derivatives: cos(x) + 2 * x");
    EXPECT_EQ(explanation.final_expression, derivative(e, x));
}

TEST(ExplainedDerivative, QuotientRule) {
    Expression e = Expression::div(sym("x"), Expression::add({sym("x"), num(1)}));
    StepByStepExplanation explanation = derivative_with_steps(e, x);
    // With f = x and g = 1 + x, f'*g - f*g' = 1*(1 + x) - x*1 = 1. The result 1/(1 + x)^2 is shown
    // as (1 + x)^(-2).
    expect_steps(explanation,
                 {
                     {"Find Derivative of x / (1 + x)", "Differentiate x / (1 + x) with respect to x", "Initial",
                      "\\frac{x}{1 + x}"},
                     {"Identify Quotient", "Numerator: x\nDenominator: 1 + x", "Identification", "\\frac{x}{1 + x}"},
                     {"Quotient Rule",
                      "Apply quotient rule: d/dx(u/v) = (u'*v - u*v') / v^2\nNumerator: x\nDenominator: 1 + x",
                      "Custom", "-"},
                     {"State Quotient Rule", "d/dx[f/g] = (f'*g - f*g') / g^2", "Quotient Rule",
                      "\\frac{f' \\cdot g - f \\cdot g'}{g^2}"},
                     {"Differentiate Numerator", "f'(x) = 1", "Numerator Derivative", "1"},
                     {"Differentiate Denominator", "g'(x) = 1", "Denominator Derivative", "1"},
                     {"Apply Quotient Rule Formula", "(f'*g - f*g') = 1", "Numerator Calculation", "1"},
                     {"Simplify", "Result: (1 + x)^(-2)", "Quotient Rule Application",
                      "\\left(1 + x\\right)^{-2}"},
                 });
    EXPECT_EQ(explanation.final_expression, Expression::pow(Expression::add({sym("x"), num(1)}), num(-2)));
    EXPECT_EQ(explanation.steps[1].expression, e);
}

TEST(ExplainedDerivative, PowerRuleForEveryExponentFreeOfTheVariable) {
    StepByStepExplanation cube = derivative_with_steps(Expression::pow(sym("x"), num(3)), x);
    ASSERT_EQ(cube.steps.size(), 5u);
    EXPECT_EQ(cube.steps[1].description, "Function is a power: x^3");
    // The Simplify text is n*x^(n-1) with the new exponent bracketed. For n = 3 that is 3*x^(2);
    // for n = 1/2 it is 1/2*x^(-1/2).
    EXPECT_EQ(cube.steps[2].description, "Apply power rule: d/dx(x^n) = n*x^(n-1)\nFor x^3, we have n = 3");
    EXPECT_EQ(cube.steps[4].title, "Simplify");
    EXPECT_EQ(cube.steps[4].description, "3*x^(2)");
    EXPECT_EQ(cube.steps[4].rule_applied, "Simplification");
    EXPECT_EQ(cube.final_expression, derivative(Expression::pow(sym("x"), num(3)), x));

    Expression root = Expression::pow(sym("x"), *Expression::rational(1, 2));
    EXPECT_EQ(derivative_with_steps(root, x).steps[4].description, "1/2*x^(-1/2)");
    // An exponent that is a sum is bracketed wherever the text would read otherwise.
    Expression shifted = Expression::pow(sym("x"), Expression::add({sym("y"), num(1)}));
    StepByStepExplanation explanation = derivative_with_steps(shifted, x);
    EXPECT_EQ(explanation.steps[1].description, "Function is a power: x^(1 + y)");
    // With n = 1 + y, n - 1 simplifies to y, and the sum n is bracketed as the leading factor.
    EXPECT_EQ(explanation.steps[4].description, "(1 + y)*x^(y)");
    // An exponent holding the variable takes the general power rule.
    Expression self_power = Expression::pow(sym("x"), sym("x"));
    StepByStepExplanation general = derivative_with_steps(self_power, x);
    // x^x has the variable in its exponent, so it goes to the general power rule in a single step.
    ASSERT_EQ(general.steps.size(), 2u);
    EXPECT_EQ(general.steps[1].title, "Apply General Power Rule");
    EXPECT_EQ(general.final_expression, derivative(self_power, x));
}

TEST(ExplainedDerivative, ChainRuleShowsTheOuterDerivativeInU) {
    Expression e = fn("sin", {Expression::pow(sym("x"), num(2))});
    StepByStepExplanation explanation = derivative_with_steps(e, x);
    // Seven steps. The outer derivative is first stated in u and then evaluated at the inner
    // function, and the final step multiplies it by the inner derivative 2 * x.
    ASSERT_EQ(explanation.steps.size(), 7u);
    EXPECT_EQ(explanation.steps[1].description, "Outer function: sin(u)\nInner function: u = x^2");
    EXPECT_EQ(explanation.steps[2].description,
              "Apply chain rule: d/dx(f(g(x))) = f'(g(x)) * g'(x)\nOuter function: sin\nInner function: x^2");
    EXPECT_EQ(explanation.steps[4].description, "d/du[sin(u)] = cos(u)\nEvaluated at u = x^2: cos(x^2)");
    EXPECT_EQ(explanation.steps[4].expression, fn("cos", {Expression::pow(sym("x"), num(2))}));
    EXPECT_EQ(explanation.steps[5].description, "d/dx[x^2] = 2 * x");
    EXPECT_EQ(explanation.steps[6].description, "Result: 2 * x * cos(x^2)");
    EXPECT_EQ(explanation.final_expression, derivative(e, x));
}

TEST(ExplainedDerivative, CallsWithoutAChainRuleTakeOneStep) {
    // Two arguments, or one argument that is not the variable under a name
    // without a derivative rule: `derivative` keeps the call unevaluated.
    for (const Expression& e : {fn("f", {sym("x"), sym("y")}), fn("f", {Expression::pow(sym("x"), num(2))}),
                                fn("g", {})}) {
        StepByStepExplanation explanation = derivative_with_steps(e, x);
        ASSERT_EQ(explanation.steps.size(), 2u);
        EXPECT_EQ(explanation.steps[1].title, "Apply Function Derivative");
        EXPECT_EQ(explanation.steps[1].rule_applied, "Function Derivative");
        EXPECT_EQ(explanation.final_expression, derivative(e, x));
    }
    // f(x) itself: the chain rule with the unevaluated f'.
    EXPECT_EQ(derivative_with_steps(fn("gamma", {sym("x")}), x).steps.size(), 7u);
}

TEST(ExplainedDerivative, SingleStepBranches) {
    Expression three = Expression::mul({sym("x"), sym("y"), fn("sin", {sym("x")})});
    // A product of three factors takes the general product rule in a single step.
    StepByStepExplanation product = derivative_with_steps(three, x);
    ASSERT_EQ(product.steps.size(), 2u);
    EXPECT_EQ(product.steps[1].title, "Apply General Product Rule");
    EXPECT_EQ(product.final_expression, derivative(three, x));

    // The result of differentiating f(x) is differentiated again, which falls to the general
    // branch with one step.
    Expression node = derivative(fn("f", {sym("x")}), x);
    StepByStepExplanation general = derivative_with_steps(node, x);
    ASSERT_EQ(general.steps.size(), 2u);
    EXPECT_EQ(general.steps[1].title, "Compute Derivative");
    EXPECT_EQ(general.steps[1].rule_applied, "General Differentiation");
    EXPECT_EQ(general.final_expression, derivative(node, x));
}

TEST(ExplainedDerivative, UndefinedStaysUndefined) {
    // Undefined, a NaN float and Expression::undefined() are not identified as constants. Each
    // gives two steps, and its result has the same structural text as the input.
    for (const Expression& e : {constant(MathConstant::Undefined), flt(std::nan("")), Expression::undefined()}) {
        StepByStepExplanation explanation = derivative_with_steps(e, x);
        ASSERT_EQ(explanation.steps.size(), 2u);
        EXPECT_NE(explanation.steps[1].title, "Identify Constant");
        EXPECT_TRUE(same_structural_text(explanation.final_expression, e));
    }
}

// ---- LaTeX fallbacks on trees past the formatter's depth limit ----

// sin(sin(…(y)…)), deeper than the LaTeX formatter goes.
Expression too_deep() {
    Expression e = sym("y");
    // The innermost argument is y, so this tree does not depend on x.
    for (int i = 0; i < 1100; ++i) e = fn("sin", {e});
    return e;
}

std::vector<std::string> latex_of_steps(const Expression& e) {
    std::vector<std::string> out;
    // Missing LaTeX is recorded as "-", as in expect_steps.
    for (const Step& step : derivative_with_steps(e, x).steps) out.push_back(step.latex.value_or("-"));
    return out;
}

TEST(ExplainedDerivative, LatexFallbacksWhereTheFormatterFails) {
    // Adding x keeps the argument dependent on x, so the chain and product branches run rather
    // than the constant branch.
    const Expression inner = raw_add({sym("x"), too_deep()});  // contains x, too deep to render
    const Expression s = fn("sin", {inner}), c = fn("cos", {inner});
    using Texts = std::vector<std::string>;
    // Where the formatter cannot render a subtree, a step's LaTeX becomes a fixed label such as
    // "f(x)", "sum", "term" or "result". The "Custom" steps still have none.
    EXPECT_EQ(latex_of_steps(raw_add({s, sym("x")})), (Texts{"f(x)", "sum", "sum", "term", "1", "result"}));
    EXPECT_EQ(latex_of_steps(raw_mul({s, c})),
              (Texts{"f(x)", "f*g", "-", "f' \\cdot g + f \\cdot g'", "f'", "g'", "result"}));
    EXPECT_EQ(latex_of_steps(raw_mul({s, raw_pow(raw_add({c, sym("x")}), num(-1))})),
              (Texts{"f(x)", "\\frac{f}{g}", "-", "\\frac{f' \\cdot g - f \\cdot g'}{g^2}", "f'", "g'", "result_num",
                     "result"}));
    // The deep exponent does not contain x, so the power rule runs, with "x^n" and "n \cdot
    // x^{n-1}" as its labels.
    EXPECT_EQ(latex_of_steps(raw_pow(sym("x"), too_deep())), (Texts{"f(x)", "x^n", "-", "n \\cdot x^{n-1}", "result"}));
    EXPECT_EQ(latex_of_steps(fn("sin", {s})),
              (Texts{"f(x)", "f(g(x))", "-", "f'(g(x)) \\cdot g'(x)", "f'(u)", "g'(x)", "result"}));
    // The three-factor product shows only its opening and result steps.
    EXPECT_EQ(latex_of_steps(raw_mul({sym("x"), sym("y"), s})), (Texts{"f(x)", "result"}));
    // The plain texts never fail: the last step still shows the derivative.
    StepByStepExplanation explanation = derivative_with_steps(fn("sin", {s}), x);
    // Even where every LaTeX field fell back, the final expression still matches derivative.
    EXPECT_EQ(explanation.final_expression, derivative(fn("sin", {s}), x));
}

}  // namespace
}  // namespace zentrope
