// Texts and the canonical expressions they parse to, level by level: upper
// levels and argument lists, products and powers, literals and relations,
// names and decorations.  Texts are parsed with explicit operators only.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/expression/structural_text.hpp"
#include "parser/parser.hpp"
#include "parser_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// Parses with ParserConfig{false}, the setting under which juxtaposed operands are rejected (see
// "x y" and "2x" below), so every product in these tables is written with an operator; the last
// test of the file passes true to show what the pass changes.
ParseResult parse_explicit(std::string_view text) { return Parser::parse(text, ParserConfig{false}); }

// One row of the table: a source text and the expression it must parse to. The expected value must
// already be in the form the parser's simplification produces: "x + x" is written as 2·x, and "2 -
// 2" as 0.
struct GrammarCase {
    std::string text;
    Expression expected;
};

// GoogleTest finds PrintTo by argument-dependent lookup and uses it to show a parameter value, so
// a failing case is reported by its source text alone.
void PrintTo(const GrammarCase& c, std::ostream* os) { *os << c.text; }

// One fixture shared by the four suites below, all of which run its single test.
class Grammar : public ::testing::TestWithParam<GrammarCase> {};

// Both sides are compared through structural_text, so a mismatch prints the two trees as text.
TEST_P(Grammar, ParsesToTheCanonicalExpression) {
    const ParseResult result = parse_explicit(GetParam().text);
    // A parse error stops the case here, and describe shows the error instead of a meaningless
    // comparison.
    ASSERT_TRUE(std::holds_alternative<Expression>(result)) << describe(result);
    EXPECT_EQ(structural_text(std::get<Expression>(result)), structural_text(GetParam().expected));
}

// Rational results come out reduced, so "6/4" is expected as rational(3, 2).
Expression rational(long n, long d) { return ratio(n, d); }

// Shared operands for every table below; a, b and c are plain symbols, unlike the typed symbols
// built with typed().
const Expression a = sym("a"), b = sym("b"), c = sym("c"), x = sym("x"), y = sym("y");

