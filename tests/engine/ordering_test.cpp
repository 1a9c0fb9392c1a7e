/*
 * Tests the canonical ordering of expressions: canonical_sort, stable_sort_runs, the three-way
 * canonical_order and is_noncommutative. The first test fixes the rank of kinds (numbers, symbols,
 * constants, powers, functions, products, sums), and kinds outside that list fall into
 * alphabetical order of their variant names. Ties must keep input order, a NaN that breaks
 * transitivity must lose no operand, and deeply nested sums must compare without recursion. Every
 * order case is checked in both argument orders, so canonical_order must be antisymmetric.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "core/expression/ordering.hpp"
#include "core/expression/structural_text.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// Renders each expression with structural_text so lists compare as strings with readable failure
// output.
std::vector<std::string> texts(const ExprList& list) {
    std::vector<std::string> out;
    for (const Expression& e : list) out.push_back(structural_text(e));
    return out;
}

TEST(CanonicalSort, MixedKindsComeOutInRankOrder) {
    Expression pi = Expression::constant(MathConstant::Pi);
    Expression one_plus_x = raw_add({num(1), sym("x")});
    Expression x_squared = raw_pow(sym("x"), num(2));
    Expression sin_x = fn("sin", {sym("x")});
    Expression two_y = raw_mul({num(2), sym("y")});
    ExprList operands{one_plus_x, x_squared, sin_x, two_y, pi, sym("x"), num(3)};
    canonical_sort(operands);
    EXPECT_EQ(texts(operands), texts({num(3), sym("x"), pi, x_squared, sin_x, two_y, one_plus_x}));
}

TEST(CanonicalSort, OtherKindsFallIntoAlphabeticalVariantOrder) {
    Expression set = Expression::make_set({});
    Expression relation = Expression::relation(sym("a"), sym("b"), RelationType::Equal);
    Expression pow = raw_pow(sym("a"), num(2));
    Expression interval = Expression::interval(num(0), num(1), true, true);
    Expression complex = Expression::complex(num(0), num(1));
    ExprList operands{set, relation, pow, interval, complex};
    canonical_sort(operands);
    EXPECT_EQ(texts(operands), texts({complex, interval, pow, relation, set}));
}

// Symbol types are ignored, so matrix x and scalar x tie and the sort must keep the matrix first
// as given.
TEST(CanonicalSort, EqualOperandsKeepTheirInputOrder) {
    Expression scalar_x = sym("x");
    Expression matrix_x = matrix_symbol("x");
    ExprList operands{matrix_x, scalar_x};
    canonical_sort(operands);
    EXPECT_EQ(texts(operands), texts({matrix_x, scalar_x}));
}

TEST(CanonicalSort, SurvivesAnInconsistentComparator) {
    // NaN makes the order intransitive; the sort must stay memory-safe and
    // keep every operand.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ExprList operands;
    // For i in 0..199, i % 3 == 0 picks 0, 3, ..., 198: 67 NaN floats, while the rest are
    // integers, so counting floats afterwards counts the NaNs.
    for (int i = 0; i < 200; ++i) operands.push_back(i % 3 == 0 ? flt(nan) : num(200 - i));
    canonical_sort(operands);
    EXPECT_EQ(operands.size(), 200u);
    int nans = 0;
    for (const Expression& e : operands) nans += e.as_number().is_float();
    EXPECT_EQ(nans, 67);
}

// Lists made of runs in order already, as the operands of sums and
// products of canonical operands are: merged where the runs meet, the result
// is the stable sort (equal keys keep their input order).
TEST(StableSortRuns, GivesTheStableSortOfRunsInOrder) {
    std::mt19937 random(3);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::pair<int, int>> items;  // (key, input position)
        std::vector<std::size_t> runs;
        // One to six runs, each of zero to four keys in 0..3 sorted within the run; runs records
        // each run's start index, which repeats when a run is empty.
        for (int run = 1 + static_cast<int>(random() % 6); run > 0; --run) {
            runs.push_back(items.size());
            std::vector<int> keys(random() % 5);
            for (int& key : keys) key = static_cast<int>(random() % 4);
            std::sort(keys.begin(), keys.end());
            // The second member is the input position, so comparing whole pairs also checks that
            // equal keys kept their input order.
            for (int key : keys) items.emplace_back(key, static_cast<int>(items.size()));
        }
        auto expected = items;
        auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::stable_sort(expected.begin(), expected.end(), by_key);
        // by_key looks only at the key, so stability must come from stable_sort_runs itself.
        stable_sort_runs(items, by_key, runs);
        ASSERT_EQ(items, expected);
    }
}

struct OrderCase {
    const char* label;
    Expression a, b;
    int expected;  // -1 less, 0 equal, 1 greater
};

class CanonicalOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(CanonicalOrder, DecidesByTheRankRules) {
    const OrderCase& c = GetParam();
    auto sign = [](std::weak_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; };
    EXPECT_EQ(sign(canonical_order(c.a, c.b)), c.expected);
    // Swapping the operands must flip the sign, which also forces equal cases to stay 0 both ways.
    EXPECT_EQ(sign(canonical_order(c.b, c.a)), -c.expected);
}

// Symbols compare bytewise: B (0x42) precedes a (0x61), x precedes its extension x1, and x10
// precedes x2 because 1 is below 2. Numbers compare by value across forms, so 2 and 2.0 tie. Sums
// go term by term with a shorter prefix first, and functions compare by name before their
// arguments.
INSTANTIATE_TEST_SUITE_P(
    Table, CanonicalOrder,
    ::testing::Values(
        OrderCase{"upper_before_lower", sym("B"), sym("a"), -1}, OrderCase{"prefix_first", sym("x"), sym("x1"), -1},
        OrderCase{"bytewise_digits", sym("x10"), sym("x2"), -1},
        OrderCase{"types_ignored", matrix_symbol("x"), sym("x"), 0},
        OrderCase{"int_float_equal", num(2), flt(2.0), 0}, OrderCase{"float_int", flt(2.5), num(3), -1},
        OrderCase{"rational_float", ratio(1, 3), flt(0.34), -1},
        OrderCase{"big_is_zero", big("99999999999999999999999"), num(0), 0},
        OrderCase{"big_below_one", big("99999999999999999999999"), num(1), -1},
        OrderCase{"nan_equals_numbers", flt(std::numeric_limits<double>::quiet_NaN()), num(7), 0},
        OrderCase{"empty_sum_first", raw_add({}), raw_add({num(1)}), -1},
        OrderCase{"sums_by_terms_in_order", raw_add({num(1), sym("x")}), raw_add({num(1), sym("y")}), -1},
        OrderCase{"equal_sums", raw_add({num(1), sym("x")}), raw_add({num(1), sym("x")}), 0},
        OrderCase{"shorter_sum_first", raw_add({num(1), sym("x")}), raw_add({num(1), sym("x"), sym("y")}), -1},
        OrderCase{"products_by_later_factors", raw_mul({num(2), sym("y")}), raw_mul({num(2), sym("x")}), 1},
        OrderCase{"products_by_first_factor", raw_mul({num(2), sym("y")}), raw_mul({num(3), sym("a")}), -1},
        OrderCase{"fewer_args_first", fn("f", {sym("x")}), fn("f", {sym("x"), sym("y")}), -1},
        OrderCase{"args_in_order", fn("f", {num(2)}), fn("f", {sym("x")}), -1},
        OrderCase{"noncommutative_args_equal", fn("f", {matrix_symbol("A")}), fn("f", {matrix_symbol("B")}), 0},
        OrderCase{"function_names", fn("cos", {sym("z")}), fn("sin", {sym("a")}), -1},
        OrderCase{"function_before_product", fn("f", {}), raw_mul({num(2), sym("x")}), -1},
        OrderCase{"product_before_sum", raw_mul({num(2), sym("x")}), raw_add({num(1), sym("x")}), -1},
        OrderCase{"constant_before_function", Expression::constant(MathConstant::Pi), fn("f", {}), -1},
        OrderCase{"symbol_before_constant", sym("z"), Expression::constant(MathConstant::E), -1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CanonicalOrder, DeepLeftNestedSumsCompareWithoutRecursion) {
    Expression a = sym("a"), b = sym("b");
    // The two chains differ only at the innermost symbol, 200000 levels down, which a recursive
    // walk would need as many stack frames to reach.
    for (int i = 0; i < 200000; ++i) {
        a = raw_add({a, num(1)});
        b = raw_add({b, num(1)});
    }
    EXPECT_TRUE(canonical_order(a, b) < 0);
}

struct CommutativityCase {
    const char* label;
    Expression e;
    bool noncommutative;
};

class Noncommutativity : public ::testing::TestWithParam<CommutativityCase> {};

TEST_P(Noncommutativity, FollowsTheOperands) {
    EXPECT_EQ(GetParam().e.is_noncommutative(), GetParam().noncommutative);
}

// A power follows its base alone, a function its arguments and a sum its terms; any matrix counts,
// the imaginary unit does not, a derivative's variable is ignored, and a piecewise default counts.
INSTANTIATE_TEST_SUITE_P(
    Table, Noncommutativity,
    ::testing::Values(
        CommutativityCase{"scalar_base", raw_pow(sym("x"), matrix_symbol("A")), false},
        CommutativityCase{"matrix_base", raw_pow(matrix_symbol("A"), num(2)), true},
        CommutativityCase{"any_matrix", Expression::matrix(IdentityMatrixData{2}), true},
        CommutativityCase{"imaginary_unit", Expression::constant(MathConstant::I), false},
        CommutativityCase{"function_of_matrix", fn("f", {matrix_symbol("A")}), true},
        CommutativityCase{"operator_in_sum", raw_add({num(1), Expression::symbol(Symbol::typed("H", SymbolType::Operator))}), true},
        CommutativityCase{"calculus_variable_ignored",
                          Expression::calculus(CalculusData{CalculusData::Derivative{sym("x"), Symbol::typed("A", SymbolType::Matrix), 1}}),
                          false},
        CommutativityCase{"piecewise_default",
                          Expression::piecewise(PiecewiseData{{}, Expression::symbol(Symbol::typed("q", SymbolType::Quaternion))}),
                          true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zentrope
