// Substitution and the symbol queries: every variant, and the walks on trees
// far deeper than the stack.
#include <gtest/gtest.h>

#include "core/expression/substitution.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/guard/depth_guard.hpp"
#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// Builds a Symbol with the default scalar type, as opposed to matrix_symbol, which the tests below
// set apart from it.
Symbol var(std::string_view name) { return Symbol::new_(name); }
Expression calculus(CalculusData data) { return Expression::calculus(std::move(data)); }
// An indefinite integral in x, since its bounds are left empty.
Expression integral_of(Expression body) { return calculus({CalculusData::Integral{std::move(body), var("x"), {}}}); }

// The map is keyed by the name "x" alone, with no symbol type, so a symbol of any type named x
// matches.
SubstitutionMap x_is(Expression value) { return {{"x", std::move(value)}}; }

// With one pass over the original tree, x and y trade places. Applying the entries one after
// another would instead give y + 2y, or x + 2x, depending on which entry came first.
TEST(Substitute, ReplacesAllSymbolsAtOnce) {
    // x + 2y under {x: y, y: x} swaps the two: values are not searched again.
    Expression e = Expression::add({x(), Expression::mul({num(2), y()})});
    Expression swapped = substitute(e, {{"x", y()}, {"y", x()}});
    EXPECT_SAME_TREE(swapped, Expression::add({y(), Expression::mul({num(2), x()})}));
}

// The whole name must match, so "xy" is left alone, while a matrix symbol named x is replaced.
TEST(Substitute, MatchesByNameWhateverTheSymbolType) {
    EXPECT_SAME_TREE(substitute(matrix_symbol("x"), x_is(num(1))), num(1));
    EXPECT_SAME_TREE(substitute(sym("xy"), x_is(num(1))), sym("xy"));
}

// x^2 with x = 2 gives 4. Even an empty map resimplifies x + x into 2x.
TEST(Substitute, ResimplifiesOnlySumsProductsAndPowers) {
    EXPECT_SAME_TREE(substitute(raw_pow(x(), num(2)), x_is(num(2))), num(4));
    EXPECT_SAME_TREE(substitute(raw_add({x(), x()}), {}), raw_mul({num(2), x()}));
    // A call is rebuilt but not evaluated; matrix entries are left alone.
    EXPECT_SAME_TREE(substitute(fn("sin", {x()}), x_is(num(1))), fn("sin", {num(1)}));
    // Inside exp(ln(...)) the sum still becomes 2x, but the calls around it stay as they are.
    EXPECT_SAME_TREE(substitute(fn("exp", {fn("ln", {raw_add({x(), x()})})}), {}),
                     fn("exp", {fn("ln", {raw_mul({num(2), x()})})}));
    Expression m = Expression::matrix(MatrixData{{{x()}}});
    EXPECT_SAME_TREE(substitute(m, x_is(num(1))), m);
}

// The integration variable and the derivative variable stay x, while x in their bodies is
// replaced: x^2 becomes 4, and x becomes y.
TEST(Substitute, KeepsTheBoundVariableButReplacesItInTheBody) {
    EXPECT_SAME_TREE(substitute(integral_of(raw_pow(x(), num(2))), x_is(num(2))), integral_of(num(4)));
    Expression derivative = calculus({CalculusData::Derivative{x(), var("x"), 3}});
    EXPECT_SAME_TREE(substitute(derivative, x_is(y())), calculus({CalculusData::Derivative{y(), var("x"), 3}}));
}

struct VariantCase {
    const char* label;
    Expression input;
    // expected is the input with every x replaced by 5, except where a case keeps a bound
    // variable.
    Expression expected;  // with x -> 5
};

class SubstituteVariants : public ::testing::TestWithParam<VariantCase> {};

TEST_P(SubstituteVariants, RebuildsTheNodeAroundTheReplacedParts) {
    EXPECT_SAME_TREE(substitute(GetParam().input, x_is(num(5))), GetParam().expected);
}

