// Indefinite integration: the table, the registry step, the trigonometric
// patterns and the basic rules on the raw shapes that only the engine can
// build (unsimplified products, sums in non-canonical order, 64-bit edge
// values), each antiderivative checked by a difference quotient where it has
// a value.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "calculus/integrals/integral_table.hpp"
#include "calculus/integrals/integrand_queries.hpp"
#include "calculus/integrals/integration.hpp"
#include "calculus/integrals/registry_integrals.hpp"
#include "calculus/integrals/trigonometric.hpp"
#include "core/guard/depth_guard.hpp"
#include "evaluation/point_evaluation.hpp"
#include "functions/registry/function_registry.hpp"
#include "core/expression/structural_text.hpp"
#include "integration_test_support.hpp"
#include "simplify_test_support.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// kMax and kMin push exponents and multiples to where n + 1, −n, a − b and a + b leave the 64-bit
// range.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// ---- The integral table ----

struct TableCase {
    // Printed when a case fails, since gtest names the cases only by index.
    const char* name;
    Expression integrand;
    Expression expected;
};

class Table : public ::testing::TestWithParam<TableCase> {};

// Each case checks both the exact tree and that the result differentiates back to the integrand at
// positive points.
TEST_P(Table, AnswersWithTheKnownAntiderivative) {
    const TableCase& c = GetParam();
    std::optional<Expression> result = table_integral(c.integrand, x_symbol());
    ASSERT_TRUE(result) << c.name;
    EXPECT_SAME_TREE(*result, c.expected);
    expect_antiderivative(*result, c.integrand, kPositivePoints);
}

