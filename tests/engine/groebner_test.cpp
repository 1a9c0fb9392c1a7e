// Gröbner bases: Buchberger's run and its exact results, its failures,
// membership by expression-level reduction, and inter-reduction.

#include <gtest/gtest.h>

#include "algebra/groebner/groebner_basis.hpp"
#include "algebra/groebner/term_reduction.hpp"
#include "core/expression/display.hpp"
#include "parser/parser.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {

using namespace zentrope::testing;

Expression parsed(std::string_view text) { return std::get<Expression>(Parser::parse(text, ParserConfig{})); }

GroebnerBasis basis(std::initializer_list<const char*> generators, std::initializer_list<const char*> names,
                    MonomialOrder order = MonomialOrder::Lex) {
    GroebnerBasis b;
    for (const char* g : generators) b.polynomials.push_back(parsed(g));
    for (const char* n : names) b.variables.push_back(Symbol::new_(n));
    b.ordering = order;
    return b;
}

std::vector<std::string> texts(const ExprList& list) {
    std::vector<std::string> out;
    for (const Expression& e : list) out.push_back(fmt_display(e));
    return out;
}

using Texts = std::vector<std::string>;

TEST(Buchberger, ResultsOfTheFixedRun) {
    struct Case {
        std::initializer_list<const char*> generators;
        std::initializer_list<const char*> variables;
        Texts expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             // x^2 + y^2 - 1 reduces to zero in the inter-reduction and is removed.
             {{"x^2 + y^2 - 1", "x - y"}, {"x", "y"}, {"x - y", "2 * y^2 + -1"}},
             // The only pair is coprime.
             {{"x - y", "y^2 - 1"}, {"x", "y"}, {"x - y", "y^2 + -1"}},
             // One generator: no pairs, but the conversion back over (y, x).
             {{"x*y + 1"}, {"y", "x"}, {"y * x + 1"}},
             {{"0", "x"}, {"x"}, {"x"}},
             {{}, {"x"}, {"0"}},
             {{"0", "0"}, {"x"}, {"0"}},
             {{"x", "x"}, {"x"}, {"x"}},
             // Not made monic: the leading coefficients stay as the run leaves them.
             {{"2*x + 4", "3*x*y"}, {"x", "y"}, {"2 * x + 4", "2 * y"}},
         }) {
        GroebnerBasis b = basis(c.generators, c.variables);
        ASSERT_FALSE(b.compute());
        EXPECT_EQ(texts(b.polynomials), c.expected);
        EXPECT_FALSE(b.is_reduced);
    }
    // The exact nodes: 2*y^2 - 1 is a sum of Mul(2, y^2) and -1.
    GroebnerBasis circle = basis({"x^2 + y^2 - 1", "x - y"}, {"x", "y"});
    ASSERT_FALSE(circle.compute());
    EXPECT_EQ(circle.polynomials[1], raw_add({raw_mul({num(2), raw_pow(sym("y"), num(2))}), num(-1)}));
}

TEST(Buchberger, RefusesGeneratorsThatAreNotPolynomials) {
    for (const char* bad : {"sin(x)", "2.5*x", "(x + 1)*y", "x^(-1)", "w*x"}) {
        GroebnerBasis b = basis({"x^2 - 1", bad}, {"x", "y"});
        const ExprList before = b.polynomials;
        std::optional<GroebnerFailure> failure = b.compute();
        ASSERT_TRUE(failure) << bad;
        ASSERT_TRUE(std::holds_alternative<NotAPolynomial>(*failure)) << bad;
        EXPECT_EQ(std::get<NotAPolynomial>(*failure).generator, parsed(bad));
        EXPECT_EQ(b.polynomials, before);  // unchanged
    }
}

// Mora's example: its basis grows by one element per unit of n, so the pair
// budget runs out past n = 138 while every polynomial stays a binomial.
GroebnerBasis mora(int n) {
    std::string a = "x^" + std::to_string(n + 1) + " - y*z^" + std::to_string(n - 1) + "*w";
    std::string b = "x*y^" + std::to_string(n - 1) + " - z^" + std::to_string(n);
    std::string c = "x^" + std::to_string(n) + "*z - y^" + std::to_string(n) + "*w";
    return basis({a.c_str(), b.c_str(), c.c_str()}, {"x", "y", "z", "w"}, MonomialOrder::Grevlex);
}

TEST(Buchberger, PairBudget) {
    GroebnerBasis within = mora(20);
    EXPECT_FALSE(within.compute());
    EXPECT_EQ(within.polynomials.size(), 23u);

    GroebnerBasis beyond = mora(150);
    const ExprList before = beyond.polynomials;
    std::optional<GroebnerFailure> failure = beyond.compute();
    ASSERT_TRUE(failure && std::holds_alternative<MathError>(*failure));
    EXPECT_EQ(std::get<MathError>(*failure).fmt_debug(), "MaxIterationsReached { max_iterations: 10000 }");
    EXPECT_EQ(beyond.polynomials, before);
}

