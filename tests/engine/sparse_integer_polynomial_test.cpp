// Sparse polynomials with integer coefficients: the recursive view in a main
// variable, evaluation and images modulo a prime, exact division and the
// pseudo-remainder, and the exact gcd on its remainder-sequence path.

#include <gtest/gtest.h>

#include "core/polynomial/sparse_polynomial/division.hpp"
#include "core/polynomial/sparse_polynomial/expanded_conversion.hpp"
#include "core/polynomial/sparse_polynomial/integer_gcd.hpp"
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"
#include "core/polynomial/sparse_polynomial/recursive_view.hpp"
#include "parser/parser.hpp"

namespace zentrope {
namespace {

const std::vector<Symbol> kXYZ{Symbol::new_("x"), Symbol::new_("y"), Symbol::new_("z")};

SparsePolynomial poly(std::string_view text) {
    std::optional<SparsePolynomial> p =
        expanded_polynomial(std::get<Expression>(Parser::parse(text, ParserConfig{true})), kXYZ);
    EXPECT_TRUE(p && has_integer_coefficients(*p)) << text;
    return p.value_or(SparsePolynomial(kXYZ.size()));
}

TEST(RecursiveView, CoefficientsInAMainVariable) {
    // Free of x, read in y: the coefficients keep z and the full variable list.
    const SparsePolynomial p = poly("2*y^2*z + 6*y^2 + 4*z");
    std::vector<MainVariableTerm> terms = coefficients_in(p, 1);
    ASSERT_EQ(terms.size(), 2u);
    EXPECT_EQ(terms[0].degree, 2u);
    EXPECT_EQ(terms[0].coefficient, poly("2*z + 6"));
    EXPECT_EQ(terms[1].degree, 0u);
    EXPECT_EQ(terms[1].coefficient, poly("4*z"));
    EXPECT_EQ(leading_coefficient_in(p, 1), poly("2*z + 6"));
    EXPECT_EQ(degree_in(p, 2), 1u);
    EXPECT_EQ(max_degree(p), 2u);
    EXPECT_EQ(integer_content(p), 2);
    EXPECT_EQ(primitive_form(p.neg()), poly("y^2*z + 3*y^2 + 2*z"));
}

TEST(RecursiveView, EvaluationAndImages) {
    const SparsePolynomial p = poly("3*x^2*y - x*y^2 + 5");
    EXPECT_EQ(evaluated_at(p, 0, 10), poly("300*y - 10*y^2 + 5"));
    EXPECT_EQ(evaluated_at(p, 1, -1), poly("-3*x^2 - x + 5"));
    // Modulo 7 with y = 2: 6x^2 - 4x + 5 = 6x^2 + 3x + 5.
    const FiniteFieldPoly image = image_modulo(p, 0, 2, {0, 2, 0}, 7);
    EXPECT_EQ(image, FiniteFieldPoly::from_values({5, 3, 6}, 7));
}

TEST(IntegerDivision, ExactOverTheIntegersOnly) {
    EXPECT_EQ(*divide_exact(poly("6*x + 6"), poly("2*x + 2")), poly("3"));
    EXPECT_EQ(*divide_exact(poly("-x^2*y + y^3"), poly("x + y")), poly("-x*y + y^2"));
    EXPECT_FALSE(divide_exact(poly("2*x + 2"), poly("4*x + 4")));  // the quotient 1/2 is no integer
    EXPECT_FALSE(divide_exact(poly("x^2 + 1"), poly("x + 1")));
    EXPECT_FALSE(divide_exact(poly("x"), poly("y")));
    EXPECT_FALSE(divide_exact(poly("x"), SparsePolynomial(3)));
    EXPECT_EQ(*divide_exact(SparsePolynomial(3), poly("x + 1")), SparsePolynomial(3));
}

TEST(IntegerDivision, PseudoRemainder) {
    // 2^2·(x^2 + 1) = (2x + 1)(2x - 1) + 5.
    EXPECT_EQ(pseudo_remainder(poly("x^2 + 1"), poly("2*x + 1"), 0), poly("5"));
    // In y over Z[z]: z^2·(y^2 - 1) = (z·y + 1)(z·y - 1) + 1 - z^2.
    EXPECT_EQ(pseudo_remainder(poly("y^2 - 1"), poly("z*y + 1"), 1), poly("1 - z^2"));
}

TEST(IntegerGcd, RemainderSequenceWhereTheHeuristicIsTooDear) {
    // Coefficients of 11 000 bits make every evaluation point too large, so
    // the gcd comes from the subresultant remainder sequence alone.
    const SparsePolynomial g = poly("7^4000*x^3 + y^2*x + 5*y + 1");
    const SparsePolynomial a = integer_product(g, poly("x^2*y + 3*x + 7^4000*y^3 + 2"));
    const SparsePolynomial b = integer_product(g, poly("x*y^2 + 11*y + 2*x^3 + 7"));
    EXPECT_EQ(integer_gcd(a, b), g);
    EXPECT_EQ(integer_gcd(scaled(a, -3), scaled(b, 6)), scaled(g, 3));
    EXPECT_EQ(integer_gcd(a, poly("x^2*y + 3*x + 7^4000*y^3 + 2")), poly("x^2*y + 3*x + 7^4000*y^3 + 2"));
}

}  // namespace
}  // namespace zentrope
