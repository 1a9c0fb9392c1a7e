/*
 * Tests LinearSolver::solve_with_explanation on expressions read as "expression = 0", in x or in
 * another symbol. Each case checks the described result (one solution, infinitely many, none, or
 * partial) and the titles and texts of the explanation's steps. A last test covers the helpers
 * flatten_sum_terms, negate_expression and linear_solution. Cases are either parsed from text or
 * built with raw constructors, so unsimplified forms such as 0·x + 5 reach the solver as written.
 */
#include <gtest/gtest.h>

#include <limits>

#include "algebra/solvers/linear_solver.hpp"
#include "solver_test_support.hpp"

namespace zentrope {
namespace {

using namespace testing;

// Parameterized over SolveCase; case_label in the instantiation gives each case its name.
class LinearResults : public ::testing::TestWithParam<SolveCase> {};

TEST_P(LinearResults, Solve) {
    // x_symbol() is the variable the parsed "x" is compared against.
    auto [result, explanation] = LinearSolver::solve_with_explanation(GetParam().equation, x_symbol());
    EXPECT_EQ(describe(result), GetParam().result);
    // Applies the shared checks of solver_test_support to every case's explanation.
    expect_explanation_bookkeeping(explanation);
}

// The expected form of a quotient the solver leaves undivided: a call "fraction" of numerator and
// denominator. Float and symbolic coefficients give this form, while exact integers and rationals
// are divided.
Expression fraction(Expression n, Expression d) { return fn("fraction", {std::move(n), std::move(d)}); }

// Worked values: 3x − 1 gives 1/3, and (1/2)·x − 3 gives 6. 2x minus the big integer gives its
// exact half. −x + INT64_MIN gives INT64_MIN. a·x + b gives −(b/a), and x + y gives −y. The two
// 0·x cases are built raw so the zero term stays explicit. Both 0·x + 5 and 0·x + 1e-12 have no
// solution. Forms whose coefficient or rest still holds x give partial with no values.
INSTANTIATE_TEST_SUITE_P(
    Linear, LinearResults,
    ::testing::Values(
        SolveCase{"integer_quotient", parsed("2*x - 4"), single(num(2))},
        SolveCase{"rational_quotient", parsed("3*x - 1"), single(ratio(1, 3))},
        SolveCase{"rational_coefficient", raw_add({raw_mul({ratio(1, 2), sym("x")}), num(-3)}), single(num(6))},
        // Floats are not divided.
        SolveCase{"float_coefficient", parsed("2.5*x - 5"), single(fraction(num(5), flt(2.5)))},
        SolveCase{"symbolic", parsed("a*x + b"), single(neg(fraction(sym("b"), sym("a"))))},
        SolveCase{"other_variable", parsed("x + y"), single(neg(sym("y")))},
        // Exact integers beyond 64 bits divide exactly too.
        SolveCase{"big_integer", raw_add({raw_mul({num(2), sym("x")}), big("-2361183241434822606848")}),
                   single(big("1180591620717411303424"))},
        SolveCase{"least_integer",
                  raw_add({raw_mul({num(-1), sym("x")}), num(std::numeric_limits<std::int64_t>::min())}),
                   single(num(std::numeric_limits<std::int64_t>::min()))},
        // A coefficient of 1e-12 is a coefficient: no tolerance turns it into 0.
        SolveCase{"tiny_float_coefficient", raw_add({raw_mul({flt(1e-12), sym("x")}), num(-1)}),
                   single(fraction(num(1), flt(1e-12)))},
        // Like terms keep their product nested, 5·(x·y): its factors still count.
        SolveCase{"nested_like_terms", parsed("2*x*y + 3*x*y - 5"), single(fraction(num(5), parsed("5*y")))},
        SolveCase{"always_true", parsed("x - x"), kInfiniteSolutions},
        SolveCase{"contradiction", raw_add({raw_mul({num(0), sym("x")}), num(5)}), kNoSolution},
        SolveCase{"tiny_constant_is_no_zero", raw_add({raw_mul({num(0), sym("x")}), flt(1e-12)}), kNoSolution},
        // What cannot be isolated is neither solved nor ruled out.
        SolveCase{"power_is_not_isolated", parsed("x^(1/2) - 2"), partial({})},
        SolveCase{"coefficient_holds_x", parsed("x*abs(x) - 1"), partial({})},
        SolveCase{"rest_holds_x", parsed("x*y + x^2"), partial({})}),
    case_label);

// A solvable case yields exactly five steps whose texts name the given variable p. Every step's
// expression is the integer 0 and no step is marked latex, so the steps carry text only.
TEST(LinearSolver, FiveStepsNameTheVariable) {
    Symbol p = Symbol::new_("p");
    auto [result, explanation] = LinearSolver::solve_with_explanation(parsed("2*p - 4"), p);
    EXPECT_EQ(describe(result), single(num(2)));
    EXPECT_EQ(titles(explanation),
              (std::vector<std::string>{"Given Equation", "Strategy", "Identify Form", "Calculate", "Solution"}));
    // "Given Equation" prints the canonical order "-4 + 2 * p". "Identify Form" rewrites it as a·p
    // + b, and "Calculate" shows −(b) ÷ a with its value, here −(−4) ÷ 2 = 2.
    EXPECT_EQ(description_of(explanation, "Given Equation"), "We need to solve: -4 + 2 * p = 0");
    EXPECT_EQ(description_of(explanation, "Strategy"), "Isolate p using inverse operations");
    EXPECT_EQ(description_of(explanation, "Identify Form"), "This has form: 2·p + -4 = 0");
    EXPECT_EQ(description_of(explanation, "Calculate"), "p = -(-4) ÷ 2 = 2");
    EXPECT_EQ(description_of(explanation, "Solution"), "p = 2");
    for (const Step& step : explanation.steps) {
        EXPECT_TRUE(step.expression.is_integer(0));
        EXPECT_FALSE(step.latex);
    }
}

// In the degenerate cases the step texts write "x" even though the variable is p; the test pins
// this text as it is.
TEST(LinearSolver, DegenerateStepsWriteTheLetterX) {
    Symbol p = Symbol::new_("p");
    auto [always, always_steps] = LinearSolver::solve_with_explanation(parsed("p - p"), p);
    EXPECT_EQ(titles(always_steps), (std::vector<std::string>{"Special Case", "Result"}));
    EXPECT_EQ(description_of(always_steps, "Special Case"), "0x + 0 = 0 is always true");
    EXPECT_EQ(description_of(always_steps, "Result"), "Infinite solutions - any value of x works");

    Expression zero_p_plus_5 = raw_add({raw_mul({num(0), sym("p")}), num(5)});
    auto [never, never_steps] = LinearSolver::solve_with_explanation(zero_p_plus_5, p);
    EXPECT_EQ(titles(never_steps), (std::vector<std::string>{"Special Case", "Contradiction"}));
    EXPECT_EQ(description_of(never_steps, "Special Case"), "0x + 5 = 0 means 5 = 0");
    EXPECT_EQ(description_of(never_steps, "Contradiction"), "But 5 ≠ 0, so no solution exists");

    // 0·p + c = 0 holds for every p when c = 0: no contradiction is claimed.
    Expression zero_p_plus_c = raw_add({raw_mul({num(0), sym("p")}), sym("c")});
    auto [depends, depends_steps] = LinearSolver::solve_with_explanation(zero_p_plus_c, p);
    EXPECT_EQ(describe(depends), partial({}));
    EXPECT_EQ(titles(depends_steps), (std::vector<std::string>{"Special Case", "Condition"}));
    EXPECT_EQ(description_of(depends_steps, "Condition"), "Every x solves it where c = 0, and none elsewhere");
}

// Once the square root keeps x in the equation, the explanation stops after two steps. "Cannot
// Isolate" quotes the equation in canonical order.
TEST(LinearSolver, WhatStillHoldsTheVariableIsNotCalledAContradiction) {
    auto [result, explanation] = LinearSolver::solve_with_explanation(parsed("x^(1/2) - 2"), x_symbol());
    EXPECT_EQ(describe(result), partial({}));
    EXPECT_EQ(titles(explanation), (std::vector<std::string>{"Given Equation", "Cannot Isolate"}));
    EXPECT_EQ(description_of(explanation, "Cannot Isolate"),
              "Cannot isolate x with inverse operations: -2 + x^(1/2) still contains x");
}

// flatten_sum_terms unrolls nested sums left to right, and a non-sum comes back as its only term.
TEST(LinearSolver, Helpers) {
    EXPECT_EQ(flatten_sum_terms(raw_add({sym("a"), raw_add({sym("b"), raw_add({sym("c")})}), sym("d")})),
              (ExprList{sym("a"), sym("b"), sym("c"), sym("d")}));
    EXPECT_EQ(flatten_sum_terms(sym("a")), ExprList{sym("a")});

    // −INT64_MIN does not fit in 64 bits, so negating it yields the big integer
    // 9223372036854775808.
    EXPECT_EQ(structural_text(negate_expression(num(std::numeric_limits<std::int64_t>::min()))),
              structural_text(big("9223372036854775808")));
    EXPECT_EQ(structural_text(negate_expression(ratio(1, 3))), structural_text(ratio(-1, 3)));
    // negate_expression drops a factor of −1, flips the sign of a leading numeric factor and
    // negates each term of a sum.
    EXPECT_EQ(negate_expression(raw_mul({num(-1), sym("y")})), sym("y"));
    EXPECT_EQ(negate_expression(raw_mul({num(3), sym("y")})), raw_mul({num(-3), sym("y")}));
    EXPECT_EQ(negate_expression(parsed("a + 2")), parsed("-a - 2"));
    EXPECT_EQ(negate_expression(flt(2.5)), flt(-2.5));

    // linear_solution(n, d) yields n / d exactly: (3, 1/2) gives 6, and (−2, 4) gives −1/2.
    // INT64_MIN / −1 leaves 64 bits and becomes a big integer, and y / 1 is y.
    EXPECT_EQ(structural_text(linear_solution(num(4), num(2))), structural_text(num(2)));
    EXPECT_EQ(structural_text(linear_solution(num(3), ratio(1, 2))), structural_text(num(6)));
    EXPECT_EQ(structural_text(linear_solution(num(-2), num(4))), structural_text(ratio(-1, 2)));
    EXPECT_EQ(structural_text(linear_solution(num(std::numeric_limits<std::int64_t>::min()), num(-1))),
              structural_text(big("9223372036854775808")));
    EXPECT_EQ(linear_solution(sym("y"), num(1)), sym("y"));
    // A zero denominator has no quotient: undefined, never a crash.
    EXPECT_EQ(linear_solution(num(1), num(0)), Expression::undefined());
}

}  // namespace
}  // namespace zentrope
