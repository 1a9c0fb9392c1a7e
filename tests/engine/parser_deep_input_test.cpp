// Deeply nested input: the machine's stacks grow without a fixed limit, and
// whatever the reduce actions do with a deep tree ends in a result, a clean
// parse error, or DepthLimitExceeded, never a crash; the parser works
// normally afterwards.
#include <gtest/gtest.h>

#include <string>

#include "core/expression/structural_text.hpp"
#include "core/guard/depth_guard.hpp"
#include "parser/parser.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

constexpr std::size_t kDepth = 100000;

std::string repeated(std::string_view piece, std::size_t count) {
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

ParseResult parse_explicit(const std::string& text) { return Parser::parse(text, ParserConfig{false}); }

TEST(ParserDeepInput, UnaryMinusesCancelInPairs) {
    EXPECT_EQ(std::get<Expression>(parse_explicit(repeated("-", kDepth) + "x")), sym("x"));
    EXPECT_EQ(std::get<Expression>(parse_explicit(repeated("-", kDepth + 1) + "x")), raw_mul({num(-1), sym("x")}));
}

TEST(ParserDeepInput, NegationsBuildADeepTree) {
    Expression expected = sym("x");
    for (std::size_t i = 0; i < kDepth; ++i) expected = fn("not", {std::move(expected)});
    EXPECT_EQ(std::get<Expression>(parse_explicit(repeated("¬", kDepth) + "x")), expected);
}

TEST(ParserDeepInput, NestedGroupsGiveTheInnerValue) {
    EXPECT_EQ(std::get<Expression>(parse_explicit(repeated("{", kDepth) + "x" + repeated("}", kDepth))), sym("x"));
}

TEST(ParserDeepInput, NestedParenthesesGiveTheInnerValue) {
    EXPECT_EQ(std::get<Expression>(parse_explicit(repeated("(", kDepth) + "x" + repeated(")", kDepth))), sym("x"));
    EXPECT_EQ(std::get<Expression>(parse_explicit(repeated("-(", kDepth) + "x" + repeated(")", kDepth))), sym("x"));
}

// An error on a deep stack still lists its expected terminals.
TEST(ParserDeepInput, UnclosedGroupsReportTheEnd) {
    for (const char* opener : {"{", "("}) {
        const ParseResult result = parse_explicit(repeated(opener, kDepth) + "x");
        ASSERT_TRUE(std::holds_alternative<ParseError>(result));
        EXPECT_TRUE(std::get<ParseError>(result).message().starts_with(
            "Syntax error: LR parser: UnrecognizedEof { location: 100001, expected: ["))
            << std::get<ParseError>(result).message();
    }
}

// A tower of powers makes the power simplifier walk ever deeper exponents: it
// may finish or stop at the depth guard, and the parser is fine afterwards.
TEST(ParserDeepInput, DepthLimitFromAReduceActionPropagates) {
    const std::string tower = repeated("x^", kDepth) + "x";
    try {
        const ParseResult result = parse_explicit(tower);
        EXPECT_TRUE(std::holds_alternative<Expression>(result));
    } catch (const DepthLimitExceeded&) {
    }
    EXPECT_EQ(std::get<Expression>(parse_explicit("x + x")), raw_mul({num(2), sym("x")}));
}

}  // namespace
}  // namespace zentrope
