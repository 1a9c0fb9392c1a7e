// The readings of a degree side by side, on the shapes where they part:
// parts that are no polynomial, products, negative and symbolic powers,
// powers of sums and other symbols.  Each caller relies on its own reading,
// so a row that starts to agree with a neighbour is a fault.
#include <gtest/gtest.h>

#include <optional>

#include "core/polynomial/degree.hpp"
#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

const Symbol X = Symbol::new_("x");
Expression unevaluated_degree(Expression e) { return fn("degree", {std::move(e), x()}); }

struct ReadingsCase {
    const char* label;
    Expression input;
    std::optional<std::int64_t> polynomial;
    std::int64_t or_zero;
    std::uint32_t highest_power;
    std::optional<std::uint64_t> expanded_bound;
    Expression as_expression;
};

class DegreeReadings : public ::testing::TestWithParam<ReadingsCase> {};

TEST_P(DegreeReadings, EachReadsItsOwnWay) {
    const ReadingsCase& c = GetParam();
    EXPECT_EQ(polynomial_degree(c.input, X), c.polynomial);
    EXPECT_EQ(degree_or_zero(c.input, X), c.or_zero);
    EXPECT_EQ(highest_power_in_leaves(c.input, X), c.highest_power);
    EXPECT_EQ(expanded_degree_bound(c.input, X), c.expanded_bound);
    EXPECT_SAME_TREE(degree_expression(c.input, X), c.as_expression);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DegreeReadings,
    ::testing::Values(
        ReadingsCase{"term_without_degree", raw_add({x(), fn("sin", {x()})}), 1, 1, 1, std::nullopt, num(1)},
        ReadingsCase{"factor_without_degree", raw_mul({x(), fn("sin", {x()})}), std::nullopt, 1, 1, std::nullopt,
                     num(1)},
        ReadingsCase{"product_adds_or_takes_the_largest", raw_mul({raw_pow(x(), num(2)), raw_pow(x(), num(3))}), 5, 5,
                     3, 5, num(5)},
        ReadingsCase{"negative_power", raw_pow(x(), num(-1)), -1, -1, 4294967295u, std::nullopt, num(-1)},
        ReadingsCase{"power_of_a_sum", raw_pow(raw_add({x(), num(1)}), num(2)), 2, 0, 0, 2,
                     unevaluated_degree(raw_pow(raw_add({x(), num(1)}), num(2)))},
        ReadingsCase{"symbolic_exponent", raw_pow(x(), y()), std::nullopt, 0, 1, std::nullopt, y()},
        ReadingsCase{"other_symbol", y(), 0, 0, 0, 0, unevaluated_degree(y())}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zentrope
