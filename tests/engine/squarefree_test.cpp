// Square-free decompositions, square-free parts and gcds over Q, worked out
// over Z, against the textbook way: Yun's algorithm on Euclid's remainders
// over Q (slow, its coefficients swell, but plainly right).  Random products
// of factors with multiplicities, small to large and fractional
// coefficients, roots at 0, leading coefficients of either sign; and a stop
// request that the work heeds.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/guard/stop_request.hpp"
#include "core/polynomial/poly/integer_form.hpp"
#include "core/polynomial/poly/rational_polynomial.hpp"
#include "core/polynomial/poly/squarefree.hpp"

namespace zentrope {
namespace {

// ---- The reference: everything over Q ----

RationalPolynomial euclid_gcd(const RationalPolynomial& a, const RationalPolynomial& b) {
    RationalPolynomial u = a, v = b;
    while (!v.is_zero()) {
        RationalPolynomial r = divide(u, v).remainder;
        u = std::move(v);
        v = std::move(r);
    }
    return u.monic();
}

std::vector<RationalPolynomial> yun_over_rationals(const RationalPolynomial& p) {
    const RationalPolynomial f = p.monic();
    const RationalPolynomial df = f.derivative();
    const RationalPolynomial a0 = euclid_gcd(f, df);
    RationalPolynomial b = divide(f, a0).quotient;
    RationalPolynomial d = divide(df, a0).quotient - b.derivative();
    std::vector<RationalPolynomial> factors;
    while (b.degree() > 0) {
        RationalPolynomial a = euclid_gcd(b, d);
        b = divide(b, a).quotient;
        d = divide(d, a).quotient - b.derivative();
        factors.push_back(std::move(a));
    }
    return factors;
}

// ---- Random polynomials ----

class RandomPolynomials {
public:
    explicit RandomPolynomials(std::uint64_t seed) : engine_(seed) { numbers_.seed(seed); }

    // A coefficient of up to `bits` bits, a fraction when `fractions`.
    mpq_class coefficient(unsigned bits, bool fractions) {
        mpz_class n = numbers_.get_z_bits(bits) - numbers_.get_z_bits(bits);
        if (!fractions) return mpq_class(n);
        mpq_class q(n, numbers_.get_z_bits(bits / 2 + 1) + 1);
        q.canonicalize();
        return q;
    }

    // Degree 1 to 3, its leading coefficient not 0.
    RationalPolynomial factor(unsigned bits, bool fractions) {
        std::vector<mpq_class> c(uniform(2, 4));
        for (mpq_class& v : c) v = coefficient(bits, fractions);
        while (sgn(c.back()) == 0) c.back() = coefficient(bits, fractions);
        return RationalPolynomial(std::move(c));
    }

    // A product of up to three random factors, each to a power from 1 to 3,
    // sometimes with x^k and a constant in front.
    RationalPolynomial product() {
        const unsigned bits = std::vector<unsigned>{3, 12, 64, 300}[uniform(0, 3)];
        const bool fractions = uniform(0, 3) == 0;
        mpq_class constant = coefficient(bits, fractions);
        if (sgn(constant) == 0) constant = -1;
        RationalPolynomial p = RationalPolynomial::constant(constant);
        for (int k = uniform(1, 3); k > 0; --k) p = p * power(factor(bits, fractions), uniform(1, 3));
        if (uniform(0, 3) == 0) p = p * RationalPolynomial::monomial(1, uniform(1, 3));
        return p;
    }

    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }

private:
    std::mt19937_64 engine_;
    gmp_randclass numbers_{gmp_randinit_default};
};

std::string text(const RationalPolynomial& p) {
    std::string out;
    for (const mpq_class& c : p.coefficients()) out += c.get_str() + " ";
    return out;
}

// ---- Agreement with the reference ----

TEST(Squarefree, DecompositionAgreesWithYunOverTheRationals) {
    RandomPolynomials random(20240611);
    for (int trial = 0; trial < 200; ++trial) {
        const RationalPolynomial p = random.product();
        ASSERT_GE(p.degree(), 1);
        EXPECT_EQ(squarefree_decomposition(p), yun_over_rationals(p)) << text(p);
    }
}

TEST(Squarefree, GcdAgreesWithEuclid) {
    RandomPolynomials random(77);
    for (int trial = 0; trial < 200; ++trial) {
        // A common factor (most often) times a random rest on each side.
        const RationalPolynomial common =
            random.uniform(0, 3) == 0 ? RationalPolynomial::constant(1) : random.product();
        const RationalPolynomial a = common * random.factor(64, true), b = common * random.factor(300, false);
        EXPECT_EQ(gcd(a, b), euclid_gcd(a, b)) << text(a) << "| " << text(b);
        EXPECT_EQ(gcd(a, RationalPolynomial()), a.monic());
        EXPECT_EQ(gcd(RationalPolynomial(), b), b.monic());
    }
    EXPECT_TRUE(gcd(RationalPolynomial(), RationalPolynomial()).is_zero());
}

TEST(Squarefree, PartIsThePolynomialOverItsGcdWithTheDerivative) {
    RandomPolynomials random(5);
    for (int trial = 0; trial < 200; ++trial) {
        const poly::BigDensePoly P = primitive_integer_polynomial(random.product().coefficients());
        const RationalPolynomial p(std::vector<mpq_class>(P.begin(), P.end()));
        const RationalPolynomial g = euclid_gcd(p, p.derivative());
        const poly::BigDensePoly expected =
            g.degree() < 1 ? P : primitive_integer_polynomial(divide(p, g).quotient.coefficients());
        EXPECT_EQ(squarefree_part(P), expected) << text(p);
    }
}

TEST(Squarefree, ConstantsAndLinearPolynomials) {
    EXPECT_TRUE(squarefree_decomposition(RationalPolynomial::constant(7)).empty());
    const RationalPolynomial linear({mpq_class(3, 4), mpq_class(-2)});
    EXPECT_EQ(squarefree_decomposition(linear), std::vector<RationalPolynomial>{linear.monic()});
    // A repeated factor at the top only: s_1 = s_2 = 1, s_3 = x − 1.
    const RationalPolynomial cube = power(RationalPolynomial({mpq_class(-1), mpq_class(1)}), 3);
    const RationalPolynomial one = RationalPolynomial::constant(1);
    EXPECT_EQ(squarefree_decomposition(cube.scaled(-5)),
              (std::vector<RationalPolynomial>{one, one, RationalPolynomial({mpq_class(-1), mpq_class(1)})}));
}

// ---- Stopping ----

TEST(Squarefree, TheDecompositionStopsOnRequest) {
    // (f·g²)² with coefficients of hundreds of bits: a gcd, several exact
    // divisions and the loop, each of which polls.
    RandomPolynomials random(3);
    RationalPolynomial f = random.factor(400, false), g = random.factor(400, true);
    for (int k = 0; k < 6; ++k) {
        f = f * random.factor(400, false);
        g = g * random.factor(400, true);
    }
    const RationalPolynomial p = power(f * power(g, 2), 2);
    int questions = 0;
    StopRequest stop_at_third = [&] { return ++questions == 3; };
    StopRequestScope scope(&stop_at_third);
    EXPECT_THROW(squarefree_decomposition(p), StopRequested);
    EXPECT_EQ(questions, 3);
}

}  // namespace
}  // namespace zentrope
