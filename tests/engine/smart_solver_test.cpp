/*
 * Tests the step-by-step equation solver and the MathSolver facade on top of it: which route each
 * kind of equation takes (system, linear, quadratic, polynomial, matrix, PDE, constant, or a
 * notice), the exact titles and descriptions of the steps, and what the facade changes. Each
 * helper builds a fresh solver with the standard PDE route on every call. Results are compared as
 * describe text, so kind, order and exact number type all count. Most explanations are also
 * checked with expect_explanation_bookkeeping.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "algebra/solvers/math_solver.hpp"
#include "calculus/pde/pde_route.hpp"
#include "calculus/pde/separation_of_variables.hpp"
#include "solver_test_support.hpp"

namespace zentrope {
namespace {

using namespace testing;
using Titles = std::vector<std::string>;

// Returns the pair of result and explanation that the tests destructure; the variable defaults to
// x.
ExplainedResult explain(const Expression& equation, const char* variable = "x") {
    return SmartEquationSolver::new_(standard_pde_route()).solve_with_explanation(equation, Symbol::new_(variable));
}

// The facade result, which the tests below show differs from explain by simplifying solutions and
// reporting Partial roots as Multiple.
SolverResult facade(const Expression& equation, const char* variable = "x") {
    return MathSolver::new_(standard_pde_route()).solve(equation, Symbol::new_(variable));
}

// Step descriptions in step order, parallel to titles(), so the same index names the same step in
// both.
std::vector<std::string> descriptions(const StepByStepExplanation& explanation) {
    std::vector<std::string> out;
    for (const Step& step : explanation.steps) out.push_back(step.description);
    return out;
}

// ---- Routes ----

TEST(SmartSolver, SystemGoesThroughTheLinearSolver) {
    // Solved for x, the second symbol y makes this a system; the linear solver isolates x = -y.
    auto [result, explanation] = explain(parsed("x + y"));
    EXPECT_EQ(describe(result), single(neg(sym("y"))));
    // ASSERT stops the test here, before the steps are indexed, if the count is wrong.
    ASSERT_EQ(explanation.steps.size(), 7u);
    EXPECT_EQ(descriptions(explanation)[0], "Detected system of equations (multiple variables)");
    EXPECT_EQ(descriptions(explanation)[1], "Using system equation solver");
    // Index 2 is the first step of the linear solver itself, after the two routing steps.
    EXPECT_EQ(titles(explanation)[2], "Given Equation");
    expect_explanation_bookkeeping(explanation);
}

TEST(SmartSolver, LinearSevenSteps) {
    auto [result, explanation] = explain(parsed("2*x - 4"));
    // 2x - 4 = 0 gives x = 2, as an Integer and a Single result.
    EXPECT_EQ(describe(result), single(num(2)));
    EXPECT_EQ(explanation.steps.size(), 7u);
    EXPECT_EQ(descriptions(explanation)[0], "Detected linear equation (highest degree: 1)");
    EXPECT_EQ(descriptions(explanation)[1], "Using linear equation solver (isolation method)");
    expect_explanation_bookkeeping(explanation);
}

TEST(SmartSolver, QuadraticAndPolynomialRoutes) {
    // x^2 - 4 has the roots 2 and -2; only the kind is checked, not their order.
    auto [two, two_steps] = explain(parsed("x^2 - 4"));
    EXPECT_EQ(two.kind(), SolverResult::Kind::Multiple);
    EXPECT_EQ(descriptions(two_steps)[1], "Using quadratic equation solver (quadratic formula)");
    auto [three, three_steps] = explain(parsed("x^3 - 6*x^2 + 11*x - 6"));
    // The cubic factors as (x - 1)(x - 2)(x - 3), and the roots must come back in that order.
    EXPECT_EQ(describe(three), multiple({num(1), num(2), num(3)}));
    EXPECT_EQ(descriptions(three_steps)[1], "Using polynomial solver");
    expect_explanation_bookkeeping(three_steps);
}

TEST(SmartSolver, PolynomialsAreSolvedMultipliedOut) {
    // A product of sums classifies and solves by its true degree, with a step
    // that shows the sum of terms.
    auto [two, two_steps] = explain(parsed("x*(x - 3)"));
    // The roots of x^2 - 3x come in the order 3, 0; a different order fails this comparison.
    EXPECT_EQ(describe(two), multiple({num(3), num(0)}));
    EXPECT_EQ(descriptions(two_steps)[0], "Detected quadratic equation (highest degree: 2)");
    EXPECT_EQ(titles(two_steps)[2], "Expand");
    // The expanded form is printed with "+ -3 * x" rather than "- 3 * x".
    EXPECT_EQ(descriptions(two_steps)[2], "Multiplied out, the equation reads x^2 + -3 * x = 0");
    // The triple root is every root.
    EXPECT_EQ(describe(explain(parsed("(x - 2)^3")).first), multiple({num(2)}));
    // 2(x + 1) - 4 multiplies out to 2x - 2, a linear equation, so the result is Single, not
    // Multiple.
    EXPECT_EQ(describe(explain(parsed("2*(x + 1) - 4")).first), single(num(1)));
    // Degree 6 goes to the polynomial solver, not to a numerical notice.
    auto [six, six_steps] = explain(parsed("x^6 - 64"));
    EXPECT_EQ(six.kind(), SolverResult::Kind::Multiple);
    EXPECT_EQ(descriptions(six_steps)[0], "Detected polynomial equation (highest degree: 6)");
    EXPECT_EQ(descriptions(six_steps)[1], "Using polynomial solver");
    // Other symbols in the coefficients: a quadratic in x all the same.
    auto [symbolic, symbolic_steps] = explain(parsed("(x - a)*(x + a)"));
    EXPECT_EQ(symbolic.kind(), SolverResult::Kind::Multiple);
    EXPECT_EQ(descriptions(symbolic_steps)[1], "Using quadratic equation solver (quadratic formula)");
    // Multiplied out to a constant: decided as a constant.
    EXPECT_EQ(describe(explain(parsed("(x + 1)^2 - x^2 - 2*x")).first), kNoSolution);
    EXPECT_EQ(describe(explain(parsed("(x + 1)^2 - x^2 - 2*x - 1")).first), kInfiniteSolutions);
}

TEST(SmartSolver, MatrixRoute) {
    // A*X - B, built raw from matrix symbols so that the tree is used as written.
    Expression equation = raw_add({raw_mul({matrix_symbol("A"), matrix_symbol("X")}), neg(matrix_symbol("B"))});
    auto [result, explanation] = explain(equation, "X");
    EXPECT_EQ(result.kind(), SolverResult::Kind::Partial);  // X here is a scalar symbol
    // Only a Matrix-typed X matches the matrix symbol in the equation, so only this call reaches
    // the matrix route.
    auto [typed_result, typed_steps] = SmartEquationSolver::new_(standard_pde_route())
                                           .solve_with_explanation(equation, Symbol::typed("X", SymbolType::Matrix));
    EXPECT_EQ(typed_result.kind(), SolverResult::Kind::Single);
    EXPECT_EQ(descriptions(typed_steps)[1], "Using matrix equation solver (left/right division)");
}

// One notice route: the equation, every expected step title in order, and the description the last
// step must have.
struct NoticeCase {
    const char* label;
    Expression equation;
    Titles titles;
    std::string last;
};
// Lets gtest print a failing case by its label instead of dumping the struct's bytes.
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.label; }

class Notices : public ::testing::TestWithParam<NoticeCase> {};

// Routes without a solver find nothing, which proves nothing: no NoSolution.
TEST_P(Notices, ExplainAndReportNothingFound) {
    // The default variable x is solved for in every case.
    auto [result, explanation] = explain(GetParam().equation);
    // No route here may return NoSolution; each must give Partial with an empty root list.
    EXPECT_EQ(describe(result), partial({}));
    EXPECT_EQ(titles(explanation), GetParam().titles);
    EXPECT_EQ(descriptions(explanation).back(), GetParam().last);
    expect_explanation_bookkeeping(explanation);
}

// sin(x) is transcendental, x + x^-1 needs numerical methods, y' is taken as an ODE, partial_u is
// first checked as a PDE and then refused, and y alone is constant in x without being a constant.
INSTANTIATE_TEST_SUITE_P(
    SmartSolver, Notices,
    ::testing::Values(
        NoticeCase{"transcendental",
                   parsed("sin(x)"),
                   {"Equation Analysis", "Solver Selection", "Status"},
                   "This equation type is not yet fully implemented"},
        NoticeCase{"numerical",
                   parsed("x + x^-1"),
                   {"Equation Analysis", "Solver Selection", "Numerical Method Required", "Result"},
                   "No roots are reported; this does not mean that there are none."},
        NoticeCase{"ode",
                   sym("y'"),
                   {"Equation Analysis", "Solver Selection", "ODE Classification", "Status"},
                   "Differential equations are not solved here; no solution is reported."},
        NoticeCase{"not_a_pde",
                   sym("partial_u"),
                   {"Equation Analysis", "Solver Selection", "Equation Analysis"},
                   "This equation does not appear to be a PDE"},
        // Another variable: constant in x, but not a constant.
        NoticeCase{"other_variable_only",
                   sym("y"),
                   {"Equation Analysis", "Solver Selection", "Status"},
                   "This equation type is not yet fully implemented"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SmartSolver, NumericalNoticeClaimsNoMethodThatDoesNotRun) {
    // Solving for q checks that the notice names the variable it was given rather than x.
    auto [result, explanation] = explain(parsed("q + sin(q)"), "q");
    EXPECT_EQ(descriptions(explanation)[1], "No closed-form solver for this equation; numerical methods are not run");
    EXPECT_EQ(descriptions(explanation)[2],
              "This equation has no closed-form solver here; solving it for q requires numerical methods, which are "
              "not run.");
}

// ---- The PDE route ----

Expression heat_equation() {
    // ∂u/∂t − ∂²u/∂x² written with calls of pdiff: a sum in u, t and x.
    return raw_add({fn("pdiff", {sym("u"), sym("t")}), neg(fn("pdiff", {sym("u"), sym("x"), sym("x")}))});
}

TEST(SmartSolver, PdeRouteSolvesWithTheRegistry) {
    // Solving for u makes the pdiff calls partial derivatives of the dependent variable.
    auto [result, explanation] = explain(heat_equation(), "u");
    // The expected series is what solve_heat_equation_1d returns when called directly, with x
    // before t as pde_independent_variables orders them.
    Expression series = std::get<HeatSolution>(solve_heat_equation_1d(10, {Symbol::new_("x"), Symbol::new_("t")},
                                                                       num(1)))
                            .solution;
    EXPECT_EQ(describe(result), single(series));
    EXPECT_EQ(titles(explanation), (Titles{"Equation Analysis", "Solver Selection", "PDE Classification",
                                           "PDE Type Detected", "Solution Found", "General Solution"}));
    EXPECT_EQ(descriptions(explanation)[0], "Detected partial differential equation (contains partial derivatives)");
    EXPECT_EQ(descriptions(explanation)[3], "This is a Parabolic PDE");
    // rfind with start 0 returns 0 only when the description begins with this prefix.
    EXPECT_EQ(descriptions(explanation)[5].rfind("Solution: A_1 * ", 0), 0u);
    expect_explanation_bookkeeping(explanation);
}

TEST(SmartSolver, PdeRouteReportsTheRegistryError) {
    // Three independent variables, none named x: parabolic, and the heat solver needs two.
    Expression equation = raw_add({fn("pdiff", {sym("u"), sym("a")}), sym("b"), sym("c")});
    // The route still classifies the equation but the registry has no solver for it, so the result
    // is Partial with no roots.
    auto [result, explanation] = explain(equation, "u");
    EXPECT_EQ(describe(result), partial({}));
    // The last step quotes the registry's error in its debug text.
    EXPECT_EQ(descriptions(explanation).back(), "PDE solving: NoSolverAvailable { pde_type: Parabolic }");
    // One independent variable: the classification error is only shown by the registry's step.
    auto [single_result, single_steps] = explain(raw_add({fn("pdiff", {sym("u"), sym("t")}), num(1)}), "u");
    EXPECT_EQ(titles(single_steps), (Titles{"Equation Analysis", "Solver Selection", "PDE Classification",
                                            "Solver Status"}));
    EXPECT_EQ(descriptions(single_steps).back(),
              "PDE solving: ClassificationFailed { reason: \"Only second-order PDEs can be classified by type\" }");
}

// Solving for the result alone builds no step and gives the explained result.
TEST(SmartSolver, WithoutStepsTheResultIsTheSame) {
    // One solver serves every equation below, so any state kept between calls would show up as a
    // mismatch.
    const SmartEquationSolver solver = SmartEquationSolver::new_(standard_pde_route());
    auto same_without_steps = [&](const Expression& equation, const Symbol& variable) {
        // StepSink::null() discards steps; the result must equal the one produced alongside the
        // explanation.
        EXPECT_EQ(describe(solver.solve(equation, variable, StepSink::null())),
                  describe(solver.solve_with_explanation(equation, variable).first));
    };
    // The list spans linear and symbolic linear, quadratic with float coefficients, cubics,
    // repeated roots, degrees 4 to 7 with roots only partly found, the numerical and
    // transcendental notices, and constants.
    for (const char* text : {"2*x - 4", "a*x + b", "0*x + y", "x^2 - 5*x + 6", "x^2 + y", "x^2 - 2.0", "x^3 - 8",
                             "(2*x - 8)^2*(x - 5)", "x^3 - 2.5*x", "x^3 + a*x - a - 1", "x^4 + x + 1", "x^5 - x - 1",
                             "(x - 1)*(x^6 + 1)", "x + x^-1", "sin(x)", "x - x", "3"}) {
        // Each failure then reports which equation text it came from.
        SCOPED_TRACE(text);
        same_without_steps(parsed(text), x_symbol());
    }
    same_without_steps(heat_equation(), Symbol::new_("u"));
    same_without_steps(raw_add({raw_mul({matrix_symbol("A"), matrix_symbol("X")}), neg(matrix_symbol("B"))}),
                       Symbol::typed("X", SymbolType::Matrix));
}

// The dependent variable is left out; t and time go last, after the remaining names in
// alphabetical order.
TEST(PdeIndependentVariables, ByNameWithTimeLast) {
    auto names = [](const Expression& e, const char* dependent) {
        std::vector<std::string> out;
        for (const Symbol& s : pde_independent_variables(e, Symbol::new_(dependent))) out.emplace_back(s.text());
        return out;
    };
    EXPECT_EQ(names(heat_equation(), "u"), (std::vector<std::string>{"x", "t"}));
    // time*y + x*u + w: u is dependent, so w, x and y sort first and time goes after them.
    Expression mixed = raw_add({raw_mul({sym("time"), sym("y")}), raw_mul({sym("x"), sym("u")}), sym("w")});
    EXPECT_EQ(names(mixed, "u"), (std::vector<std::string>{"w", "x", "y", "time"}));
}

// ---- Constant equations ----

struct ConstantCase {
    // The case label, used as the test name.
    const char* label;
    Expression equation;
    // describe text of the expected result.
    std::string result;
    // The expected description of the last step.
    std::string status;
};
void PrintTo(const ConstantCase& c, std::ostream* os) { *os << c.label; }

class ConstantEquations : public ::testing::TestWithParam<ConstantCase> {};

TEST_P(ConstantEquations, ZeroHoldsAlwaysOtherConstantsNever) {
    // A constant equation always takes the same three steps, with no solver steps in between.
    auto [result, explanation] = explain(GetParam().equation);
    EXPECT_EQ(describe(result), GetParam().result);
    EXPECT_EQ(titles(explanation), (Titles{"Equation Analysis", "Solver Selection", "Status"}));
    EXPECT_EQ(descriptions(explanation)[0], "Detected constant equation (no variables)");
    EXPECT_EQ(descriptions(explanation).back(), GetParam().status);
}

// unsimplified_zero shows the raw sum x + (-x) is reduced before being decided; tiny_float shows
// no tolerance; pi - 3 and sin(1) are non-zero constants printed in the solver's own form.
INSTANTIATE_TEST_SUITE_P(
    SmartSolver, ConstantEquations,
    ::testing::Values(
        ConstantCase{"zero", parsed("x - x"), kInfiniteSolutions,
                     "The equation reduces to 0 = 0, which holds for every value of x"},
        ConstantCase{"unsimplified_zero", raw_add({sym("x"), neg(sym("x"))}), kInfiniteSolutions,
                     "The equation reduces to 0 = 0, which holds for every value of x"},
        ConstantCase{"float_zero", flt(0.0), kInfiniteSolutions,
                     "The equation reduces to 0 = 0, which holds for every value of x"},
        ConstantCase{"five", num(5), kNoSolution, "The equation reduces to 5 = 0, which holds for no value of x"},
        // No tolerance: 1e-12 is not 0.
        ConstantCase{"tiny_float", flt(1e-12), kNoSolution,
                     "The equation reduces to 0.000000000001 = 0, which holds for no value of x"},
        ConstantCase{"pi_minus_three", parsed("pi - 3"), kNoSolution,
                     "The equation reduces to -3 + Pi = 0, which holds for no value of x"},
        ConstantCase{"transcendental_constant", parsed("sin(1)"), kNoSolution,
                     "The equation reduces to sin(1) = 0, which holds for no value of x"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SmartSolver, UndecidedConstantsTakeTheOrdinaryRoutes) {
    // undefined = 0 holds for no value; it is not claimed to be a non-zero constant.
    auto [result, explanation] = explain(Expression::undefined());
    // Undefined is not decided as a constant, so it falls to the not-implemented route with no
    // roots.
    EXPECT_EQ(describe(result), partial({}));
    EXPECT_EQ(descriptions(explanation).back(), "This equation type is not yet fully implemented");
}

// ---- The facade ----

TEST(MathSolver, RelationsAndBareExpressions) {
    // The facade takes either a relation or a bare expression, which is read as expression = 0.
    Expression x = sym("x");
    EXPECT_EQ(describe(facade(relation(x, RelationType::Equal, num(3)))), single(num(3)));
    EXPECT_EQ(describe(facade(parsed("x - 3"))), single(num(3)));
    EXPECT_EQ(describe(facade(parsed("2*x - 4"))), single(num(2)));
    // 3x - 1 = 0 gives the exact Rational 1/3, not a Float.
    EXPECT_EQ(describe(facade(parsed("3*x - 1"))), single(ratio(1, 3)));
    // x = x reduces to 0 = 0, so every x solves it.
    EXPECT_EQ(describe(facade(relation(x, RelationType::Equal, x))), kInfiniteSolutions);
    EXPECT_EQ(describe(facade(relation(num(1), RelationType::Equal, num(2)))), kNoSolution);
    // x^2 = 9 gives the roots in the order 3, -3.
    EXPECT_EQ(describe(facade(relation(parsed("x^2"), RelationType::Equal, num(9)))), multiple({num(3), num(-3)}));
}

TEST(MathSolver, OnlyEquationsAreSolved) {
    // Every relation type but Equal: the facade reports no solution and non_equation_relation
    // returns that same type.
    for (RelationType type : {RelationType::NotEqual, RelationType::Less, RelationType::LessEqual,
                              RelationType::Greater, RelationType::GreaterEqual, RelationType::Approximate,
                              RelationType::Similar, RelationType::Proportional, RelationType::Congruent}) {
        Expression inequality = relation(sym("x"), type, num(3));
        EXPECT_EQ(describe(facade(inequality)), kNoSolution);
        EXPECT_EQ(non_equation_relation(inequality), type);
    }
    // Equal and a bare expression are both equations, so non_equation_relation gives nothing.
    EXPECT_FALSE(non_equation_relation(relation(sym("x"), RelationType::Equal, num(3))));
    EXPECT_FALSE(non_equation_relation(sym("x")));
    const MathSolver solver = MathSolver::new_(standard_pde_route());
    auto [result, explanation] =
        solver.solve_with_explanation(relation(sym("x"), RelationType::Less, num(3)), x_symbol());
    // With the explanation, the refusal takes exactly three steps that name the relation by its
    // symbol.
    EXPECT_EQ(descriptions(explanation),
              (std::vector<std::string>{"Detected a relation with <, not an equation",
                                        "No solver: only equations (=) are solved, not relations with <",
                                        "No solution is reported for a relation other than equality"}));
    expect_explanation_bookkeeping(explanation);
    // The refusal names NotEqual by its symbol, written here as escaped bytes.
    EXPECT_EQ(relation_refusal(RelationType::NotEqual),
              "only equations (=) are solved, not relations with \xE2\x89\xA0");
}

TEST(MathSolver, PartialRootsComeBackAsMultiple) {
    // (x - 1)(x^4 + x + 1): only the root 1 is found.
    EXPECT_EQ(describe(explain(parsed("(x - 1)*(x^4 + x + 1)")).first), partial({num(1)}));
    // The facade reports the same single found root, but as Multiple instead of Partial.
    EXPECT_EQ(describe(facade(parsed("(x - 1)*(x^4 + x + 1)"))), multiple({num(1)}));
}

TEST(MathSolver, SolutionsAreSimplified) {
    // The linear route leaves a symbolic quotient as a fraction call; the facade simplifies it.
    auto [raw, steps] = explain(parsed("a*x + b"));
    SolverResult simplified = facade(parsed("a*x + b"));
    // std::get throws if the route's result is not Single, which fails the test.
    const Expression& route = std::get<SolverResult::Single>(raw.value).solution;
    // The facade's solution must equal the route's solution once simplified.
    EXPECT_EQ(describe(simplified), single(route.simplify()));
}

}  // namespace
}  // namespace zentrope
