// The multivariate gcd: the content of integer leaves, the front over the
// exact gcd, and the integer polynomials under it.
#include <gtest/gtest.h>

#include "algebra/expand.hpp"
#include "algebra/multivariate_gcd/multivariate_gcd.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/polynomial/poly/dense.hpp"
#include "core/polynomial/sparse_polynomial/division.hpp"
#include "core/polynomial/sparse_polynomial/expanded_conversion.hpp"
#include "core/polynomial/sparse_polynomial/integer_gcd.hpp"
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"
#include "core/polynomial/sparse_polynomial/recursive_view.hpp"
#include "parser/parser.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;
using namespace zentrope::multivariate;

#define EXPECT_SAME(actual, expected) EXPECT_EQ(structural_text(actual), structural_text(expected))

Expression parsed(std::string_view text) { return std::get<Expression>(Parser::parse(text, ParserConfig{true})); }
Symbol v(std::string_view name) { return Symbol::new_(name); }
const std::vector<Symbol> kX{v("x")};
const std::vector<Symbol> kXY{v("x"), v("y")};

TEST(GcdContent, IntegerLeaves) {
    EXPECT_EQ(content(parsed("4*x^3 + 6")), 1);  // the exponent 3 is a leaf
    EXPECT_EQ(content(parsed("4*x^2 + 6")), 2);
    EXPECT_EQ(content(parsed("x^2 + 2*x")), 1);  // x^2 carries the implicit coefficient 1
    EXPECT_EQ(content(parsed("2*x + 2.5")), 1);

    CommonContent common = extract_common_content(parsed("6*x + 12"), parsed("4*x^2"));
    EXPECT_EQ(common.content, 2);
    EXPECT_SAME(common.a, parsed("3*x + 6"));
    EXPECT_SAME(common.b, parsed("2*x^2"));
    EXPECT_EQ(extract_common_content(parsed("2*x + y"), num(4)).content, 1);
}

TEST(MultivariateGcd, NoncommutingSymbolsFormNoPolynomialRing) {
    Expression a = matrix_symbol("A"), b = matrix_symbol("B");
    // Nothing decides: the gcd stays the unevaluated call, not 1.
    EXPECT_SAME(multivariate_gcd(raw_mul({a, b}), raw_mul({b, a}), {}),
                fn("gcd", {raw_mul({a, b}), raw_mul({b, a})}));
    EXPECT_FALSE(expanded_polynomial(a, std::vector<Symbol>{a.as_symbol()}));
}

TEST(MultivariateGcd, AnUndecidedGcdKeepsItsOperandsAsGiven) {
    // sqrt(2) left unsimplified: a simplified copy would hold its Float value.
    const Expression a = raw_add({sym("x"), fn("sqrt", {num(2)})});
    const Expression b = raw_add({raw_pow(sym("x"), num(2)), num(-2)});
    for (const std::vector<Symbol>& variables : {std::vector<Symbol>{}, kX, kXY})
        EXPECT_SAME(multivariate_gcd(a, b, variables), fn("gcd", {a, b}));
}

TEST(MultivariateGcd, ShortcutsTestForExactZero) {
    const Expression tiny = flt(1e-11), x_plus_1 = parsed("x + 1");
    for (const std::vector<Symbol>& variables : {std::vector<Symbol>{}, kX}) {
        EXPECT_SAME(multivariate_gcd(tiny, x_plus_1, variables), fn("gcd", {tiny, x_plus_1}));
        EXPECT_SAME(multivariate_gcd(flt(0.0), x_plus_1, variables), x_plus_1);
    }
    EXPECT_FALSE(trivial_gcd(tiny, x_plus_1, kX));
    EXPECT_FALSE(univariate_gcd(tiny, num(4)));
}

TEST(MultivariateGcd, TrivialCases) {
    EXPECT_SAME(*trivial_gcd(num(0), parsed("x + 1"), kX), parsed("x + 1"));
    EXPECT_SAME(*trivial_gcd(parsed("x*y"), parsed("x*y"), kX), parsed("x*y"));
    EXPECT_SAME(*trivial_gcd(parsed("x^2 + 1"), num(1), kX), num(1));
    EXPECT_SAME(*trivial_gcd(parsed("2*y"), parsed("4*y"), kX), parsed("y"));  // no listed variable: univariate_gcd
    EXPECT_FALSE(trivial_gcd(parsed("x^2 - 1"), parsed("x - 1"), kX));
}

struct GcdCase {
    const char* label;
    const char* a;
    const char* b;
    std::vector<Symbol> variables;
    const char* expected;
};

class MultivariateGcd : public ::testing::TestWithParam<GcdCase> {};