// Sums fold constants and like terms: "x + y - x" leaves y. Arrows group left, so "a->b->c" nests
// the a, b pair first. Prefix minus binds looser than a power, so "-2^2" is -(2²) = -4, while
// "(-2)^2" is 4. A negation also takes the whole power, as in "¬a^b". Braces only group. \frac
// with a numeric denominator becomes a rational coefficient: x/2 is ½·x, 6/3 is 2. An argument
// list may end with one comma.
INSTANTIATE_TEST_SUITE_P(
    UpperLevelsAndLists, Grammar,
    ::testing::Values(
        // Differences are sums with (-1)·b, flattened by the sum simplifier.
        GrammarCase{"a-b-c", raw_add({a, neg(b), neg(c)})}, GrammarCase{"2 - 2", num(0)},
        GrammarCase{"x + y - x", y}, GrammarCase{"x + x", raw_mul({num(2), x})},
        GrammarCase{"a->b->c", fn("approaches", {fn("approaches", {a, b}), c})},
        GrammarCase{"a → b", fn("approaches", {a, b})}, GrammarCase{"a \\to b", fn("approaches", {a, b})},
        GrammarCase{"a \\rightarrow b", fn("approaches", {a, b})}, GrammarCase{"a ↦ b", fn("maps_to", {a, b})},
        GrammarCase{"a \\leftarrow b", fn("left_arrow", {a, b})}, GrammarCase{"a ← b", fn("left_arrow", {a, b})},
        GrammarCase{"a ↔ b", fn("bidirectional", {a, b})},
        GrammarCase{"a \\leftrightarrow b", fn("bidirectional", {a, b})},
        // A prefix minus applies to the whole power; unary minus is (-1)·a.
        GrammarCase{"-2^2", num(-4)}, GrammarCase{"-3", num(-3)}, GrammarCase{"--x", x},
        GrammarCase{"-x", neg(x)}, GrammarCase{"-x²", neg(raw_pow(x, num(2)))},
        GrammarCase{"-x^2 + 1", raw_add({num(1), neg(raw_pow(x, num(2)))})}, GrammarCase{"(-2)^2", num(4)},
        GrammarCase{"¬a^b", fn("not", {raw_pow(a, b)})}, GrammarCase{"a+-b", raw_add({a, neg(b)})},
        GrammarCase{"¬¬x", fn("not", {fn("not", {x})})}, GrammarCase{"\\lnot x", fn("not", {x})},
        GrammarCase{"x!", fn("factorial", {x})}, GrammarCase{"x!!", fn("double_factorial", {x})},
        GrammarCase{"-a!", neg(fn("factorial", {a}))}, GrammarCase{"a!^2", raw_pow(fn("factorial", {a}), num(2))},
        GrammarCase{"a \\pm b \\mp c", fn("minus_plus", {fn("plus_minus", {a, b}), c})},
        GrammarCase{"x ± 0", fn("plus_minus", {x, num(0)})}, GrammarCase{"x ∓ y", fn("minus_plus", {x, y})},
        GrammarCase{"|x - |y||", fn("abs", {raw_add({x, neg(fn("abs", {y}))})})},
        GrammarCase{"{x}", x}, GrammarCase{"{{x + 1}}", raw_add({num(1), x})}, GrammarCase{"((x))", x},
        GrammarCase{"-(2^2)", num(-4)}, GrammarCase{"(x)!", fn("factorial", {x})},
        GrammarCase{"(x!)!", fn("factorial", {fn("factorial", {x})})},
        GrammarCase{"\\frac{x}{2}", raw_mul({rational(1, 2), x})}, GrammarCase{"\\frac{6}{3}", num(2)},
        GrammarCase{"\\frac{x}{y}", raw_mul({x, raw_pow(y, num(-1))})},
        GrammarCase{"\\text{f}()", fn("f", {})}, GrammarCase{"\\text{f}(a,)", fn("f", {a})},
        GrammarCase{"\\text{f}(a, b, c)", fn("f", {a, b, c})}, GrammarCase{"\\text{f}(a, b,)", fn("f", {a, b})}));