TEST(Buchberger, StopsWhenAskedAndOnExponentOverflow) {
    GroebnerBasis b = mora(20);
    const ExprList before = b.polynomials;
    int polls = 0;
    std::optional<GroebnerFailure> failure = b.compute([&] { return ++polls == 50; });
    ASSERT_TRUE(failure && std::holds_alternative<Interrupted>(*failure));
    EXPECT_EQ(b.polynomials, before);

    // The S-polynomials of these need exponents beyond 2^64 - 1.
    GroebnerBasis huge = basis({"x*y + y^9223372036854775807", "x*y^9223372036854775807 + 1"}, {"x", "y"});
    failure = huge.compute();
    ASSERT_TRUE(failure && std::holds_alternative<MathError>(*failure));
    EXPECT_EQ(std::get<MathError>(*failure).fmt_display(), "Numeric overflow in SparsePolynomial::mul_monomial");
}

TEST(GroebnerBasis, ContainsReducesTheExpressionsThemselves) {
    GroebnerBasis b = basis({"x - y", "y^2 - 1"}, {"x", "y"});
    EXPECT_TRUE(b.contains(parsed("x^2 - 1")));
    EXPECT_TRUE(b.contains(num(0)));
    EXPECT_FALSE(b.contains(parsed("x + 1")));
    EXPECT_FALSE(b.contains(parsed("sin(x)")));  // never fails, whatever the input

    // Before compute the generators themselves reduce: x^2 - 1/2 is in the
    // ideal of x^2 + y^2 - 1 and x - y but does not reduce to zero by them.
    GroebnerBasis circle = basis({"x^2 + y^2 - 1", "x - y"}, {"x", "y"});
    EXPECT_FALSE(circle.contains(parsed("x^2 - 1/2")));
    ASSERT_FALSE(circle.compute());
    EXPECT_TRUE(circle.contains(parsed("x^2 - 1/2")));
    EXPECT_FALSE(circle.contains(parsed("x^2 - 1")));
}

TEST(GroebnerBasis, ExpressionLevelStepAndLeadingTerm) {
    const std::vector<Symbol> v{Symbol::new_("x"), Symbol::new_("y")};
    EXPECT_EQ(groebner::leading_monomial(MonomialOrder::Lex, parsed("3*y^5 - 2*x*y"), v), parsed("x*y"));
    EXPECT_EQ(groebner::leading_coefficient(MonomialOrder::Lex, parsed("3*y^5 - 2*x*y"), v), num(-2));
    EXPECT_EQ(groebner::leading_monomial(MonomialOrder::Grevlex, parsed("3*y^5 - 2*x*y"), v), parsed("y^5"));
    const ExprList divisors{num(0), parsed("2*y"), parsed("x - 1")};
    auto [reduced, stepped] = groebner::reduce(parsed("x^2 + y"), divisors, v, MonomialOrder::Lex);
    EXPECT_TRUE(stepped);
    EXPECT_EQ(reduced, parsed("x + y"));
    auto [same, none] = groebner::reduce(parsed("y + 1"), ExprList{parsed("x")}, v, MonomialOrder::Lex);
    EXPECT_FALSE(none);
    EXPECT_EQ(same, parsed("y + 1"));
    EXPECT_EQ(groebner::reduce(num(0), divisors, v, MonomialOrder::Lex), std::make_pair(num(0), false));
}

TEST(GroebnerBasis, ReduceInterReducesEveryTerm) {
    // The second element reduces to zero by the first and is dropped.
    GroebnerBasis b = basis({"x", "x*y"}, {"x", "y"});
    ASSERT_FALSE(b.reduce());
    EXPECT_EQ(texts(b.polynomials), Texts{"x"});
    EXPECT_TRUE(b.is_reduced);
    b.polynomials.push_back(parsed("x*y"));
    ASSERT_FALSE(b.reduce());  // reduced already: nothing happens
    EXPECT_EQ(b.polynomials.size(), 2u);

    // Tails are reduced too, by earlier and later elements alike; elements
    // that do not change keep their own form, leading coefficients stay.
    GroebnerBasis tails = basis({"2*x + 4*y", "y^2 - 4", "3*y + 6"}, {"x", "y"});
    ASSERT_FALSE(tails.reduce());
    EXPECT_EQ(texts(tails.polynomials), (Texts{"2 * x + -8", "6 + 3 * y"}));

    // Generators that are not a basis: the ideal (x^2 + 1, x) is everything.
    GroebnerBasis unit = basis({"x^2 + 1", "x"}, {"x"});
    ASSERT_FALSE(unit.reduce());
    EXPECT_EQ(texts(unit.polynomials), Texts{"1"});

    GroebnerBasis refused = basis({"x", "sin(x)"}, {"x"});
    ASSERT_TRUE(refused.reduce());
    EXPECT_FALSE(refused.is_reduced);
}

}  // namespace
}  // namespace zentrope
