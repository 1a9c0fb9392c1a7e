// Exact power-series arithmetic on jets (the derivatives at a point) and the
// Taylor polynomial about 0 written from them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "calculus/series/rational_jet.hpp"
#include "calculus/series/taylor_polynomial.hpp"
#include "simplify/canonical.hpp"
#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// A work budget so large that only the test with its own limit of 1000 is ever cut off.
constexpr std::uint64_t kAmpleWork = UINT64_MAX / 2;

// Copies entries 0 to length-1, the k-th derivative at the point, so a whole jet compares against
// a vector with EXPECT_EQ.
std::vector<mpq_class> entries(const RationalJet& f) {
    std::vector<mpq_class> values;
    for (std::size_t k = 0; k < f.length(); ++k) values.push_back(f.at(k));
    return values;
}

// Each text is parsed as a GMP rational, so fractions and integers wider than 64 bits are written
// exactly.
std::vector<mpq_class> rationals(std::initializer_list<const char*> texts) {
    std::vector<mpq_class> values;
    for (const char* text : texts) values.emplace_back(text);
    return values;
}

// f - g, built as f plus the negation of g, for the identity checks below.
RationalJet difference(const RationalJet& f, const RationalJet& g, JetWork& work) {
    return jet::sum(f, jet::negated(g), work);
}

// Every entry 0 (an identity holds to the jet's length).
void expect_vanishing(const RationalJet& f) {
    for (std::size_t k = 0; k < f.length(); ++k) EXPECT_EQ(f.at(k), 0) << "derivative " << k;
}

// The entries are derivatives, not series coefficients. tan's 0, 1, 0, 2, 0, 16 are k! times 1,
// 1/3, 2/15: 3!·1/3 = 2 and 5!·2/15 = 16.
TEST(RationalJet, DerivativesOfKnownSeriesAtZero) {
    JetWork work(kAmpleWork);
    // The variable about 0 with 12 entries: value 0, first derivative 1, the rest 0.
    const RationalJet t = RationalJet::variable(0, 12);
    // sin_cos returns an optional pair, present here because sin(0) and cos(0) are rational.
    auto [sine, cosine] = *jet::sin_cos(t, work);
    EXPECT_EQ(entries(*jet::exp(sine, work)),
              rationals({"1", "1", "1", "0", "-3", "-8", "-3", "56", "217", "64", "-2951", "-12672"}));
    EXPECT_EQ(entries(*jet::tan(t, work)),
              rationals({"0", "1", "0", "2", "0", "16", "0", "272", "0", "7936", "0", "353792"}));
    EXPECT_EQ(entries(*jet::reciprocal(cosine, work)),
              rationals({"1", "0", "1", "0", "5", "0", "61", "0", "1385", "0", "50521", "0"}));
    const RationalJet one_plus_t = RationalJet::variable(1, 12);  // 1 + t as x about 1
    EXPECT_EQ(entries(*jet::ln(one_plus_t, work)),
              rationals({"0", "1", "-1", "2", "-6", "24", "-120", "720", "-5040", "40320", "-362880", "3628800"}));
    EXPECT_EQ(entries(*jet::arctan(t, work)),
              rationals({"0", "1", "0", "-2", "0", "24", "0", "-720", "0", "40320", "0", "-3628800"}));
    EXPECT_EQ(entries(*jet::power(one_plus_t, mpq_class(1, 2), 64, work)),
              rationals({"1", "1/2", "-1/4", "3/8", "-15/16", "105/32", "-945/64", "10395/128", "-135135/256",
                         "2027025/512", "-34459425/1024", "654729075/2048"}));
    // -x about x = -2 has value 2 and slope -1, i.e. 2 - t. Its reciprocal's k-th derivative is
    // k!/2^(k+1): k = 4 gives 24/32 = 3/4.
    const RationalJet two_minus_t = jet::negated(RationalJet::variable(-2, 12));
    EXPECT_EQ(entries(*jet::reciprocal(two_minus_t, work)),
              rationals({"1/2", "1/4", "1/4", "3/8", "3/4", "15/8", "45/8", "315/16", "315/4", "2835/8", "14175/8",
                         "155925/16"}));
}