// Every multiplication sign gives the same raw_mul, scalar factors are sorted ("y * x" equals
// x·y), and "x*x" merges into x². Division is multiplication by a power of -1. The circled, set
// and composition operators become named functions grouped from the left: "a ⊕ b ⊗ c" pairs a with
// b first, while "a + b ⊗ c" groups the ⊗ pair, so these operators bind tighter than +. Powers
// group from the right: "2^3^2" is 2⁹ = 512. In "x^2²" the superscript applies to the 2 first,
// giving x⁴.
INSTANTIATE_TEST_SUITE_P(
    ProductsAndPowers, Grammar,
    ::testing::Values(
        GrammarCase{"x * y", raw_mul({x, y})}, GrammarCase{"x × y", raw_mul({x, y})},
        GrammarCase{"x · y", raw_mul({x, y})}, GrammarCase{"x ⋅ y", raw_mul({x, y})},
        GrammarCase{"x ∗ y", raw_mul({x, y})}, GrammarCase{"x \\cdot y", raw_mul({x, y})},
        GrammarCase{"x \\times y", raw_mul({x, y})}, GrammarCase{"x \\ast y", raw_mul({x, y})},
        GrammarCase{"x \\star y", raw_mul({x, y})}, GrammarCase{"y * x", raw_mul({x, y})},
        GrammarCase{"2*3", num(6)}, GrammarCase{"x*x", raw_pow(x, num(2))},
        GrammarCase{"x / y", raw_mul({x, raw_pow(y, num(-1))})}, GrammarCase{"x ÷ y", raw_mul({x, raw_pow(y, num(-1))})},
        GrammarCase{"x \\div y", raw_mul({x, raw_pow(y, num(-1))})}, GrammarCase{"6/4", rational(3, 2)},
        GrammarCase{"a / b * c", raw_mul({a, c, raw_pow(b, num(-1))})},
        GrammarCase{"(x*y)^2", raw_mul({raw_pow(x, num(2)), raw_pow(y, num(2))})},
        GrammarCase{"x ∙ y", fn("dot_product", {x, y})}, GrammarCase{"x \\bullet y", fn("dot_product", {x, y})},
        GrammarCase{"x ∘ y", fn("compose", {x, y})}, GrammarCase{"x \\circ y", fn("compose", {x, y})},
        GrammarCase{"x \\bmod y", fn("mod", {x, y})}, GrammarCase{"2 ⊗ 3", fn("tensor_product", {num(2), num(3)})},
        GrammarCase{"x \\otimes y", fn("tensor_product", {x, y})}, GrammarCase{"x ⊕ y", fn("direct_sum", {x, y})},
        GrammarCase{"x ⊖ y", fn("symmetric_difference", {x, y})}, GrammarCase{"x ⊘ y", fn("oslash", {x, y})},
        GrammarCase{"x \\odot y", fn("odot", {x, y})}, GrammarCase{"x ∧ y", fn("wedge_product", {x, y})},
        GrammarCase{"x \\vee y", fn("join", {x, y})}, GrammarCase{"x \\cap y", fn("intersection", {x, y})},
        GrammarCase{"a ∪ b ∪ c", fn("union", {fn("union", {a, b}), c})},
        GrammarCase{"a ∩ b ∪ c", fn("union", {fn("intersection", {a, b}), c})},
        GrammarCase{"a ⊕ b ⊗ c", fn("tensor_product", {fn("direct_sum", {a, b}), c})},
        GrammarCase{"a + b ⊗ c", raw_add({a, fn("tensor_product", {b, c})})},
        GrammarCase{"x²", raw_pow(x, num(2))}, GrammarCase{"x^2", raw_pow(x, num(2))},
        GrammarCase{"xⁿ", raw_pow(x, sym("n"))}, GrammarCase{"yⁱ", raw_pow(y, sym("i"))},
        GrammarCase{"x⁰", num(1)}, GrammarCase{"x¹", x}, GrammarCase{"2³", num(8)},
        GrammarCase{"2^3^2", num(512)}, GrammarCase{"2^-1", rational(1, 2)}, GrammarCase{"a^-b", raw_pow(a, neg(b))},
        GrammarCase{"a^-b^c", raw_pow(a, neg(raw_pow(b, c)))}, GrammarCase{"a^¬b", raw_pow(a, fn("not", {b}))},
        GrammarCase{"a^b!", raw_pow(a, fn("factorial", {b}))}, GrammarCase{"x^2²", raw_pow(x, num(4))}));

