/*
 * Checks the quadratic solver on x through QuadraticSolver::solve_with_explanation and the free
 * functions quadratic_roots and quadratic_coefficients. A parameterized suite runs each SolveCase,
 * parsed from text or built by integer_quadratic. It compares describe(result) with the expected
 * set and passes the explanation to the shared bookkeeping check. The named tests then pin step
 * titles and descriptions, the wording chosen by the discriminant's sign, exact roots beyond
 * double range, the symbolic path for π or Float coefficients, the a = 0 fallback, and terms that
 * still hold x. Expected root lists put (-b + √Δ)/(2a) first: for -x² + 4, Δ = 16 and (0 + 4)/(-2)
 * = -2 comes before 2.
 */
#include <gtest/gtest.h>

#include <limits>

#include "algebra/solvers/quadratic_solver.hpp"
#include "solver_test_support.hpp"

namespace zentrope {
namespace {

using namespace testing;

// Exact complex value re + im·i, the form the solver reports for the conjugate pair when Δ < 0; x²
// + 1 gives Δ = -4 and the roots (0, 1) and (0, -1).
Expression complex_root(std::int64_t re, std::int64_t im) { return Expression::complex(num(re), num(im)); }

// Each parameter is a SolveCase; case_label names the generated instances.
class QuadraticResults : public ::testing::TestWithParam<SolveCase> {};

TEST_P(QuadraticResults, Solve) {
    // Every case runs the explanation path too, so each equation exercises both the result and the
    // recorded steps.
    auto [result, explanation] = QuadraticSolver::solve_with_explanation(GetParam().equation, x_symbol());
    EXPECT_EQ(describe(result), GetParam().result);
    expect_explanation_bookkeeping(explanation);
}

// a·x² + b·x + c built raw from exact integers.
Expression integer_quadratic(Expression a, Expression b, Expression c) {
    // Keeping the three terms apart in the tree lets cases reach the solver with a = 0 or with
    // coefficients at the int64 limits, such as 0·x² - 2·x + 3 for the linear fallback, whose root
    // is 3/2.
    return raw_add(
        {raw_mul({std::move(a), raw_pow(sym("x"), num(2))}), raw_mul({std::move(b), sym("x")}), std::move(c)});
}

// kMin's magnitude, 2^63, is one past kMax, so -b for b = kMin, or -c/b for c = kMin and b = -1,
// falls outside int64; the cases below still expect exact integers.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// largest_coefficients traced: b² = 2^126 and 4ac = 2^65 - 4, so Δ = (2^63 - 2)², √Δ = 2^63 - 2,
// and the roots are (2^63 + 2^63 - 2)/2 = kMax and (2^63 - 2^63 + 2)/2 = 1. almost_integer_root
// expects the exact ratio, not a value rounded to 1.
INSTANTIATE_TEST_SUITE_P(
    Quadratic, QuadraticResults,
    ::testing::Values(
        SolveCase{"two_integer_roots", parsed("x^2 - 5*x + 6"), multiple({num(3), num(2)})},
        SolveCase{"repeated_root", parsed("x^2 - 2*x + 1"), single(num(1))},
        SolveCase{"complex_pair", parsed("x^2 + 1"), multiple({complex_root(0, 1), complex_root(0, -1)})},
        // With a < 0 the signs come from exact quotients: re = 2/(-2), im = 2/(-2).
        SolveCase{"complex_negative_leading", parsed("-x^2 - 2*x - 2"),
                      multiple({complex_root(-1, -1), complex_root(-1, 1)})},
        SolveCase{"negative_leading", parsed("-x^2 + 4"), multiple({num(-2), num(2)})},
        // Exact coefficients, exact roots: √ of the discriminant's square-free part.
        SolveCase{"irrational", parsed("2*x^2 - 3"), multiple({parsed("1/2*6^(1/2)"), parsed("-1/2*6^(1/2)")})},
        SolveCase{"rational_coefficients", parsed("x^2 - 3/4"), multiple({parsed("1/2*3^(1/2)"), parsed("-1/2*3^(1/2)")})},
        SolveCase{"complex_irrational", parsed("x^2 + x + 1"),
                  multiple({Expression::complex(ratio(-1, 2), parsed("1/2*3^(1/2)")),
                            Expression::complex(ratio(-1, 2), parsed("-1/2*3^(1/2)"))})},
        SolveCase{"rational_roots", parsed("6*x^2 - 5*x + 1"), multiple({ratio(1, 2), ratio(1, 3)})},
        // Float coefficients stay numeric.
        SolveCase{"float_coefficient", parsed("x^2 - 2.0"),
                  multiple({flt(1.4142135623730951), flt(-1.4142135623730951)})},
        // 4ac leaves 64 bits: Δ = 2^66 exactly.
        SolveCase{"wide_discriminant", integer_quadratic(num(1ll << 32), num(0), num(-(1ll << 32))),
                      multiple({num(1), num(-1)})},
        // Near 2^63 every coefficient: roots exact, the tiny one not lost to cancellation.
        SolveCase{"largest_coefficients", integer_quadratic(num(1), num(kMin), num(kMax)),
                      multiple({num(kMax), num(1)})},
        // (x - 1)(10^11·x - (10^11 + 1)): the root 1 + 10^-11 lies within 1e-10 of
        // 1 but is no integer.
        SolveCase{"almost_integer_root", integer_quadratic(num(100000000000), num(-200000000001), num(100000000001)),
                      multiple({ratio(100000000001, 100000000000), num(1)})},
        SolveCase{"linear_fallback", integer_quadratic(num(0), num(-2), num(3)), single(ratio(3, 2))},
        // Not solved is not "no solution".
        SolveCase{"not_quadratic", parsed("x^2 + x^(1/2)"), partial({})}),
    case_label);

// x² - 5x + 6 gives Δ = 25 - 24 = 1, √Δ = 1 and roots (5 ± 1)/2 = 3 and 2; each description is
// looked up by its step title.
TEST(QuadraticSolver, SixStepsWithTheExactDiscriminant) {
    auto [result, explanation] = QuadraticSolver::solve_with_explanation(parsed("x^2 - 5*x + 6"), x_symbol());
    EXPECT_EQ(titles(explanation),
              (std::vector<std::string>{"Given Equation", "Extract Coefficients", "Quadratic Formula",
                                        "Compute Discriminant", "Discriminant Analysis", "Solutions"}));
    // The equation is shown with its terms in stored order, constant first, not in the order
    // typed.
    EXPECT_EQ(description_of(explanation, "Given Equation"), "Solve: 6 + x^2 + -5 \\cdot x = 0");
    EXPECT_EQ(description_of(explanation, "Extract Coefficients"), "Identified coefficients: a = 1, b = -5, c = 6");
    EXPECT_EQ(description_of(explanation, "Quadratic Formula"),
              "Applying quadratic formula: x = (-b ± √(b² - 4ac)) / (2a)");
    EXPECT_EQ(description_of(explanation, "Compute Discriminant"), "Discriminant Δ = b² - 4ac = 1");
    EXPECT_EQ(description_of(explanation, "Discriminant Analysis"), "Δ > 0: Equation has two distinct real solutions");
    EXPECT_EQ(description_of(explanation, "Solutions"), "x₁ = 3, x₂ = 2");

    // a = kMax, b = kMin, c = kMin: b² = 2^126 and -4ac = 2^65·(2^63 - 1) = 2^128 - 2^65, so Δ =
    // 2^128 + 2^126 - 2^65, the integer printed below.
    auto [wide, wide_steps] = QuadraticSolver::solve_with_explanation(
        integer_quadratic(num(kMax), num(kMin), num(kMin)), x_symbol());
    // (-2^63)² - 4·(2^63 - 1)·(-2^63) needs 130 bits.
    EXPECT_EQ(description_of(wide_steps, "Compute Discriminant"),
              "Discriminant Δ = b² - 4ac = 425352958651173079292324771142291161088");
}

TEST(QuadraticSolver, DiscriminantAnalysisBySign) {
    // Only the Discriminant Analysis step is read; the roots themselves are not checked here.
    auto analysis = [](const char* text) {
        return description_of(QuadraticSolver::solve_with_explanation(parsed(text), x_symbol()).second,
                              "Discriminant Analysis");
    };
    EXPECT_EQ(analysis("x^2 + 1"), "Δ < 0: Equation has two complex conjugate solutions");
    EXPECT_EQ(analysis("x^2 - 2*x + 1"), "Δ = 0: Equation has one repeated real solution");
    // Not all integers: the sign of the simplified discriminant, exact or by value.
    EXPECT_EQ(analysis("x^2 + x/2 + 1"), "Δ < 0: Equation has two complex conjugate solutions");
    // Δ = 1 - 4·(1/2)·(1/2) = 0 exactly, from rational coefficients.
    EXPECT_EQ(analysis("x^2/2 + x + 1/2"), "Δ = 0: Equation has one repeated real solution");
    // Δ = 0 - 4·1·(-2.5) = 10, computed from a Float.
    EXPECT_EQ(analysis("x^2 - 2.5"), "Δ > 0: Equation has two distinct real solutions");
    // Δ = 4π is not a number, so its sign comes from its value.
    EXPECT_EQ(analysis("x^2 - pi"), "Δ > 0: Equation has two distinct real solutions");
    EXPECT_EQ(analysis("x^2 + pi"), "Δ < 0: Equation has two complex conjugate solutions");
}

// 10^701 is far beyond the largest double, about 1.8·10^308, so these roots cannot be formed
// through doubles.
TEST(QuadraticSolver, RootsBeyondTheDoubleRangeStayExact) {
    // x² − 10^701: ±10^350·10^(1/2).
    Expression c = Expression::pow(num(10), num(701));
    // Δ = 4·10^701, and √Δ/2 = 10^350·√10 because 701 = 2·350 + 1 leaves one factor 10 under the
    // root.
    SolverResult roots = quadratic_roots(num(1), num(0), Expression::mul({num(-1), c}));
    Expression outside = Expression::pow(num(10), num(350));
    Expression root = Expression::mul({outside, Expression::pow(num(10), ratio(1, 2))});
    EXPECT_EQ(describe(roots), multiple({root, Expression::mul({num(-1), root})}));
}

// π makes Δ non-numeric, so the roots keep the formula's shape unsimplified: -b = 0 survives as an
// addend in (0 + √(4π))/2, and the other root is (-1·√(4π))/2.
TEST(QuadraticSolver, SymbolicPath) {
    Expression pi = constant(MathConstant::Pi);
    auto [result, explanation] = QuadraticSolver::solve_with_explanation(parsed("x^2 - pi"), x_symbol());
    Expression root = Expression::sqrt(parsed("4*pi"));
    EXPECT_EQ(describe(result), multiple({Expression::div(Expression::add({num(0), root}), num(2)),
                                          Expression::div(Expression::mul({num(-1), root}), num(2))}));
    // The discriminant is written with the constant's display name, Pi.
    EXPECT_EQ(description_of(explanation, "Compute Discriminant"), "Discriminant Δ = b² - 4ac = 4 * Pi");

    // A Float coefficient takes the symbolic path as well; a Rational one is exact.
    EXPECT_EQ(describe(quadratic_roots(num(1), num(0), ratio(-1, 4))), multiple({ratio(1, 2), ratio(-1, 2)}));
    // Only the kind is checked for the Float case, not the root values.
    EXPECT_EQ(quadratic_roots(num(1), num(0), flt(-0.25)).kind(), SolverResult::Kind::Multiple);
    // Coefficients are split by power of x even when a is itself symbolic; b is 0 because no x¹
    // term appears.
    QuadraticCoefficients k = quadratic_coefficients(parsed("pi^2*x^2 - 1"), x_symbol());
    EXPECT_EQ(k.a, parsed("pi^2"));
    EXPECT_EQ(k.b, num(0));
    EXPECT_EQ(k.c, num(-1));
}

// Each equation carries a literal 0·x², so coefficient a is zero and the solver takes its linear
// branch.
TEST(QuadraticSolver, LinearFallbackSteps) {
    auto steps_of = [](Expression e) { return QuadraticSolver::solve_with_explanation(e, x_symbol()); };
    Expression zero_x2 = raw_mul({num(0), raw_pow(sym("x"), num(2))});
    // 0·x² + 0·x: b and c are both zero, so every x solves it, and the explanation ends with
    // Degenerate Case.
    auto [always, always_steps] = steps_of(raw_add({zero_x2, raw_mul({num(0), sym("x")})}));
    EXPECT_EQ(describe(always), kInfiniteSolutions);
    EXPECT_EQ(titles(always_steps).back(), "Degenerate Case");
    EXPECT_EQ(description_of(always_steps, "Degenerate Case"), "0 = 0 is always true (infinite solutions)");

    // b = 0 and c = 3: no x satisfies 3 = 0.
    auto [never, never_steps] = steps_of(raw_add({zero_x2, num(3)}));
    EXPECT_EQ(describe(never), kNoSolution);
    EXPECT_EQ(description_of(never_steps, "Degenerate Case"), "Non-zero constant = 0 has no solution");

    // -x + kMin = 0 gives x = -c/b = -kMin/(-1) = kMin; Special Case and Linear Solution take the
    // place of the discriminant steps.
    auto [linear, linear_steps] = steps_of(raw_add({zero_x2, raw_mul({num(-1), sym("x")}), num(kMin)}));
    EXPECT_EQ(describe(linear), single(num(kMin)));
    EXPECT_EQ(titles(linear_steps), (std::vector<std::string>{"Given Equation", "Extract Coefficients", "Special Case",
                                                              "Linear Solution"}));
    EXPECT_EQ(description_of(linear_steps, "Special Case"), "Coefficient a = 0, this is actually a linear equation");

    // With symbolic b and c, the linear root stays the expression -c/b.
    auto [symbolic, symbolic_steps] = steps_of(raw_add({zero_x2, raw_mul({sym("b"), sym("x")}), sym("c")}));
    EXPECT_EQ(describe(symbolic), single(parsed("-c/b")));
    EXPECT_EQ(description_of(symbolic_steps, "Linear Solution"), "Solving linear equation: bx + c = 0");
}

TEST(QuadraticSolver, TermsHoldingTheVariableOtherwiseAreKept) {
    // y·x and 2·sin(x)·x count toward b although sin(x) holds x. x^(1/2) is no power 0, 1 or 2 of
    // x, so it lands in c with the constant.
    QuadraticCoefficients k = quadratic_coefficients(parsed("3*a*x^2 + y*x + x^(1/2) + 2*sin(x)*x + 1"), x_symbol());
    EXPECT_EQ(structural_text(k.a), structural_text(parsed("3*a")));
    EXPECT_EQ(structural_text(k.b), structural_text(parsed("y + 2*sin(x)")));
    EXPECT_EQ(structural_text(k.c), structural_text(parsed("1 + x^(1/2)")));
    // Because c still holds x, the solver stops after extraction with Cannot Isolate, matching
    // not_quadratic's empty partial result above.
    auto [result, explanation] = QuadraticSolver::solve_with_explanation(parsed("x^2 + x^(1/2)"), x_symbol());
    EXPECT_EQ(titles(explanation),
              (std::vector<std::string>{"Given Equation", "Extract Coefficients", "Cannot Isolate"}));
}

}  // namespace
}  // namespace zentrope
