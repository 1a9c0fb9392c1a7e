#include <gtest/gtest.h>

#include <cstdint>

#include "core/expression/graph_memory.hpp"
#include "core/expression/ordering.hpp"
#include "core/expression/structural_text.hpp"
#include "core/expression/symbol_queries.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// A graph of about 3·levels nodes whose tree holds 2^levels copies of
// `bottom`: each level refers twice to the one below.  Built afresh on each
// call, so two calls give equal graphs that share no node.
Expression doubling_graph(Expression bottom, int levels) {
    Expression e = std::move(bottom);
    for (int k = 0; k < levels; ++k) e = raw_add({e, raw_mul({sym("y"), e})});
    return e;
}

// Comparisons of two graphs built apart meet each pair of nodes once: they
// finish at once on trees of 2^80 nodes, and a difference at the bottom
// still decides them.
TEST(SharedGraphs, CompareOncePerPairOfNodes) {
    const Expression a = doubling_graph(sym("x"), 80);
    const Expression twin = doubling_graph(sym("x"), 80);
    const Expression other = doubling_graph(sym("z"), 80);
    EXPECT_TRUE(a == twin);
    EXPECT_FALSE(a == other);
    EXPECT_TRUE(canonical_order(a, twin) == 0);
    EXPECT_TRUE(canonical_order(a, other) != 0);
    EXPECT_TRUE(canonical_order(a, other) == canonical_order(sym("x"), sym("z")));
    EXPECT_TRUE(compare_structural_texts(a, twin) == 0);
    EXPECT_TRUE(compare_structural_texts(a, other) < 0);  // "x" before "z"
    EXPECT_TRUE(compare_structural_texts(other, a) > 0);
}

// Occurrences count as in the tree written out, through a memo of counts,
// and saturate past the largest count.
TEST(SharedGraphs, OccurrencesCountTheTree) {
    const Expression e = doubling_graph(sym("x"), 60);
    EXPECT_EQ(count_symbol_occurrences(e, Symbol::new_("x")), std::size_t{1} << 60);
    // y: once per level below, doubled at each level above.
    EXPECT_EQ(count_symbol_occurrences(e, Symbol::new_("y")), (std::size_t{1} << 60) - 1);
    EXPECT_EQ(count_symbol_occurrences(doubling_graph(sym("x"), 100), Symbol::new_("x")), SIZE_MAX);
    EXPECT_TRUE(contains_symbol(e, Symbol::new_("y")));
    EXPECT_FALSE(contains_symbol(e, Symbol::new_("w")));
}

// The memory of a graph counts each node once: linear in the levels of a
// tree of 2^80 leaves.  Measured on top of another graph, it counts only
// the nodes built above it.
TEST(SharedGraphs, MemoryCountsEachNodeOnce) {
    auto measured = [](const Expression& e, const GraphMemory* beneath = nullptr) {
        GraphMemory memory(beneath);
        memory.add(e);
        return std::pair{memory.bytes(), memory.nodes()};
    };
    const Expression deep = doubling_graph(sym("x"), 80);
    const auto [bytes, nodes] = measured(deep);
    EXPECT_EQ(nodes, 3u * 80 + 1);  // a sum, a product and a y per level, and x
    const auto [bytes_below, nodes_below] = measured(doubling_graph(sym("x"), 79));
    const auto [bytes_two, nodes_two] = measured(doubling_graph(sym("x"), 2));
    const auto [bytes_one, nodes_one] = measured(doubling_graph(sym("x"), 1));
    EXPECT_EQ(bytes - bytes_below, bytes_two - bytes_one);
    EXPECT_EQ(nodes - nodes_below, nodes_two - nodes_one);

    GraphMemory beneath;
    beneath.add(deep);
    const Expression above = raw_add({deep, raw_mul({sym("y"), deep})});
    EXPECT_EQ(measured(above, &beneath).second, 3u);
    EXPECT_EQ(measured(above, &beneath).first, bytes_two - bytes_one);
}

// A sum grown through a log is measured through the log, without making its
// operand list: a measure of a growing elimination leaves its sums as cheap
// to grow as they were.
TEST(SharedGraphs, MemoryOfAGrownSumLeavesItsListUnmade) {
    Expression sum = sym("a");
    for (int k = 0; k < 50; ++k) sum = Expression::add({sum, sym("v" + std::to_string(k))});
    ASSERT_NE(sum.pending_operands(), nullptr);
    GraphMemory memory;
    memory.add(sum);
    EXPECT_NE(sum.pending_operands(), nullptr);
    EXPECT_EQ(memory.nodes(), 1u + 51);  // the version and its 51 symbols
    EXPECT_GT(memory.bytes(), 51 * sizeof(Expression));
}

}  // namespace
}  // namespace zentrope