// Identities between the operations, on series with denominators of every
// kind: the variable about -3/7 and functions of it.
TEST(RationalJet, IdentitiesHoldWithDenominators) {
    // Length 1 keeps only the value, so there each identity is checked at the point alone.
    for (std::size_t length : {1u, 2u, 9u, 80u}) {  // 80: binomials beyond 64 bits
        SCOPED_TRACE("length " + std::to_string(length));
        JetWork work(kAmpleWork);
        const RationalJet x = RationalJet::variable(mpq_class(-3, 7), length);
        // u(-3/7) = 0 and v(-3/7) = 1, both with rational coefficients.
        const RationalJet u = jet::sum(jet::scaled(x, mpq_class(2, 5), work),
                                       jet::scaled(jet::product(x, x, work), mpq_class(-1, 3), work), work);
        // Scaling by 1 reads u's value; a constant of its negation shifts u so that centred is 0
        // at -3/7, as asserted next.
        const RationalJet shift = RationalJet::constant(mpq_class(-jet::scaled(u, 1, work).value()), length);
        const RationalJet centred = jet::sum(u, shift, work);
        ASSERT_EQ(centred.value(), 0);
        // v has value 1, so ln, reciprocal and fractional powers of it stay rational; about a
        // value such as 2 they are refused.
        const RationalJet v = jet::sum(RationalJet::constant(1, length), centred, work);
        const RationalJet one = RationalJet::constant(1, length);

        expect_vanishing(difference(jet::product(v, *jet::reciprocal(v, work), work), one, work));
        expect_vanishing(difference(*jet::exp(*jet::ln(v, work), work), v, work));
        const RationalJet nine_fourths_v = jet::scaled(v, mpq_class(9, 4), work);
        // 9/4·v has value 9/4, whose square root 3/2 is rational, so the jet exists; the cap
        // passed here is 4096.
        const RationalJet root = *jet::power(nine_fourths_v, mpq_class(1, 2), 4096, work);
        EXPECT_EQ(root.value(), mpq_class(3, 2));
        expect_vanishing(difference(jet::product(root, root, work), nine_fourths_v, work));
        // v^-3 must equal 1/(v·v·v), entry by entry.
        expect_vanishing(difference(*jet::power(v, mpq_class(-3), 64, work),
                                    *jet::reciprocal(jet::product(v, jet::product(v, v, work), work), work), work));

        // centred is 0 at the point, so sin, cos, sinh, cosh, tan and tanh all have rational jets.
        auto [sine, cosine] = *jet::sin_cos(centred, work);
        expect_vanishing(difference(jet::sum(jet::product(sine, sine, work), jet::product(cosine, cosine, work), work),
                                    one, work));
        auto [sinh, cosh] = *jet::sinh_cosh(centred, work);
        expect_vanishing(difference(jet::product(cosh, cosh, work), jet::sum(one, jet::product(sinh, sinh, work), work),
                                    work));
        const RationalJet tangent = *jet::tan(centred, work);
        expect_vanishing(difference(tangent, jet::product(sine, *jet::reciprocal(cosine, work), work), work));
        // Each inverse function applied to its function of centred must give centred back.
        expect_vanishing(difference(*jet::arctan(tangent, work), centred, work));
        expect_vanishing(difference(*jet::arcsin(sine, work), centred, work));
        expect_vanishing(difference(*jet::arsinh(sinh, work), centred, work));
        const RationalJet tanh = *jet::tanh(centred, work);
        expect_vanishing(difference(tanh, jet::product(sinh, *jet::reciprocal(cosh, work), work), work));
        expect_vanishing(difference(*jet::artanh(tanh, work), centred, work));
    }
}

