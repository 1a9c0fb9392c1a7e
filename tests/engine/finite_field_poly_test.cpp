// The finite-field error texts and the modular arithmetic under the
// polynomials, at the edges of the 64-bit range.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "core/guard/stop_request.hpp"
#include "core/integer/modular_arithmetic.hpp"
#include "core/polynomial/finite_field/finite_field_error.hpp"
#include "core/polynomial/finite_field/finite_field_poly.hpp"

namespace zentrope {
namespace {

using u128 = unsigned __int128;

// Exact message text for each error variant. `DegreeMismatch` takes expected, got and operation in
// that order: {3, 5, "interpolate"} gives "interpolate expected degree 3, got 5".
TEST(FiniteFieldError, Texts) {
    EXPECT_EQ(FiniteFieldError(FiniteFieldError::NonPrimeModulus{12}).fmt(), "modulus 12 is not prime");
    EXPECT_EQ(FiniteFieldError(FiniteFieldError::DivisionByZero{}).fmt(), "division by zero in finite field");
    EXPECT_EQ(FiniteFieldError(FiniteFieldError::NoInverse{4, 6}).fmt(),
              "no multiplicative inverse for 4 mod 6 (gcd != 1)");
    EXPECT_EQ(FiniteFieldError(FiniteFieldError::EmptyPolynomial{}).fmt(), "polynomial has no coefficients");
    EXPECT_EQ(FiniteFieldError(FiniteFieldError::DegreeMismatch{3, 5, "interpolate"}).fmt(),
              "interpolate expected degree 3, got 5");
    EXPECT_EQ(FiniteFieldError(FiniteFieldError::Overflow{"shift"}).fmt(), "overflow during shift");
    EXPECT_EQ(FiniteFieldError(FiniteFieldError::InvalidEvaluationPoint{"x >= p"}).fmt(),
              "invalid evaluation point: x >= p");
}

// Checks `Divisor::reduce` and `mul`, and `modular::add` and `sub`, against unsigned __int128
// arithmetic. There are 2000 random draws per modulus, from 1 and 2 up to 2^32, 2^63 and 2^64 - 1.
TEST(ModularArithmetic, ReductionsMatchWideDivisionAtEveryScale) {
    std::mt19937_64 rng(9);
    for (std::uint64_t p : std::initializer_list<std::uint64_t>{1, 2, 3, 998244353, 4294967296, 9223372036854775808ULL,
                                                           18446744073709551557ULL, 18446744073709551615ULL}) {
        modular::Divisor divisor(p);
        for (int i = 0; i < 2000; ++i) {
            // `a` is drawn below p and `b` is not, so `mul` must accept an unreduced second
            // factor. With p = 1, `a` and every expected result are 0.
            std::uint64_t hi = rng(), lo = rng(), a = rng() % p, b = rng();
            // x = hi·2^64 + lo, the 128-bit value that `reduce(hi, lo)` must take modulo p.
            u128 x = (static_cast<u128>(hi) << 64) | lo;
            ASSERT_EQ(divisor.reduce(hi, lo), static_cast<std::uint64_t>(x % p)) << p;
            ASSERT_EQ(divisor.mul(a, b), static_cast<std::uint64_t>(static_cast<u128>(a) * b % p)) << p;
            std::uint64_t c = rng() % p;
            // `add` and `sub` get two operands that are both already below p.
            ASSERT_EQ(modular::add(a, c, p), static_cast<std::uint64_t>((static_cast<u128>(a) + c) % p));
            // The reference adds p before subtracting c, so the 128-bit value never goes below
            // zero.
            ASSERT_EQ(modular::sub(a, c, p), static_cast<std::uint64_t>((static_cast<u128>(a) + p - c) % p));
        }
    }
}

TEST(ModularArithmetic, InversesAndPrimality) {
    // 3·5 = 15 = 2·7 + 1. For 4 mod 6, gcd(4, 6) = 2, so no inverse exists and `nullopt` is
    // returned.
    EXPECT_EQ(modular::inverse(3, 7), 5u);
    EXPECT_EQ(modular::inverse(4, 6), std::nullopt);
    const std::uint64_t big = 18446744073709551557ULL;
    std::uint64_t inverse = *modular::inverse(big - 2, big);
    EXPECT_EQ(static_cast<u128>(inverse) * (big - 2) % big, 1u);
    // With m = 2^64 - 1, the value m - 1 is its own inverse, since (m - 1)^2 ≡ 1 (mod m), even
    // though m is not prime.
    EXPECT_EQ(*modular::inverse(18446744073709551614ULL, 18446744073709551615ULL), 18446744073709551614ULL);
    for (std::uint64_t prime : std::initializer_list<std::uint64_t>{2, 998244353, 2305843009213693951, big}) EXPECT_TRUE(modular::is_prime(prime));
    // Carmichael numbers and strong pseudoprimes to small bases.
    for (std::uint64_t composite : std::initializer_list<std::uint64_t>{1, 561, 3215031751, 3825123056546413051, big - 2})
        EXPECT_FALSE(modular::is_prime(composite)) << composite;
}

TEST(FiniteFieldPoly, PassesOverALongPolynomialStopWhenAsked) {
    // Stored under a larger modulus than the other operand's, so that its
    // coefficients are reduced as well.
    const FiniteFieldPoly a = FiniteFieldPoly::from_values(std::vector<std::uint64_t>(1 << 20, 5), 1000003);
    // A second 2^20-long operand, used as the receiver of `add` in the third pass.
    const FiniteFieldPoly b = FiniteFieldPoly::from_values(std::vector<std::uint64_t>(1 << 20, 5), 999983);
    // Each lambda runs one full pass over a 2^20-long polynomial. Every one of them must poll at
    // least three times, because only the third poll answers true.
    const std::vector<std::function<void()>> passes = {
        [&] { (void)a.fmt(); },
        [&] { (void)a.evaluate(2); },
        [&] { (void)b.add(a); },
        [&] { (void)a.scale(3); },
        [&] { (void)a.shift(7); },
        [&] { (void)FiniteFieldPoly::from_values(a.coefficients, 7); },
    };
    // The counter, the request and the scope are all remade on each iteration, so every pass
    // starts from zero polls.
    for (std::size_t i = 0; i < passes.size(); ++i) {
        int questions = 0;
        StopRequest stop_at_third = [&] { return ++questions == 3; };
        StopRequestScope scope(&stop_at_third);
        EXPECT_THROW(passes[i](), StopRequested) << "pass " << i;
    }
}

TEST(FiniteFieldPoly, DivisionByDivisorOfAnotherModulusFollowsTheTextbookLoop) {
    // The divisor's leading coefficient is inverted modulo its own modulus
    // (3^-1 = 2 mod 5); everything else is modulo the dividend's 7.
    FiniteFieldPoly a = FiniteFieldPoly::from_values({1, 2, 3}, 7);
    // The divisor has a different modulus (5) from the dividend (7).
    FiniteFieldPoly b = FiniteFieldPoly::from_values({1, 3}, 5);
    // `div_rem` returns a variant, and alternative 0 holds the quotient and remainder pair.
    // `std::get<0>` throws `bad_variant_access` if another alternative is held.
    auto [q, r] = std::get<0>(a.div_rem(b));
    // d1 = 3 * 2 = 6; R = [1, 2 - 6, 3 - 18] = [1, 3, 6]; d0 = 3 * 2 = 6;
    // R = [1 - 6, 3 - 18] = [2, 6], and R[2] stays 6.
    EXPECT_EQ(q.coefficients, (std::vector<std::uint64_t>{6, 6}));
    // The remainder keeps the dividend's length of three, not the divisor's length.
    EXPECT_EQ(r.coefficients, (std::vector<std::uint64_t>{2, 6, 6}));
}

}  // namespace
}  // namespace zentrope
