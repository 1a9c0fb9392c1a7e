// The implicit-multiplication pass: which adjacent tokens get a "*", where
// it goes, and which texts are left alone.
#include <gtest/gtest.h>

#include <string>

#include "parser/lexer/implicit_multiplication.hpp"

namespace zentrope::parsing {
namespace {

struct RewriteCase {
    const char* input;
    const char* output;
};

class ImplicitMultiplication : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(ImplicitMultiplication, Rewrites) {
    EXPECT_EQ(insert_implicit_multiplication(GetParam().input), GetParam().output) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    NumbersAndNames, ImplicitMultiplication,
    ::testing::Values(RewriteCase{"2x", "2*x"}, RewriteCase{"2.5x", "2.5*x"}, RewriteCase{"x2", "x2"},
                      RewriteCase{"2 3", "2 3"}, RewriteCase{"(x)2", "(x)2"},
                      // No adjacent trigger pair: untouched.  Once the pass runs,
                      // whitespace-separated tokens are joined too, "*" right after
                      // the first.
                      RewriteCase{"2 x", "2 x"}, RewriteCase{"2 x + 3y", "2* x + 3*y"},
                      // Short unknown runs of lower-case letters split into factors.
                      RewriteCase{"xy", "x*y"}, RewriteCase{"abc", "a*b*c"}, RewriteCase{"abcd", "a*b*c*d"},
                      RewriteCase{"abcde", "abcde"}, RewriteCase{"AB", "AB"}, RewriteCase{"xi", "x*i"},
                      RewriteCase{"sinx", "s*i*n*x"}, RewriteCase{"xsin(x)", "x*sin(x)"},
                      RewriteCase{"2xα", "2*xα"}, RewriteCase{"αx", "αx"}, RewriteCase{"x", "x"},
                      RewriteCase{"", ""}));

INSTANTIATE_TEST_SUITE_P(
    CallsAndBrackets, ImplicitMultiplication,
    ::testing::Values(RewriteCase{"sin(x)cos(y)", "sin(x)*cos(y)"}, RewriteCase{"f(x)", "f*(x)"},
                      RewriteCase{"gamma(x)", "gamma*(x)"}, RewriteCase{"Sin[x]", "Sin[x]"},
                      RewriteCase{"(x+1)(x-1)", "(x+1)*(x-1)"}, RewriteCase{"2(x+1)(x-1)", "2*(x+1)*(x-1)"},
                      // Subscripted special-function names stay calls.
                      RewriteCase{"J_0(x)", "J_0(x)"}, RewriteCase{"J_n (x)", "J_n (x)"},
                      RewriteCase{"T_n(x)", "T_n*(x)"}, RewriteCase{"x_n(t)", "x_n*(t)"},
                      RewriteCase{"x_1", "x_1"}, RewriteCase{"2x_1", "2*x_1"}));

INSTANTIATE_TEST_SUITE_P(
    Commands, ImplicitMultiplication,
    ::testing::Values(RewriteCase{"\\alpha x", "\\alpha* x"}, RewriteCase{"2\\pi", "2*\\pi"},
                      RewriteCase{"x\\alpha", "x*\\alpha"}, RewriteCase{"\\[Alpha]x", "\\[Alpha]*x"},
                      RewriteCase{"\\pi(x)", "\\pi(x)"}, RewriteCase{"\\pi (x)", "\\pi (x)"},
                      RewriteCase{"2\\sin(x)", "2*\\sin(x)"}, RewriteCase{"\\frac{1}{2}x", "\\frac{1}{2}x"},
                      RewriteCase{"\\Gamma(x)", "\\Gamma*(x)"}, RewriteCase{"\\nabla f", "\\nabla* f"}));

// "\left" opens and "\right" closes a bracket pair, so the pair keeps the
// form the grammar accepts, while the products around it still get their "*".
INSTANTIATE_TEST_SUITE_P(
    LeftRightPairs, ImplicitMultiplication,
    ::testing::Values(RewriteCase{"\\left(x\\right)", "\\left(x\\right)"},
                      RewriteCase{"\\left[x\\right]", "\\left[x\\right]"},
                      RewriteCase{"\\left|x\\right|", "\\left|x\\right|"},
                      RewriteCase{"2\\left(x\\right)y", "2*\\left(x\\right)*y"},
                      RewriteCase{"\\left(2x\\right)", "\\left(2*x\\right)"}));

// Non-ASCII text is copied byte for byte around the inserted "*".
TEST(ImplicitMultiplicationBytes, CopiesEveryInputByte) {
    EXPECT_EQ(insert_implicit_multiplication("2x + é"), "2*x + é");
    EXPECT_EQ(insert_implicit_multiplication("2x\u00A0y"), "2*x*\u00A0y");
    const std::string invalid_utf8 = "2x\xff\xfe";
    EXPECT_EQ(insert_implicit_multiplication(invalid_utf8), "2*x\xff\xfe");
}

TEST(ImplicitMultiplicationPrescan, LooksAtAdjacentAsciiBytesOnly) {
    for (const char* yes : {"2x", "2\\pi", "ab", ")x", ")(", ")2", ")\\", "x(", "2(", "\\a", "\\["})
        EXPECT_TRUE(needs_implicit_multiplication(yes)) << yes;
    for (const char* no : {"", "x", "2 x", "x+y", "2*x", "(x)", "x2", "αx", "x)"})
        EXPECT_FALSE(needs_implicit_multiplication(no)) << no;
}

TEST(ImplicitMultiplicationTokens, SplitsOnlyShortLowerCaseRuns) {
    EXPECT_TRUE(splits_into_letters(U"xy"));
    EXPECT_TRUE(splits_into_letters(U"abcd"));
    EXPECT_FALSE(splits_into_letters(U"x"));
    EXPECT_FALSE(splits_into_letters(U"abcde"));
    EXPECT_FALSE(splits_into_letters(U"sin"));  // a known name
    EXPECT_FALSE(splits_into_letters(U"xY"));
}

TEST(ImplicitMultiplicationTokens, GreekCommandsBeforeParenthesesAreCalls) {
    const std::u32string text = U"\\mu  (x)";
    EXPECT_TRUE(is_greek_command_call(text, 3, U"\\mu"));
    EXPECT_FALSE(is_greek_command_call(text, 3, U"\\alpha"));
    const std::u32string no_paren = U"\\mu x";
    EXPECT_FALSE(is_greek_command_call(no_paren, 3, U"\\mu"));
    EXPECT_EQ(next_implicit_token(text, 0).kind, ImplicitTokenKind::Function);
    EXPECT_EQ(next_implicit_token(no_paren, 0).kind, ImplicitTokenKind::GreekLetter);
}

TEST(ImplicitMultiplicationTokens, ClassifiesByNameTables) {
    struct Case {
        std::u32string text;
        ImplicitTokenKind kind;
        std::size_t end;
    };
    const Case cases[] = {
        {U"3.14.1x", ImplicitTokenKind::Number, 6},
        {U"pi", ImplicitTokenKind::Constant, 2},
        {U"omega", ImplicitTokenKind::GreekLetter, 5},
        {U"log10", ImplicitTokenKind::Function, 3},  // digits end a run of letters
        {U"BesselJ", ImplicitTokenKind::Function, 7},
        {U"B_2k(x)", ImplicitTokenKind::Identifier, 4},
        {U"\\[Pi]", ImplicitTokenKind::Constant, 5},
        {U"\\[Foo", ImplicitTokenKind::LatexCommand, 5},
        {U"\\cdot", ImplicitTokenKind::Operator, 5},
        {U"\\vec", ImplicitTokenKind::LatexCommand, 4},
        {U"\\{", ImplicitTokenKind::LatexCommand, 1},
        {U"^", ImplicitTokenKind::Operator, 1},
        {U"_", ImplicitTokenKind::Other, 1},
        {U"∫", ImplicitTokenKind::Other, 1},
    };
    for (const Case& c : cases) {
        const ImplicitToken token = next_implicit_token(c.text, 0);
        EXPECT_EQ(token.kind, c.kind) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(token.end, c.end) << std::string(c.text.begin(), c.text.end());
    }
}

}  // namespace
}  // namespace zentrope::parsing
