#include "core/matrix/elimination_bound.hpp"

#include <gtest/gtest.h>

#include <new>
#include <regex>
#include <string>
#include <vector>

#include "refusal_test_support.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// An elimination of five steps that runs out of memory after `steps_done`
// of them (or while it settles its result, after all five), or is refused
// by something inside it.
std::string refusal_of_elimination(std::size_t steps_done, bool refused_inside = false) {
    return refusal_of([&] {
        EliminationBound bound(matrix_work("inverse", 5), "pivot steps", std::vector<double>(5, 1.0));
        bound.run([&] {
            const ExprList entries{sym("a"), sym("b")};
            auto each = [&](auto&& visit) {
                for (const Expression& e : entries) visit(e);
            };
            bound.start_from(each);
            for (std::size_t k = 0; k < steps_done; ++k) bound.after_step(k, each);
            if (steps_done == 5) bound.finish(each);
            if (refused_inside) throw Refused("product of numbers needs more");
            throw std::bad_alloc();
        });
    });
}

TEST(EliminationBound, RunningOutOfMemoryIsARefusalNamingTheStepReached) {
    const std::string room = R"(than the [\d.]+ (bytes|KiB|MiB|GiB|TiB|PiB|EiB) this process can still allocate)";
    const std::string start = "inverse of a 5 × 5 matrix needs more for its entries " + room + ": memory ran out ";
    EXPECT_TRUE(std::regex_match(refusal_of_elimination(0), std::regex(start + "in the first of 5 pivot steps")))
        << refusal_of_elimination(0);
    EXPECT_TRUE(std::regex_match(refusal_of_elimination(2), std::regex(start + "after 2 of 5 pivot steps")))
        << refusal_of_elimination(2);
    EXPECT_TRUE(std::regex_match(refusal_of_elimination(5), std::regex(start + "after all 5 pivot steps")))
        << refusal_of_elimination(5);
}

TEST(EliminationBound, ARefusalInsideIsKeptAsItIs) {
    EXPECT_EQ(refusal_of_elimination(2, true), "product of numbers needs more");
}

// How many times a bound of `steps` steps of 1024 updates each measures
// entries that do not grow.
std::size_t measures_of(EliminationBound::EntryLife life, std::size_t steps) {
    EliminationBound bound(matrix_work("QR decomposition", 5), "columns", std::vector<double>(steps, 1024.0), life);
    const ExprList kept{sym("a"), sym("b")};
    std::size_t measures = 0;
    auto each = [&](auto&& visit) {
        ++measures;
        for (const Expression& e : kept) visit(e);
    };
    bound.start_from(each);
    measures = 0;
    for (std::size_t k = 0; k < steps; ++k) bound.after_step(k, each);
    return measures;
}

// Where the room is large, remade entries are measured as the graph may
// double, all along; kept ones only within the first eighth of their
// updates, and a kept elimination too short for a measure there not at all.
TEST(EliminationBound, KeptEntriesAreMeasuredAsTheGraphDoublesInTheFirstEighthOfTheirUpdates) {
    EXPECT_EQ(measures_of(EliminationBound::EntryLife::Remade, 64), 64u);
    EXPECT_EQ(measures_of(EliminationBound::EntryLife::Kept, 64), 8u);
    EXPECT_EQ(measures_of(EliminationBound::EntryLife::Kept, 7), 0u);
}

// A measure whose own table does not fit is skipped, and none follows:
// the elimination runs on to its end.
TEST(EliminationBound, AMeasureThatRunsOutOfMemoryIsSkipped) {
    EliminationBound bound(matrix_work("inverse", 5), "pivot steps", std::vector<double>(5, 1024.0));
    std::size_t measures = 0;
    auto out_of_memory = [&](auto&&) {
        ++measures;
        throw std::bad_alloc();
    };
    const int result = bound.run([&] {
        for (std::size_t k = 0; k < 5; ++k) bound.after_step(k, out_of_memory);
        return 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(measures, 1u);
}

}  // namespace
}  // namespace zentrope