TEST_P(MultivariateGcd, Front) {
    const GcdCase& c = GetParam();
    EXPECT_SAME(multivariate_gcd(parsed(c.a), parsed(c.b), c.variables), parsed(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MultivariateGcd,
    ::testing::Values(GcdCase{"no_variables_integers", "6", "4", {}, "2"},
                      GcdCase{"no_variables_same", "x", "x", {}, "x"},
                      GcdCase{"no_variables_zero", "0", "x", {}, "x"},
                      GcdCase{"no_variables_exact", "x*y", "x*z", {}, "x"},
                      GcdCase{"one_is_one", "x", "1", kX, "1"},
                      GcdCase{"zero_and_product", "0", "x*y", kXY, "x*y"},
                      // The division by 2x - 2 stops at once; the exact gcd decides.
                      GcdCase{"euclid_without_progress", "x^2 - 1", "2*x - 2", kX, "x - 1"},
                      // The leaves see no coefficient on x^2: the content 2 would be wrong.
                      GcdCase{"implicit_coefficient_one", "x^2 + 2*x", "2*x + 4", kX, "x + 2"},
                      GcdCase{"euclid_sign", "x*y + y", "-x - 1", kX, "x + 1"},
                      GcdCase{"rational_coefficients", "x/2 + 1/2", "x^2 - 1", kX, "x + 1"},
                      GcdCase{"coprime", "x^2 + 1", "x + 1", kX, "1"},
                      GcdCase{"three_variables", "(x + y*z)*(x - z)", "(x + y*z)*(y + 3)", {v("x"), v("y"), v("z")},
                              "x + y*z"},
                      GcdCase{"not_polynomials_undecided", "sin(x)*2", "sin(x)*4", kX, "gcd(sin(x)*2, sin(x)*4)"},
                      // A common integer factor is part of the gcd over the integers.
                      GcdCase{"integer_content_counts", "2305843009213693953*x + 2", "x", kX, "1"},
                      GcdCase{"integer_content_counts_reversed", "x", "2305843009213693953*x + 2", kX, "1"},
                      GcdCase{"coefficients_beyond_64_bits", "2^70*x + 2^70", "2^80*x^2 - 2^80", kX, "2^70*x + 2^70"},
                      // The heuristic's inner level strips the image ξ of x as content and
                      // answers 1 + y; the exact gcd restores the factor.
                      GcdCase{"heuristic_lost_a_factor", "x^2 + 2*x + x^2*y + 2*x*y", "x*y^2 + 4*x*y + 3*x", kXY,
                              "x + x*y"},
                      // The remainder sequence divides by z (x·z is a gcd over Q(y, z)).
                      GcdCase{"euclid_divided_by_another_symbol", "x*y + x*z", "x", kX, "x"},
                      // The chain's answer stands where it is the gcd up to a constant factor.
                      GcdCase{"heuristic_answer_stands", "2*x + 2", "4*x + 4", kX, "2*(x + 1)"},
                      GcdCase{"primitive_answer_gives_way", "2*x + 2", "4*x + 4", {}, "2*x + 2"},
                      // Whatever sign the operands lead with, the gcd leads with a positive one ...
                      GcdCase{"positive_leading_coefficient", "-24*x^2*y^3 + 6*y^4", "8*x^3*y^3 - 2*x*y^4", kXY,
                              "8*x^2*y^3 - 2*y^4"},
                      // ... and over the rationals it is the primitive one.
                      GcdCase{"rational_gcd_is_primitive", "39*x^4 + 3*x^2", "-13/36*x^4 - 1/36*x^2", kX,
                              "13*x^4 + x^2"},
                      // A constant factor is no polynomial: undecided, not 1.
                      GcdCase{"constant_factor_undecided", "pi*x^2", "pi*x", kX, "gcd(pi*x^2, pi*x)"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Integer polynomials: expansion, exact division, gcd ----

SparsePolynomial polynomial(std::string_view text, const std::vector<Symbol>& variables) {
    SparsePolynomial p = *expanded_polynomial(parsed(text), variables);
    EXPECT_TRUE(has_integer_coefficients(p)) << text;
    return p;
}

TEST(IntegerPolynomial, ConvertsAndMultipliesOut) {
    const std::vector<Symbol> xyz{v("x"), v("y"), v("z")};
    SparsePolynomial p = polynomial("(x + y + z + 1)^3", xyz);
    EXPECT_EQ(p.term_count(), 20u);
    EXPECT_EQ(max_degree(p), 3u);
    EXPECT_EQ(*expanded_polynomial(canonical_expression(p, xyz), xyz), p);
    EXPECT_EQ(*expanded_polynomial(expand(parsed("(x + y + z + 1)^3")), xyz), p);
    EXPECT_EQ(polynomial("x*y - y*x", xyz), SparsePolynomial(3));
    EXPECT_FALSE(has_integer_coefficients(*expanded_polynomial(parsed("x/2"), xyz)));
    EXPECT_FALSE(expanded_polynomial(parsed("x^-1"), xyz));
    EXPECT_FALSE(expanded_polynomial(parsed("w + 1"), xyz));   // not a listed variable
    EXPECT_FALSE(expanded_polynomial(parsed("x^20000"), xyz));  // beyond kMaxExpandedDegree
    EXPECT_FALSE(expanded_polynomial(parsed("(x + y + z + 1)^200"), xyz));  // beyond kMaxExpandedTerms
    PolynomialFraction half = over_common_denominator(*expanded_polynomial(parsed("x/2 + 1/3"), xyz));
    EXPECT_EQ(half.denominator, 6);
    EXPECT_EQ(half.numerator, polynomial("3*x + 2", xyz));
}

TEST(IntegerPolynomial, ExpandedTermsReadAsTheExpanderReadsThem) {
    // A sum of monomials is read term by term; adding 0·(x + 1), which only
    // the expander takes, sends the same operand through the expander.
    // Both must agree, refusals and the degree limit included.
    const std::vector<Symbol> xyz{v("x"), v("y"), v("z")};
    const Expression z = sym("z");
    auto power = [](Expression b, std::int64_t k) { return raw_pow(std::move(b), num(k)); };
    const Expression cases[] = {
        parsed("3*x^2*y - 5*y^3*z + 7/2*x + 2^70*z^4 - 1"),
        raw_add({x(), x(), raw_mul({num(-2), x()}), y()}),            // like terms cancel
        power(x(), 10000), power(x(), 10001), power(x(), 0),
        raw_mul({power(x(), 6000), power(y(), 4000)}),               // degrees add up to the limit
        raw_mul({power(x(), 6000), power(y(), 4001)}),               // and one beyond
        raw_mul({num(3), raw_mul({power(x(), 5000), power(y(), 5000)})}),
        raw_mul({raw_mul({power(x(), 3000), power(x(), 3000)}), power(y(), 4001)}),
        raw_mul({num(0), power(x(), 9000), power(y(), 9000)}),       // a zero product has degree 0
        raw_mul({power(x(), 9000), power(y(), 9000), num(0)}),
        raw_mul({big("4611686018427387904"), big("4611686018427387904"), x()}),  // past 64 bits
        raw_mul({ratio(2, 3), ratio(-3, 4), z}),
        raw_add({x(), flt(1.5)}), raw_add({x(), ratio(1, 0)}), power(x(), -1),
        raw_add({x(), sym("w")}), raw_mul({matrix_symbol("A"), x()}),
    };
    const Expression unread = raw_mul({num(0), raw_add({x(), num(1)})});
    for (const Expression& e : cases) {
        SCOPED_TRACE(structural_text(e));
        EXPECT_EQ(expanded_polynomial(e, xyz), expanded_polynomial(raw_add({e, unread}), xyz));
    }
    EXPECT_TRUE(expanded_polynomial(cases[5], xyz));
    EXPECT_FALSE(expanded_polynomial(cases[6], xyz));
}

TEST(IntegerPolynomial, ExactDivisionAndGcd) {
    const std::vector<Symbol> xy{v("x"), v("y")};
    SparsePolynomial g = polynomial("3*x^2*y - 5*y^3 + 7", xy);
    SparsePolynomial a = integer_product(g, polynomial("x^3 + 2*y - 1", xy));
    SparsePolynomial b = integer_product(integer_product(g, polynomial("4*x*y + 9", xy)), polynomial("6", xy));
    EXPECT_EQ(*divide_exact(a, g), polynomial("x^3 + 2*y - 1", xy));
    EXPECT_FALSE(divide_exact(a, polynomial("x + 1", xy)));
    EXPECT_EQ(integer_gcd(a, b), g);
    EXPECT_EQ(integer_gcd(b.neg(), polynomial("12", xy)), polynomial("6", xy));
    EXPECT_EQ(integer_gcd(polynomial("x^7 - 1", xy), polynomial("x^3 - 1", xy)), polynomial("x - 1", xy));  // degree gaps
    EXPECT_EQ(integer_gcd(SparsePolynomial(2), a.neg()), a);
    EXPECT_EQ(integer_content(b), 6);
}

TEST(DeepTrees, GcdPiecesStopAtTheGuard) {
    Expression e = sym("x");
    for (int i = 0; i < 100000; ++i) e = raw_pow(std::move(e), num(1));
    auto stops_cleanly = [](auto&& run) {
        try {
            run();
        } catch (const DepthLimitExceeded&) {
        }
    };
    stops_cleanly([&] { integer_leaves(e); });
    stops_cleanly([&] { expanded_polynomial(e, kX); });
    stops_cleanly([&] { multivariate_gcd(e, sym("x"), kX); });
}

}  // namespace
}  // namespace zentrope
