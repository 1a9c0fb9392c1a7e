// The calling thread's stop request: asked once per so many units of work,
// a stop unwinds whatever computation polls it, and scopes nest.
#include <gtest/gtest.h>

#include "algebra/expand.hpp"
#include "core/expression/structural_text.hpp"
#include "core/guard/stop_request.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {

using testing::sym;

// (x + a0)(x + a1)…: its expansion polls many thousand times.
Expression product_of_binomials(int n) {
    ExprList factors;
    for (int k = 0; k < n; ++k) factors.push_back(Expression::add({sym("x"), sym("a" + std::to_string(k))}));
    return Expression::make_mul(std::move(factors));
}

void poll_many_times() {
    for (std::uint32_t i = 0; i < 4 * detail::kPollsPerQuestion; ++i) poll_stop_request();
}

TEST(StopRequest, AStopUnwindsTheComputationAndLeavesNothingHalfDone) {
    const Expression product = product_of_binomials(12);
    int questions = 0;
    StopRequest stop_at_third = [&] { return ++questions == 3; };
    {
        StopRequestScope scope(&stop_at_third);
        EXPECT_THROW(expand(product), StopRequested);
    }
    EXPECT_EQ(questions, 3);
    // Caches and shared nodes are as they were: the same work without a
    // request gives the whole expansion.
    const Expression expanded = expand(product);
    ASSERT_TRUE(expanded.is_add());
    EXPECT_EQ(expanded.operands().size(), 4096u);
    EXPECT_EQ(structural_text(expanded), structural_text(expand(product)));
}

TEST(StopRequest, ScopesNestAndANullScopeNeverStops) {
    StopRequest always = [] { return true; };
    {
        StopRequestScope outer(&always);
        {
            StopRequestScope unstoppable(nullptr);
            EXPECT_NO_THROW(poll_many_times());
        }
        EXPECT_THROW(poll_many_times(), StopRequested);
    }
    EXPECT_NO_THROW(poll_many_times());  // no request installed at all
}

TEST(StopRequest, AStepOfManyUnitsIsAskedAsOftenAsManySteps) {
    int questions = 0;
    StopRequest count = [&] { return ++questions, false; };
    StopRequestScope scope(&count);
    poll_stop_request(detail::kPollsPerQuestion);
    EXPECT_EQ(questions, 1);
    for (int i = 0; i < 10; ++i) poll_stop_request(detail::kPollsPerQuestion / 2);
    EXPECT_EQ(questions, 6);
}

}  // namespace
}  // namespace zentrope
