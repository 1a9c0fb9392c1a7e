// The reduction of an exact number by multiples of π/2: a stop request ends
// the computation of the π it needs without harm to the π kept, and no
// value at 0 or beyond the bound.  (The values themselves are tested
// against mpmath in tests/python/test_periodic_values.py.)

#include <gtest/gtest.h>

#include "core/guard/stop_request.hpp"
#include "functions/elementary/periodic_reduction.hpp"

namespace zentrope::functions {
namespace {

TEST(PeriodicReduction, StopRequestEndsTheComputationOfPi) {
    // 2^(2^21) + 1 needs π to more than two million bits, more than any
    // other test computes: the computation polls, and stops.
    const mpq_class huge = (mpq_class(1) << (1ul << 21)) + 1;
    StopRequest always = [] { return true; };
    {
        StopRequestScope scope(&always);
        EXPECT_THROW(periodic_value(Periodic::Sin, huge), StopRequested);
    }
    // What was kept before is intact.
    EXPECT_EQ(periodic_value(Periodic::Cos, mpq_class((mpz_class(1) << 53) + 1)), 0.42879043184470448);
}

TEST(PeriodicReduction, NoValueAtZeroOrBeyondTheBound) {
    EXPECT_EQ(periodic_value(Periodic::Cot, mpq_class(0)), std::nullopt);
    const mpq_class beyond = mpq_class(1) << kMaxReducedMagnitudeBits;
    EXPECT_EQ(periodic_value(Periodic::Sin, beyond), std::nullopt);
    EXPECT_EQ(periodic_value(Periodic::Tan, -beyond / 3), std::nullopt);
}

}  // namespace
}  // namespace zentrope::functions
