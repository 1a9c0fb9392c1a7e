// The pattern engine: matching (wildcards, exact parts, commutative operand
// lists of every size), constraints, containment, replacement, deep trees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/guard/depth_guard.hpp"
#include "pattern/matching/engine/matching.hpp"
#include "pattern/matching/engine/replacement.hpp"
#include "simplify_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

Pattern w(std::string name) { return Pattern::wildcard(std::move(name)); }
Pattern ex(Expression e) { return Pattern::exact(std::move(e)); }
Expression indexed(const char* stem, int i) { return sym(std::string(stem) + std::to_string(i)); }

// The bindings as "a=<structural text>" lines, sorted, or "no match".
std::string match_text(const Expression& e, const Pattern& p, PatternBindings bindings = {}) {
    if (!match_pattern(e, p, bindings)) return "no match";
    std::vector<std::string> lines;
    for (const auto& [name, value] : bindings) lines.push_back(name + "=" + structural_text(value));
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines) out += line + ";";
    return out;
}
std::string bound(const char* name, const Expression& value) {
    return std::string(name) + "=" + structural_text(value) + ";";
}

TEST(MatchPattern, WildcardsBindOnceAndMustMeetEqualValues) {
    EXPECT_EQ(match_text(raw_add({x(), num(2)}), w("a")), bound("a", raw_add({x(), num(2)})));
    Pattern twice = Pattern::function("f", {w("a"), w("a")});
    EXPECT_EQ(match_text(fn("f", {x(), x()}), twice), bound("a", x()));
    EXPECT_EQ(match_text(fn("f", {x(), y()}), twice), "no match");
    // A name bound before the match stays as it was and must be met.
    EXPECT_EQ(match_text(y(), w("a"), {{"a", x()}}), "no match");
}

TEST(MatchPattern, ExactPartsCompareStructurally) {
    EXPECT_EQ(match_text(num(2), ex(num(2))), "");
    EXPECT_EQ(match_text(flt(2.0), ex(num(2))), "no match");
    EXPECT_EQ(match_text(raw_add({x(), x()}), ex(raw_mul({num(2), x()}))), "no match");
}

TEST(MatchPattern, HeadsMustAgree) {
    Pattern square = Pattern::pow(w("b"), ex(num(2)));
    EXPECT_EQ(match_text(raw_pow(x(), num(2)), square), bound("b", x()));
    EXPECT_EQ(match_text(raw_pow(x(), num(3)), square), "no match");
    EXPECT_EQ(match_text(raw_mul({x(), x()}), square), "no match");
    EXPECT_EQ(match_text(fn("g", {x()}), Pattern::function("f", {w("a")})), "no match");
    EXPECT_EQ(match_text(fn("f", {x(), y()}), Pattern::function("f", {w("a")})), "no match");
    // Arguments are never reordered.
    EXPECT_EQ(match_text(fn("f", {y(), x()}), Pattern::function("f", {ex(x()), w("a")})), "no match");
    EXPECT_EQ(match_text(raw_add({x(), y(), num(1)}), Pattern::add({w("a"), w("b")})), "no match");
}

TEST(MatchCommutative, FindsTheOperandOrderThatMatches) {
    // In order 2 meets a and x meets 2, so the pairing (1, 0) is the one.
    EXPECT_EQ(match_text(raw_add({num(2), x()}), Pattern::add({w("a"), ex(num(2))})), bound("a", x()));
    // A one-pattern list matches one operand only; no patterns no operands.
    EXPECT_EQ(match_text(raw_mul({x()}), Pattern::mul({w("a")})), bound("a", x()));
    EXPECT_EQ(match_text(Expression::make_add({}), Pattern::add({})), "");
    EXPECT_EQ(match_text(raw_add({x()}), Pattern::add({})), "no match");
}

TEST(MatchCommutative, TriesPermutationsInTheSwapOrder) {
    // (0,1,2), (0,2,1), (1,0,2), (1,2,0) fail; (2,1,0) pairs x with the exact
    // x, y with b and z with a.
    Expression sum = raw_add({x(), y(), sym("z")});
    EXPECT_EQ(match_text(sum, Pattern::add({w("a"), w("b"), ex(x())})), bound("a", sym("z")) + bound("b", y()));
}

