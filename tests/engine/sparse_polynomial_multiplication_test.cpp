// Products and powers of sparse polynomials against a reference built from
// add_multiple (one shifted, scaled copy of the right operand per term of
// the left), and the refusals: too many monomials, exponent overflow.

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "core/polynomial/sparse_polynomial/multiplication.hpp"
#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"
#include "parser/parser.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {

const std::vector<Symbol> xyz{Symbol::new_("x"), Symbol::new_("y"), Symbol::new_("z")};

SparsePolynomial poly(std::string_view text) {
    auto e = std::get<Expression>(Parser::parse(text, ParserConfig{}));
    return std::get<SparsePolynomial>(SparsePolynomial::from_expression(e, xyz));
}

SparsePolynomial reference_product(const SparsePolynomial& a, const SparsePolynomial& b) {
    SparsePolynomial sum(a.variable_count());
    for (std::size_t i = 0; i < a.term_count(); ++i)
        sum = std::get<SparsePolynomial>(sum.add_multiple(b, a.coefficient(i), a.exponents(i)));
    return sum;
}

SparsePolynomial reference_power(const SparsePolynomial& p, std::uint64_t n) {
    SparsePolynomial out = poly("1");
    for (std::uint64_t k = 0; k < n; ++k) out = reference_product(out, p);
    return out;
}

SparsePolynomial product_of(const SparsePolynomial& a, const SparsePolynomial& b, std::size_t max = kUnlimitedTerms) {
    ProductResult r = multiply(a, b, max);
    EXPECT_TRUE(std::holds_alternative<SparsePolynomial>(r));
    return std::get<SparsePolynomial>(std::move(r));
}

SparsePolynomial power_of(const SparsePolynomial& p, std::uint64_t n, std::size_t max = kUnlimitedTerms) {
    ProductResult r = power(p, n, max);
    EXPECT_TRUE(std::holds_alternative<SparsePolynomial>(r));
    return std::get<SparsePolynomial>(std::move(r));
}

// Random polynomials with rational coefficients (the content is not 1),
// negative coefficients and repeated monomials that cancel in products.
SparsePolynomial random_polynomial(std::mt19937& random, int terms) {
    std::uniform_int_distribution<int> exponent(0, 3), numerator(-6, 6), denominator(1, 4);
    TermCollector collector(3);
    for (int t = 0; t < terms; ++t) {
        std::vector<std::uint64_t> e{std::uint64_t(exponent(random)), std::uint64_t(exponent(random)),
                                     std::uint64_t(exponent(random))};
        collector.add(e, mpq_class(numerator(random), denominator(random)));
    }
    return std::move(collector).finish();
}

// Equality compares the representation (lex-sorted terms, primitive
// numerators, positive content), so these also check that products come out
// in the one form.
TEST(SparsePolynomialMultiplication, ProductsAndPowersMatchTheReference) {
    std::mt19937 random(5);
    for (int round = 0; round < 30; ++round) {
        SparsePolynomial a = random_polynomial(random, 1 + round % 7), b = random_polynomial(random, 1 + round % 5);
        EXPECT_EQ(product_of(a, b), reference_product(a, b)) << round;
        const std::uint64_t n = round % 6;
        EXPECT_EQ(power_of(a, n), reference_power(a, n)) << round << "^" << n;
    }
}

TEST(SparsePolynomialMultiplication, SpecialOperands) {
    struct Case {
        const char* base;
        std::uint64_t n;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"0", 0}, {"0", 3}, {"5/3", 4}, {"-2*x*y^2", 5},  // zero, constants, one term
             {"x - y", 7},                                   // signs alternate
             {"1 + x + x^2 + x^3", 6},                       // many choices give one monomial
             {"x/2 + y/3 + z/5 + 1", 4},
         }) {
        EXPECT_EQ(power_of(poly(c.base), c.n), reference_power(poly(c.base), c.n)) << c.base << "^" << c.n;
    }
    EXPECT_TRUE(product_of(poly("x + y"), poly("0")).is_zero());
    EXPECT_EQ(product_of(poly("x + y"), poly("x - y")), poly("x^2 - y^2"));  // x*y cancels
}

TEST(SparsePolynomialMultiplication, MonomialsAreCountedBeforeTheyCancel) {
    // (x + y)(x - y) makes three monomials although x*y cancels.
    EXPECT_EQ(std::get<ProductFailure>(multiply(poly("x + y"), poly("x - y"), 2)), ProductFailure::TooManyTerms);
    EXPECT_EQ(product_of(poly("x + y"), poly("x - y"), 3), poly("x^2 - y^2"));
    // (x + y + 1)^2 has six monomials, by the multinomial walk.
    EXPECT_EQ(std::get<ProductFailure>(power(poly("x + y + 1"), 2, 5)), ProductFailure::TooManyTerms);
    EXPECT_EQ(power_of(poly("x + y + 1"), 2, 6).term_count(), 6u);
    // 1 + x + … + x^40 to the 10th: far too many choices of terms for the
    // limit, but only 401 monomials, reached by repeated products.
    std::string text = "1";
    for (int k = 1; k <= 40; ++k) text += " + x^" + std::to_string(k);
    const SparsePolynomial p = poly(text);
    EXPECT_EQ(power_of(p, 10, 401).term_count(), 401u);
    EXPECT_EQ(std::get<ProductFailure>(power(p, 10, 400)), ProductFailure::TooManyTerms);
}

TEST(SparsePolynomialMultiplication, ExponentsThatWouldWrapAreRefused) {
    const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    TermCollector collector(3);
    collector.add(std::vector<std::uint64_t>{top / 2 + 1, 0, 0}, 1);
    collector.add(std::vector<std::uint64_t>{0, 1, 0}, 1);
    const SparsePolynomial big = std::move(collector).finish();
    EXPECT_EQ(std::get<ProductFailure>(multiply(big, big)), ProductFailure::ExponentOverflow);
    EXPECT_EQ(std::get<ProductFailure>(power(big, 2)), ProductFailure::ExponentOverflow);
    // Past the multinomial walk's limit of choices, by repeated products.
    EXPECT_EQ(std::get<ProductFailure>(power(big, std::uint64_t{1} << 21)), ProductFailure::ExponentOverflow);
}

}  // namespace
}  // namespace zentrope
