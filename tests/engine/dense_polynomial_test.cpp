// Dense integer polynomials: conversions, long division and the univariate
// gcd, including inputs whose 64-bit coefficient arithmetic would overflow.
#include <gtest/gtest.h>

#include "core/polynomial/poly/dense.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// Each call builds the symbol x afresh, in the Symbol form the polynomial routines take their
// variable in.
Symbol vx() { return Symbol::new_("x"); }
// sum, product and power go through the simplifier, so the expected trees are in the canonical
// form the results are compared against.
Expression sum(std::initializer_list<Expression> terms) { return simplify_addition(ExprList(terms)); }
Expression product(std::initializer_list<Expression> factors) { return simplify_multiplication(ExprList(factors)); }
Expression power(Expression base, long k) { return simplify_power(base, num(k)); }
Expression undefined_constant() { return constant(MathConstant::Undefined); }
Expression call_sin() { return fn("sin", {x()}); }
// A polynomial in x from exact coefficients, lowest degree first.
Expression poly_x(std::vector<const char*> coefficients) {
    poly::BigDensePoly p;
    // Each coefficient is built from its decimal string, so values past 64 bits enter exactly; a
    // coefficient's place in the list is its power of x.
    for (const char* c : coefficients) p.emplace_back(c);
    // The list becomes an expression in x again, the form the division and gcd routines are tested
    // on.
    return poly::from_dense_coefficients(p, vx());
}

// One row of the division table: dividend a, divisor b, and the expected quotient and remainder;
// label names the generated test.
struct DivisionCase {
    const char* label;
    Expression a, b, quotient, remainder;
};

class Division : public ::testing::TestWithParam<DivisionCase> {};

TEST_P(Division, GivesQuotientAndRemainder) {
    const DivisionCase& c = GetParam();
    // Every case divides in x, so y counts as part of a coefficient.
    auto [q, r] = polynomial_long_division(c.a, c.b, vx());
    EXPECT_SAME_TREE(q, c.quotient);
    EXPECT_SAME_TREE(r, c.remainder);
    // The remainder asked for alone must match the remainder half of the long division.
    EXPECT_SAME_TREE(polynomial_remainder(c.a, c.b, vx()), c.remainder);
}

// Traces: x^2 - 1 over x - 1 gives x + 1 exactly. For 2x^2 + 3x + 1 over 2x + 2 the digit x leaves
// x + 1, whose next digit 1/2 is not an integer, so division stops there. For x^2 + 1 over 2x + 1
// the very first digit x/2 is inexact. A numeric divisor gives a rational quotient, 1/2·x^2. With
// y in the coefficients, xy + 1 over x + 1 gives y. A zero divisor, even the unsimplified x - x,
// makes both parts undefined.
INSTANTIATE_TEST_SUITE_P(
    Rules, Division,
    ::testing::Values(
        DivisionCase{"exact", sum({power(x(), 2), num(-1)}), sum({x(), num(-1)}), sum({x(), num(1)}), num(0)},
        DivisionCase{"lower_degree_dividend", power(x(), 3), power(x(), 5), num(0), power(x(), 3)},
        DivisionCase{"by_zero", x(), num(0), undefined_constant(), undefined_constant()},
        DivisionCase{"by_an_unsimplified_zero", x(), raw_add({x(), neg(x())}), undefined_constant(),
                     undefined_constant()},
        DivisionCase{"of_zero", num(0), x(), num(0), num(0)},
        DivisionCase{"by_itself", sum({x(), num(1)}), sum({x(), num(1)}), num(1), num(0)},
        DivisionCase{"by_a_number", power(x(), 2), num(2), product({ratio(1, 2), power(x(), 2)}), num(0)},
        DivisionCase{"stops_at_an_inexact_digit", sum({product({num(2), power(x(), 2)}), product({num(3), x()}), num(1)}),
                     sum({product({num(2), x()}), num(2)}), x(), sum({x(), num(1)})},
        DivisionCase{"first_digit_inexact", sum({power(x(), 2), num(1)}), sum({product({num(2), x()}), num(1)}), num(0),
                     sum({power(x(), 2), num(1)})},
        DivisionCase{"general_rule_equal_degrees", sum({product({x(), y()}), num(1)}), sum({x(), num(1)}), y(),
                     sum({sum({product({x(), y()}), num(1)}), product({num(-1), product({y(), sum({x(), num(1)})})})})
                         .simplify()},
        DivisionCase{"general_rule_different_degrees", product({power(x(), 2), y()}), sum({x(), num(1)}), num(0),
                     product({power(x(), 2), y()})},
        DivisionCase{"function_dividend", call_sin(), x(), num(0), call_sin()},
        // INT64_MIN·x by 1 - x: the digit 2^63 needs more than 64 bits.
        DivisionCase{"digit_beyond_64_bits", product({num(INT64_MIN), x()}), sum({num(1), neg(x())}),
                     big("9223372036854775808"), num(INT64_MIN)},
        // (2^62 x^2 + 1) / (x - 2^62): the remainder 2^186 + 1.
        DivisionCase{"remainder_beyond_64_bits", poly_x({"1", "0", "4611686018427387904"}),
                     poly_x({"-4611686018427387904", "1"}),
                     poly_x({"21267647932558653966460912964485513216", "4611686018427387904"}),
                     poly_x({"98079714615416886934934209737619787751599303819750539265"})}),
    [](const auto& info) { return std::string(info.param.label); });

