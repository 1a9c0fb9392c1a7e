// Sparse polynomials: conversion both ways, the monomial orders on exponent
// vectors and on term expressions, arithmetic against a rational reference,
// and top-reduction and normal forms.

#include <gtest/gtest.h>

#include <random>

#include "core/expression/display.hpp"
#include "core/polynomial/sparse_polynomial/monomial_expressions.hpp"
#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"
#include "parser/parser.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {

using namespace zentrope::testing;

// The symbols come back in the order named, and that order fixes the exponent slots, so vars({"y",
// "x"}) puts y in slot 0.
std::vector<Symbol> vars(std::initializer_list<const char*> names) {
    std::vector<Symbol> out;
    for (const char* n : names) out.push_back(Symbol::new_(n));
    return out;
}

// Parses with the default configuration; std::get throws if the parser returned anything but an
// Expression, which ends the test.
Expression parsed(std::string_view text) { return std::get<Expression>(Parser::parse(text, ParserConfig{})); }

// On a refused conversion this records a failure naming the text, then returns the zero polynomial
// in v.size() variables so the rest of the test can still run.
SparsePolynomial poly(std::string_view text, const std::vector<Symbol>& v) {
    auto p = SparsePolynomial::from_expression(parsed(text), v);
    EXPECT_TRUE(std::holds_alternative<SparsePolynomial>(p)) << text;
    return std::holds_alternative<SparsePolynomial>(p) ? std::get<SparsePolynomial>(p) : SparsePolynomial(v.size());
}

// The display text of the polynomial converted back (terms in lex order).
std::string text(const SparsePolynomial& p, const std::vector<Symbol>& v) {
    return fmt_display(p.to_expression(v));
}

// Unwraps a PolynomialResult: the EXPECT reports a failure alternative, and std::get then throws,
// so a failed result never reaches the comparison.
template <typename T>
T value(PolynomialResult<T> result) {
    EXPECT_TRUE(std::holds_alternative<T>(result));
    return std::get<T>(std::move(result));
}

// Shared variables for most tests; in every exponent vector below, slot 0 is x, slot 1 is y and
// slot 2 is z.
const auto xyz = vars({"x", "y", "z"});

TEST(SparsePolynomial, ReadsSumsOfRationalMultiplesOfMonomials) {
    struct Case {
        const char* input;
        const char* back;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"0", "0"},
             {"3", "3"},
             {"x^2*y - 3*x*y^2 + 1", "x^2 * y + -3 * x * y^2 + 1"},  // canonical sums nest their products
             {"x/2 - 7/3", "1/2 * x + -7/3"},
             {"z^3*x + x*z^3", "2 * x * z^3"},
             {"2^70*x", "1180591620717411303424 * x"},  // exact integers of any size are coefficients
         }) {
        // Each input goes in and comes back out as text, so merging is checked too: z^3*x + x*z^3
        // holds one term with coefficient 2.
        EXPECT_EQ(text(poly(c.input, xyz), xyz), c.back) << c.input;
    }
    // An unsimplified sum whose y terms cancel: one term, not a sum.
    auto p = SparsePolynomial::from_expression(raw_add({sym("x"), sym("y"), raw_mul({num(-1), sym("y")})}), xyz);
    // ASSERT rather than EXPECT, because the next line reads the SparsePolynomial alternative.
    ASSERT_TRUE(std::holds_alternative<SparsePolynomial>(p));
    EXPECT_EQ(std::get<SparsePolynomial>(p).to_expression(xyz), sym("x"));
}

// The part named as not polynomial, and why.
void expect_refused(const Expression& e, const std::vector<Symbol>& v, const Expression& part,
                    NonPolynomialPart::Reason reason) {
    auto read = SparsePolynomial::from_expression(e, v);
    const auto* refused = std::get_if<NonPolynomialPart>(&read);
    // ASSERT returns from the helper on a wrong alternative, so refused is never dereferenced
    // while null.
    ASSERT_TRUE(refused) << fmt_display(e);
    EXPECT_EQ(refused->part, part) << fmt_display(e);
    EXPECT_EQ(refused->reason, reason) << fmt_display(e);
}