// Integers that fit in 64 bits stay machine numbers, and larger ones become exact big integers.
// Leading zeros are dropped: 400 zeros and then a 1 give 1. Any fraction or exponent gives a
// float, which overflows to infinity and underflows to 0.0. "1e-310" is kept as a subnormal value.
// Each relation spelling maps to one RelationType. Arrows and ± bind tighter than a relation, and
// a parenthesised relation may be the side of another relation.
INSTANTIATE_TEST_SUITE_P(
    LiteralsAndRelations, Grammar,
    ::testing::Values(
        GrammarCase{"0", num(0)}, GrammarCase{"007", num(7)}, GrammarCase{"42", num(42)},
        GrammarCase{"1.0", flt(1.0)}, GrammarCase{"0.1", flt(0.1)},
        GrammarCase{"9223372036854775807", num(std::numeric_limits<std::int64_t>::max())},
        // Beyond 64 bits a literal stays exact.
        GrammarCase{"9223372036854775808", big("9223372036854775808")},
        GrammarCase{std::string(400, '9'), big(std::string(400, '9').c_str())},
        GrammarCase{std::string(400, '0') + "1", num(1)},
        GrammarCase{std::string(400, '9') + ".5", flt(std::numeric_limits<double>::infinity())},
        GrammarCase{"0." + std::string(400, '0') + "1", flt(0.0)},
        // Scientific notation: digits, an optional fraction, an exponent.
        GrammarCase{"1e5", flt(1e5)}, GrammarCase{"1.5E3", flt(1500.0)}, GrammarCase{"2.5e+10", flt(2.5e10)},
        GrammarCase{"6.626e-34", flt(6.626e-34)}, GrammarCase{"1e-310", flt(1e-310)},
        GrammarCase{"1e400", flt(std::numeric_limits<double>::infinity())}, GrammarCase{"1e-400", flt(0.0)},
        GrammarCase{"0.001e-330", flt(0.0)},
        GrammarCase{"0.001e400", flt(std::numeric_limits<double>::infinity())},
        GrammarCase{"1e99999999999999999999", flt(std::numeric_limits<double>::infinity())},
        GrammarCase{"2^1e1", raw_pow(num(2), flt(10.0))},
        GrammarCase{"x = y", relation(x, RelationType::Equal, y)},
        GrammarCase{"x == y", relation(x, RelationType::Equal, y)},
        GrammarCase{"x ≡ y", relation(x, RelationType::Equal, y)},
        GrammarCase{"x \\equiv y", relation(x, RelationType::Equal, y)},
        GrammarCase{"x != y", relation(x, RelationType::NotEqual, y)},
        GrammarCase{"x ≠ y", relation(x, RelationType::NotEqual, y)},
        GrammarCase{"x \\neq y", relation(x, RelationType::NotEqual, y)},
        GrammarCase{"x < y", relation(x, RelationType::Less, y)},
        GrammarCase{"x <= y", relation(x, RelationType::LessEqual, y)},
        GrammarCase{"x ≤ y", relation(x, RelationType::LessEqual, y)},
        GrammarCase{"x \\leq y", relation(x, RelationType::LessEqual, y)},
        GrammarCase{"x > y", relation(x, RelationType::Greater, y)},
        GrammarCase{"x >= y", relation(x, RelationType::GreaterEqual, y)},
        GrammarCase{"x ≥ y", relation(x, RelationType::GreaterEqual, y)},
        GrammarCase{"x \\geq y", relation(x, RelationType::GreaterEqual, y)},
        GrammarCase{"x ≈ y", relation(x, RelationType::Approximate, y)},
        GrammarCase{"x \\approx y", relation(x, RelationType::Approximate, y)},
        GrammarCase{"x ∼ y", relation(x, RelationType::Similar, y)},
        GrammarCase{"x \\sim y", relation(x, RelationType::Similar, y)},
        GrammarCase{"x ∝ y", relation(x, RelationType::Proportional, y)},
        GrammarCase{"x \\propto y", relation(x, RelationType::Proportional, y)},
        GrammarCase{"a ≅ b", relation(a, RelationType::Congruent, b)},
        GrammarCase{"1 = 1", relation(num(1), RelationType::Equal, num(1))},
        GrammarCase{"x = 1 -> 2", relation(x, RelationType::Equal, fn("approaches", {num(1), num(2)}))},
        GrammarCase{"x -> 0 = y", relation(fn("approaches", {x, num(0)}), RelationType::Equal, y)},
        GrammarCase{"a = b ± c", relation(a, RelationType::Equal, fn("plus_minus", {b, c}))},
        GrammarCase{"{a < b}", relation(a, RelationType::Less, b)},
        GrammarCase{"(a < b) < c", relation(relation(a, RelationType::Less, b), RelationType::Less, c)}));

