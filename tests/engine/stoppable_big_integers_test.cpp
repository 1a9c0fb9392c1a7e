// Big-integer operations of any size: the same values as GMP's own calls,
// and a stop request answered while one long call runs.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "core/guard/stop_request.hpp"
#include "core/integer/stoppable_big_integers.hpp"

namespace zentrope {
namespace {

mpz_class random_bits(unsigned long bits, unsigned long seed) {
    gmp_randclass random(gmp_randinit_default);
    random.seed(seed);
    return random.get_z_bits(bits) | 1;
}

// Operands large enough that every operation below runs on a worker.
struct Operands {
    mpz_class a = random_bits(1ul << 24, 1), b = random_bits((1ul << 24) - 77, 2);
    // A common factor, so that the gcd is not 1 (and is found at once).
    mpz_class common = (mpz_class(1) << (1ul << 22)) + 1;
};

TEST(StoppableBigIntegers, LongOperationsGiveGmpsValues) {
    const Operands o;
    const mpz_class product = o.a * o.b;
    ASSERT_GE(estimated_seconds(BigWork::Product, bits_of(o.a), bits_of(o.b)), kStoppableSeconds);
    EXPECT_EQ(big::product(o.a, o.b), product);
    EXPECT_EQ(big::quotient(product + 5, o.b), o.a);
    EXPECT_EQ(big::exact_quotient(product, o.a), o.b);
    EXPECT_EQ(big::gcd(o.common * 6, -o.common * 10), o.common * 2);
    const mpq_class reduced = big::canonical(mpq_class(o.common * 6, -o.common * 10));
    EXPECT_EQ(reduced, mpq_class(-3, 5));
    EXPECT_EQ(reduced.get_den(), 5);
    mpz_class power;
    mpz_pow_ui(power.get_mpz_t(), mpz_class(3).get_mpz_t(), 12'000'000);
    EXPECT_EQ(big::power(3, 12'000'000), power);
    EXPECT_EQ(big::power(-1, 1ul << 40), 1);  // small whatever the exponent
    EXPECT_EQ(big::exact_root(product * product, 2), product);
    EXPECT_EQ(big::exact_root(product * product + 1, 2), std::nullopt);
    mpz_class factorial;
    mpz_fac_ui(factorial.get_mpz_t(), 1'000'000);
    EXPECT_EQ(big::factorial(1'000'000), factorial);
    const std::string text = big::decimal_text(-o.a);
    EXPECT_EQ(text, mpz_class(-o.a).get_str());
    EXPECT_EQ(big::decimal_value(std::string_view(text).substr(1)), o.a);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A gcd of two numbers of 2^25 random bits is one GMP call of several
// seconds on any machine.
TEST(StoppableBigIntegers, AStopEndsTheWaitForALongCall) {
    const mpz_class a = random_bits(1ul << 25, 3), b = random_bits(1ul << 25, 4);
    const StopRequest stop = [] { return true; };
    const auto start = std::chrono::steady_clock::now();
    {
        StopRequestScope scope(&stop);
        EXPECT_THROW(big::gcd(a, b), StopRequested);
    }
    EXPECT_LT(seconds_since(start), 1.0);
    // The call left behind still runs; the next long one waits for it, then
    // computes as usual.
    EXPECT_EQ(big::product(a, b), a * b);
}

}  // namespace
}  // namespace zentrope
