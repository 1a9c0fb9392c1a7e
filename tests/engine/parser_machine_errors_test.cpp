// The parse machine's failures: which of the three errors, where, and the
// terminals it lists as expected, in their one-line structural text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "parser/grammar/parse_machine.hpp"
#include "parser/lexer/token_vocabulary.hpp"

namespace zentrope::parsing {
namespace {

// The machine alone, on the text as given (no implicit multiplication).
MachineResult run_machine(std::string_view text) {
    Lexer lexer = build_lexer(text);
    return drive_parser(lexer);
}

std::string error_text(std::string_view text) {
    MachineResult result = run_machine(text);
    if (!std::holds_alternative<ParseMachineError>(result)) return "(parsed)";
    return structural_text(std::get<ParseMachineError>(result));
}

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

struct ErrorCase {
    const char* text;
    std::string error;
};

class MachineErrorText : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(MachineErrorText, Matches) { EXPECT_EQ(error_text(GetParam().text), GetParam().error); }

INSTANTIATE_TEST_SUITE_P(
    Errors, MachineErrorText,
    ::testing::Values(
        // The lookahead ")" made x reduce all the way to a whole expression,
        // after which nothing but the end may come.  The pattern index (7) is
        // shown, not the terminal number (6).
        ErrorCase{"x )", "UnrecognizedToken { token: (2, Token(7, \")\"), 3), expected: [] }"},
        // Relations do not chain: only an arrow may continue "a < b".
        ErrorCase{"a < b < c",
                  "UnrecognizedToken { token: (6, Token(16, \"<\"), 7), expected: [\"ARROW\", \"LATEX_LEFTARROW\", "
                  "\"LATEX_LEFTRIGHTARROW\", \"LATEX_RIGHTARROW\", \"LATEX_TO\", \"UNICODE_LEFT_ARROW\", "
                  "\"UNICODE_IMPLIES\", \"UNICODE_LEFTRIGHTARROW\", \"UNICODE_MAPS_TO\"] }"},
        ErrorCase{"\\frac{1}2", "UnrecognizedToken { token: (8, Token(0, \"2\"), 9), expected: [\"LBRACE\"] }"},
        ErrorCase{"1 + é", "InvalidToken { location: 4 }"},
        ErrorCase{"1 + \\oplus", "InvalidToken { location: 4 }"}));

TEST(MachineErrors, AGrammaticalErrorBeforeAnUnmatchedCharacterWins) {
    EXPECT_TRUE(error_text("x y é").starts_with("UnrecognizedToken { token: (2, Token(2, \"y\"), 3), expected: ["));
}

// The end-of-input error sits at the end of the last token, not of the text.
TEST(MachineErrors, EndOfInputIsReportedAfterTheLastToken) {
    EXPECT_TRUE(error_text("x = \t").starts_with(
        "UnrecognizedEof { location: 3, expected: [\"INTEGER\", \"FLOAT\", \"IDENTIFIER\", "));
}

TEST(MachineErrors, FactorialsApplyOnce) {
    EXPECT_TRUE(error_text("x!!!").starts_with("UnrecognizedToken { token: (3, Token(4, \"!\"), 4), expected: ["));
    EXPECT_TRUE(error_text("x!²!").starts_with("UnrecognizedToken { token: (4, Token(4, \"!\"), 5)"));
}

TEST(MachineErrors, CommandTokensShowTheirBackslashDoubled) {
    const std::size_t frac = *terminal_named("LATEX_FRAC") + 1;
    EXPECT_TRUE(error_text("x \\frac")
                    .starts_with("UnrecognizedToken { token: (2, Token(" + std::to_string(frac) + ", \"\\\\frac\"), 7)"));
}

// Tokens that lex but that no production accepts fail wherever they stand.
TEST(MachineErrors, UnusedVocabularyFailsAtItsToken) {
    EXPECT_TRUE(error_text("cases").starts_with("UnrecognizedToken { token: (0, Token("));
    EXPECT_TRUE(error_text("x ∈ y").starts_with("UnrecognizedToken { token: (2, Token("));
    EXPECT_TRUE(error_text("a ≪ b").starts_with("UnrecognizedToken { token: (2, Token("));
}

// The empty text lists exactly the terminals that can begin an expression.
// Checked against the grammar itself: each listed terminal, alone, is accepted
// as a first token, and each unlisted one is rejected right there.
TEST(MachineErrors, EmptyTextExpectsExactlyTheTerminalsThatBeginAnExpression) {
    MachineResult empty = run_machine("");
    ASSERT_TRUE(std::holds_alternative<ParseMachineError>(empty));
    const auto* eof = std::get_if<UnrecognizedEof>(&std::get<ParseMachineError>(empty));
    ASSERT_NE(eof, nullptr);
    EXPECT_EQ(eof->location, 0u);
    ASSERT_GE(eof->expected.size(), 5u);
    EXPECT_EQ(eof->expected[0], "INTEGER");
    EXPECT_EQ(eof->expected[1], "FLOAT");
    EXPECT_EQ(eof->expected[2], "IDENTIFIER");
    EXPECT_EQ(eof->expected[3], "LPAREN");
    EXPECT_EQ(eof->expected[4], "MINUS");

    EXPECT_EQ(error_text(" \t "), error_text(""));

    for (std::size_t terminal = 0; terminal < kTerminalCount; ++terminal) {
        const std::string_view name = TERMINAL_NAMES[terminal];
        const std::string_view sample = terminal == 0   ? "1"
                                        : terminal == 1 ? "1.5"
                                        : terminal == 2 ? "x"
                                                        : TOKEN_PATTERNS[terminal + 1].text;
        const bool listed = std::find(eof->expected.begin(), eof->expected.end(), name) != eof->expected.end();
        const bool rejected_first = error_text(sample).starts_with("UnrecognizedToken { token: (0,");
        EXPECT_NE(listed, rejected_first) << name;
    }
}

TEST(MachineErrors, AnyErrorIsOneLine) {
    const ParseMachineError odd = UnrecognizedToken{0, 9, "a\"b\t\n\x01\x7f", 3, {}};
    EXPECT_EQ(structural_text(odd),
              "UnrecognizedToken { token: (0, Token(9, \"a\\\"b\\t\\n\\u{1}\\u{7f}\"), 3), expected: [] }");
}

// Intervals make the comma an alternative to the closing parenthesis; the
// empty text lists every terminal that can begin an expression.
TEST(MachineErrors, WholeGrammarListsOfTheEmptyTextAndAnOpenParenthesis) {
    EXPECT_EQ(error_text("(x"),
              "UnrecognizedEof { location: 2, expected: [" + quoted("RPAREN") + ", " + quoted("COMMA") + "] }");
    MachineResult empty = run_machine("");
    const auto& eof = std::get<UnrecognizedEof>(std::get<ParseMachineError>(empty));
    EXPECT_EQ(eof.expected.size(), 237u);
}

}  // namespace
}  // namespace zentrope::parsing
