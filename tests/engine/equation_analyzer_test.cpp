/*
 * Checks that classify_equation gives each expression, read as an equation in x, a type and a
 * highest degree, and that detection_sentence words them as expected. One parameterised test runs
 * two suites: one case per type, then cases showing how the predicates read the tree as written,
 * such as (x + 1)^2 counting as constant. Two direct tests call EquationAnalyzer's static
 * predicates, one of them on a tree 100000 levels deep.
 */
#include <gtest/gtest.h>

#include "algebra/equation_analyzer/equation_analyzer.hpp"
#include "solver_test_support.hpp"

namespace zentrope {
namespace {

using namespace testing;

// One row: the equation in x, the type and degree classify_equation must find, and the exact
// sentence detection_sentence makes from them.
struct ClassifyCase {
    const char* label;
    Expression equation;
    EquationType type;
    std::uint32_t degree;
    const char* sentence;
};

// Lets gtest print a failing case by its label instead of the struct's bytes.
void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << c.label; }
std::string label(const ::testing::TestParamInfo<ClassifyCase>& info) { return info.param.label; }

class Classification : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(Classification, TypeDegreeAndSentence) {
    const ClassifyCase& c = GetParam();
    // Every case is classified with x as the variable, so other names such as y make a system or
    // leave the equation constant.
    EquationClassification found = classify_equation(c.equation, x_symbol());
    EXPECT_EQ(found.type, c.type);
    EXPECT_EQ(found.degree, c.degree);
    EXPECT_EQ(detection_sentence(found), c.sentence);
}

// The same sentence comes back for every numerical, constant or system case, whatever the degree.
const char* const kNumerical =
    "Detected numerical equation (requires numerical methods - polynomial degree > 4 or mixed transcendental)";
const char* const kConstant = "Detected constant equation (no variables)";
const char* const kSystem = "Detected system of equations (multiple variables)";

// One case per type. y + 1 has no x and is constant, and x·y names two variables and is a system.
// x^5 - 1 is a polynomial of degree 5, while x^5 - sin(x), which mixes it with a call, becomes
// numerical. A name with a prime marks an ordinary differential equation, and a name with ∂ marks
// a partial one.
INSTANTIATE_TEST_SUITE_P(
    EveryType, Classification,
    ::testing::Values(
        ClassifyCase{"constant", parsed("y + 1"), EquationType::Constant, 0, kConstant},
        ClassifyCase{"linear", parsed("2*x + 3"), EquationType::Linear, 1,
                     "Detected linear equation (highest degree: 1)"},
        ClassifyCase{"quadratic", parsed("3*x^2"), EquationType::Quadratic, 2,
                     "Detected quadratic equation (highest degree: 2)"},
        ClassifyCase{"cubic", parsed("x^3 - 8"), EquationType::Cubic, 3, "Detected cubic equation (highest degree: 3)"},
        ClassifyCase{"quartic", parsed("x^4 + x"), EquationType::Quartic, 4,
                     "Detected quartic equation (highest degree: 4)"},
        ClassifyCase{"system", parsed("x*y"), EquationType::System, 1, kSystem},
        ClassifyCase{"transcendental", parsed("sin(x)"), EquationType::Transcendental, 0,
                     "Detected transcendental equation (contains trig/exp/log functions)"},
        ClassifyCase{"polynomial_degree_five", parsed("x^5 - 1"), EquationType::Polynomial, 5,
                     "Detected polynomial equation (highest degree: 5)"},
        ClassifyCase{"numerical_degree_five", parsed("x^5 - sin(x)"), EquationType::Numerical, 5, kNumerical},
        ClassifyCase{"matrix", raw_mul({matrix_symbol("A"), matrix_symbol("X")}), EquationType::Matrix, 0,
                     "Detected matrix equation (contains noncommutative symbols)"},
        ClassifyCase{"ode", raw_add({sym("y'"), sym("y")}), EquationType::Ode, 0,
                     "Detected ordinary differential equation (contains derivatives)"},
        ClassifyCase{"pde", sym("∂u"), EquationType::Pde, 0,
                     "Detected partial differential equation (contains partial derivatives)"}),
    label);

// The cases the predicates decide by the tree as written.
INSTANTIATE_TEST_SUITE_P(
    Predicates, Classification,
    ::testing::Values(
        // x^-1 reads as the exponent's low 32 bits: 4294967295.
        ClassifyCase{"negative_exponent", parsed("x + x^-1"), EquationType::Numerical, 4294967295u, kNumerical},
        // A product takes the maximum of its factors, not their sum.
        ClassifyCase{"product_of_sums", parsed("(x + 1)*(x + 2)"), EquationType::Linear, 1,
                     "Detected linear equation (highest degree: 1)"},
        ClassifyCase{"power_of_sum", parsed("(x + 1)^2"), EquationType::Constant, 0, kConstant},
        ClassifyCase{"fractional_exponent", parsed("x^(1/2)"), EquationType::Linear, 1,
                     "Detected linear equation (highest degree: 1)"},
        ClassifyCase{"two_calls", parsed("sin(x) + cos(x)"), EquationType::Numerical, 0, kNumerical},
        ClassifyCase{"call_times_x", parsed("x*sin(x)"), EquationType::Numerical, 1, kNumerical},
        ClassifyCase{"sqrt_is_no_transcendental", fn("sqrt", {sym("x")}), EquationType::Constant, 0, kConstant},
        ClassifyCase{"other_variable", sym("y"), EquationType::Constant, 0, kConstant},
        ClassifyCase{"prime_suffix", raw_add({sym("y_prime"), num(1)}), EquationType::Ode, 0,
                     "Detected ordinary differential equation (contains derivatives)"},
        // Partial derivatives are tested before derivatives.
        ClassifyCase{"pdiff_with_prime", raw_add({fn("pdiff", {sym("u")}), sym("y'")}), EquationType::Pde, 0,
                     "Detected partial differential equation (contains partial derivatives)"},
        // A literal matrix of scalar symbols is not entered.
        ClassifyCase{"literal_matrix", raw_add({Expression::matrix(MatrixData{{{sym("x")}}}), sym("x")}),
                     EquationType::Linear, 1, "Detected linear equation (highest degree: 1)"},
        // Nor is a calculus node.
        ClassifyCase{"derivative_node",
                     raw_add({Expression::calculus(CalculusData{CalculusData::Derivative{sym("y"), x_symbol(), 1}}),
                              sym("x")}),
                     EquationType::Linear, 1, "Detected linear equation (highest degree: 1)"},
        ClassifyCase{"three_names", parsed("x^2 + y + z"), EquationType::System, 2, kSystem}),
    label);

TEST(EquationAnalyzer, PredicatesLookThroughSumsProductsPowersAndCalls) {
    using A = EquationAnalyzer;
    Expression nested = parsed("2^(x*ln(y)) + f(g(exp(z)))");
    EXPECT_TRUE(A::has_transcendental_functions(nested));
    // Two transcendental calls are counted in all, found through the exponent and through the
    // nested calls.
    EXPECT_EQ(A::count_transcendental_functions(nested), 2u);
    EXPECT_FALSE(A::has_derivatives(nested));
    // A diff call nested as an argument counts as a derivative.
    EXPECT_TRUE(A::has_derivatives(fn("f", {fn("diff", {sym("y")})})));
    // A quaternion symbol is found as noncommutative even inside an exponent.
    EXPECT_TRUE(A::has_noncommutative_symbols(raw_pow(sym("x"), typed("Q", SymbolType::Quaternion))));
    Expression relation = Expression::relation(matrix_symbol("A"), sym("x"), RelationType::Equal);
    // A relation is not entered, so the matrix symbol inside it is not found.
    EXPECT_FALSE(A::has_noncommutative_symbols(relation));
    SymbolNameSet names;
    // Names are collected through calls, so t inside f(t) is found, while the function name f is
    // not collected.
    A::collect_variables(raw_add({sym("x"), typed("x", SymbolType::Operator), fn("f", {sym("t")})}), names);
    EXPECT_EQ(names, (SymbolNameSet{"x", "t"}));
}

TEST(EquationAnalyzer, DeepTreesNeedNoStack) {
    Expression e = sym("x");
    // Each pass wraps e as 1 + 2·e, giving a tree 100000 levels deep that stays linear in x.
    for (int i = 0; i < 100000; ++i) e = raw_add({num(1), raw_mul({num(2), e})});
    // Each level only scales and shifts e, so the degree stays 1 at every depth.
    EXPECT_EQ(EquationAnalyzer::max_degree(e, x_symbol()), 1u);
    EXPECT_FALSE(EquationAnalyzer::has_derivatives(e));
    EXPECT_EQ(classify_equation(e, x_symbol()).type, EquationType::Linear);
}

}  // namespace
}  // namespace zentrope
