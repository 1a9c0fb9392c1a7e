/*
 * Runs MatrixEquationSolver on equations in a matrix-typed symbol X and checks both the solution
 * and the titled explanation steps it produces. The helpers build matrix symbols and equations of
 * the form product minus B, and solve() always solves for the same shared X symbol. The cases
 * cover left and right division, literal coefficient matrices that have no inverse, shapes the
 * pattern matcher rejects, and equations with no noncommutative symbol. Each case asserts the
 * exact order of the step titles.
 */
#include <gtest/gtest.h>

#include "algebra/solvers/matrix_equation_solver.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "solver_test_support.hpp"

namespace zentrope {
namespace {

using namespace testing;

// A function-local static builds one Matrix-typed Symbol on first use and hands the same one to
// every solve call.
const Symbol& x_matrix() {
    static const Symbol x = Symbol::typed("X", SymbolType::Matrix);
    return x;
}

Expression A() { return matrix_symbol("A"); }
Expression B() { return matrix_symbol("B"); }
Expression C() { return matrix_symbol("C"); }
Expression X() { return matrix_symbol("X"); }
// Writes the inverse as an unsimplified power with exponent -1, which is the form the solver uses
// for A^(-1).
Expression inverse(Expression e) { return raw_pow(std::move(e), num(-1)); }
// A·X - B in its written (noncommutative) order.
Expression difference(Expression product, Expression b) {
    // B is negated by multiplying it by -1, so the equation reads product + (-1)·B = 0 with the
    // product's factors kept in their written order.
    return Expression::add({std::move(product), Expression::mul({num(-1), std::move(b)})});
}

ExplainedResult solve(const Expression& equation) {
    return MatrixEquationSolver::solve_with_explanation(equation, x_matrix());
}

TEST(MatrixEquationSolver, LeftDivision) {
    // For A·X - B = 0 the inverse goes on the left, giving X = A^(-1)·B. The explanation has five
    // steps in a fixed order.
    auto [result, explanation] = solve(difference(Expression::mul({A(), X()}), B()));
    EXPECT_EQ(describe(result), single(raw_mul({inverse(A()), B()})));
    EXPECT_EQ(titles(explanation),
              (std::vector<std::string>{"Given Equation", "Analysis", "Pattern", "Solution Method", "Result"}));
    EXPECT_EQ(description_of(explanation, "Given Equation"), "Solve A * X - B = 0 for X");
    EXPECT_EQ(description_of(explanation, "Analysis"), "Detected noncommutative symbols (matrix/operator/quaternion)");
    EXPECT_EQ(description_of(explanation, "Pattern"), "Identified left division: A * X = B");
    EXPECT_EQ(description_of(explanation, "Solution Method"), "X = A^(-1) * B (inverse applied on LEFT)");
    EXPECT_EQ(description_of(explanation, "Result"), "X = A^(-1) * B");
    expect_explanation_bookkeeping(explanation);
}

TEST(MatrixEquationSolver, RightDivision) {
    // With X written first, the inverse goes on the right: X·A = B gives B·A^(-1). The two cases
    // differ because matrix products do not commute.
    auto [result, explanation] = solve(difference(Expression::mul({X(), A()}), B()));
    EXPECT_EQ(describe(result), single(raw_mul({B(), inverse(A())})));
    EXPECT_EQ(description_of(explanation, "Pattern"), "Identified right division: X * A = B");
    EXPECT_EQ(description_of(explanation, "Solution Method"), "X = B * A^(-1) (inverse applied on RIGHT)");
}

TEST(MatrixEquationSolver, ProductAloneHasZeroRightHandSide) {
    // With no subtracted term the right-hand side is read as 0, and a single solution is still
    // returned.
    auto [result, explanation] = solve(Expression::mul({A(), X()}));
    EXPECT_EQ(description_of(explanation, "Pattern"), "Identified left division: A * X = 0");
    EXPECT_EQ(result.kind(), SolverResult::Kind::Single);
}

// Builds a literal matrix expression from rows of entries, so the solver sees concrete numbers it
// can test for invertibility.
Expression literal(std::vector<ExprList> rows) { return Expression::matrix(MatrixData{std::move(rows)}); }

TEST(MatrixEquationSolver, MatricesWithoutInverse) {
    struct Case {
        Expression a;
        const char* error;
    };
    // Three coefficients have no inverse: the all-zero matrix, a singular one whose second row is
    // twice its first, and a 1x2 non-square one. Each ends in an empty partial result with five
    // steps, the last titled Error and holding the InvalidEquation message.
    for (const Case& c : {Case{literal({{num(0), num(0)}, {num(0), num(0)}}),
                               "InvalidEquation(\"Cannot invert zero matrix\")"},
                          Case{literal({{num(1), num(2)}, {num(2), num(4)}}),
                               "InvalidEquation(\"Cannot invert singular matrix\")"},
                          Case{literal({{num(1), num(2)}}), "InvalidEquation(\"Cannot invert non-square matrix\")"}}) {
        // The raw_ constructors keep the terms as written, so the literal matrix reaches the
        // solver unsimplified.
        auto [result, explanation] = solve(raw_add({raw_mul({c.a, X()}), raw_mul({num(-1), B()})}));
        EXPECT_EQ(describe(result), partial({}));
        ASSERT_EQ(explanation.steps.size(), 5u);
        EXPECT_EQ(explanation.steps[4].title, "Error");
        EXPECT_EQ(explanation.steps[4].description, c.error);
    }
    // An invertible literal matrix is divided by (the inverse is left to the simplifier).
    Expression a = literal({{num(2), num(1)}, {num(1), num(1)}});
    auto [result, explanation] = solve(raw_add({raw_mul({a, X()}), raw_mul({num(-1), B()})}));
    // The expected solution keeps the literal matrix raised to -1, placed on the left of B.
    EXPECT_EQ(describe(result), describe({SolverResult::Single{Expression::mul({Expression::pow(a, num(-1)), B()})}}));
}

TEST(MatrixEquationSolver, UnrecognisedShapes) {
    // Three factors; a "divisor" holding X; a right-hand side holding X
    // (isolating X there would solve nothing).
    for (Expression equation : {difference(Expression::mul({A(), X(), C()}), B()),
                                Expression::mul({Expression::add({X(), C()}), X()}),
                                Expression::add({Expression::mul({X(), A()}), Expression::mul({A(), X()})})}) {
        // The solver gives up on all three after the Analysis step, so the explanation ends with a
        // Result step saying no division pattern was found.
        auto [result, explanation] = solve(equation);
        EXPECT_EQ(describe(result), partial({}));
        EXPECT_EQ(titles(explanation), (std::vector<std::string>{"Given Equation", "Analysis", "Result"}));
        EXPECT_EQ(description_of(explanation, "Result"), "Could not identify left or right division pattern");
    }
}

TEST(MatrixEquationSolver, CommutativeEquations) {
    // A matrix symbol only in an exponent is not seen by the noncommutativity test.
    for (Expression equation : {raw_pow(sym("x"), A()), parsed("2*x - 4")}) {
        // Each returns an empty partial result with only two steps, because the Analysis step
        // finds every symbol it sees commutative.
        auto [result, explanation] = solve(equation);
        EXPECT_EQ(describe(result), partial({}));
        EXPECT_EQ(titles(explanation), (std::vector<std::string>{"Given Equation", "Analysis"}));
        EXPECT_EQ(description_of(explanation, "Analysis"),
                  "All symbols are commutative - use standard linear solver instead");
    }
}

}  // namespace
}  // namespace zentrope
