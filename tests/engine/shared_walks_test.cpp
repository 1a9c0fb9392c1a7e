#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
}  // namespace zentrope
