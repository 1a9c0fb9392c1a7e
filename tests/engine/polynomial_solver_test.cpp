/*
 * Tests the polynomial solver from equation to explained result: a table of equations checked
 * against the described result, exact cube and fifth roots, and the titled steps of the
 * explanation with their full text. Then come the helpers underneath it: substituting a value for
 * the variable, listing the divisors of 64-bit integers, prime factorization, rational root
 * candidates, and the exact check that a candidate vanishes. Results go through describe and
 * explanations through titles and description_of, so every expectation compares text or lists.
 */
#include <gtest/gtest.h>

#include <limits>

#include "algebra/solvers/polynomial_solver.hpp"
#include "core/integer/prime_factorization.hpp"
#include "core/polynomial/roots/rational_roots.hpp"
#include "solver_test_support.hpp"

namespace zentrope {
namespace {

using namespace testing;

// Each row holds an equation and its expected described result.
class PolynomialResults : public ::testing::TestWithParam<SolveCase> {};

// Whatever the row, the explanation's bookkeeping must hold as well as the result.
TEST_P(PolynomialResults, Solve) {
    auto [result, explanation] = PolynomialSolver::solve_with_explanation(GetParam().equation, x_symbol());
    EXPECT_EQ(describe(result), GetParam().result);
    expect_explanation_bookkeeping(explanation);
}

// A complex root built from its parsed real and imaginary parts, in the form the solver gives pair
// roots.
Expression pair_root(const char* re, const char* im) { return Expression::complex(parsed(re), parsed(im)); }

// Multiple means every root was found, each distinct root listed once even where it repeats.
// Partial lists the roots found where others may be missing. Float coefficients give Partial,
// since a probe that finds no exact zero proves nothing. For example, x^3 − 3x + 2 = (x − 1)^2(x +
// 2), so −2 and 1 cover all three roots and the result is Multiple.
INSTANTIATE_TEST_SUITE_P(
    Polynomial, PolynomialResults,
    ::testing::Values(
        // The rational roots, then the rest by formula, complex roots included.
        SolveCase{"pure_cube", parsed("x^3 - 8"),
                  multiple({num(2), pair_root("-1", "3^(1/2)"), pair_root("-1", "-3^(1/2)")})},
        SolveCase{"negative_cube", parsed("x^3 + 27"),
                  multiple({num(-3), pair_root("3/2", "3/2*3^(1/2)"), pair_root("3/2", "-3/2*3^(1/2)")})},
        SolveCase{"three_probed_roots", parsed("x^3 - 6*x^2 + 11*x - 6"), multiple({num(1), num(2), num(3)})},
        SolveCase{"no_constant_term", parsed("x^3 + x"), multiple({num(0), pair_root("0", "1"), pair_root("0", "-1")})},
        SolveCase{"pure_fourth", parsed("x^4 - 16"),
                  multiple({num(-2), num(2), pair_root("0", "2"), pair_root("0", "-2")})},
        SolveCase{"irrational_fourth", parsed("x^4 - 2"),
                  multiple({parsed("2^(1/4)"), parsed("-2^(1/4)"), pair_root("0", "2^(1/4)"), pair_root("0", "-2^(1/4)")})},
        SolveCase{"no_real_fourth", parsed("x^4 + 16"),
                  multiple({pair_root("2^(1/2)", "2^(1/2)"), pair_root("2^(1/2)", "-2^(1/2)"),
                            pair_root("-2^(1/2)", "2^(1/2)"), pair_root("-2^(1/2)", "-2^(1/2)")})},
        // Nested radicals are denested where a² − b²s is a square.
        SolveCase{"denested", parsed("x^4 - 10*x^2 + 1"),
                  multiple({parsed("2^(1/2) + 3^(1/2)"), parsed("-2^(1/2) - 3^(1/2)"), parsed("3^(1/2) - 2^(1/2)"),
                            parsed("2^(1/2) - 3^(1/2)")})},
        SolveCase{"biquadratic", parsed("x^4 - 5*x^2 + 4"), multiple({num(-2), num(-1), num(1), num(2)})},
        // Roots beyond the probes come from the rational candidates.
        SolveCase{"rational_root", parsed("2*x^3 - 3*x^2 - 3*x + 2"), multiple({num(-1), ratio(1, 2), num(2)})},
        SolveCase{"root_beyond_probes", parsed("x^3 - 7*x^2 + 14*x - 8"), multiple({num(1), num(2), num(4)})},
        // (6x² - 5x + 1)(x² - 25): none of the roots is among the probes.
        SolveCase{"quartic_rational_roots", parsed("6*x^4 - 5*x^3 - 149*x^2 + 125*x - 25"),
                       multiple({num(-5), ratio(1, 3), ratio(1, 2), num(5)})},
        // Roots count with their multiplicity: a double root and a simple one are all three.
        SolveCase{"repeated_root", parsed("x^3 - 3*x + 2"), multiple({num(-2), num(1)})},
        SolveCase{"complex_pair_left", parsed("x^4 - 3*x^3 + 3*x^2 - 3*x + 2"),
                  multiple({num(1), num(2), pair_root("0", "1"), pair_root("0", "-1")})},
        // Multiplied out, written as factors, with rational coefficients.
        SolveCase{"factored", parsed("(x - 1)*(2*x + 3)*(x^2 - 2)"),
                  multiple({ratio(-3, 2), num(1), parsed("2^(1/2)"), parsed("-2^(1/2)")})},
        SolveCase{"rational_coefficients", parsed("x^3/2 - x/8"), multiple({ratio(-1, 2), num(0), ratio(1, 2)})},
        // Roots the formulas here do not reach: the rational ones found, as Partial.
        SolveCase{"quartic_without_rational_resolvent_root", parsed("x^4 + x + 1"), partial({})},
        SolveCase{"degree_five_unsolved_rest", parsed("(x - 3)*(x + 1/2)*(x^5 - x - 1)"), partial({ratio(-1, 2), num(3)})},
        SolveCase{"repeated_complex_pair", parsed("(x^2 + 1)^2"),
                  multiple({pair_root("0", "1"), pair_root("0", "-1")})},
        // Floats are probed: none found is no proof.
        SolveCase{"float_coefficients", parsed("x^3 - 2.5*x"), partial({num(0)})},
        SolveCase{"float_without_probed_root", parsed("x^3 - 10.5"), partial({})}),
    case_label);

// The real root first, exactly, then the complex pair.
TEST(PolynomialSolver, CubesAndHigherDegreesAreComplete) {
    // Solves for x, requires a Multiple result, and returns its solutions in order.
    auto roots = [](const Expression& equation) {
        SolverResult result = PolynomialSolver::solve_with_explanation(equation, x_symbol()).first;
        EXPECT_EQ(result.kind(), SolverResult::Kind::Multiple);
        return std::get<SolverResult::Multiple>(result.value).solutions;
    };
    ExprList cube = roots(parsed("x^3 - 10"));
    ASSERT_EQ(cube.size(), 3u);
    // The real root comes first as the exact radical 10^(1/3), followed by the complex pair.
    EXPECT_EQ(structural_text(cube[0]), structural_text(parsed("10^(1/3)")));
    EXPECT_TRUE(cube[1].is(ExprKind::Complex) && cube[2].is(ExprKind::Complex));
    // Exact arithmetic near 2^63, not a rounded double.
    ExprList largest = roots(raw_add({raw_pow(sym("x"), num(3)), num(std::numeric_limits<std::int64_t>::min())}));
    // The constant is −2^63, and x^3 = 2^63 has the exact root 2^21 = 2097152. 2^63 itself is
    // beyond INT64_MAX, so it cannot be negated within int64.
    EXPECT_EQ(structural_text(largest[0]), structural_text(num(2097152)));
    ExprList almost = roots(raw_add({raw_pow(sym("x"), num(3)), num(-8000000000000000001)}));
    // 8000000000000000001 is one more than 2000000^3, and the two cannot be told apart in a
    // double. The root stays a radical only because the arithmetic is exact.
    EXPECT_EQ(structural_text(almost[0]), structural_text(raw_pow(num(8000000000000000001), ratio(1, 3))));
    // x^5 − 1 has all five roots, with its rational root 1 first.
    ExprList fifth = roots(parsed("x^5 - 1"));
    ASSERT_EQ(fifth.size(), 5u);
    EXPECT_EQ(structural_text(fifth[0]), structural_text(num(1)));
}

// The full list of step titles, in order, for a solve where candidates are tested, a root is
// divided out and a root is verified.
const std::vector<std::string> kFullExplanation{
    "Polynomial Equation",     "Polynomial Solution Strategy", "Rational Root Theorem",
    "Test Rational Root Candidate", "Synthetic Division",      "Complete Factorization",
    "Polynomial Solutions",    "Verify Polynomial Root",       "Fundamental Theorem of Algebra"};

// x^3 − 8 with every step's text. The equation appears as simplified, −8 + x^3. The candidates are
// the signed divisors of 8 over the divisor 1, in ascending order, and the tested step shows 2,
// the one candidate that is a root.
TEST(PolynomialSolver, StepsOfACubicWithAnIntegerRoot) {
    auto [result, explanation] = PolynomialSolver::solve_with_explanation(parsed("x^3 - 8"), x_symbol());
    EXPECT_EQ(titles(explanation), kFullExplanation);
    EXPECT_EQ(description_of(explanation, "Polynomial Equation"),
              "Solve polynomial equation: -8 + x^3 = 0\nDegree: 3 (cubic equation)");
    EXPECT_EQ(description_of(explanation, "Polynomial Solution Strategy"),
              "Strategy for degree 3 polynomial:\nTest rational roots using the Rational Root Theorem, then factor "
              "completely using synthetic division\nWe will use the Rational Root Theorem and factorization");
    EXPECT_EQ(description_of(explanation, "Rational Root Theorem"),
              "Apply Rational Root Theorem:\nPossible rational roots are p/q where:\n- p divides constant term: -8\n"
              "- q divides leading coefficient: 1\nCandidates: -8, -4, -2, -1, 1, 2, 4, 8");
    EXPECT_EQ(description_of(explanation, "Test Rational Root Candidate"),
              "Test x = 2:\nSubstitute into -8 + x^3:\nP(2) = 0 = 0 (Root found!)");
    EXPECT_EQ(description_of(explanation, "Synthetic Division"),
              "Factor out (x - 2) using synthetic division:\nDivide -8 + x^3 by (x - 2)");
    // Every factor, the quadratic one with its roots; the counts say which roots are real.
    EXPECT_EQ(description_of(explanation, "Complete Factorization"),
              "Complete factorization:\n-8 + x^3 = (x - 2)(4 + x^2 + 2 \\cdot x)\n"
              "Roots of 4 + x^2 + 2 \\cdot x: x = -1 + \\sqrt{3}i, x = -1 + \\left(-1 \\cdot \\sqrt{3}\\right) i\n"
              "Each factor gives a root");
    EXPECT_EQ(description_of(explanation, "Polynomial Solutions"),
              "Solutions to -8 + x^3 = 0:\nx = 2\nx = -1 + \\sqrt{3}i\nx = -1 + \\left(-1 \\cdot \\sqrt{3}\\right) i\n"
              "Total: 1 real and 2 complex roots found");
    EXPECT_EQ(description_of(explanation, "Verify Polynomial Root"),
              "Verify x = 2:\nSubstitute into original equation:\n-8 + x^3 = 0");
    // The closing count reports only the real roots: 1 of the 3.
    EXPECT_EQ(description_of(explanation, "Fundamental Theorem of Algebra"),
              "By the Fundamental Theorem of Algebra, a polynomial of degree 3 has exactly 3 roots (counting "
              "multiplicity) in the complex numbers.\nWe found 1 real roots");
}

// With leading coefficient 2, the candidates are signed divisors of 2 over the divisors 1 and 2,
// duplicates dropped, giving −2, −1, −1/2, 1/2, 1, 2. The tested candidate is −1, the smallest
// root, and the factorization keeps the leading 2 in front.
TEST(PolynomialSolver, CandidatesOverTheLeadingCoefficient) {
    auto [result, explanation] =
        PolynomialSolver::solve_with_explanation(parsed("2*x^3 - 3*x^2 - 3*x + 2"), x_symbol());
    EXPECT_EQ(titles(explanation), kFullExplanation);
    EXPECT_EQ(description_of(explanation, "Rational Root Theorem"),
              "Apply Rational Root Theorem:\nPossible rational roots are p/q where:\n- p divides constant term: 2\n"
              "- q divides leading coefficient: 2\nCandidates: -2, -1, -1/2, 1/2, 1, 2");
    // The smallest candidate that is a root is tested; the factorization holds every factor.
    EXPECT_EQ(description_of(explanation, "Test Rational Root Candidate").rfind("Test x = -1:", 0), 0u);
    EXPECT_EQ(description_of(explanation, "Complete Factorization"),
              "Complete factorization:\n2 + -3 \\cdot x + -3 \\cdot x^2 + 2 \\cdot x^3 = 2(x + 1)(x - 1/2)(x - 2)\n"
              "Each factor gives a root");

    // 2x^3 − x^2 + 2x − 1 = (2x − 1)(x^2 + 1). The only rational root, 1/2, is divided out as (x −
    // 1/2), which leaves the pair ±i.
    auto [half, half_steps] = PolynomialSolver::solve_with_explanation(parsed("2*x^3 - x^2 + 2*x - 1"), x_symbol());
    EXPECT_EQ(describe(half), multiple({ratio(1, 2), pair_root("0", "1"), pair_root("0", "-1")}));
    EXPECT_EQ(description_of(half_steps, "Synthetic Division"),
              "Factor out (x - 1/2) using synthetic division:\n"
              "Divide -1 - x^2 + 2 \\cdot x + 2 \\cdot x^3 by (x - 1/2)");
}

TEST(PolynomialSolver, ShorterExplanations) {
    // Only the titles, for the shorter paths.
    auto titles_of = [](const char* text) {
        return titles(PolynomialSolver::solve_with_explanation(parsed(text), x_symbol()).second);
    };
    // No constant term: no candidates; the found root is still verified.
    EXPECT_EQ(titles_of("x^3 + x"), (std::vector<std::string>{"Polynomial Equation", "Polynomial Solution Strategy",
                                                             "Polynomial Solutions", "Verify Polynomial Root",
                                                             "Fundamental Theorem of Algebra"}));
    // Candidates without a root, and no root found: nothing to test or verify.
    EXPECT_EQ(titles_of("x^4 + x + 1"), (std::vector<std::string>{"Polynomial Equation", "Polynomial Solution Strategy",
                                                                 "Rational Root Theorem", "Polynomial Solutions",
                                                                 "Fundamental Theorem of Algebra"}));
    // With nothing found, the solutions step says so and gives a total of 0.
    auto [none, none_steps] = PolynomialSolver::solve_with_explanation(parsed("x^4 + x + 1"), x_symbol());
    EXPECT_EQ(description_of(none_steps, "Polynomial Solutions"),
              "Solutions to 1 + x + x^4 = 0:\nNo roots found by these methods\nTotal: 0 roots found");
}

TEST(PolynomialSolver, SymbolicCoefficientsAreTestedBySubstitution) {
    // Not an integer polynomial: the candidates of the constant alone, tested
    // by substituting; the symbolic coefficient cancels at x = 1.
    auto [result, explanation] = PolynomialSolver::solve_with_explanation(parsed("x^3 + a*x - a - 1"), x_symbol());
    // At x = 1 the terms in a cancel: 1 − 1 + a − a = 0. The result is only Partial.
    EXPECT_EQ(describe(result), partial({num(1)}));
    EXPECT_EQ(description_of(explanation, "Test Rational Root Candidate"),
              "Test x = 1:\nSubstitute into -1 + x^3 - a + a \\cdot x:\nP(1) = 0 = 0 (Root found!)");
}

// solve_cubic and solve_quartic probe for roots without explaining. x^4 − 16 gives ±2 as Partial,
// with ±2i left out. The cubic whose probes find all three roots is Multiple.
TEST(PolynomialSolver, ProbesWithoutExplanation) {
    EXPECT_EQ(describe(PolynomialSolver::solve_cubic(parsed("x^3 - 6*x^2 + 11*x - 6"), x_symbol())),
              multiple({num(1), num(2), num(3)}));
    EXPECT_EQ(describe(PolynomialSolver::solve_quartic(parsed("x^4 - 16"), x_symbol())), partial({num(-2), num(2)}));
    // Float coefficients: a root only where the value is exactly 0.
    EXPECT_EQ(describe(PolynomialSolver::solve_cubic(parsed("x^3 - 1.0000000000001"), x_symbol())), partial({}));
    // Probed roots count with their multiplicities, found by dividing them out.
    EXPECT_EQ(describe(PolynomialSolver::solve_cubic(parsed("x^3 - 3*x + 2"), x_symbol())), multiple({num(-2), num(1)}));
    // A float coefficient, yet 1 and 2 vanish exactly. Dividing them out shows 1 is double, since
    // the cubic is (x − 1)^2(x − 2), so the result is Multiple.
    EXPECT_EQ(describe(PolynomialSolver::solve_cubic(parsed("x^3 - 4.0*x^2 + 5*x - 2"), x_symbol())),
              multiple({num(1), num(2)}));
    // A factor with the symbol a leaves the result Partial, holding only the roots the probes
    // find.
    EXPECT_EQ(describe(PolynomialSolver::solve_quartic(parsed("(x - 1)^2*(x^2 + a)"), x_symbol())), partial({num(1)}));
    EXPECT_EQ(describe(PolynomialSolver::solve_quartic(parsed("(x - 1)^2*(x + 2)*(x - a)"), x_symbol())),
              partial({num(-2), num(1)}));
}

TEST(PolynomialSolver, SubstituteVariable) {
    using polynomial_solver::substitute_variable;
    // X is replaced everywhere and the result simplifies: sin(0·y) with 0 gives 0, and x^3 + 2x at
    // 2 gives 8 + 4 = 12.
    EXPECT_EQ(substitute_variable(parsed("x^2 + sin(x*y)"), x_symbol(), num(0)), num(0));
    EXPECT_EQ(substitute_variable(parsed("x^3 + 2*x"), x_symbol(), num(2)), num(12));
    // A symbol of another type is another variable; relations are not entered.
    Expression typed_x = matrix_symbol("x");
    // Same-named symbols of other types and relations come back unchanged.
    EXPECT_EQ(substitute_variable(typed_x, x_symbol(), num(1)), typed_x);
    Expression relation = Expression::relation(sym("x"), num(1), RelationType::Equal);
    EXPECT_EQ(substitute_variable(relation, x_symbol(), num(1)), relation);
}

// integer_divisors lists the positive divisors of |n| in ascending order, and none for 0.
// INT64_MIN gives the 64 powers 2^0 to 2^63, since its magnitude is 2^63. The large cases need a
// factorization that quickly splits products of primes near 2^31 and 2^32. positive_divisors takes
// unsigned values beyond the int64 range.
TEST(RationalRoots, IntegerDivisors) {
    EXPECT_EQ(integer_divisors(12), (std::vector<std::uint64_t>{1, 2, 3, 4, 6, 12}));
    EXPECT_EQ(integer_divisors(-7), (std::vector<std::uint64_t>{1, 7}));
    EXPECT_TRUE(integer_divisors(0).empty());
    EXPECT_EQ(integer_divisors(1), (std::vector<std::uint64_t>{1}));
    std::vector<std::uint64_t> powers;
    for (int k = 0; k <= 63; ++k) powers.push_back(std::uint64_t{1} << k);
    EXPECT_EQ(integer_divisors(std::numeric_limits<std::int64_t>::min()), powers);
    // Two primes near 2^31 and a prime square near 2^64: no trial division
    // up to the square root could list these in the time a test takes.
    EXPECT_EQ(integer_divisors(4611686014132420609),  // (2^31 - 1)^2
              (std::vector<std::uint64_t>{1, 2147483647, 4611686014132420609}));
    EXPECT_EQ(integer_divisors(9223372021822390277),  // (2^31 - 1) · 4294967291
              (std::vector<std::uint64_t>{1, 2147483647, 4294967291, 9223372021822390277}));
    EXPECT_EQ(positive_divisors(18446743979220271189ull),  // 4294967279 · 4294967291
              (std::vector<std::uint64_t>{1, 4294967279, 4294967291, 18446743979220271189ull}));
    // Only the count, 6720, is checked for this highly composite number.
    EXPECT_EQ(integer_divisors(963761198400).size(), 6720u);
    EXPECT_EQ(positive_divisors(18446744073709551557ull), (std::vector<std::uint64_t>{1, 18446744073709551557ull}));
}

// Distinct primes in ascending order, each with its exponent. 4·3·1000003^2 gives three entries: 2
// twice, 3 once and 1000003 twice. Both 0 and 1 give an empty list.
TEST(RationalRoots, PrimeFactorization) {
    auto factors = prime_factorization(std::uint64_t{2} * 2 * 3 * 1000003 * 1000003);
    ASSERT_EQ(factors.size(), 3u);
    EXPECT_EQ(factors[0].prime, 2u);
    EXPECT_EQ(factors[0].exponent, 2u);
    EXPECT_EQ(factors[2].prime, 1000003u);
    EXPECT_EQ(factors[2].exponent, 2u);
    EXPECT_TRUE(prime_factorization(1).empty());
    EXPECT_TRUE(prime_factorization(0).empty());
}

TEST(RationalRoots, Candidates) {
    // The constant comes first, then the leading coefficient. The values are ± each divisor of 6
    // over 1, in ascending order.
    RationalRootCandidates c = rational_root_candidates(-6, 1);
    EXPECT_TRUE(c.complete);
    EXPECT_EQ(c.values, (std::vector<mpq_class>{-6, -3, -2, -1, 1, 2, 3, 6}));
    // q runs over the divisors of 4 (1, 2, 4), the sign of −4 does not matter, and the values are
    // ±2, ±1, ±1/2, ±1/4.
    c = rational_root_candidates(2, -4);
    EXPECT_EQ(c.values, (std::vector<mpq_class>{-2, -1, mpq_class(-1, 2), mpq_class(-1, 4), mpq_class(1, 4),
                                                mpq_class(1, 2), 1, 2}));
    // Both with thousands of divisors: only q = 1, marked incomplete.
    c = rational_root_candidates(963761198400, 963761198400);
    EXPECT_FALSE(c.complete);
    EXPECT_EQ(c.values.size(), 2 * 6720u);

    // vanishes_at takes the coefficients in ascending order and checks the value exactly: 2 − 3x −
    // 3x^2 + 2x^3 is 0 at 1/2 (2 − 1.5 − 0.75 + 0.25) but not at 1/3.
    EXPECT_TRUE(vanishes_at({2, -3, -3, 2}, mpq_class(1, 2)));
    EXPECT_FALSE(vanishes_at({2, -3, -3, 2}, mpq_class(1, 3)));
    // x^3 + INT64_MIN is 0 at 2^21, because 2^63 − 2^63 is evaluated without rounding.
    EXPECT_TRUE(vanishes_at({std::numeric_limits<std::int64_t>::min(), 0, 0, 1}, mpq_class(2097152)));
}

}  // namespace
}  // namespace zentrope
