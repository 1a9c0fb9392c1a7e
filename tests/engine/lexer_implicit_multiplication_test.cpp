// The implicit-multiplication pass: which adjacent tokens get a "*", where
// it goes, and which texts are left alone.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "parser/lexer/implicit_multiplication.hpp"

namespace zentrope::parsing {
namespace {

// One input text and the exact text the pass must return for it. Non-ASCII cases such as "2xα" are
// held as the bytes of the narrow source literal.
struct RewriteCase {
    const char* input;
    const char* output;
};

// Parameterized fixture: each INSTANTIATE_TEST_SUITE_P below feeds its list of cases into the
// single Rewrites test.
class ImplicitMultiplication : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(ImplicitMultiplication, Rewrites) {
    // No name generator is given, so generated test names are only indices; streaming the input
    // names a failing case.
    EXPECT_EQ(insert_implicit_multiplication(GetParam().input), GetParam().output) << GetParam().input;
}

// A digit before a letter gets a "*", but a letter before a digit ("x2") and two numbers ("2 3")
// do not. "abcd" splits into four factors while "abcde" and upper-case "AB" stay whole. "sinx"
// splits because the whole run is no known name. A non-ASCII letter stays joined to its neighbour
// ("2xα" gives "2*xα"). The empty text stays empty.
INSTANTIATE_TEST_SUITE_P(
    NumbersAndNames, ImplicitMultiplication,
    ::testing::Values(RewriteCase{"2x", "2*x"}, RewriteCase{"2.5x", "2.5*x"}, RewriteCase{"x2", "x2"},
                      RewriteCase{"2 3", "2 3"}, RewriteCase{"(x)2", "(x)2"},
                      // Tokens apart are joined by the same rules, "*" right after
                      // the first.
                      RewriteCase{"2 x", "2* x"}, RewriteCase{"x y", "x* y"},
                      RewriteCase{"(x + y) z", "(x + y)* z"}, RewriteCase{"2 x + 3y", "2* x + 3*y"},
                      // Short unknown runs of lower-case letters split into factors.
                      RewriteCase{"xy", "x*y"}, RewriteCase{"abc", "a*b*c"}, RewriteCase{"abcd", "a*b*c*d"},
                      RewriteCase{"abcde", "abcde"}, RewriteCase{"AB", "AB"}, RewriteCase{"xi", "x*i"},
                      RewriteCase{"sinx", "s*i*n*x"}, RewriteCase{"xsin(x)", "x*sin(x)"},
                      RewriteCase{"2xα", "2*xα"}, RewriteCase{"αx", "αx"}, RewriteCase{"x", "x"},
                      RewriteCase{"", ""}));

// Known function names keep their call form before "(", but a single letter and "gamma" get a "*"
// ("f*(x)", "gamma*(x)"). Square brackets after "Sin" are left alone. "J_0(x)" and "J_n (x)" stay
// calls, while "T_n(x)" and "x_n(t)" get a "*", so only some subscripted heads count as calls.
INSTANTIATE_TEST_SUITE_P(
    CallsAndBrackets, ImplicitMultiplication,
    ::testing::Values(RewriteCase{"sin(x)cos(y)", "sin(x)*cos(y)"}, RewriteCase{"f(x)", "f*(x)"},
                      RewriteCase{"gamma(x)", "gamma*(x)"}, RewriteCase{"Sin[x]", "Sin[x]"},
                      RewriteCase{"(x+1)(x-1)", "(x+1)*(x-1)"}, RewriteCase{"2(x+1)(x-1)", "2*(x+1)*(x-1)"},
                      // Subscripted special-function names stay calls.
                      RewriteCase{"J_0(x)", "J_0(x)"}, RewriteCase{"J_n (x)", "J_n (x)"},
                      RewriteCase{"T_n(x)", "T_n*(x)"}, RewriteCase{"x_n(t)", "x_n*(t)"},
                      RewriteCase{"x_1", "x_1"}, RewriteCase{"2x_1", "2*x_1"}));

// A backslash command is an operand on either side of a product ("2\pi", "x\alpha"), and so is the
// bracketed "\[Alpha]". A command followed by "(", with or without a space between, is left as a
// call, and so is "π(x)".
INSTANTIATE_TEST_SUITE_P(
    Commands, ImplicitMultiplication,
    ::testing::Values(RewriteCase{"\\alpha x", "\\alpha* x"}, RewriteCase{"2\\pi", "2*\\pi"},
                      RewriteCase{"x\\alpha", "x*\\alpha"}, RewriteCase{"\\[Alpha]x", "\\[Alpha]*x"},
                      RewriteCase{"\\pi(x)", "\\pi(x)"}, RewriteCase{"\\pi (x)", "\\pi (x)"},
                      RewriteCase{"2\\sin(x)", "2*\\sin(x)"}, RewriteCase{"2\\Gamma(x)", "2*\\Gamma(x)"},
                      RewriteCase{"π(x)", "π(x)"}, RewriteCase{"2π", "2*π"}));

// "\left" opens and "\right" closes a bracket pair, so the pair keeps the
// form the grammar accepts, while the products around it still get their "*".
INSTANTIATE_TEST_SUITE_P(
    LeftRightPairs, ImplicitMultiplication,
    ::testing::Values(RewriteCase{"\\left(x\\right)", "\\left(x\\right)"},
                      RewriteCase{"\\left[x\\right]", "\\left[x\\right]"},
                      RewriteCase{"\\left|x\\right|", "\\left|x\\right|"},
                      RewriteCase{"\\left{x\\right}", "\\left{x\\right}"},
                      RewriteCase{"2\\left(x\\right)y", "2*\\left(x\\right)*y"},
                      RewriteCase{"\\left|x\\right|y", "\\left|x\\right|*y"},
                      RewriteCase{"\\left(2x\\right)", "\\left(2*x\\right)"}));

// Constructs of the grammar keep their form: set braces, operator commands,
// big operators with their scripts and the differential, prefixes, call
// heads, subscripts and method names.
INSTANTIATE_TEST_SUITE_P(
    KeptConstructs, ImplicitMultiplication,
    ::testing::Values(
        RewriteCase{"\\{1, 2\\}", "\\{1, 2\\}"}, RewriteCase{"2x + \\{1, y\\}", "2*x + \\{1, y\\}"},
        RewriteCase{"a \\rightarrow b", "a \\rightarrow b"}, RewriteCase{"x\\to 0", "x\\to 0"},
        RewriteCase{"a\\leftrightarrow b", "a\\leftrightarrow b"}, RewriteCase{"a\\sim b", "a\\sim b"},
        RewriteCase{"a\\propto b", "a\\propto b"}, RewriteCase{"a\\circ b", "a\\circ b"},
        RewriteCase{"a\\cup b", "a\\cup b"}, RewriteCase{"a\\bmod b", "a\\bmod b"},
        RewriteCase{"\\lnot x", "\\lnot x"}, RewriteCase{"a \\cdot b", "a \\cdot b"},
        RewriteCase{"\\int x d x", "\\int x d x"}, RewriteCase{"\\int x dx", "\\int x dx"},
        RewriteCase{"\\int_{0}^{1} x d x", "\\int_{0}^{1} x d x"}, RewriteCase{"∫ x d x", "∫ x d x"},
        RewriteCase{"\\oint {x^2} d x", "\\oint {x^2} d x"},
        RewriteCase{"\\int \\int x d x d y", "\\int \\int x d x d y"},
        RewriteCase{"2\\int x d x y", "2*\\int x d x* y"}, RewriteCase{"x d y", "x* d* y"},
        RewriteCase{"\\sum_{k=1}^{n} k", "\\sum_{k=1}^{n} k"}, RewriteCase{"∏_{k=1}^{n} k", "∏_{k=1}^{n} k"},
        RewriteCase{"\\lim_{x} f", "\\lim_{x} f"}, RewriteCase{"\\nabla f", "\\nabla f"},
        RewriteCase{"\\nabla^2 f", "\\nabla^2 f"}, RewriteCase{"∇^2 f", "∇^2 f"},
        RewriteCase{"\\nabla^{2} f", "\\nabla^{2} f"}, RewriteCase{"\\sin^{-1}(x)", "\\sin^{-1}(x)"},
        RewriteCase{"\\Gamma(x)", "\\Gamma(x)"}, RewriteCase{"J_ n(x)", "J_ n(x)"},
        RewriteCase{"J _ n(x)", "J _ n(x)"}, RewriteCase{"P _{n}^{m}(x)", "P _{n}^{m}(x)"},
        RewriteCase{"f _{n}(x)", "f _{n}(x)"}, RewriteCase{"\\text{ab}", "\\text{ab}"},
        RewriteCase{"\\text{f}(x)", "\\text{f}(x)"}, RewriteCase{"\\mathbb{R}(x)", "\\mathbb{R}(x)"},
        RewriteCase{"\\mathbb{R}{xy}", "\\mathbb{R}{xy}"}, RewriteCase{"\\hat{xy}", "\\hat{xy}"},
        RewriteCase{"x_ab", "x_ab"}, RewriteCase{"A.det()", "A.det()"}, RewriteCase{"A.solve(b)", "A.solve(b)"}));

// A closed group followed directly by an operand is a factor.
INSTANTIATE_TEST_SUITE_P(
    ClosedGroups, ImplicitMultiplication,
    ::testing::Values(
        RewriteCase{"\\frac{1}{2}x", "\\frac{1}{2}*x"}, RewriteCase{"\\sqrt{2}x", "\\sqrt{2}*x"},
        RewriteCase{"\\binom{5}{2}x", "\\binom{5}{2}*x"}, RewriteCase{"\\mathbf{x}y", "\\mathbf{x}*y"},
        RewriteCase{"\\hat{x} y", "\\hat{x}* y"}, RewriteCase{"\\vec{a}(b)", "\\vec{a}*(b)"},
        RewriteCase{"\\mathbb{R}{x}y", "\\mathbb{R}{x}*y"}, RewriteCase{"\\text{v}x", "\\text{v}*x"},
        RewriteCase{"x_{1}y", "x_{1}*y"}, RewriteCase{"x^{2}y", "x^{2}*y"}, RewriteCase{"|x|y", "|x|*y"},
        RewriteCase{"|x||y|", "|x|*|y|"}, RewriteCase{"|x - |y||", "|x - |y||"}, RewriteCase{"2|x|", "2*|x|"},
        RewriteCase{"\\{1\\}x", "\\{1\\}*x"}, RewriteCase{"Sin[x] Cos[x]", "Sin[x]* Cos[x]"},
        RewriteCase{"[0, 1) x", "[0, 1)* x"}, RewriteCase{"A.det()x", "A.det()*x"},
        RewriteCase{"\\sin^{-1}(x)y", "\\sin^{-1}(x)*y"}, RewriteCase{"2\\nabla f", "2*\\nabla f"},
        RewriteCase{"x²y", "x²*y"}, RewriteCase{"xⁿ (y)", "xⁿ* (y)"}, RewriteCase{"|x²|y", "|x²|*y"}));

// A number in scientific notation is one number; an "e" without exponent
// digits is Euler's number.
INSTANTIATE_TEST_SUITE_P(
    ScientificNumbers, ImplicitMultiplication,
    ::testing::Values(RewriteCase{"1e-5", "1e-5"}, RewriteCase{"6.626e-34*x", "6.626e-34*x"},
                      RewriteCase{"1.5E3x", "1.5E3*x"}, RewriteCase{"2.5e+10 y", "2.5e+10* y"},
                      RewriteCase{"2e", "2*e"}, RewriteCase{"2e x", "2*e* x"}, RewriteCase{"2e-x", "2*e-x"},
                      RewriteCase{"2ex", "2*e*x"}));

// Non-ASCII text is copied byte for byte around the inserted "*".
TEST(ImplicitMultiplicationBytes, CopiesEveryInputByte) {
    // No "*" is inserted before "é" after "+", and the two bytes of "é" come out unchanged.
    EXPECT_EQ(insert_implicit_multiplication("2x + é"), "2*x + é");
    // The no-break space acts like a plain space between operands: the "*" goes right after "x",
    // before the U+00A0 bytes.
    EXPECT_EQ(insert_implicit_multiplication("2x\u00A0y"), "2*x*\u00A0y");
    // The bytes 0xFF 0xFE form no valid UTF-8. The pass must still copy them after the "*" it
    // inserted earlier.
    const std::string invalid_utf8 = "2x\xff\xfe";
    EXPECT_EQ(insert_implicit_multiplication(invalid_utf8), "2*x\xff\xfe");
}

// The pre-scan answers for each text whether it holds a boundary that may take a "*". The yes
// texts include ")(", ")\", "x(" and a space before "|". The no texts include a digit after ")", a
// letter before a digit, and brace groups such as "{x}", whereas "}x" is a yes.
TEST(ImplicitMultiplicationPrescan, SkipsTextsWithoutJuxtapositions) {
    for (const char* yes : {"2x", "2 x", "2\\pi", "ab", ")x", ")(", ")\\", "x(", "2(", "\\a", "x |y", "}x", "2α"})
        EXPECT_TRUE(needs_implicit_multiplication(yes)) << yes;
    for (const char* no : {"", "x", "2 3", "x+y", "2*x", "(x)", "x2", ")2", "x)", "x^{2}+1", "{x}"})
        EXPECT_FALSE(needs_implicit_multiplication(no)) << no;
}

// The pre-scan is only a shortcut: on any text, the pass gives what it gives
// when it always runs.
TEST(ImplicitMultiplicationPrescan, NeverChangesTheResult) {
    // Fragments mixed at random to form the boundaries the rules treat specially: brackets,
    // scripts, commands, "\left"/"\right", Unicode letters and spaces, superscripts, a lone
    // backslash and the spaced "J _".
    static const char* const pieces[] = {"2",  "x",  "y", " ",  "(",  ")",  "[",  "]",  "{",  "}",  "|",  "^",
                                         "_",  ".",  "+", "*",  "e",  "1.5", "\\pi", "\\left", "\\right",
                                         "\\{", "\\}", "\\int", "d", "∫", "π", "α", "\u00A0", "J_", "\\text",
                                         "\\frac", "sin", "ab", "\\[Alpha]", "²", "\\", "-", "E5", ">", "!",
                                         "⟩", "∞", "\\nabla", "\\mathbb", "A.", "J _"};
    // A fixed seed makes each generated text the same on every run, so a failure streamed with its
    // text can be reproduced.
    std::mt19937 rng(11);
    for (int k = 0; k < 20000; ++k) {
        std::string text;
        // Each text joins 1 to 8 pieces, since rng() % 8 gives 0 to 7 before the added 1; each
        // piece is chosen by index modulo the table size.
        for (int n = 1 + static_cast<int>(rng() % 8); n > 0; --n) text += pieces[rng() % std::size(pieces)];
        // rewrite_implicit_products is the pass that always runs. Over the 20000 texts, the public
        // entry point must agree with it exactly.
        EXPECT_EQ(insert_implicit_multiplication(text), rewrite_implicit_products(text)) << text;
    }
}

// splits_into_letters takes UTF-32 text. It is true for "xy" (2 letters) and "abcd" (4), and false
// for a single "x", for five letters, for a known name and for mixed case.
TEST(ImplicitMultiplicationTokens, SplitsOnlyShortLowerCaseRuns) {
    EXPECT_TRUE(splits_into_letters(U"xy"));
    EXPECT_TRUE(splits_into_letters(U"abcd"));
    EXPECT_FALSE(splits_into_letters(U"x"));
    EXPECT_FALSE(splits_into_letters(U"abcde"));
    EXPECT_FALSE(splits_into_letters(U"sin"));  // a known name
    EXPECT_FALSE(splits_into_letters(U"xY"));
}

// Offset 3 is just past the three code points of "\mu". The check needs the command to match the
// given name and a "(" to follow after the two spaces; with "x" following instead, it is false.
TEST(ImplicitMultiplicationTokens, GreekCommandsBeforeParenthesesAreCalls) {
    const std::u32string text = U"\\mu  (x)";
    EXPECT_TRUE(is_greek_command_call(text, 3, U"\\mu"));
    EXPECT_FALSE(is_greek_command_call(text, 3, U"\\alpha"));
    const std::u32string no_paren = U"\\mu x";
    EXPECT_FALSE(is_greek_command_call(no_paren, 3, U"\\mu"));
    // next_implicit_token from offset 0 reports the same command as Function before the
    // parenthesis and as GreekLetter without one.
    EXPECT_EQ(next_implicit_token(text, 0).kind, ImplicitTokenKind::Function);
    EXPECT_EQ(next_implicit_token(no_paren, 0).kind, ImplicitTokenKind::GreekLetter);
}

// Each case reads one token from offset 0 and checks its kind and its exclusive end offset.
// "3.14.1x" is one Number of 6 code points, points and all. "log10" ends at 3 because digits end
// the name. "B_2k(x)" is an Identifier through "k". An unclosed "\[Foo" is a LatexCommand of 5. In
// U"\\\\", one backslash is a token of length 1. The exponent belongs to the number in
// "6.626e-34x" (end 9), but not in "2e+x" (end 1), where no digit follows. "²" and "ⁿ" close an
// operand like ")".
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
        {U"\\vec", ImplicitTokenKind::Function, 4},
        {U"\\emptyset", ImplicitTokenKind::LatexCommand, 9},
        {U"\\{", ImplicitTokenKind::LeftParen, 2},
        {U"\\}x", ImplicitTokenKind::RightParen, 2},
        {U"\\\\", ImplicitTokenKind::LatexCommand, 1},
        {U"\\to", ImplicitTokenKind::Operator, 3},
        {U"\\int", ImplicitTokenKind::Function, 4},
        {U"6.626e-34x", ImplicitTokenKind::Number, 9},
        {U"2e+x", ImplicitTokenKind::Number, 1},
        {U"^", ImplicitTokenKind::Operator, 1},
        {U"_", ImplicitTokenKind::Other, 1},
        {U"∫", ImplicitTokenKind::Function, 1},
        {U"²", ImplicitTokenKind::RightParen, 1},
        {U"ⁿx", ImplicitTokenKind::RightParen, 1},
    };
    // The failure text narrows each UTF-32 code point to a char, which keeps ASCII texts readable.
    for (const Case& c : cases) {
        const ImplicitToken token = next_implicit_token(c.text, 0);
        EXPECT_EQ(token.kind, c.kind) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(token.end, c.end) << std::string(c.text.begin(), c.text.end());
    }
}

}  // namespace
}  // namespace zentrope::parsing