TEST(SparsePolynomial, RefusesWhatIsNotPlainlyAPolynomialNamingThePart) {
    using Reason = NonPolynomialPart::Reason;
    struct Case {
        const char* input;
        const char* part;
        Reason reason;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"x^-1", "x^-1", Reason::BadPower},
             {"x^y", "x^y", Reason::BadPower},
             {"x^(1/2)", "x^(1/2)", Reason::BadPower},
             {"2^x", "2^x", Reason::BadPower},
             {"1.5*x", "1.5", Reason::InexactNumber},
             {"sin(x)", "sin(x)", Reason::NotATerm},
             {"pi*x", "pi", Reason::NotATerm},
             {"(x+1)*y", "x+1", Reason::SumInProduct},
             {"(x+y)^2", "(x+y)^2", Reason::PowerOfSum},
             {"x + 2*w", "w", Reason::OtherSymbol},
         }) {
        // Both the whole input and the expected part are parsed from text, so the part must come
        // out as the same tree the converter names.
        expect_refused(parsed(c.input), xyz, parsed(c.part), c.reason);
    }
    // With no variables a number converts and every symbol fails.
    EXPECT_TRUE(std::holds_alternative<SparsePolynomial>(SparsePolynomial::from_expression(num(5), {})));
    // With an empty variable list, a lone symbol is refused as OtherSymbol.
    expect_refused(sym("x"), {}, sym("x"), Reason::OtherSymbol);
    // Unmerged factors whose exponents pass 2^64 - 1 cannot be held.
    Expression huge = raw_pow(sym("x"), num(INT64_MAX));
    // The two huge factors sum to 2*(2^63 - 1) = 2^64 - 2, which still fits in 64 bits; the third
    // factor, x^2, would make 2^64, so it is the part named.
    expect_refused(raw_mul({huge, huge, raw_pow(sym("x"), num(2))}), xyz, raw_pow(sym("x"), num(2)),
                   Reason::ExponentOverflow);
    // A matching symbol must have the same type, not only the same name.
    expect_refused(matrix_symbol("x"), xyz, matrix_symbol("x"), Reason::OtherSymbol);
}

TEST(SparsePolynomial, ConvertsBackToUnsimplifiedNodesInLexOrder) {
    // to_expression builds raw Add/Mul/Pow nodes, so the expected trees are built with raw_
    // helpers rather than parsed and simplified.
    const auto v = vars({"x", "y"});
    // 2*y^2 - 1: a sum of Mul(2, y^2) and -1, whatever the canonical order says.
    EXPECT_EQ(poly("2*y^2 - 1", v).to_expression(v),
              raw_add({raw_mul({num(2), raw_pow(sym("y"), num(2))}), num(-1)}));
    const auto yx = vars({"y", "x"});
    // With y first in the variable list, the product is written y then x.
    EXPECT_EQ(poly("x*y", yx).to_expression(yx), raw_mul({sym("y"), sym("x")}));
    EXPECT_EQ(poly("-x", v).to_expression(v), raw_mul({num(-1), sym("x")}));
    EXPECT_EQ(poly("x/2", v).to_expression(v), raw_mul({ratio(1, 2), sym("x")}));
    // A polynomial that cancels to nothing converts back to the number 0, not to an empty sum.
    EXPECT_EQ(poly("x - x", v).to_expression(v), num(0));
    // Lex with x first: x^3 beats x*y^5 on the x exponent, x*y^5 beats y, and the constant comes
    // last.
    EXPECT_EQ(text(poly("y + x^3 + x*y^5 + 1", v), v), "x^3 + x * y^5 + y + 1");
}

TEST(MonomialOrder, NamesAndExponentComparisons) {
    // Names must match exactly: a capitalised or space-padded name gives nullopt.
    EXPECT_EQ(monomial_order_from_name("grevlex"), MonomialOrder::Grevlex);
    EXPECT_EQ(monomial_order_from_name("Lex"), std::nullopt);
    EXPECT_EQ(monomial_order_from_name(" lex"), std::nullopt);
    using E = std::vector<std::uint64_t>;
    struct Case {
        MonomialOrder order;
        E a, b;
        std::strong_ordering expected;
    };
    using enum MonomialOrder;
    const auto greater = std::strong_ordering::greater, less = std::strong_ordering::less;
    // Worked case for grevlex: {1,2,0} and {2,0,1} both have degree 3, and the tie is broken at
    // the last variable, where the smaller z exponent (0 against 1) wins.
    for (const Case& c : std::initializer_list<Case>{
             {Lex, {1, 0, 2}, {0, 3, 0}, greater},      // x*z^2 > y^3: x decides
             {Grlex, {0, 3, 0}, {1, 0, 1}, greater},    // y^3 > x*z: degree
             {Grlex, {2, 0, 1}, {1, 2, 0}, greater},    // x^2*z > x*y^2: x decides
             {Grevlex, {1, 2, 0}, {2, 0, 1}, greater},  // x*y^2 > x^2*z: less z
             {Grevlex, {1, 1, 0}, {1, 0, 1}, greater},  // x*y > x*z
             {Lex, {2, 0, 1}, {1, 2, 0}, greater},
             {Grevlex, {0, 0, 0}, {0, 0, 0}, std::strong_ordering::equal},
             {Grlex, {UINT64_MAX, 1, 0}, {0, 0, 1}, less},  // total degrees wrap modulo 2^64
         }) {
        // For grlex, UINT64_MAX + 1 wraps to a total degree of 0, below the 1 of {0,0,1}, so the
        // result is less.
        EXPECT_EQ(compare_exponents(c.order, std::span<const std::uint64_t>(c.a), std::span<const std::uint64_t>(c.b)),
                  c.expected);
    }
}