// \text gives a plain name, and \mathcal or \mathbb prefix the letter. Followed by parentheses,
// the function name is lower-cased ("mathcal_l", "mathbb_r"); followed by braces, it keeps its
// case ("mathbb_R", "mathbb_HH"). \mathbb{H}{q}, \mathbf and \hat give typed symbols instead. The
// other accents wrap their argument, which may be any expression for \vec.
INSTANTIATE_TEST_SUITE_P(
    NamesAndDecorations, Grammar,
    ::testing::Values(
        GrammarCase{"x", x}, GrammarCase{"x_1", sym("x_1")}, GrammarCase{"alpha2", sym("alpha2")},
        GrammarCase{"\\text{velocity}", sym("velocity")},
        GrammarCase{"\\text{myfunc}(x, y)", fn("myfunc", {x, y})}, GrammarCase{"\\text{asin}(x)", fn("asin", {x})},
        GrammarCase{"\\mathcal{L}", sym("mathcal_L")}, GrammarCase{"\\mathcal{L}(f)", fn("mathcal_l", {sym("f")})},
        GrammarCase{"\\mathcal{F}()", fn("mathcal_f", {})}, GrammarCase{"\\mathbb{R}", sym("mathbb_R")},
        GrammarCase{"\\mathbb{R}(x)", fn("mathbb_r", {x})}, GrammarCase{"\\mathbb{R}{x}", fn("mathbb_R", {x})},
        GrammarCase{"\\mathbb{HH}{q}", fn("mathbb_HH", {sym("q")})},
        GrammarCase{"\\mathbb{H}{q}", typed("q", SymbolType::Quaternion)},
        GrammarCase{"\\mathbf{A}", typed("A", SymbolType::Matrix)},
        GrammarCase{"\\hat{p}", typed("p", SymbolType::Operator)},
        GrammarCase{"\\vec{2}", fn("vector", {num(2)})}, GrammarCase{"\\vec{a + b}", fn("vector", {raw_add({a, b})})},
        GrammarCase{"\\bar{z}", fn("bar", {sym("z")})}, GrammarCase{"\\overline{z}", fn("conjugate", {sym("z")})},
        GrammarCase{"\\tilde{z}", fn("tilde", {sym("z")})}, GrammarCase{"\\dot{z}", fn("dot", {sym("z")})},
        GrammarCase{"\\ddot{z}", fn("ddot", {sym("z")})}, GrammarCase{"\\underline{z}", fn("underline", {sym("z")})},
        // Non-scalar symbols keep the written order in a product.
        GrammarCase{"\\mathbf{B} * \\mathbf{A}",
                    raw_mul({typed("B", SymbolType::Matrix), typed("A", SymbolType::Matrix)})}));

// One rejected text and the start of its error message; matching only the start lets a case pin
// either the whole token or just its position.
struct RejectedCase {
    const char* text;
    // The start of the machine's error after the label.
    const char* error_start;
};

// Fixture for texts that must fail at the grammar stage.
class GrammarRejects : public ::testing::TestWithParam<RejectedCase> {};

// The error must be a SyntaxError, and its description must begin with the fixed label followed by
// error_start. For "x y", the offending token spans offsets 2 to 3, the y after the space.
TEST_P(GrammarRejects, WithASyntaxError) {
    const ParseResult result = parse_explicit(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<ParseError>(result)) << describe(result);
    EXPECT_EQ(std::get<ParseError>(result).kind(), ParseError::Kind::SyntaxError);
    const std::string prefix = "Syntax error: LR parser: " + std::string(GetParam().error_start);
    EXPECT_TRUE(describe(result).starts_with(prefix)) << describe(result);
}

