// π to many bits: its leading bits, two computations of different sizes
// agreeing, and threads asking for it while it grows.

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "functions/elementary/pi_bits.hpp"

namespace zentrope::functions {
namespace {

bool within(const mpz_class& a, const mpz_class& b, long units) { return abs(a - b) <= units; }

TEST(PiBits, LeadingBitsAreThoseOfPi) {
    // π in hexadecimal: 3.243F6A8885A308D313198A2E03707344A409...
    EXPECT_TRUE(within(pi_scaled(128), mpz_class("3243F6A8885A308D313198A2E03707344", 16), 2));
    EXPECT_TRUE(within(pi_scaled(8), mpz_class(804), 2));  // π·256 = 804.25
}

TEST(PiBits, ComputationsOfDifferentSizesAgree) {
    constexpr unsigned long kBits = 1ul << 16;
    const mpz_class first = pi_scaled(kBits);
    // Computed afresh to four times as many bits, then cut to the same.
    const mpz_class larger = pi_scaled(4 * kBits);
    EXPECT_TRUE(within(larger >> (3 * kBits), first, 4));
    EXPECT_TRUE(within(pi_scaled(kBits), first, 4));
}

TEST(PiBits, ThreadsAskingWhileItGrowsGetPi) {
    constexpr int kThreads = 8;
    const mpz_class expected = pi_scaled(1000);
    std::vector<mpz_class> seen(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Beyond what the tests above keep: each thread may make the kept
            // π larger, and reads it cut to 1000 bits.
            const unsigned long bits = 400000ul + 20000ul * static_cast<unsigned long>(i);
            seen[i] = pi_scaled(bits) >> (bits - 1000);
        });
    for (std::thread& thread : threads) thread.join();
    for (const mpz_class& value : seen) EXPECT_TRUE(within(value, expected, 4));
}

}  // namespace
}  // namespace zentrope::functions
