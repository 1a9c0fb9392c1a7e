// Trees far deeper than any stack could recurse through: every operation
// either works iteratively or stops cleanly at the depth guard.
#include <gtest/gtest.h>
#include <pthread.h>

#include "core/expression/ordering.hpp"
#include "core/expression/structural_text.hpp"
#include "core/guard/depth_guard.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

constexpr int kDepth = 100000;

// Built bottom-up the way the parser builds "¬¬…¬x": no recursion.
Expression nested_not(int depth) {
    Expression e = sym("x");
    for (int i = 0; i < depth; ++i) e = fn("not", {std::move(e)});
    return e;
}

// A naive recursive walk, guarded the way every engine walk is.
std::size_t guarded_depth(const Expression& e) {
    check_stack_depth();
    std::size_t deepest = 0;
    if (e.is_function())
        for (const Expression& arg : e.function_args()) deepest = std::max(deepest, guarded_depth(arg));
    return deepest + 1;
}

TEST(DeepTree, BuildCopyCompareTextAndDestroy) {
    Expression tree = nested_not(kDepth);
    Expression copy = tree;
    EXPECT_EQ(copy, tree);
    EXPECT_EQ(nested_not(kDepth), tree);   // equal, separately built
    EXPECT_NE(nested_not(kDepth - 1), tree);
    EXPECT_FALSE(tree.is_noncommutative());
    EXPECT_TRUE(canonical_order(tree, copy) == 0);

    std::string text = structural_text(tree);
    const std::string head = "Function { name: \"not\", args: [";
    EXPECT_EQ(text.size(), kDepth * (head.size() + 3) + structural_text(sym("x")).size());
    EXPECT_EQ(text.substr(0, head.size()), head);

    tree = num(0);  // destroying the source leaves the copy whole
    EXPECT_EQ(structural_text(copy), text);
}

TEST(DeepTree, DeepSumsAndPowersToo) {
    Expression sum = sym("x");
    Expression power = sym("x");
    for (int i = 0; i < kDepth; ++i) {
        sum = raw_add({std::move(sum), num(i)});
        power = raw_pow(std::move(power), num(2));
    }
    Expression mixed = Expression::make_set({sum, power});
    EXPECT_EQ(mixed, Expression::make_set({sum, power}));
    EXPECT_FALSE(structural_text(mixed).empty());
}

TEST(DeepTree, RecursiveWalksStopAtTheGuard) {
    Expression tree = nested_not(kDepth * 10);
    EXPECT_THROW(guarded_depth(tree), DepthLimitExceeded);
    // The guard leaves the thread usable, and shallow trees still work.
    EXPECT_EQ(guarded_depth(nested_not(100)), 101u);
}

void* walk_deep_tree(void* arg) {
    auto* outcome = static_cast<int*>(arg);
    Expression tree = nested_not(kDepth);
    try {
        guarded_depth(tree);
        *outcome = 1;
    } catch (const DepthLimitExceeded&) {
        *outcome = 2;
    }
    return nullptr;
}

// Threads with stacks from the smallest default in use (musl) upwards: the
// guard reads each thread's own bounds and stops the walk cleanly, where a
// guess at the bounds would let it run off the end of the stack.
TEST(DeepTree, TheGuardFollowsEachThreadsOwnStack) {
    for (std::size_t kib : {128, 256, 512, 1024}) {
        SCOPED_TRACE(kib);
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, kib * 1024);
        int outcome = 0;
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attr, walk_deep_tree, &outcome), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attr);
        EXPECT_EQ(outcome, 2);
    }
}

}  // namespace
}  // namespace zentrope