// 2·x gives 10, and the x + x inside a set gives 10 while the set itself is kept. A complex whose
// imaginary part becomes 0 stays complex. In the sum over k, both the body and the upper bound x
// become 5, and a method call has its object and its arguments replaced.
INSTANTIATE_TEST_SUITE_P(
    EveryVariant, SubstituteVariants,
    ::testing::Values(
        VariantCase{"number", num(3), num(3)},
        VariantCase{"constant", constant(MathConstant::Pi), constant(MathConstant::Pi)},
        VariantCase{"product", raw_mul({num(2), x()}), num(10)},
        VariantCase{"set_unsimplified", Expression::make_set({x(), raw_add({x(), x()})}),
                    Expression::make_set({num(5), num(10)})},
        VariantCase{"complex_not_collapsed", Expression::complex(y(), raw_mul({num(0), x()})),
                    Expression::complex(y(), num(0))},
        VariantCase{"relation", relation(x(), RelationType::Less, y()), relation(num(5), RelationType::Less, y())},
        VariantCase{"piecewise", Expression::piecewise(PiecewiseData{{{x(), y()}}, x()}),
                    Expression::piecewise(PiecewiseData{{{num(5), y()}}, num(5)})},
        VariantCase{"interval", Expression::interval(x(), y(), false, true),
                    Expression::interval(num(5), y(), false, true)},
        VariantCase{"integral_bounds", calculus({CalculusData::Integral{y(), var("y"), {{x(), num(9)}}}}),
                    calculus({CalculusData::Integral{y(), var("y"), {{num(5), num(9)}}}})},
        VariantCase{"limit", calculus({CalculusData::Limit{y(), var("y"), x(), LimitDirection::Left}}),
                    calculus({CalculusData::Limit{y(), var("y"), num(5), LimitDirection::Left}})},
        VariantCase{"sum", calculus({CalculusData::Sum{x(), var("k"), num(1), x()}}),
                    calculus({CalculusData::Sum{num(5), var("k"), num(1), num(5)}})},
        VariantCase{"method_call", Expression::method_call(x(), "det", {x()}),
                    Expression::method_call(num(5), "det", {num(5)})}),
    [](const auto& info) { return std::string(info.param.label); });

// Collection enters sums, powers and calls, so y is found inside sin and z inside an exponent. It
// does not enter sets, relations or complex values. collect_symbols adds to the set it is given,
// keeps w, and records the scalar x and the matrix x as two entries.
TEST(SymbolQueries, CollectLooksOnlyThroughArithmeticAndCalls) {
    SymbolNameSet names;
    collect_symbol_names(Expression::add({x(), raw_pow(fn("sin", {y()}), sym("z"))}), names);
    EXPECT_EQ(names, (SymbolNameSet{"x", "y", "z"}));

    SymbolNameSet none;
    collect_symbol_names(Expression::make_set({x(), y()}), none);
    collect_symbol_names(relation(x(), RelationType::Equal, y()), none);
    collect_symbol_names(Expression::complex(x(), y()), none);
    EXPECT_TRUE(none.empty());

    SymbolSet symbols{Symbol::new_("w")};  // adds, never removes
    collect_symbols(raw_mul({x(), matrix_symbol("x")}), symbols);
    EXPECT_EQ(symbols, (SymbolSet{Symbol::new_("w"), Symbol::new_("x"), Symbol::typed("x", SymbolType::Matrix)}));
}

struct CountCase {
    const char* label;
    Expression input;
    std::size_t count;  // occurrences of the scalar x
};

class CountOccurrences : public ::testing::TestWithParam<CountCase> {};

// contains_symbol must be true exactly when the count is positive.
TEST_P(CountOccurrences, SearchesEveryVariant) {
    EXPECT_EQ(count_symbol_occurrences(GetParam().input, var("x")), GetParam().count);
    EXPECT_EQ(contains_symbol(GetParam().input, var("x")), GetParam().count > 0);
}

// A derivative counts its variable as well as its body, giving 2. The dense matrix takes its width
// from the first row, so the third x of the longer row is skipped, for 1 + 2 = 3. A scalar matrix
// of size 4 counts 4, and of size 2^40 counts 2^40. In the symmetric case, one stored x is counted
// for both triangles. An upper triangle of size 2 has 3 places, so the fourth entry is ignored.
INSTANTIATE_TEST_SUITE_P(
    EveryVariant, CountOccurrences,
    ::testing::Values(
        CountCase{"raw_product", raw_mul({x(), x()}), 2},
        CountCase{"derivative_counts_its_variable", calculus({CalculusData::Derivative{x(), var("x"), 1}}), 2},
        CountCase{"other_symbol_type", matrix_symbol("x"), 0},
        CountCase{"constant", constant(MathConstant::E), 0},
        CountCase{"set_and_relation",
                  Expression::make_set({x(), relation(x(), RelationType::Equal, fn("f", {x(), y()}))}), 3},
        CountCase{"piecewise_with_default", Expression::piecewise(PiecewiseData{{{x(), x()}}, x()}), 3},
        CountCase{"complex_and_interval",
                  Expression::make_set({Expression::complex(x(), y()), Expression::interval(x(), x(), true, true)}),
                  3},
        CountCase{"integral_with_bounds", calculus({CalculusData::Integral{x(), var("x"), {{x(), num(1)}}}}), 3},
        CountCase{"sum_variable_is_not_x", calculus({CalculusData::Sum{x(), var("k"), x(), y()}}), 2},
        CountCase{"method_call", Expression::method_call(x(), "f", {x(), x()}), 3},
        CountCase{"dense_matrix_within_its_shape",
                  Expression::matrix(MatrixData{{{x(), y()}, {x(), x(), x()}}}), 3},
        CountCase{"scalar_matrix_counts_every_diagonal_position",
                  Expression::matrix(ScalarMatrixData{4, x()}), 4},
        CountCase{"huge_scalar_matrix", Expression::matrix(ScalarMatrixData{std::uint64_t{1} << 40, x()}),
                  std::size_t{1} << 40},
        CountCase{"symmetric_counts_both_triangles",
                  Expression::matrix(SymmetricMatrixData{2, {x(), x(), y()}}), 3},
        CountCase{"triangle_ignores_surplus_entries",
                  Expression::matrix(UpperTriangularMatrixData{2, {x(), x(), x(), x()}}), 3},
        CountCase{"diagonal", Expression::matrix(DiagonalMatrixData{{x(), y(), x()}}), 2}),
    [](const auto& info) { return std::string(info.param.label); });