TEST(MatchCommutative, NoncommutativeOperandsKeepTheirOrder) {
    Expression ab = raw_mul({matrix_symbol("A"), matrix_symbol("B")});
    EXPECT_EQ(match_text(ab, Pattern::mul({ex(matrix_symbol("A")), w("b")})), bound("b", matrix_symbol("B")));
    EXPECT_EQ(match_text(ab, Pattern::mul({ex(matrix_symbol("B")), w("a")})), "no match");
}

TEST(MatchCommutative, AFailureLeavesTheBindingsAsTheyWere) {
    PatternBindings bindings{{"k", num(7)}};
    // a and b bind during the attempts, then z finds no operand.
    std::vector<Pattern> patterns{w("a"), w("b"), ex(sym("z"))};
    EXPECT_FALSE(match_commutative({x(), y(), num(1)}, patterns, bindings));
    EXPECT_FALSE(match_commutative_permutations({x(), y(), num(1)}, patterns, bindings));
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_SAME_TREE(bindings.at("k"), num(7));
    std::vector<Pattern> many;
    ExprList operands;
    for (int i = 0; i < 9; ++i) {
        operands.push_back(indexed("s", i));
        many.push_back(i == 8 ? ex(sym("z")) : w("w" + std::to_string(i)));
    }
    EXPECT_FALSE(match_commutative(operands, many, bindings));
    EXPECT_EQ(bindings.size(), 1u);
}

// From seven operands on.  A wildcard listed first takes the operand an
// exact part needs, and must move on.
TEST(MatchCommutative, ManyOperandsFindAPairingPastAGreedyFirstChoice) {
    for (int n : {7, 8, 40}) {
        ExprList terms;
        std::vector<Pattern> patterns{w("rest")};
        for (int i = 0; i < n - 1; ++i) {
            terms.push_back(indexed("s", i));
            patterns.push_back(ex(indexed("s", i)));
        }
        terms.push_back(y());
        EXPECT_EQ(match_text(Expression::make_add(terms), Pattern::add(patterns)), bound("rest", y())) << n;
    }
}

// c*c only matches u*u, which a0*b0 took first.
TEST(MatchCommutative, ManyOperandsTakeOverAnOperandAlongAnAugmentingPath) {
    ExprList terms{raw_mul({sym("u"), sym("u")})};
    std::vector<Pattern> patterns;
    for (int i = 0; i < 9; ++i) {
        terms.push_back(raw_mul({indexed("p", i), indexed("q", i)}));
        patterns.push_back(Pattern::mul({w("a" + std::to_string(i)), w("b" + std::to_string(i))}));
    }
    patterns.push_back(Pattern::mul({w("c"), w("c")}));
    PatternBindings bindings;
    ASSERT_TRUE(match_pattern(Expression::make_add(terms), Pattern::add(patterns), bindings));
    EXPECT_SAME_TREE(bindings.at("c"), sym("u"));
    EXPECT_EQ(bindings.size(), 19u);
}

// Linked patterns (sharing a) are searched: a*a must come first to find s*s.
TEST(MatchCommutative, ManyOperandsSearchPatternsThatShareAName) {
    ExprList terms{raw_mul({sym("s"), sym("s")})};
    std::vector<Pattern> patterns;
    for (int i = 0; i < 8; ++i) {
        terms.push_back(raw_mul({sym("s"), indexed("q", i)}));
        patterns.push_back(Pattern::mul({w("a"), w("b" + std::to_string(i))}));
    }
    patterns.push_back(Pattern::mul({w("a"), w("a")}));
    PatternBindings bindings;
    ASSERT_TRUE(match_pattern(Expression::make_add(terms), Pattern::add(patterns), bindings));
    EXPECT_SAME_TREE(bindings.at("a"), sym("s"));
    EXPECT_SAME_TREE(bindings.at("b7"), indexed("q", 7));
}

// Exact parts and wildcards bound before are looked up among the operands
// by a hash that equal expressions share: 0.0 equals -0.0.
TEST(MatchCommutative, ManyOperandsFindEqualOperandsByValue) {
    ExprList terms{flt(0.0)};
    std::vector<Pattern> patterns;
    for (int i = 1; i < 8; ++i) terms.push_back(indexed("s", i));
    for (int i = 7; i >= 1; --i) patterns.push_back(ex(indexed("s", i)));
    patterns.push_back(ex(flt(-0.0)));
    EXPECT_EQ(match_text(Expression::make_add(terms), Pattern::add(patterns)), "");

    ExprList sum{x()};
    std::vector<Pattern> summands{w("a")};
    for (int i = 0; i < 7; ++i) {
        sum.insert(sum.begin(), indexed("s", i));
        summands.push_back(ex(indexed("s", i)));
    }
    Pattern call = Pattern::function("f", {w("a"), Pattern::add(summands)});
    EXPECT_EQ(match_text(fn("f", {x(), Expression::make_add(sum)}), call), bound("a", x()));
    EXPECT_EQ(match_text(fn("f", {y(), Expression::make_add(sum)}), call), "no match");
}

