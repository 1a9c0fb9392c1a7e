// The lexer: longest match over all patterns, the higher pattern index
// winning ties, whitespace skipped, and an unmatched character stopping it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "parser/lexer/lexer.hpp"
#include "parser/lexer/token_vocabulary.hpp"

namespace zentrope::parsing {
namespace {

// Each token as "NAME:text", and a failure as "FAIL@offset".
std::vector<std::string> lex_all(std::string_view text) {
    Lexer lexer = build_lexer(text);
    std::vector<std::string> tokens;
    for (;;) {
        LexStep step = lexer.next();
        if (std::holds_alternative<EndOfInput>(step)) return tokens;
        if (auto* failure = std::get_if<LexFailure>(&step)) {
            tokens.push_back("FAIL@" + std::to_string(failure->offset));
            return tokens;
        }
        const Token& token = std::get<Token>(step);
        tokens.push_back(std::string(TERMINAL_NAMES[*terminal_of_pattern(token.pattern)]) + ":" +
                         std::string(token.text));
    }
}

using Tokens = std::vector<std::string>;

TEST(LexerVocabulary, NumberingFollowsTheSortedTexts) {
    EXPECT_EQ(TERMINAL_NAMES.size(), 501u);
    EXPECT_EQ(std::set<std::string_view>(TERMINAL_NAMES.begin(), TERMINAL_NAMES.end()).size(), 501u);
    EXPECT_EQ(TOKEN_PATTERNS[4].text, "!");
    EXPECT_EQ(TERMINAL_NAMES[3], "FACTORIAL");
    EXPECT_EQ(TOKEN_PATTERNS[501].text, "ⱼ");
    EXPECT_EQ(TERMINAL_NAMES[500], "SUB_J");
    EXPECT_EQ(TOKEN_PATTERNS[7].text, ")");
    EXPECT_EQ(TERMINAL_NAMES[6], "RPAREN");
    for (std::size_t p = 0; p < TOKEN_PATTERNS.size(); ++p)
        EXPECT_EQ(TOKEN_PATTERNS[p].skip, p == kWhitespacePattern) << p;
}

// Every fixed text, alone, is exactly one token of its own pattern: the
// longest-match search finds each text, and no shorter text or identifier
// shadows it.
TEST(LexerVocabulary, EveryFixedTextLexesToItsOwnPattern) {
    for (std::size_t p = kFirstFixedPattern; p < kPatternCount; ++p) {
        const std::string_view text = TOKEN_PATTERNS[p].text;
        Lexer lexer = build_lexer(text);
        LexStep step = lexer.next();
        ASSERT_TRUE(std::holds_alternative<Token>(step)) << text;
        const Token& token = std::get<Token>(step);
        EXPECT_EQ(token.pattern, p) << text;
        EXPECT_EQ(token.end, text.size()) << text;
        EXPECT_TRUE(std::holds_alternative<EndOfInput>(lexer.next())) << text;
    }
}

struct LexCase {
    const char* text;
    Tokens tokens;
};

class LexerCases : public ::testing::TestWithParam<LexCase> {};

TEST_P(LexerCases, Tokens) { EXPECT_EQ(lex_all(GetParam().text), GetParam().tokens); }

INSTANTIATE_TEST_SUITE_P(
    LongestMatchAndTies, LexerCases,
    ::testing::Values(
        // A fixed text as long as the identifier wins; a longer identifier wins.
        LexCase{"pi", {"PI:pi"}}, LexCase{"pix", {"IDENTIFIER:pix"}}, LexCase{"pi2", {"IDENTIFIER:pi2"}},
        LexCase{"e i d", {"E_CONST:e", "I_CONST:i", "DIFFERENTIAL:d"}},
        LexCase{"E I D", {"WOLFRAM_E:E", "WOLFRAM_I:I", "WOLFRAM_D:D"}},
        LexCase{"Abs abs Abs2", {"WOLFRAM_ABS:Abs", "IDENTIFIER:abs", "IDENTIFIER:Abs2"}},
        LexCase{"cases", {"LATEX_CASES:cases"}}, LexCase{"dx", {"IDENTIFIER:dx"}},
        // Underscores continue an identifier; "J_" alone ties with the prefix token.
        LexCase{"x_1", {"IDENTIFIER:x_1"}}, LexCase{"x_", {"IDENTIFIER:x_"}},
        LexCase{"J_", {"BESSEL_J_SUBSCRIPT:J_"}}, LexCase{"J_0", {"IDENTIFIER:J_0"}},
        LexCase{"H_ H_2", {"HERMITE_SUBSCRIPT:H_", "IDENTIFIER:H_2"}},
        LexCase{"x_{1}", {"IDENTIFIER:x_", "LBRACE:{", "INTEGER:1", "RBRACE:}"}},
        // Commands: the longest command, never a prefix and a rest.
        LexCase{"\\infty", {"LATEX_INFTY:\\infty"}}, LexCase{"\\in", {"LATEX_IN:\\in"}},
        LexCase{"\\inf", {"LATEX_INF:\\inf"}}, LexCase{"\\sinh", {"LATEX_SINH:\\sinh"}},
        LexCase{"\\alphax", {"LATEX_ALPHA:\\alpha", "IDENTIFIER:x"}},
        LexCase{"\\[Alpha]", {"WOLFRAM_ALPHA:\\[Alpha]"}},
        // Numbers: digits on both sides of the point, no sign, no length limit.
        LexCase{"1.5.2", {"FLOAT:1.5", "DOT:.", "INTEGER:2"}}, LexCase{"2.", {"INTEGER:2", "DOT:."}},
        LexCase{".5", {"DOT:.", "INTEGER:5"}},
        LexCase{"12345678901234567890", {"INTEGER:12345678901234567890"}},
        // Two-character operators, and whitespace between them.
        LexCase{"x<=y", {"IDENTIFIER:x", "LESS_EQUAL:<=", "IDENTIFIER:y"}},
        LexCase{"x< =y", {"IDENTIFIER:x", "LESS:<", "EQUALS:=", "IDENTIFIER:y"}},
        LexCase{"->!===", {"ARROW:->", "NOT_EQUALS:!=", "DOUBLE_EQUALS:=="}},
        LexCase{"α+∞", {"UNICODE_ALPHA:α", "PLUS:+", "UNICODE_INFINITY:∞"}}));

INSTANTIATE_TEST_SUITE_P(
    WhitespaceAndFailures, LexerCases,
    ::testing::Values(LexCase{"", {}}, LexCase{" \t\u00A0", {}}, LexCase{"\u3000x\u2028", {"IDENTIFIER:x"}},
                      // Letters outside ASCII are no identifiers.
                      LexCase{"é", {"FAIL@0"}}, LexCase{"x é", {"IDENTIFIER:x", "FAIL@2"}},
                      LexCase{"x + é", {"IDENTIFIER:x", "PLUS:+", "FAIL@4"}}, LexCase{"$", {"FAIL@0"}},
                      LexCase{"\\oplus", {"FAIL@0"}}));

TEST(Lexer, NulIsAnOrdinaryUnmatchedCharacter) {
    using namespace std::string_view_literals;
    EXPECT_EQ(lex_all("x\0y"sv), (Tokens{"IDENTIFIER:x", "FAIL@1"}));
    EXPECT_EQ(lex_all("\0"sv), (Tokens{"FAIL@0"}));
}

TEST(Lexer, OffsetsCountBytes) {
    Lexer lexer = build_lexer("x + 2");
    lexer.next();
    lexer.next();
    Token two = std::get<Token>(lexer.next());
    EXPECT_EQ(two.start, 4u);
    EXPECT_EQ(two.end, 5u);
    EXPECT_EQ(two.pattern, kIntegerPattern);

    Lexer greek = build_lexer("α+1");
    Token alpha = std::get<Token>(greek.next());
    EXPECT_EQ(alpha.start, 0u);
    EXPECT_EQ(alpha.end, 2u);
}

TEST(Lexer, StaysFailedAfterAFailure) {
    Lexer lexer = build_lexer("é x");
    EXPECT_EQ(std::get<LexFailure>(lexer.next()).offset, 0u);
    EXPECT_EQ(std::get<LexFailure>(lexer.next()).offset, 0u);
}

}  // namespace
}  // namespace zentrope::parsing
