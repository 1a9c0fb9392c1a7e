/*
 * Checks that BuiltOnce runs its builder only once while kThreads threads ask for the value at the
 * same moment, and that every thread gets the same object. It also checks that a builder that
 * throws leaves the cell unbuilt and is called again on the next get. The same one-instance
 * property is checked for message_registry. ask_together holds all threads at a latch so that
 * their requests overlap the slow build.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <new>
#include <thread>
#include <vector>

#include "core/once/built_once.hpp"
#include "educational/message_registry.hpp"

namespace zentrope {
namespace {

constexpr int kThreads = 8;

// Runs `ask` on kThreads threads released at the same moment; returns what
// each thread got.
template <typename Ask>
std::vector<const void*> ask_together(Ask ask) {
    std::vector<const void*> seen(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // Each thread writes only its own slot seen[i], so the threads never write the same
        // element.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[i] = ask();
        });
    }
    // All threads are joined before seen is returned, so every slot has been written.
    for (std::thread& thread : threads) thread.join();
    return seen;
}

// This counter is atomic because any extra build would run on another thread; the test reads it
// only after the join.
std::atomic<int> slow_builds{0};

int slow_table() {
    ++slow_builds;
    // Long enough that every other thread arrives while the build runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 42;
}

TEST(BuiltOnce, BuildsOnceWhileEveryThreadWaitsForIt) {
    // The cell is a static local so that the captureless lambda passed to ask_together can reach
    // it.
    static BuiltOnce<int> cell(slow_table);
    EXPECT_FALSE(cell.is_built());
    std::vector<const void*> seen = ask_together([] { return static_cast<const void*>(&cell.get()); });
    EXPECT_EQ(slow_builds.load(), 1);
    EXPECT_TRUE(cell.is_built());
    EXPECT_EQ(cell.get(), 42);
    for (const void* address : seen) EXPECT_EQ(address, &cell.get());
}

int failing_builds = 0;

int fails_once() {
    // The post-increment makes the first call throw and leave the count at 1, and the second call
    // return 7. A count of exactly 2 shows one retry and no further calls.
    if (failing_builds++ == 0) throw std::bad_alloc();
    return 7;
}

TEST(BuiltOnce, AFailedBuildIsTriedAgain) {
    static BuiltOnce<int> cell(fails_once);
    EXPECT_THROW(cell.get(), std::bad_alloc);
    EXPECT_FALSE(cell.is_built());
    EXPECT_EQ(cell.get(), 7);
    EXPECT_EQ(failing_builds, 2);
}

TEST(MessageRegistry, EveryThreadSeesTheOneRegistry) {
    std::vector<const void*> seen = ask_together([] { return static_cast<const void*>(&message_registry()); });
    EXPECT_TRUE(message_registry_is_built());
    for (const void* address : seen) EXPECT_EQ(address, &message_registry());
}

}  // namespace
}  // namespace zentrope