// A number needs digits on both sides of its point and after its exponent sign. A relation may not
// chain, and a superscript may not be followed by another superscript or a caret. "\cong" fails in
// the lexer as an InvalidToken at offset 2, although ≅ is accepted. \mathbb{E} and \hat{e} are
// rejected, while \mathbb{R} and \hat{p} are accepted.
INSTANTIATE_TEST_SUITE_P(
    Texts, GrammarRejects,
    ::testing::Values(
        // No prefix plus; juxtaposition is no product without the pass.
        RejectedCase{"+x", "UnrecognizedToken { token: (0, Token(9, \"+\"), 1)"},
        RejectedCase{"x y", "UnrecognizedToken { token: (2, Token(2, \"y\"), 3)"},
        RejectedCase{"2x", "UnrecognizedToken { token: (1, Token(2, \"x\"), 2)"},
        RejectedCase{"|x||y|", "UnrecognizedToken { token: (3, Token("},
        RejectedCase{"a = b = c", "UnrecognizedToken { token: (6, Token("},
        RejectedCase{"x²^3", "UnrecognizedToken { token: (3, Token("},
        RejectedCase{"x²³", "UnrecognizedToken { token: (3, Token("},
        RejectedCase{"x^²", "UnrecognizedToken { token: (2, Token("},
        RejectedCase{"1.", "UnrecognizedToken { token: (1, Token("},
        RejectedCase{".5", "UnrecognizedToken { token: (0, Token("},
        RejectedCase{"1e", "UnrecognizedToken { token: (1, Token("},
        RejectedCase{"1e+", "UnrecognizedToken { token: (1, Token("},
        RejectedCase{"1.e5", "UnrecognizedToken { token: (1, Token(13, \".\"), 2)"},
        RejectedCase{"a \\cong b", "InvalidToken { location: 2 }"},
        RejectedCase{"a ⊞ b", "UnrecognizedToken { token: (2, Token("},
        // A trailing comma is allowed, a leading or doubled one is not.
        RejectedCase{"\\text{f}(,)", "UnrecognizedToken { token: (9, Token(10, \",\"), 10)"},
        RejectedCase{"\\text{f}(a,,b)", "UnrecognizedToken { token: (11, Token(10, \",\"), 12)"},
        // Only an identifier fits where a name is asked for.
        RejectedCase{"\\text{a b}", "UnrecognizedToken { token: (8, Token(2, \"b\"), 9)"},
        RejectedCase{"\\mathbf{2}", "UnrecognizedToken { token: (8, Token(0, \"2\"), 9)"},
        RejectedCase{"\\hat{2}", "UnrecognizedToken { token: (5, Token(0, \"2\"), 6)"},
        RejectedCase{"\\mathbb{E}", "UnrecognizedToken { token: (8, Token("},
        RejectedCase{"\\hat{e}", "UnrecognizedToken { token: (5, Token("}));

// After a bad comma, the list offers its closing bracket but not another comma.
TEST(GrammarArgumentLists, ABadCommaExpectsTheCloserNotAComma) {
    // Covers the \text call, a plain name call and a \sin call, with both a leading and a doubled
    // comma.
    for (const char* text : {"\\text{f}(,)", "\\text{f}(a,,b)", "f(,)", "f(a,,b)", "\\sin(a,,b)"}) {
        const std::string error = describe(parse_explicit(text));
        // The expected terminals appear in the description as quoted names, so plain substring
        // searches are enough.
        EXPECT_NE(error.find("\"RPAREN\""), std::string::npos) << error;
        EXPECT_EQ(error.find("\"COMMA\""), std::string::npos) << error;
    }
}

// std::get throws if a parse fails, which fails this test as well. Typed symbols must not compare
// equal to the plain symbol with the same letter.
TEST(GrammarNames, ABoldLetterIsNotTheScalar) {
    EXPECT_NE(std::get<Expression>(parse_explicit("\\mathbf{x}")), x);
    // \mathbb{R} is named mathbb_R, so it differs from \text{R}.
    EXPECT_NE(std::get<Expression>(parse_explicit("\\mathbb{R}")), std::get<Expression>(parse_explicit("\\text{R}")));
}

// With the implicit-multiplication pass, short lower-case names are split
// into factors before the grammar sees them, except where a name is asked for.
TEST(GrammarWithImplicitMultiplication, SplitsShortNamesOutsideNamePositions) {
    // With the pass on, "ab" becomes a·b. The name inside \text and the subscript in x_ab stay
    // whole, and the space in "2x y" counts as a product too. A successful result is described by
    // its structural text, so both sides are plain strings.
    EXPECT_EQ(describe(Parser::parse("ab", ParserConfig{true})), structural_text(raw_mul({a, b})));
    EXPECT_EQ(describe(Parser::parse("\\text{ab}", ParserConfig{true})), structural_text(sym("ab")));
    EXPECT_EQ(describe(Parser::parse("x_ab", ParserConfig{true})), structural_text(sym("x_ab")));
    EXPECT_EQ(describe(Parser::parse("2x y", ParserConfig{true})), structural_text(raw_mul({num(2), x, y})));
}

}  // namespace
}  // namespace zentrope