// One gcd row; the gcd is compared only when both it and the result are present.
struct GcdCase {
    const char* label;
    Expression a, b;
    std::optional<Expression> gcd;  // nothing: the gcd is not decided
};

class Gcd : public ::testing::TestWithParam<GcdCase> {};

TEST_P(Gcd, GivesThePrimitiveGcd) {
    const GcdCase& c = GetParam();
    // univariate_gcd is given no variable; the cases with x·y, with sin, with a float or with a
    // rational expect no result.
    std::optional<Expression> g = univariate_gcd(c.a, c.b);
    // Presence is asserted first, so *g and *c.gcd are dereferenced only when both hold a value.
    ASSERT_EQ(g.has_value(), c.gcd.has_value());
    if (g) {
        EXPECT_SAME_TREE(*g, *c.gcd);
    }
}

// Traces: x^2 - 1 = (x - 1)(x + 1) and x^2 - 2x + 1 = (x - 1)^2 share x - 1. An integer gcd is
// non-negative: 0 and -4 give 4. INT64_MIN and INT64_MIN + 2 differ by 2 and give 2, though
// |INT64_MIN| has no 64-bit form. Contents drop out: 2x + 2 and 4x + 4 give x + 1, and -x - 1 with
// x + 1 gives x + 1. Equal operands come back as written. Also (x + 1)(x + 2^70) keeps its factor
// x + 1.
INSTANTIATE_TEST_SUITE_P(
    Rules, Gcd,
    ::testing::Values(
        GcdCase{"polynomials", sum({power(x(), 2), num(-1)}), sum({power(x(), 2), product({num(-2), x()}), num(1)}),
                sum({x(), num(-1)})},
        GcdCase{"integers", num(6), num(4), num(2)},
        GcdCase{"integer_gcd_is_not_negative", num(0), num(-4), num(4)},
        GcdCase{"least_integers", num(INT64_MIN), num(INT64_MIN + 2), num(2)},
        GcdCase{"integers_beyond_64_bits", big("1180591620717411303424"), big("1208925819614629174706176"),
                big("1180591620717411303424")},
        GcdCase{"float_undecided", flt(2.0), num(4), std::nullopt},
        GcdCase{"rational_undecided", ratio(1, 2), num(4), std::nullopt},
        GcdCase{"polynomial_and_constant", sum({x(), num(1)}), num(4), num(1)},
        GcdCase{"constant_first", num(4), sum({x(), num(1)}), num(1)},
        GcdCase{"two_variables_undecided", product({x(), y()}), x(), std::nullopt},
        GcdCase{"non_polynomial_undecided", sum({x(), call_sin()}), x(), std::nullopt},
        // 2^70·x + 2^70 and 2^80·x: coefficients beyond 64 bits, exact.
        GcdCase{"coefficients_beyond_64_bits", poly_x({"1180591620717411303424", "1180591620717411303424"}),
                product({big("1208925819614629174706176"), x()}), num(1)},
        GcdCase{"common_factor_with_big_coefficients",
                poly_x({"1180591620717411303424", "1180591620717411303425", "1"}),
                poly_x({"1", "1"}), sum({x(), num(1)})},
        GcdCase{"negative_leading_coefficient", sum({neg(x()), num(-1)}), sum({x(), num(1)}), sum({x(), num(1)})},
        GcdCase{"zero", num(0), power(x(), 2), power(x(), 2)},
        GcdCase{"contents_dropped", sum({product({num(2), x()}), num(2)}), sum({product({num(4), x()}), num(4)}),
                sum({x(), num(1)})},
        GcdCase{"equal_operands", sum({product({num(2), x()}), num(2)}), sum({product({num(2), x()}), num(2)}),
                sum({product({num(2), x()}), num(2)})},
        // (x + 1)(2^40 x + 3) and (x + 1)(3^25 x + 7): the pseudo-remainders
        // leave 64 bits and the sequence continues exactly.
        GcdCase{"pseudo_remainders_beyond_64_bits", poly_x({"3", "1099511627779", "1099511627776"}),
                poly_x({"7", "847288609450", "847288609443"}), sum({x(), num(1)})},
        GcdCase{"least_integer_coefficients", poly_x({"-9223372036854775808", "-9223372036854775808"}),
                poly_x({"1", "1"}), sum({x(), num(1)})}),
    [](const auto& info) { return std::string(info.param.label); });