TEST(MonomialExpressions, PartsVectorsAndComparison) {
    const auto x = vars({"x"});
    // compare_terms takes negative exponents: under lex, x^-1 has x exponent -1, below the 0 of
    // the constant 1.
    EXPECT_EQ(compare_terms(MonomialOrder::Lex, parsed("x^-1"), num(1), x), std::strong_ordering::less);
    // Coefficients play no part: 3*x and x compare equal.
    EXPECT_EQ(compare_terms(MonomialOrder::Grevlex, parsed("3*x"), sym("x"), x), std::strong_ordering::equal);
    // exponent_vector is signed, and factors that are not powers of a variable, such as -5 and
    // sin(z), add nothing, so z stays 0.
    EXPECT_EQ(exponent_vector(parsed("-5*x^2*y^-3*sin(z)"), xyz), (std::vector<std::int64_t>{2, -3, 0}));
    EXPECT_EQ(exponent_vector(parsed("7/2"), xyz), (std::vector<std::int64_t>{0, 0, 0}));
    EXPECT_EQ(monomial_part(parsed("-3*x*y")), parsed("x*y"));
    EXPECT_EQ(coefficient_part(parsed("-3*x*y")), num(-3));
    EXPECT_EQ(monomial_part(num(4)), num(1));
    EXPECT_EQ(coefficient_part(sym("x")), num(1));
    // All numeric factors are multiplied together: 2 * 1/3 = 2/3.
    EXPECT_EQ(coefficient_part(raw_mul({num(2), sym("x"), ratio(1, 3)})), ratio(2, 3));
}

// Random polynomials with small exponents and rational coefficients.
SparsePolynomial random_poly(std::mt19937_64& rng, std::size_t terms) {
    // Exponents are 0 to 2, numerators -20 to 20 and denominators 1 to 6; repeated exponent
    // vectors are merged by the collector, and zero coefficients can occur.
    TermCollector c(3);
    for (std::size_t i = 0; i < terms; ++i) {
        std::uint64_t e[3] = {rng() % 3, rng() % 3, rng() % 3};
        mpq_class q(static_cast<long>(rng() % 41) - 20, static_cast<long>(rng() % 6) + 1);
        // Two-integer mpq construction does not reduce the fraction, and GMP arithmetic needs
        // canonical form, so this comes before use.
        q.canonicalize();
        c.add(e, q);
    }
    return std::move(c).finish();
}

TEST(SparsePolynomial, ArithmeticMatchesTheRationalSumOfTerms) {
    std::mt19937_64 rng(7);
    for (int round = 0; round < 300; ++round) {
        // Term counts run from 0 to 5, so empty polynomials appear on either side.
        SparsePolynomial a = random_poly(rng, rng() % 6), b = random_poly(rng, rng() % 6);
        mpq_class c(static_cast<long>(rng() % 9) - 4, static_cast<long>(rng() % 4) + 1);
        c.canonicalize();
        // Each shift exponent is 0 or 1, so b is multiplied by a monomial of degree 0 to 3.
        Monomial shift{rng() % 2, rng() % 2, rng() % 2};
        // The reference: every term collected as a rational.
        TermCollector expected(3);
        for (std::size_t i = 0; i < a.term_count(); ++i) expected.add(a.exponents(i), a.coefficient(i));
        // The reference spells out add_multiple(b, c, shift) as a + c * x^shift * b: every term of
        // b is shifted, scaled by c and collected together with the terms of a.
        for (std::size_t j = 0; j < b.term_count(); ++j) {
            Monomial e(b.exponents(j).begin(), b.exponents(j).end());
            for (int k = 0; k < 3; ++k) e[k] += shift[k];
            expected.add(e, c * b.coefficient(j));
        }
        // ASSERT stops at the first round that disagrees, rather than reporting every later round
        // as well.
        ASSERT_EQ(value(a.add_multiple(b, c, shift)), std::move(expected).finish());
    }
}