// An empty result means no exact jet: an irrational value at the point, a pole, a non-analytic
// power, or a power past the cap.
TEST(RationalJet, WhatHasNoExactJet) {
    JetWork work(kAmpleWork);
    const RationalJet t = RationalJet::variable(0, 5);
    const RationalJet two_plus_t = RationalJet::variable(2, 5);
    EXPECT_FALSE(jet::exp(two_plus_t, work));     // e^2
    EXPECT_FALSE(jet::sin_cos(two_plus_t, work));  // sin(2)
    EXPECT_FALSE(jet::tan(two_plus_t, work));
    EXPECT_FALSE(jet::ln(two_plus_t, work));      // ln(2)
    EXPECT_FALSE(jet::arctan(two_plus_t, work));
    EXPECT_FALSE(jet::reciprocal(t, work));       // a pole
    EXPECT_FALSE(jet::power(t, mpq_class(1, 2), 64, work));    // not analytic
    EXPECT_FALSE(jet::power(t, mpq_class(-2), 64, work));
    EXPECT_FALSE(jet::power(two_plus_t, mpq_class(1, 2), 64, work));  // sqrt(2)
    // Its value at the point is -4, whose square root has no real value.
    EXPECT_FALSE(jet::power(jet::negated(RationalJet::variable(4, 5)), mpq_class(1, 2), 64, work));
    // With cap 64, both 2^100 and the 2^-64 that the fourth derivative of (2+t)^-60 reaches are
    // refused.
    EXPECT_FALSE(jet::power(two_plus_t, mpq_class(100), 64, work));  // 2^100: beyond the cap given
    EXPECT_FALSE(jet::power(two_plus_t, mpq_class(-60), 64, work));  // 2^-64 for the fourth derivative
    // Powers of a series that vanishes at the point: zero up to the order.
    EXPECT_EQ(entries(*jet::power(t, mpq_class(3), 64, work)), rationals({"0", "0", "0", "6", "0"}));
    // t^50 with 5 entries: every derivative up to the fourth is 0.
    EXPECT_EQ(entries(*jet::power(t, mpq_class(50), 64, work)), rationals({"0", "0", "0", "0", "0"}));
}

// Exceeding the work budget throws JetWorkExceeded rather than returning an empty jet; 200 entries
// under a limit of 1000 reaches it.
TEST(RationalJet, WorkBeyondTheLimitIsRefused) {
    JetWork work(1000);
    const RationalJet t = RationalJet::variable(0, 200);
    EXPECT_THROW(
        {
            auto pair = jet::sin_cos(t, work);
            (void)jet::exp(pair->first, work);
        },
        JetWorkExceeded);
}

// The polynomial built directly is what the simplifier writes from the
// same derivatives, and simplifying it again gives it back.
class PolynomialAboutZero : public ::testing::TestWithParam<std::vector<mpq_class>> {};

// The polynomial built directly must match the tree TaylorTerms writes from the same derivatives
// about 0. Under full simplification it must also come back unchanged.
TEST_P(PolynomialAboutZero, IsTheSimplifiersSum) {
    const Symbol x = Symbol::new_("x");
    const std::vector<mpq_class>& derivatives = GetParam();
    TaylorTerms terms(x, num(0));
    for (const mpq_class& d : derivatives) terms.add(Expression::number(exact_number(d)));
    // An empty list still gets one zero term, so the sum has something to write.
    if (derivatives.empty()) terms.add(num(0));
    const Expression direct = polynomial_about_zero(derivatives, x);
    EXPECT_SAME_TREE(direct, terms.polynomial());
    // The scope lives to the end of the test, so the simplify call below runs inside it.
    detail::FullSimplificationScope full;
    EXPECT_SAME_TREE(direct.simplify(), direct);
}

// k!·c for the Taylor coefficients c given, as derivatives.
std::vector<mpq_class> from_coefficients(std::initializer_list<const char*> coefficients) {
    std::vector<mpq_class> derivatives;
    mpz_class factorial = 1;
    for (const char* c : coefficients) {
        // Before entry k the factorial is multiplied by k: {"3","0","0","0","1"} gives 3, 0, 0, 0,
        // 24.
        if (!derivatives.empty()) factorial *= static_cast<unsigned long>(derivatives.size());
        derivatives.push_back(mpq_class(c) * factorial);
    }
    return derivatives;
}

// The cases cover no derivatives, all zeros, a constant, ±x, a gap between powers, and mixed signs
// and sizes.
INSTANTIATE_TEST_SUITE_P(
    Coefficients, PolynomialAboutZero,
    ::testing::Values(
        std::vector<mpq_class>{}, from_coefficients({"0", "0", "0"}), from_coefficients({"5"}),
        from_coefficients({"0", "1"}), from_coefficients({"0", "-1"}), from_coefficients({"3", "0", "0", "0", "1"}),
        // All 1: bare powers, ordered by their texts (x^10 before x^9).
        from_coefficients({"1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}),
        // Big integers sort as 0, among small ones of both signs.
        from_coefficients({"-2", "100000000000000000000", "1/3", "-1/5", "-300000000000000000000", "7",
                           "1/100000000000000000000000000"}),
        // Equal coefficients: the powers decide.
        from_coefficients({"0", "1/2", "1/2", "-1", "-1", "1/2", "1", "1", "-7/3"}),
        from_coefficients({"-1/2", "0", "-1/2", "0", "0", "0", "123456789012345678901234567/1000"})));

}  // namespace
}  // namespace zentrope
