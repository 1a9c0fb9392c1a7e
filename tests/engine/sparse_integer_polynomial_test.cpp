// Sparse polynomials with integer coefficients: the recursive view in a main
// variable, evaluation and images modulo a prime, exact division and the
// pseudo-remainder, the exact gcd on its modular path, and random
// properties of division and the gcd, operands aliased.

#include <gtest/gtest.h>

#include <random>

#include "core/polynomial/sparse_polynomial/division.hpp"
#include "core/polynomial/sparse_polynomial/expanded_conversion.hpp"
#include "core/polynomial/sparse_polynomial/integer_gcd.hpp"
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"
#include "core/polynomial/sparse_polynomial/recursive_view.hpp"
#include "integer_polynomial_test_support.hpp"
#include "parser/parser.hpp"

namespace zentrope {
namespace {

using testing::kXYZ;
using testing::poly;

TEST(RecursiveView, CoefficientsInAMainVariable) {
    // Free of x, read in y: the coefficients keep z and the full variable list.
    const SparsePolynomial p = poly("2*y^2*z + 6*y^2 + 4*z");
    std::vector<MainVariableTerm> terms = coefficients_in(p, 1);
    ASSERT_EQ(terms.size(), 2u);
    EXPECT_EQ(terms[0].degree, 2u);
    EXPECT_EQ(terms[0].coefficient, poly("2*z + 6"));
    EXPECT_EQ(terms[1].degree, 0u);
    EXPECT_EQ(terms[1].coefficient, poly("4*z"));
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

TEST(IntegerDivision, QuotientBeyond64BitsFromOperandsWithin) {
    // q has alternating "tent" coefficients up to about 10·2^60, while
    // q·(m + 1) for a monomial m has only about ±2^60 (the odd parts keep
    // the contents 1): the quotient's coefficients outgrow 64 bits although
    // every operand fits.  With m = x (a small box) and m = x^50·y^50 (a
    // box too large for an array).
    for (const std::uint64_t spread : {1, 50}) {
        const std::size_t n = kXYZ.size();
        std::vector<std::uint64_t> exponents;
        std::vector<mpz_class> coefficients;
        for (std::uint64_t i = 0; i < 20; ++i) {
            exponents.insert(exponents.end(), {(19 - i) * spread, spread == 1 ? 0 : (19 - i) * spread, 0});
            coefficients.push_back((mpz_class(static_cast<long>(std::min(i + 1, 20 - i))) << 60) + (i + 1));
            if (i % 2 != 0) coefficients.back() = -coefficients.back();
        }
        const SparsePolynomial q = from_integer_terms(n, std::move(exponents), std::move(coefficients));
        const SparsePolynomial b = from_integer_terms(
            n, {spread, spread == 1 ? 0 : spread, 0, 0, 0, 0}, {mpz_class(1), mpz_class(1)});
        const SparsePolynomial a = integer_product(q, b);
        EXPECT_LT(mpz_sizeinbase(max_norm(a).get_mpz_t(), 2), 63u);
        EXPECT_EQ(divide_exact(a, b), q) << spread;
    }
}

TEST(IntegerGcd, ModularWhereTheHeuristicIsTooDear) {
    // Coefficients of 11 000 bits make every evaluation point too large, so
    // the gcd comes from the modular gcd alone.
    const SparsePolynomial g = poly("7^4000*x^3 + y^2*x + 5*y + 1");
    const SparsePolynomial a = integer_product(g, poly("x^2*y + 3*x + 7^4000*y^3 + 2"));
    const SparsePolynomial b = integer_product(g, poly("x*y^2 + 11*y + 2*x^3 + 7"));
    EXPECT_EQ(integer_gcd(a, b), g);
    EXPECT_EQ(integer_gcd(scaled(a, -3), scaled(b, 6)), scaled(g, 3));
    EXPECT_EQ(integer_gcd(a, poly("x^2*y + 3*x + 7^4000*y^3 + 2")), poly("x^2*y + 3*x + 7^4000*y^3 + 2"));
}

// ---- Random properties ----
//
// Shapes chosen to reach every way of dividing: few variables of low degree
// (the dense array), high degrees (the heap on packed monomials), degrees
// too high to pack four variables into a word (the heap on plain rows), and
// coefficients at the edge of 64 bits and far beyond (exact integers after
// machine integers overflow).
struct RandomShape {
    const char* label;
    std::size_t variables;
    std::uint64_t max_exponent;
    int coefficient_bits;  // 0: small; else about this many bits
};

class RandomPolynomials : public ::testing::TestWithParam<RandomShape> {
protected:
    std::mt19937_64 rng{0x4848};

    mpz_class coefficient() {
        const int bits = GetParam().coefficient_bits;
        mpz_class c = bits == 0 ? mpz_class(static_cast<long>(rng() % 19) - 9) : mpz_class(1) << (bits - 1);
        if (bits != 0) c += static_cast<unsigned long>(rng() % 1000);
        if (rng() % 2 != 0) c = -c;
        return c;
    }

    SparsePolynomial random_polynomial(std::size_t max_terms) {
        const std::size_t n = GetParam().variables;
        const std::size_t terms = 1 + rng() % max_terms;
        std::vector<std::uint64_t> exponents;
        std::vector<mpz_class> coefficients;
        for (std::size_t t = 0; t < terms; ++t) {
            for (std::size_t v = 0; v < n; ++v) exponents.push_back(rng() % (GetParam().max_exponent + 1));
            coefficients.push_back(coefficient());
        }
        return from_integer_terms(n, std::move(exponents), std::move(coefficients));
    }

    // Nonzero, its leading coefficient in lex order 1, so that dividing by
    // it never needs a fraction.
    SparsePolynomial monic_polynomial(std::size_t max_terms) {
        for (;;) {
            SparsePolynomial p = random_polynomial(max_terms);
            if (p.is_zero()) continue;
            const std::size_t n = p.variable_count();
            std::vector<std::uint64_t> lead(p.exponents(0).begin(), p.exponents(0).end());
            SparsePolynomial top = from_integer_terms(n, lead, {integer_coefficient(p, 0)});
            return difference(p, top).add(from_integer_terms(n, lead, {mpz_class(1)}));
        }
    }
};

TEST_P(RandomPolynomials, DivisionLeavesWhatReductionLeaves) {
    for (int round = 0; round < 40; ++round) {
        const SparsePolynomial a = random_polynomial(8), b = monic_polynomial(4);
        // The remainder of dividing by one polynomial is unique: r = 0
        // exactly when b divides a, and a - r is q·b.
        const SparsePolynomial r = std::get<SparsePolynomial>(a.normal_form(std::span(&b, 1), MonomialOrder::Lex));
        std::optional<SparsePolynomial> q = divide_exact(difference(a, r), b);
        ASSERT_TRUE(q) << round;
        EXPECT_EQ(integer_product(*q, b).add(r), a) << round;
        EXPECT_EQ(divide_exact(a, b).has_value(), r.is_zero()) << round;

        // Exact quotients, whatever the divisor's leading coefficient.
        const SparsePolynomial c = random_polynomial(4);
        if (c.is_zero()) continue;
        EXPECT_EQ(divide_exact(integer_product(a, c), c), a) << round;
        // An operand as both arguments, and the result written over one.
        EXPECT_EQ(*divide_exact(c, c), integer_constant(c.variable_count(), 1)) << round;
        SparsePolynomial p = integer_product(a, c);
        p = *divide_exact(p, c);
        EXPECT_EQ(p, a) << round;
    }
}

// The gcd on the shapes of moderate degree and on sparse high degrees.
class RandomGcd : public RandomPolynomials {};

TEST_P(RandomGcd, OfProductsIsAMultipleOfTheCommonFactor) {
    for (int round = 0; round < 25; ++round) {
        const SparsePolynomial a = random_polynomial(4), b = random_polynomial(4), c = random_polynomial(4);
        const SparsePolynomial ac = integer_product(a, c), bc = integer_product(b, c);
        const SparsePolynomial g = integer_gcd(ac, bc);
        EXPECT_EQ(integer_gcd(bc, ac), g) << round;
        if (!c.is_zero()) {
            EXPECT_TRUE(divide_exact(g, c)) << round;
        }
        if (!g.is_zero()) {
            EXPECT_TRUE(divide_exact(ac, g)) << round;
            EXPECT_TRUE(divide_exact(bc, g)) << round;
            EXPECT_GT(leading_sign(g), 0) << round;
        }
        // The gcd of a polynomial with itself is that polynomial with a
        // positive leading coefficient; the result may replace an operand.
        SparsePolynomial p = ac;
        p = integer_gcd(p, p);
        EXPECT_EQ(p, leading_sign(ac) < 0 ? ac.neg() : ac) << round;
    }
}

const RandomShape kModerateShapes[] = {{"dense_small", 2, 3, 0},
                                       {"three_variables", 3, 4, 0},
                                       {"edge_of_64_bits", 2, 3, 62},
                                       {"beyond_64_bits", 3, 2, 100},
                                       {"one_variable", 1, 8, 40}};
const RandomShape kHighDegreeShapes[] = {{"sparse_high_degrees", 4, 60, 0}, {"too_high_to_pack", 4, 1 << 20, 20}};
auto shape_label = [](const auto& info) { return std::string(info.param.label); };

INSTANTIATE_TEST_SUITE_P(Moderate, RandomPolynomials, ::testing::ValuesIn(kModerateShapes), shape_label);
INSTANTIATE_TEST_SUITE_P(HighDegrees, RandomPolynomials, ::testing::ValuesIn(kHighDegreeShapes), shape_label);
INSTANTIATE_TEST_SUITE_P(Moderate, RandomGcd, ::testing::ValuesIn(kModerateShapes), shape_label);
INSTANTIATE_TEST_SUITE_P(HighDegrees, RandomGcd, ::testing::Values(kHighDegreeShapes[0]), shape_label);

}  // namespace
}  // namespace zentrope
