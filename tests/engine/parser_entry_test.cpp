// Parser::parse end to end: the implicit-multiplication flag, the error
// value and its display text, offsets after rewriting, and silence on
// standard output.
#include <gtest/gtest.h>

#include <string>

#include "core/expression/structural_text.hpp"
#include "parser/parser.hpp"
#include "parser_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// With the pass, "2x" parses as the product 2·x; without it, the parse stops at the x, whose token
// the error places from offset 1 to offset 2.
TEST(ParserEntry, ImplicitMultiplicationFlag) {
    EXPECT_EQ(parse_text("2x", true), structural_text(raw_mul({num(2), sym("x")})));
    EXPECT_TRUE(parse_text("2x", false)
                    .starts_with("Syntax error: LR parser: UnrecognizedToken { token: (1, Token(2, \"x\"), 2), "
                                 "expected: ["));
    // No trigger pair: the text is parsed as written in both modes.
    EXPECT_EQ(parse_text("2*x", true), parse_text("2*x", false));
    // A lone identifier has no neighbour to join, so the pass leaves it as it is.
    EXPECT_EQ(parse_text("x", true), structural_text(sym("x")));
    // The pass also works inside longer texts: "2x" between other terms gives the same result as
    // the hand-written "2*x".
    EXPECT_EQ(parse_text("x^2 + 2x + 1", true), parse_text("x^2 + 2*x + 1", false));
}

// One parse succeeds as written, one fails, and one succeeds only through the rewriting pass, so
// all three paths must print nothing.
TEST(ParserEntry, WritesNothingToStandardOutput) {
    ::testing::internal::CaptureStdout();
    Parser::parse("2*x", ParserConfig{false});
    Parser::parse("2x", ParserConfig{false});
    Parser::parse("2x", ParserConfig{true});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// In each mode, both the empty text and three blanks come back as a SyntaxError at location 0, not
// as the empty_input error shown below, so a blank text is reported at its start rather than at
// its end.
TEST(ParserEntry, EmptyAndBlankTextsEndEarly) {
    for (bool implicit : {true, false}) {
        for (const char* text : {"", "   "}) {
            const ParseResult result = Parser::parse(text, ParserConfig{implicit});
            ASSERT_TRUE(std::holds_alternative<ParseError>(result));
            EXPECT_EQ(std::get<ParseError>(result).kind(), ParseError::Kind::SyntaxError);
            EXPECT_TRUE(describe(result).starts_with("Syntax error: LR parser: UnrecognizedEof { location: 0, "));
        }
    }
}

// The word "cases" is refused at offset 0 in either mode instead of parsing as a symbol.
TEST(ParserEntry, EnvironmentWordsAreNoNames) {
    for (bool implicit : {true, false})
        EXPECT_TRUE(parse_text("cases", implicit)
                        .starts_with("Syntax error: LR parser: UnrecognizedToken { token: (0, Token("));
}

// Offsets count the text actually parsed, "*" included.
TEST(ParserEntry, ErrorOffsetsFollowTheRewrittenText) {
    // In "2x + é" the é starts at byte 5; the pass inserts "*", which moves it to 6, the same
    // offset the explicit "2*x + é" reports.
    EXPECT_EQ(parse_text("2x + é", true), "Syntax error: LR parser: InvalidToken { location: 6 }");
    EXPECT_EQ(parse_text("2*x + é", false), "Syntax error: LR parser: InvalidToken { location: 6 }");
}

// Two parses of one text must agree, here for a fraction command and for a chained comparison.
TEST(ParserEntry, SameInputSameResult) {
    EXPECT_EQ(parse_text("a*b + \\frac{1}{a}", true), parse_text("a*b + \\frac{1}{a}", true));
    EXPECT_EQ(parse_text("a < b < c", false), parse_text("a < b < c", false));
}

// Factories that take a text put their label and ": " before it; unbalanced_parentheses and
// empty_input take none and give the label alone.
TEST(ParseErrorDisplay, EachVariantHasItsText) {
    EXPECT_EQ(ParseError::invalid_syntax("t").message(), "Invalid syntax: t");
    EXPECT_EQ(ParseError::unknown_function("t").message(), "Unknown function: t");
    EXPECT_EQ(ParseError::unbalanced_parentheses().message(), "Unbalanced parentheses");
    EXPECT_EQ(ParseError::invalid_number("t").message(), "Invalid number: t");
    EXPECT_EQ(ParseError::empty_input().message(), "Empty input");
    EXPECT_EQ(ParseError::unsupported_operation("t").message(), "Unsupported operation: t");
    EXPECT_EQ(ParseError::syntax_error("t").message(), "Syntax error: t");
}

}  // namespace
}  // namespace zentrope