// to_dense_coefficients gives 64-bit coefficients, lowest degree first, or nothing. It collects
// like terms itself: x + (-x) becomes the empty list of the zero polynomial, and x + x + 3 becomes
// {3, 2}.
TEST(DensePolynomial, ConvertsUnsimplifiedInput) {
    EXPECT_EQ(poly::to_dense_coefficients(raw_add({x(), neg(x())}), vx()), poly::DensePoly{});
    EXPECT_EQ(poly::to_dense_coefficients(raw_add({x(), x(), num(3)}), vx()), (poly::DensePoly{3, 2}));
    // Powers of x multiply out within a product: 2·x·x^2 is 2x^3.
    EXPECT_EQ(poly::to_dense_coefficients(raw_mul({num(2), x(), raw_pow(x(), num(2))}), vx()),
              (poly::DensePoly{0, 0, 0, 2}));
    // Refused: an unexpanded product, another symbol, a rational, a float.
    EXPECT_FALSE(poly::to_dense_coefficients(raw_mul({num(2), raw_add({x(), num(1)})}), vx()));
    EXPECT_FALSE(poly::to_dense_coefficients(raw_add({x(), y()}), vx()));
    EXPECT_FALSE(poly::to_dense_coefficients(raw_add({x(), ratio(1, 2)}), vx()));
    EXPECT_FALSE(poly::to_dense_coefficients(flt(1.0), vx()));
    // A coefficient that leaves 64 bits has no dense form.
    EXPECT_FALSE(poly::to_dense_coefficients(raw_add({raw_mul({num(INT64_MAX), x()}), x()}), vx()));
    // The same overflow arises when two numeric factors multiply.
    EXPECT_FALSE(poly::to_dense_coefficients(raw_mul({num(INT64_MAX), num(2), x()}), vx()));
}

// x^1000 is accepted with its 1001 coefficients; one degree more is refused.
TEST(DensePolynomial, DegreeCap) {
    EXPECT_EQ(poly::to_dense_coefficients(power(x(), 1000), vx())->size(), 1001u);
    EXPECT_FALSE(poly::to_dense_coefficients(power(x(), 1001), vx()));
}

TEST(DensePolynomial, RoundTripsThroughExpressions) {
    // The empty list is the zero polynomial, and the last pair checks that both 64-bit extremes
    // survive the trip.
    for (const poly::DensePoly& p : {poly::DensePoly{}, poly::DensePoly{5}, poly::DensePoly{0, -1},
                                     poly::DensePoly{1, 0, -3, 1}, poly::DensePoly{INT64_MIN, INT64_MAX}}) {
        EXPECT_EQ(poly::to_dense_coefficients(poly::from_dense_coefficients(p, vx()), vx()), p);
    }
}

// These helpers also take expressions outside the dense form: 3·y·x^2 + x has degree 2 and leading
// coefficient 3·y in x.
TEST(DensePolynomial, DegreeAndLeadingCoefficientOfTheGeneralRule) {
    Expression e = product({num(3), y(), power(x(), 2)});
    EXPECT_EQ(degree_or_zero(sum({e, x()}), vx()), 2);
    EXPECT_SAME_TREE(poly::leading_coefficient_of(e, vx()), product({num(3), y()}));
    // A negative power reports its negative exponent as the degree.
    EXPECT_EQ(degree_or_zero(power(x(), -2), vx()), -2);
    // A call gets the leading coefficient 1 here.
    EXPECT_SAME_TREE(poly::leading_coefficient_of(call_sin(), vx()), num(1));
}

}  // namespace
}  // namespace zentrope
