#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

#include "core/polynomial/roots/polynomial_roots.hpp"
#include "core/expression/structural_text.hpp"
#include "solver_test_support.hpp"

namespace zentrope {
namespace {

using namespace testing;

// The coefficients, ascending, of the product of the factors (each ascending).
std::vector<mpq_class> product(const std::vector<std::vector<mpq_class>>& factors) {
    std::vector<mpq_class> out{1};
    for (const auto& f : factors) {
        std::vector<mpq_class> next(out.size() + f.size() - 1, 0);
        for (std::size_t i = 0; i < out.size(); ++i)
            for (std::size_t j = 0; j < f.size(); ++j) next[i + j] += out[i] * f[j];
        out = std::move(next);
    }
    return out;
}

std::vector<std::string> texts(const PolynomialRoots& r) {
    std::vector<std::string> out;
    for (const PolynomialRoot& root : r.roots) out.push_back(structural_text(root.value));
    return out;
}

TEST(PolynomialRoots, RationalRootsBeyondTheCandidatesComeFromModularRoots) {
    // Numerator and denominator products of two 64-bit primes: no cheap
    // factorization lists the candidates, so the roots are lifted from roots
    // modulo a prime.
    const mpz_class p("340282366920938460843936948965011886881");  // the two largest primes below 2^64
    const mpz_class q("340282366920938458408966731235351085677");  // the next two
    const mpq_class big(p, q);
    std::vector<mpq_class> coefficients =
        product({{-big, 1}, {-1, 1}, {-1, 2}, {3, 1}, {3, 1}, {-2, 0, 1}});  // (x − p/q)(x − 1)(2x − 1)(x + 3)²(x² − 2)
    PolynomialRoots r = polynomial_roots(coefficients);
    EXPECT_TRUE(r.complete());
    // Ascending: p/q is just above 1.
    EXPECT_EQ(texts(r), (std::vector<std::string>{structural_text(num(-3)), structural_text(ratio(1, 2)),
                                                  structural_text(num(1)),
                                                  structural_text(Expression::number(exact_number(big))),
                                                  structural_text(parsed("2^(1/2)")),
                                                  structural_text(parsed("-2^(1/2)"))}));
}

TEST(PolynomialRoots, ApproximationsAreTheRoots) {
    // Cardano with one real root, the trigonometric form with three, and a
    // quartic that splits over Q(√2) only (x⁴ − 4x² + 2: no rational quadratic factors).
    for (const std::vector<mpq_class>& p : {std::vector<mpq_class>{1, 1, 0, 1}, std::vector<mpq_class>{1, -3, 0, 1},
                                            std::vector<mpq_class>{2, 0, -4, 0, 1},
                                            std::vector<mpq_class>{-2, -4, 2, 4, 1}}) {
        PolynomialRoots r = polynomial_roots(p);
        ASSERT_TRUE(r.complete());
        ASSERT_EQ(r.roots.size() + 1, p.size());
        for (const PolynomialRoot& root : r.roots) {
            std::complex<double> value = 0;
            for (auto c = p.rbegin(); c != p.rend(); ++c) value = value * root.approximation + c->get_d();
            EXPECT_LT(std::abs(value), 1e-9) << structural_text(root.value);
        }
    }
}

TEST(PolynomialRoots, WhatNoFormulaReachesStays) {
    PolynomialRoots r = polynomial_roots(product({{-1, 1}, {-1, -1, 0, 0, 0, 1}}));  // (x − 1)(x⁵ − x − 1)
    EXPECT_FALSE(r.complete());
    EXPECT_EQ(texts(r), std::vector<std::string>{structural_text(num(1))});
    EXPECT_EQ(r.rest.size(), 6u);
    // Only up to the degree asked for.
    EXPECT_FALSE(polynomial_roots({1, 1, 0, 1}, 2).complete());
}

// Each root as often as it divides: the rational ones exactly, those of a
// repeated factor without rational roots by its square-free decomposition,
// also where two quadratics repeat differently often.
TEST(PolynomialRoots, Multiplicities) {
    auto multiplicities = [](const PolynomialRoots& r) {
        std::vector<std::uint64_t> out;
        for (const PolynomialRoot& root : r.roots) out.push_back(root.multiplicity);
        return out;
    };
    // x³(x + 3)²(2x − 1)(x² + 1)³
    PolynomialRoots one =
        polynomial_roots(product({{0, 1}, {0, 1}, {0, 1}, {3, 1}, {3, 1}, {-1, 2}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}}));
    EXPECT_TRUE(one.complete());
    EXPECT_EQ(one.rational_count, 3u);
    EXPECT_EQ(multiplicities(one), (std::vector<std::uint64_t>{2, 3, 1, 3, 3}));
    EXPECT_EQ(one.other_factor, (std::vector<mpz_class>{1, 0, 3, 0, 3, 0, 1}));  // (x² + 1)³

    // (x² + 1)(x² − 2)²: the real roots twice, the imaginary ones once.
    PolynomialRoots two = polynomial_roots(product({{1, 0, 1}, {-2, 0, 1}, {-2, 0, 1}}));
    ASSERT_EQ(two.roots.size(), 4u);
    EXPECT_EQ(two.rational_count, 0u);
    for (const PolynomialRoot& root : two.roots)
        EXPECT_EQ(root.multiplicity, root.approximation.imag() == 0 ? 2u : 1u) << structural_text(root.value);
}

TEST(PolynomialRoots, ExactSquareRoots) {
    EXPECT_EQ(structural_text(exact_square_root(12)), structural_text(parsed("2*3^(1/2)")));
    EXPECT_EQ(structural_text(exact_square_root(mpq_class(1, 8))), structural_text(parsed("1/4*2^(1/2)")));
    EXPECT_EQ(structural_text(exact_square_root(mpq_class(9, 4))), structural_text(ratio(3, 2)));
    EXPECT_EQ(structural_text(exact_square_root(0)), structural_text(num(0)));
    // (2^64 + 13)·2² beyond 64 bits: the square 4 still comes out.
    EXPECT_EQ(structural_text(exact_square_root(mpq_class(mpz_class("73786976294838206516")))),
              structural_text(parsed("2*18446744073709551629^(1/2)")));
}

}  // namespace
}  // namespace zentrope