// Unlike collection, this matches names of any symbol type, looks inside sets and relations, and
// sees a derivative's variable. "xt" is not x or t, and an empty list of names matches nothing.
TEST(SymbolQueries, MentionsAnyNameMatchesNamesOfEveryTypeEverywhere) {
    const std::vector<std::string> x_or_t{"x", "t"};
    EXPECT_TRUE(mentions_any_name(matrix_symbol("t"), x_or_t));
    EXPECT_TRUE(mentions_any_name(Expression::make_set({y(), relation(y(), RelationType::Equal, x())}), x_or_t));
    EXPECT_TRUE(mentions_any_name(calculus({CalculusData::Derivative{y(), var("x"), 1}}), x_or_t));
    EXPECT_FALSE(mentions_any_name(fn("f", {y(), sym("xt")}), x_or_t));
    EXPECT_FALSE(mentions_any_name(x(), {}));
}

// Each level wraps the previous one, so depth calls give f(f(…f(x)…)) with x at the bottom.
Expression nested_calls(int depth) {
    Expression e = x();
    for (int i = 0; i < depth; ++i) e = fn("f", {std::move(e)});
    return e;
}

// 200000 levels: counting and collecting must finish, so they cannot rely on deep recursion.
// Substitution throws DepthLimitExceeded instead, and the small substitution right after shows the
// thread can still substitute normally.
TEST(SymbolWalks, DeepTrees) {
    Expression deep = nested_calls(200000);
    EXPECT_EQ(count_symbol_occurrences(deep, var("x")), 1u);
    SymbolNameSet names;
    collect_symbol_names(deep, names);
    EXPECT_EQ(names.size(), 1u);
    // Substitution recurses, guarded: it stops cleanly and the thread goes on.
    EXPECT_THROW(substitute(deep, x_is(num(1))), DepthLimitExceeded);
    EXPECT_SAME_TREE(substitute(nested_calls(2), x_is(num(1))), fn("f", {fn("f", {num(1)})}));
}

TEST(SymbolSubstitution, GivesSubstituteSymbolsResultsForEveryPart) {
    // f(2 + f(2 + … x)) level by level, each level substituted in turn.
    const SubstitutionOptions how{.reach = SubstitutionOptions::Reach::Arithmetic,
                                  .resimplify_arithmetic = true,
                                  .simplify_calls = true};
    // Builds six levels: x, f(2 + x), f(2 + f(2 + x)) and so on, each level wrapping the one
    // before.
    std::vector<Expression> levels{x()};
    for (int i = 0; i < 5; ++i) levels.push_back(fn("f", {Expression::add({num(2), levels.back()})}));
    // One SymbolSubstitution object is reused across every call. Each result must match a fresh
    // substitute_symbol call with the same options.
    SymbolSubstitution at_one(var("x"), num(1), how);
    for (const Expression& level : levels)
        EXPECT_SAME_TREE(at_one(level), substitute_symbol(level, var("x"), num(1), how));
    // Again, from the top down: each answer is the one kept.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        EXPECT_SAME_TREE(at_one(*level), substitute_symbol(*level, var("x"), num(1), how));
    // The same object fails in the same guarded way on a tree 200000 levels deep.
    EXPECT_THROW(at_one(nested_calls(200000)), DepthLimitExceeded);
}

}  // namespace
}  // namespace zentrope