TEST(MatchCommutative, ManyOperandsGiveUpWithinABoundedNumberOfAttempts) {
    // Twelve products a*b_i need one first factor a; ten operands share s,
    // two share t.  Every arrangement of the s products fails only at its
    // end: 10! of them.  The search stops and reports no match with the
    // bindings untouched.
    ExprList terms;
    std::vector<Pattern> patterns;
    for (int i = 0; i < 12; ++i) {
        terms.push_back(raw_mul({sym(i < 10 ? "s" : "t"), indexed("q", i)}));
        patterns.push_back(Pattern::mul({w("a"), w("b" + std::to_string(i))}));
    }
    PatternBindings bindings{{"k", num(1)}};
    EXPECT_FALSE(match_commutative(terms, patterns, bindings));
    EXPECT_EQ(bindings.size(), 1u);
}

TEST(MatchCommutative, NestedSumsAndProducts) {
    // 3 + x*y^2 + sin(x) against sin(a) + b*a^2?  No: a is x, so y^2 is not
    // a^2.  Against sin(a) + c*b^2 + n it is.
    Expression e = raw_add({num(3), raw_mul({x(), raw_pow(y(), num(2))}), fn("sin", {x()})});
    Pattern same_a = Pattern::add({Pattern::function("sin", {w("a")}),
                                   Pattern::mul({w("b"), Pattern::pow(w("a"), ex(num(2)))}), w("n")});
    EXPECT_EQ(match_text(e, same_a), "no match");
    Pattern other = Pattern::add({Pattern::function("sin", {w("a")}),
                                  Pattern::mul({w("c"), Pattern::pow(w("b"), ex(num(2)))}), w("n")});
    EXPECT_EQ(match_text(e, other), bound("a", x()) + bound("b", y()) + bound("c", x()) + bound("n", num(3)));
}

bool is_number(const Expression& e) { return e.is_number(); }
bool never(const Expression&) { return false; }

TEST(WildcardConstraints, ExcludeAndPropertiesRejectCandidates) {
    Pattern free_of_x = Pattern::wildcard("a", WildcardConstraints{{x()}, {}});
    EXPECT_EQ(match_text(fn("sin", {x()}), free_of_x), "no match");
    EXPECT_EQ(match_text(x(), free_of_x), "no match");
    EXPECT_EQ(match_text(fn("sin", {y()}), free_of_x), bound("a", fn("sin", {y()})));
    Pattern numeric = Pattern::wildcard("a", WildcardConstraints{{}, {is_number}});
    EXPECT_EQ(match_text(num(4), numeric), bound("a", num(4)));
    EXPECT_EQ(match_text(x(), numeric), "no match");
    // Constraints hold for a name already bound, too.
    Pattern rejecting = Pattern::wildcard("a", WildcardConstraints{{}, {never}});
    EXPECT_EQ(match_text(x(), rejecting, {{"a", x()}}), "no match");
}

struct ContainsCase {
    const char* label;
    Expression e;
    bool found;  // whether x is found
};