TEST(SparsePolynomial, AddNegAndMonomialProducts) {
    const auto v = vars({"x", "y"});
    SparsePolynomial p = poly("x^2 - 2*x*y/3 + 5", v);
    // p plus its negation cancels term by term to zero.
    EXPECT_TRUE(p.add(p.neg()).is_zero());
    EXPECT_EQ(text(p.add(poly("2*x*y/3 - 5", v)), v), "x^2");
    const Monomial xy{1, 1};
    EXPECT_EQ(text(value(p.mul_monomial(xy)), v), "x^3 * y + -2/3 * x^2 * y^2 + 5 * x * y");
    // Grevlex ranks by degree first, so y^3 (degree 3) leads over x*y (degree 2); lex looks at x
    // first, so x*y leads.
    EXPECT_EQ(*poly("y^3 + x*y", v).leading_monomial(MonomialOrder::Grevlex), (Monomial{0, 3}));
    EXPECT_EQ(*poly("y^3 + x*y", v).leading_monomial(MonomialOrder::Lex), (Monomial{1, 1}));
    // The zero polynomial has no leading monomial, so nullopt comes back.
    EXPECT_EQ(poly("0", v).leading_monomial(MonomialOrder::Lex), std::nullopt);
    // Exponents never wrap.
    const Monomial near_limit{UINT64_MAX - 1, 0};
    // x^2 times x^(UINT64_MAX - 1) would need exponent UINT64_MAX + 1, so a failure is returned
    // instead of a wrapped value.
    auto overflowed = poly("x^2 + y", v).mul_monomial(near_limit);
    ASSERT_TRUE(std::holds_alternative<PolynomialFailure>(overflowed));
    EXPECT_EQ(std::get<PolynomialFailure>(overflowed), PolynomialFailure::ExponentOverflow);
}

TEST(SparsePolynomial, TopReduction) {
    const auto x = vars({"x"});
    const auto v = vars({"x", "y"});
    struct Case {
        const char* p;
        std::vector<const char*> divisors;
        const std::vector<Symbol>& variables;
        const char* remainder;
        int steps;
    };
    // Worked case for the two divisors: x^2*y minus x*(x*y - 1) leaves x*y^2 + y^2 + x; x*y^2
    // minus y*(x*y - 1) leaves y^2 + x + y; the lex leader is now x, which neither leading
    // monomial divides, so the work stops after 2 steps.
    for (const Case& c : std::initializer_list<Case>{
             {"3*x^2 + x", {"x"}, x, "0", 2},         // 3x times x, then 1 times x
             {"x + y", {"y"}, v, "x + y", 0},          // y does not divide x; lower terms stay
             {"2*x + 1", {"3*x"}, x, "1", 1},          // subtracts 2/3 times 3x
             {"x^2*y + x*y^2 + y^2", {"x*y - 1", "y^2 - 1"}, v, "x + y^2 + y", 2},  // stops at x
             {"x*y", {"0", "x"}, v, "0", 1},           // zero divisors are passed over
         }) {
        std::vector<SparsePolynomial> divisors;
        for (const char* d : c.divisors) divisors.push_back(poly(d, c.variables));
        int polls = 0;
        // The comma operator counts each poll and then answers false, so reduction never stops
        // early; the cases expect one poll per reduction step.
        StopRequest count = [&] { return ++polls, false; };
        EXPECT_EQ(text(value(poly(c.p, c.variables).reduce(divisors, MonomialOrder::Lex, count)), c.variables),
                  c.remainder)
            << c.p;
        EXPECT_EQ(polls, c.steps) << c.p;
    }
}

TEST(SparsePolynomial, NormalFormReducesEveryTerm) {
    const auto v = vars({"x", "y"});
    std::vector<SparsePolynomial> divisors{poly("y^2 - 1/2", v)};
    // Every term is reduced, not just the leader: x*y^3 becomes x*y/2, and 2*y^2 becomes 2 * 1/2 =
    // 1.
    EXPECT_EQ(text(value(poly("x*y^3 + 2*y^2 + x", v).normal_form(divisors, MonomialOrder::Lex)), v), "1/2 * x * y + x + 1");
    // Top-reduction stops at the leading term.
    EXPECT_EQ(text(value(poly("x + y^2", v).reduce(divisors, MonomialOrder::Lex)), v), "x + y^2");
}

TEST(SparsePolynomial, ReductionStopsWhenAsked) {
    const auto x = vars({"x"});
    std::vector<SparsePolynomial> divisors{poly("x - 1", x)};
    // A stop request that always answers true makes both reduce and normal_form return Stopped
    // instead of a partial remainder.
    StopRequest stop = [] { return true; };
    EXPECT_EQ(std::get<PolynomialFailure>(poly("x^5", x).reduce(divisors, MonomialOrder::Lex, stop)),
              PolynomialFailure::Stopped);
    EXPECT_EQ(std::get<PolynomialFailure>(poly("x^5", x).normal_form(divisors, MonomialOrder::Lex, stop)),
              PolynomialFailure::Stopped);
}

}  // namespace
}  // namespace zentrope