// Parameter names are built from the index, because gtest accepts only letters, digits and
// underscores in test names, and the case descriptions contain spaces and symbols.
INSTANTIATE_TEST_SUITE_P(
    RawShapes, Table,
    ::testing::Values(
        TableCase{"x^0 unsimplified", raw_pow(x(), num(0)), x()},
        TableCase{"x^-1 built as written", raw_pow(x(), num(-1)), call("ln", call("abs", x()))},
        TableCase{"x to the parser's one half", raw_pow(x(), raw_mul({num(1), raw_pow(num(2), num(-1))})),
                  times(rational(2, 3), Expression::pow(x(), rational(3, 2)))},
        TableCase{"5·x^2 splits off 5", raw_mul({num(5), raw_pow(x(), num(2))}),
                  times(num(5), times(rational(1, 3), Expression::pow(x(), num(3))))},
        TableCase{"2·y·x: one coefficient of two constants", raw_mul({num(2), sym("y"), x()}),
                  times(times(num(2), sym("y")), times(rational(1, 2), Expression::pow(x(), num(2))))},
        TableCase{"exp(x·3) takes the multiple in either order", call("exp", raw_mul({x(), num(3)})),
                  times(rational(1, 3), call("exp", times(num(3), x())))},
        TableCase{"sin(x) with the rational -1/1", call("sin", x()), times(num(-1), call("cos", x()))},
        TableCase{"cos(-2·x)", call("cos", raw_mul({num(-2), x()})),
                  times(rational(-1, 2), call("sin", times(num(-2), x())))},
        TableCase{"(x^2 + 4)^-1 as a one-factor product",
                  raw_mul({raw_pow(raw_add({raw_pow(x(), num(2)), num(4)}), num(-1))}),
                  times(rational(1, 2), call("atan", times(x(), rational(1, 2))))},
        TableCase{"sqrt(9 - x^2)^-1 as a one-factor product",
                  raw_mul({raw_pow(call("sqrt", raw_add({num(9), raw_mul({num(-1), raw_pow(x(), num(2))})})),
                                   num(-1))}),
                  call("asin", times(x(), rational(1, 3)))}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Each shape here must be declined, for the reason beside it. The table matches only fixed shapes
// and term orders.
TEST(Table, DeclinesShapesOutsideIt) {
    const Expression declined[] = {
        call("tan", times(num(2), x())),                                     // multiplier only for sin, cos, exp
        call("ln", times(num(2), x())),                                      //
        call("sqrt", times(num(2), x())),                                    //
        Expression::pow(x(), rational(1, 2)),                                // a Rational exponent
        raw_mul({raw_pow(raw_add({raw_pow(x(), num(2)), num(2)}), num(-1))}),  // 2 is no square
        raw_mul({raw_pow(raw_add({num(4), raw_pow(x(), num(2))}), num(-1))}),  // terms in the other order
        raw_mul({x(), call("sin", x())}),                                    // two factors with x
        call("exp", raw_mul({num(0), x()})),                                 // a zero multiple
        sym("y"),
        num(3),
    };
    for (const Expression& f : declined) EXPECT_FALSE(table_integral(f, x_symbol())) << structural_text(f);
}

// table_antiderivative(pattern, parameter, x) is checked for each pattern. The parameter is the
// exponent for Power, the multiplier for Exp, Sin and Cos, and the constant a^2 in x^2 + a^2 or
// √(a^2 − x^2) for ArctanForm and ArcsinForm (9 and 4 here). It is 0 where a pattern does not use
// it.
TEST(Table, EveryPatternDifferentiatesBack) {
    struct Entry {
        TablePattern pattern;
        std::int64_t parameter;
        Expression integrand;
    };
    const Entry entries[] = {
        {TablePattern::Power, 3, raw_pow(x(), num(3))},
        {TablePattern::Power, -3, raw_pow(x(), num(-3))},
        {TablePattern::Reciprocal, 0, raw_pow(x(), num(-1))},
        {TablePattern::SquareRoot, 0, call("sqrt", x())},
        {TablePattern::Exp, -2, call("exp", times(num(-2), x()))},
        {TablePattern::Log, 0, call("ln", x())},
        {TablePattern::Sin, 3, call("sin", times(num(3), x()))},
        {TablePattern::Cos, 1, call("cos", x())},
        {TablePattern::Tan, 0, call("tan", x())},
        {TablePattern::Cot, 0, call("cot", x())},
        {TablePattern::Sec, 0, call("sec", x())},
        {TablePattern::Csc, 0, call("csc", x())},
        {TablePattern::Sinh, 0, call("sinh", x())},
        {TablePattern::Cosh, 0, call("cosh", x())},
        {TablePattern::Tanh, 0, call("tanh", x())},
        {TablePattern::ArctanForm, 9, Expression::pow(Expression::add({Expression::pow(x(), num(2)), num(9)}), num(-1))},
        {TablePattern::ArcsinForm, 4,
         Expression::pow(Expression::sqrt(Expression::add({num(4), times(num(-1), Expression::pow(x(), num(2)))})),
                         num(-1))},
    };
    for (const Entry& e : entries)
        expect_antiderivative(table_antiderivative(e.pattern, e.parameter, x_symbol()), e.integrand, kPositivePoints);
}

TEST(Table, IntegerEdgesStayExact) {
    // x^(2^63 - 1): n + 1 leaves 64 bits and becomes a BigInteger.
    const Expression two_63 = big("9223372036854775808");
    // n + 1 = 2^63 does not fit in std::int64_t. The exponent and the coefficient 1/2^63 therefore
    // both appear as the big integer.
    EXPECT_SAME_TREE(*table_integral(raw_pow(x(), num(kMax)), x_symbol()),
                     times(Expression::pow(two_63, num(-1)), Expression::pow(x(), two_63)));
    // exp(-2^63·x): the reciprocal multiple is exact.
    const Expression F = *table_integral(call("exp", times(num(kMin), x())), x_symbol());
    // Negating kMin overflows std::int64_t, so the reciprocal multiple is written as (−1·2^63)^−1
    // instead of a plain integer.
    EXPECT_SAME_TREE(F, times(Expression::pow(Expression::mul({num(-1), two_63}), num(-1)),
                              call("exp", times(num(kMin), x()))));
}

// ---- The registry step ----

TEST(RegistryStep, AnswersOrDeclines) {
    const Symbol& v = x_symbol();
    // sin(y) does not depend on x, so it integrates as a constant to sin(y)·x.
    EXPECT_SAME_TREE(*registry_integral(call("sin", sym("y")), v), times(call("sin", sym("y")), x()));
    EXPECT_FALSE(registry_integral(call("nameless", x()), v));                      // no record
    EXPECT_FALSE(registry_integral(call("hermite", times(num(2), x())), v));       // unevaluated rule
    EXPECT_FALSE(registry_integral(call("sinh", raw_mul({num(0), x()})), v));      // a zero multiple
    // The linear argument must be c·x in that order, although the table accepts exp(x·3).
    EXPECT_FALSE(registry_integral(call("sinh", raw_mul({x(), num(2)})), v));      // c must come first
    EXPECT_FALSE(registry_integral(fn("sinh", {x(), x()}), v));                     // two arguments
    // A record whose rule is unevaluated yields an integral node from
    // registry_antiderivative_linear, and registry_integral declines that case.
    EXPECT_TRUE(is_unevaluated_integral(registry_antiderivative_linear("hermite", num(2), v)));
}

// Integer, rational and Float multiples are all handled by the same linear-argument rule.
TEST(RegistryStep, LinearArgumentsDifferentiateBack) {
    const Expression arguments[] = {times(num(3), x()), times(rational(1, 2), x()), times(flt(2.5), x())};
    for (const char* name : {"sinh", "cosh", "ln", "arctan", "arcsin", "abs", "tanh", "sqrt", "log"})
        for (const Expression& argument : arguments) {
            const Expression f = call(name, argument);
            std::optional<Expression> F = registry_integral(f, x_symbol());
            ASSERT_TRUE(F) << name;
            // Small sample points keep the arguments inside every function's domain: at 0.19 the
            // multiple 3x is 0.57, still inside arcsin's [−1, 1].
            expect_antiderivative(*F, f, {0.05, 0.11, 0.19});
        }
}

TEST(RegistryStep, ScaleVariableRebuildsCallsRaw) {
    // x is replaced by 2·x inside the call's argument and the call is rebuilt around the new sum.
    const Expression scaled = scale_variable(call("f", Expression::add({x(), sym("y")})), num(2), x_symbol());
    EXPECT_SAME_TREE(scaled, call("f", Expression::add({times(num(2), x()), sym("y")})));
}

// ---- Trigonometric patterns ----

struct TrigCase {
    Expression integrand;
    Expression expected;
};

class Trigonometric : public ::testing::TestWithParam<TrigCase> {};

TEST_P(Trigonometric, ClosedForms) {
    std::optional<Expression> result = integrate_trigonometric(GetParam().integrand, x_symbol());
    ASSERT_TRUE(result);
    EXPECT_SAME_TREE(*result, GetParam().expected);
    // An unevaluated result has no value to differentiate, so the derivative check runs only on
    // closed forms.
    if (!is_unevaluated_integral(*result)) expect_antiderivative(*result, GetParam().integrand, kPositivePoints);
}

Expression sin_x() { return call("sin", x()); }
Expression cos_x() { return call("cos", x()); }

// Besides the shape, each case checks term order and coefficient placement. cos(3x)·sin(2x) =
// ½[sin(5x) − sin(x)], which gives −cos(5x)/10 and a term in cos(−x). cos(2x)^2 = ½ + ½cos(4x),
// which gives x/2 + sin(4x)/8.
INSTANTIATE_TEST_SUITE_P(
    RawShapes, Trigonometric,
    ::testing::Values(
        // Repeated factors count their powers together: sin²·cos → sin³/3.
        TrigCase{raw_mul({sin_x(), sin_x(), cos_x()}),
                 Expression::mul({Expression::pow(sin_x(), num(3)), rational(1, 3)})},
        TrigCase{raw_mul({Expression::pow(cos_x(), num(2)), sin_x()}),
                 Expression::mul({num(-1), Expression::pow(cos_x(), num(3)), rational(1, 3)})},
        TrigCase{raw_mul({call("sec", x()), call("tan", x())}), call("sec", x())},
        TrigCase{raw_mul({call("cot", x()), call("csc", x())}), times(num(-1), call("csc", x()))},
        TrigCase{call("tan", x()), times(num(-1), call("ln", cos_x()))},
        TrigCase{call("sec", x()), call("ln", Expression::add({call("sec", x()), call("tan", x())}))},
        TrigCase{call("csc", x()),
                 times(num(-1), call("ln", Expression::add({call("csc", x()), call("cot", x())})))},
        TrigCase{raw_pow(call("sec", x()), num(2)), call("tan", x())},
        TrigCase{raw_pow(call("csc", x()), num(2)), times(num(-1), call("cot", x()))},
        TrigCase{raw_pow(sin_x(), num(3)),
                 Expression::add({times(num(-1), cos_x()), times(Expression::pow(cos_x(), num(3)), rational(1, 3))})},
        TrigCase{raw_pow(cos_x(), num(3)),
                 Expression::add({sin_x(), Expression::mul({num(-1), Expression::pow(sin_x(), num(3)),
                                                            rational(1, 3)})})},
        // sin(x)^4 has no closed form here: the unevaluated integral is the answer.
        TrigCase{raw_pow(sin_x(), num(4)),
                 Expression::calculus({CalculusData::Integral{
                     times(Expression::pow(sin_x(), num(4)), Expression::pow(cos_x(), num(0))), x_symbol(),
                     std::nullopt}})},
        // Multiples on either side of x, the cosine first.
        TrigCase{raw_mul({call("cos", raw_mul({x(), num(3)})), call("sin", raw_mul({num(2), x()}))}),
                 Expression::add({times(rational(-1, -2), call("cos", times(num(-1), x()))),
                                  times(rational(-1, 10), call("cos", times(num(5), x())))})},
        TrigCase{raw_mul({call("sin", times(num(2), x())), call("sin", times(num(3), x()))}),
                 Expression::add({times(rational(1, -2), call("sin", times(num(-1), x()))),
                                  times(rational(-1, 10), call("sin", times(num(5), x())))})},
        TrigCase{raw_mul({call("cos", times(num(2), x())), call("cos", times(num(2), x()))}),
                 Expression::add({times(rational(1, 2), x()), times(rational(1, 8), call("sin", times(num(4), x())))})}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The trigonometric patterns accept only the listed families and powers. Each entry here must be
// declined.
TEST(Trigonometric, DeclinesWhatItDoesNotKnow) {
    const Expression declined[] = {
        call("sin", times(num(2), x())),                                          // a lone call needs bare x
        raw_mul({sin_x(), Expression::pow(cos_x(), num(-1))}),                    // sin/cos
        raw_mul({call("tan", x()), Expression::pow(call("sec", x()), num(2))}),   // not listed
        raw_mul({num(2), sin_x(), cos_x()}),                                      // a number factor
        raw_mul({sin_x(), call("tan", x())}),                                     // two families
        raw_mul({call("sin", times(num(2), x())), call("sin", times(num(-2), x()))}),  // a + b = 0
        raw_mul({call("sin", raw_mul({num(0), x()})), call("cos", raw_mul({num(0), x()}))}),  // a = b = 0
        raw_mul({Expression::pow(sin_x(), num(kMax)), sin_x()}),                  // the power leaves 64 bits
        call("sinh", x()),
    };
    for (const Expression& f : declined) EXPECT_FALSE(integrate_trigonometric(f, x_symbol())) << structural_text(f);
}

TEST(Trigonometric, MultiplesAtTheIntegerEdgesStayExact) {
    // a − b and a + b of the extreme multiples need more than 64 bits.
    std::optional<Expression> product = integrate_sin_cos_product(kMax, kMin, x_symbol());
    ASSERT_TRUE(product);
    const Expression difference = big("18446744073709551615");
    // With a = kMax and b = kMin, sin(ax)·cos(bx) = ½[sin((a + b)x) + sin((a − b)x)]. Here a + b =
    // −1, so −cos(−x)/(2·(−1)) = ½cos(−x). The difference kMax − kMin is held exactly as a big
    // integer in the factor (−2·difference)^−1.
    EXPECT_SAME_TREE(*product,
                     Expression::add({times(Expression::pow(Expression::mul({num(-2), difference}), num(-1)),
                                            call("cos", times(difference, x()))),
                                      times(rational(1, 2), call("cos", times(num(-1), x())))}));
    // m = 1 with n = 2^63 − 1: the raised power n + 1 is exact.
    std::optional<Expression> odd = integrate_sin_cos_powers(1, kMax, x_symbol());
    ASSERT_TRUE(odd);
    const Expression two_63 = big("9223372036854775808");
    EXPECT_SAME_TREE(*odd, Expression::mul({num(-1), Expression::pow(cos_x(), two_63),
                                            Expression::pow(two_63, num(-1))}));
}

// ---- The basic rules and the chain ----

Expression unevaluated(Expression f) { return unevaluated_integral(std::move(f), x_symbol()); }

TEST(BasicRules, WhatTheyAnswer) {
    const Symbol& v = x_symbol();
    // Every call uses depth 0, so the depth bound plays no part in these checks.
    const auto rules = [&](const Expression& e) { return integrate_basic_rules(e, v, 0); };
    EXPECT_SAME_TREE(*rules(num(3)), times(num(3), x()));
    // A raw rational exponent equal to −1 still takes the logarithm rule.
    EXPECT_SAME_TREE(*rules(raw_pow(x(), ratio(-1, 1))), call("ln", call("abs", x())));
    // Raw rationals: an unreduced sign, and no denominator at all.
    EXPECT_SAME_TREE(*rules(raw_pow(x(), ratio(1, -2))), times(num(2), Expression::pow(x(), rational(1, 2))));
    // A rational with a zero denominator matches no power rule and stays an unevaluated integral.
    EXPECT_TRUE(is_unevaluated_integral(*rules(raw_pow(x(), ratio(1, 0)))));
    // x^(−3/2) raises to x^(−1/2), divided by −1/2, which gives −2x^(−1/2).
    EXPECT_SAME_TREE(*rules(Expression::pow(x(), rational(-3, 2))),
                     times(num(-2), Expression::pow(x(), rational(-1, 2))));
    EXPECT_SAME_TREE(*rules(Expression::pow(x(), flt(0.5))), unevaluated(Expression::pow(x(), flt(0.5))));
    EXPECT_SAME_TREE(*rules(raw_mul({x(), sin_x()})), unevaluated(times(x(), sin_x())));
    // An empty sum counts as 0. An empty product counts as 1, so it integrates to x.
    EXPECT_SAME_TREE(*rules(raw_add({})), num(0));
    EXPECT_SAME_TREE(*rules(raw_mul({})), x());
    // Constants of every kind are constants: c·x.
    EXPECT_SAME_TREE(*rules(constant(MathConstant::Pi)), times(constant(MathConstant::Pi), x()));
    // sin(2) does not involve x, so it is treated as a constant factor.
    EXPECT_SAME_TREE(*rules(call("sin", num(2))), times(call("sin", num(2)), x()));
    EXPECT_SAME_TREE(*rules(raw_pow(Expression::add({sym("y"), num(1)}), num(2))),
                     times(Expression::pow(Expression::add({sym("y"), num(1)}), num(2)), x()));
    // Calls of x give nothing here.
    EXPECT_FALSE(rules(sin_x()));
}

TEST(BasicRules, CalculusNodesAndContainers) {
    const Symbol& v = x_symbol();
    const Expression inner = unevaluated(sin_x());
    // An unevaluated integral over the same variable is returned unchanged instead of being
    // nested.
    EXPECT_SAME_TREE(*integrate_basic_rules(inner, v, 0), inner);
    const Expression other = unevaluated_integral(sin_x(), Symbol::new_("y"));
    // An integral over another variable, or a bounded one, is treated as an integrand of its own
    // and gets wrapped.
    EXPECT_SAME_TREE(*integrate_basic_rules(other, v, 0), unevaluated(other));
    const Expression bounded = Expression::calculus({CalculusData::Integral{sin_x(), v, std::pair{num(0), num(1)}}});
    EXPECT_SAME_TREE(*integrate_basic_rules(bounded, v, 0), unevaluated(bounded));
    // A matrix factor counts as depending on x, so 2·M·x has two such factors.
    const Expression m = Expression::matrix(Matrix(IdentityMatrixData{2}));
    EXPECT_FALSE(is_free_of_variable(m, v));
    // Two factors that count as depending on x leave the product unevaluated.
    EXPECT_TRUE(is_unevaluated_integral(*integrate_basic_rules(raw_mul({num(2), m, x()}), v, 0)));
}

TEST(Chain, DepthBound) {
    // At depth 10 even x is left unevaluated, while at depth 9 it is integrated.
    EXPECT_SAME_TREE(integrate(x(), x_symbol(), 10), unevaluated(x()));
    EXPECT_SAME_TREE(integrate(x(), x_symbol(), 9), times(rational(1, 2), Expression::pow(x(), num(2))));
    // A sum at depth 9 integrates its terms at depth 10.
    EXPECT_SAME_TREE(integrate(Expression::add({x(), num(1)}), x_symbol(), 9),
                     Expression::add({unevaluated(num(1)), unevaluated(x())}));
}

// When the first run leaves an integral unevaluated, the second reads
// polynomial factors multiplied out and square roots as powers.
TEST(Chain, IntegrandsReadInOtherForms) {
    // Each case is first left unevaluated and is then closed by the second reading. For example,
    // (x + 1)(x + 2)e^x only closes once the factors are multiplied out.
    const Expression x_plus_1 = Expression::add({x(), num(1)});
    const Expression cases[] = {
        raw_mul({x_plus_1, Expression::add({x(), num(2)}), call("exp", x())}),
        raw_pow(Expression::add({Expression::pow(x(), num(2)), num(1)}), num(3)),
        raw_mul({Expression::add({x(), sym("y")}), raw_mul({x_plus_1, call("cos", times(num(2), x()))})}),
        raw_pow(call("sqrt", x()), num(-3)),
        raw_mul({x_plus_1, raw_pow(call("sqrt", x()), num(-1))}),
    };
    for (const Expression& f : cases) {
        const Expression F = integrate(f, x_symbol());
        EXPECT_FALSE(contains_unevaluated_integral(F)) << structural_text(f);
        expect_antiderivative(F, f, kPositivePoints);
    }
}

// 2·(… + 1) nested 100 and 100000 levels deep. Only the deep tree may throw DepthLimitExceeded;
// the shallow one must return a result.
TEST(Chain, DeepInputStopsAtTheGuardOrAnswers) {
    for (int depth : {100, 100000}) {
        Expression deep = x();
        for (int i = 0; i < depth; ++i) deep = raw_mul({num(2), raw_add({deep, num(1)})});
        try {
            EXPECT_TRUE(is_unevaluated_or_finished(integrate(deep, x_symbol()), deep)) << depth;
        } catch (const DepthLimitExceeded&) {
            EXPECT_GT(depth, 100) << "a shallow tree is integrated";
        }
    }
}

// ---- Queries ----

TEST(IntegrandQueries, ComplexityAndPolynomialShape) {
    // The three counts fit one unit per node with a function call counting two. For x^2 + sin(x):
    // add 1, power 1, x 1, the 2 1, sin 2, x 1, a total of 7. For sin(x^2): 2 + 3 = 5. For an
    // empty sum: 1.
    EXPECT_EQ(expression_complexity(Expression::add({Expression::pow(x(), num(2)), sin_x()})), 7u);
    EXPECT_EQ(expression_complexity(call("sin", Expression::pow(x(), num(2)))), 5u);
    EXPECT_EQ(expression_complexity(raw_add({})), 1u);
    // A symbol other than x counts as a polynomial term, while a negative or fractional power of
    // x, or a product with sin, does not.
    EXPECT_TRUE(is_polynomial_expression(Expression::add({Expression::pow(x(), num(2)), sym("y"), num(1)})));
    EXPECT_FALSE(is_polynomial_expression(Expression::pow(x(), num(-1))));
    EXPECT_FALSE(is_polynomial_expression(Expression::pow(x(), rational(1, 2))));
    EXPECT_FALSE(is_polynomial_expression(times(x(), sin_x())));
    const Expression x_plus_1 = Expression::add({x(), num(1)});
    // A rational-function shape allows only polynomials and integer powers of them. A sin factor
    // or a fractional power breaks it.
    EXPECT_TRUE(has_rational_function_shape(Expression::pow(x_plus_1, num(-2))));
    EXPECT_TRUE(has_rational_function_shape(times(x(), Expression::pow(x_plus_1, num(-1)))));
    EXPECT_FALSE(has_rational_function_shape(times(sin_x(), Expression::pow(x_plus_1, num(-1)))));
    EXPECT_FALSE(has_rational_function_shape(Expression::pow(x(), rational(1, 2))));
}

}  // namespace
}  // namespace zentrope
