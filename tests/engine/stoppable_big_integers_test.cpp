// Big-integer operations of any size: the same values as GMP's own calls,
// a stop request answered while one long call runs, and memory running out
// inside a call on the worker.

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>

#include "core/guard/stop_request.hpp"
#include "core/integer/stoppable_big_integers.hpp"
#include "refusal_test_support.hpp"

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
    // Rational sums, products and quotients, reduced by gcds of big parts.
    const mpz_class c = random_bits(1ul << 20, 5), d = random_bits(1ul << 20, 6);
    mpq_class p(c * d, d + 2), q(d + 2, d * 5);
    p.canonicalize();
    q.canonicalize();
    ASSERT_GE(estimated_seconds(BigWork::Any, bits_of(p), bits_of(q)), kStoppableSeconds);
    EXPECT_EQ(big::product(p, q), mpq_class(p * q));
    EXPECT_EQ(big::quotient(p, q), mpq_class(p / q));
    EXPECT_EQ(big::sum(p, q), mpq_class(p + q));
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

// The processor time of the process, all its threads: the worker's too.
double processor_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// A gcd of two numbers of 2^25 random bits is one GMP call of several
// seconds on any machine.  The caller stops waiting at once: the worker has
// computed for a moment only, however long a loaded machine makes it.
TEST(StoppableBigIntegers, AStopEndsTheWaitForALongCall) {
    const mpz_class a = random_bits(1ul << 25, 3), b = random_bits(1ul << 25, 4);
    const StopRequest stop = [] { return true; };
    const double start = processor_seconds();
    {
        StopRequestScope scope(&stop);
        EXPECT_THROW(big::gcd(a, b), StopRequested);
    }
    EXPECT_LT(processor_seconds() - start, 1.0);
    // The call left behind still runs; the next long one waits for it, then
    // computes as usual.
    EXPECT_EQ(big::product(a, b), a * b);
}

// An allocation through GMP's functions, as GMP makes one.
void* gmp_allocation(std::size_t bytes) {
    void* (*allocate)(std::size_t) = nullptr;
    mp_get_memory_functions(&allocate, nullptr, nullptr);
    return allocate(bytes);
}

// A call on the worker that cannot get its memory (4 EiB, more than any
// machine has) after making numbers of its own: it is abandoned, what it
// made is freed (the sanitized build's leak check sees any block left),
// and the caller gets the refusal, naming the sizes.  (Under
// AddressSanitizer the build lets such an allocation fail as malloc fails:
// ASAN_OPTIONS of the engine tests, CMakeLists.txt.)
TEST(StoppableBigIntegers, MemoryRunningOutInsideTheWorkersCallReachesTheCaller) {
    install_big_number_allocator();
    const BigWorkSize size{BigWork::Power, 2e7};
    ASSERT_GE(estimated_seconds(size.work, size.a_bits), kStoppableSeconds);  // so it runs on the worker
    const auto step = [](mpz_class& out, unsigned long n) {
        mpz_ui_pow_ui(out.get_mpz_t(), 7, n);
        mpz_mul_2exp(out.get_mpz_t(), out.get_mpz_t(), n);  // moved by realloc
        [[maybe_unused]] void* never = gmp_allocation(std::size_t{1} << 62);
    };
    const std::string message = testing::refusal_of(
        [&] { run_stoppably(size, [](unsigned long) { return mpz_class(); }, step, 1'000'000ul); });
    EXPECT_EQ(message,
              "a big number of 20000000 bits ran out of memory: 4.0 EiB more could not be allocated inside it (it was "
              "estimated at about 12 MiB with its working space)");
}

}  // namespace
}  // namespace zentrope