class ContainsSubexpression : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(ContainsSubexpression, SearchesSumsProductsSetsPowersCallsAndComplexValues) {
    EXPECT_EQ(contains_subexpression(GetParam().e, x()), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, ContainsSubexpression,
    ::testing::Values(ContainsCase{"itself", x(), true}, ContainsCase{"other_symbol", y(), false},
                      ContainsCase{"sum", raw_add({y(), raw_mul({num(2), x()})}), true},
                      ContainsCase{"set", Expression::make_set({y(), x()}), true},
                      ContainsCase{"exponent", raw_pow(y(), x()), true},
                      ContainsCase{"call", fn("f", {y(), fn("g", {x()})}), true},
                      ContainsCase{"complex_imaginary", Expression::complex(y(), x()), true},
                      ContainsCase{"relation", relation(x(), RelationType::Equal, num(1)), false},
                      ContainsCase{"interval", Expression::interval(x(), y(), true, true), false},
                      ContainsCase{"matrix", Expression::matrix(MatrixData{{{x()}}}), false}),
    [](const auto& info) { return std::string(info.param.label); });

std::string replaced(const Expression& e, const Pattern& p, const Pattern& r) {
    ReplacementResult result = replace_all(e, p, r);
    if (auto* error = std::get_if<UnboundWildcard>(&result)) return error->message();
    return structural_text(std::get<Expression>(result));
}

TEST(ReplaceAll, ReplacesEveryReachableOccurrenceOnceWithoutSimplifying) {
    EXPECT_EQ(replaced(raw_add({x(), num(2)}), w("x"), ex(num(5))), structural_text(num(5)));
    EXPECT_EQ(replaced(raw_add({x(), fn("sin", {x()})}), ex(x()), ex(num(2))),
              structural_text(raw_add({num(2), fn("sin", {num(2)})})));
    EXPECT_EQ(replaced(raw_add({num(1), x()}), ex(x()), ex(num(3))), structural_text(raw_add({num(1), num(3)})));
    // The inserted x + 1 is not searched again.
    EXPECT_EQ(replaced(raw_pow(x(), x()), ex(x()), ex(raw_add({x(), num(1)}))),
              structural_text(raw_pow(raw_add({x(), num(1)}), raw_add({x(), num(1)}))));
    // Part of a flat sum is no node.
    Expression sum = raw_add({x(), y(), num(1)});
    EXPECT_EQ(replaced(sum, ex(raw_add({x(), y()})), ex(num(0))), structural_text(sum));
}

TEST(ReplaceAll, LeavesOtherKindsOfNodeAlone) {
    for (const Expression& e : {relation(x(), RelationType::Equal, num(1)), Expression::make_set({x()}),
                                Expression::complex(x(), num(1)), Expression::matrix(MatrixData{{{x()}}})})
        EXPECT_EQ(replaced(e, ex(x()), ex(num(2))), structural_text(e));
}

TEST(ReplaceAll, InstantiatesCompositeReplacementsFromTheBindings) {
    // sin(a)^2 -> 1 - cos(a)^2, inside a product.
    Pattern sin_squared = Pattern::pow(Pattern::function("sin", {w("a")}), ex(num(2)));
    Pattern identity = Pattern::add(
        {ex(num(1)), Pattern::mul({ex(num(-1)), Pattern::pow(Pattern::function("cos", {w("a")}), ex(num(2)))})});
    Expression e = raw_mul({num(3), raw_pow(fn("sin", {y()}), num(2))});
    Expression expected =
        raw_mul({num(3), raw_add({num(1), raw_mul({num(-1), raw_pow(fn("cos", {y()}), num(2))})})});
    EXPECT_EQ(replaced(e, sin_squared, identity), structural_text(expected));
}

TEST(ReplaceAll, AnUnboundWildcardIsAnError) {
    const std::string message = "Unbound wildcard in replacement: a";
    EXPECT_EQ(replaced(raw_add({y(), num(1)}), ex(y()), w("a")), message);
    // Only a match instantiates the replacement.
    EXPECT_EQ(replaced(raw_add({x(), num(1)}), ex(y()), w("a")), structural_text(raw_add({x(), num(1)})));
    // The first unbound name, depth first and left to right.
    Pattern two = Pattern::function("g", {Pattern::function("h", {w("first")}), w("second")});
    EXPECT_EQ(replaced(x(), ex(x()), two), "Unbound wildcard in replacement: first");
    EXPECT_EQ(replaced(x(), w("x"), w("x")), structural_text(x()));
}

TEST(PatternEngine, DeepTrees) {
    Expression deep = x();
    for (int i = 0; i < 200000; ++i) deep = fn("f", {std::move(deep)});
    PatternBindings bindings;
    EXPECT_TRUE(match_pattern(deep, w("a"), bindings));
    EXPECT_TRUE(match_pattern(deep, ex(deep), bindings));
    EXPECT_TRUE(contains_subexpression(deep, x()));
    EXPECT_THROW(replace_all(deep, ex(y()), ex(x())), DepthLimitExceeded);
    EXPECT_EQ(replaced(deep, ex(deep), ex(x())), structural_text(x()));
}

}  // namespace
}  // namespace zentrope
