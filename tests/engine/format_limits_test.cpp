/*
 * Pins the limits every formatter enforces: nesting may reach depth 1000 and lists may hold 10000
 * terms, and one more gives a RecursionLimitExceeded or TooManyTerms error. The shared checks run
 * once per entry of kFormatters through a parameterised fixture. message() reduces each result to
 * its display text or "ok", so only the outcome is compared. Further tests cover where LaTeX,
 * simple and Wolfram output differ, which of two errors in one tree is met first, and the display
 * and structural text of each FormattingError variant and of OutputFormat.
 */
#include <gtest/gtest.h>

#include <functional>

#include "formatter/formatting_error.hpp"
#include "formatter/latex/expressions.hpp"
#include "formatter/simple.hpp"
#include "formatter/wolfram.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// The three formatters under one signature, so every limit is checked
// against each.
struct Formatter {
    // Used only to name each instantiated test, for example with the suffix "latex".
    const char* name;
    // Each lambda wraps a free function so that all three share this one std::function type.
    std::function<FormatResult(const Expression&)> render;
};

const Formatter kFormatters[] = {
    {"latex", [](const Expression& e) { return to_latex(e); }},
    {"simple", [](const Expression& e) { return to_simple(e); }},
    {"wolfram", [](const Expression& e) { return to_wolfram(e); }},
};

// Returns the error's display message, or "ok" for any successful string; these checks never look
// at the rendered content.
std::string message(const FormatResult& result) {
    if (auto* error = std::get_if<FormattingError>(&result)) return error->fmt_display();
    return "ok";
}

// x^(x^(...^x)) with the innermost x at `depth`.
Expression power_tower(int depth) {
    Expression e = sym("x");
    // The new plain x becomes the base and the previous tower the exponent, so the tree deepens
    // along exponents; depth 2 gives x^(x^x).
    for (int i = 0; i < depth; ++i) e = raw_pow(sym("x"), std::move(e));
    return e;
}

Expression calls(int depth) {
    Expression e = sym("x");
    // Each pass wraps the previous expression as the single argument of f, so depth 2 gives
    // f(f(x)).
    for (int i = 0; i < depth; ++i) e = fn("f", {std::move(e)});
    return e;
}

// The symbols are all x because only the list length matters; a count of 0 gives an empty list.
ExprList symbols(std::size_t count) { return ExprList(count, sym("x")); }

class FormatterLimits : public ::testing::TestWithParam<Formatter> {};

TEST_P(FormatterLimits, DepthThousandRendersAndOneMoreFails) {
    // A tower of 1000 powers puts its innermost x at depth 1000, the last level allowed.
    EXPECT_EQ(message(GetParam().render(power_tower(1000))), "ok");
    EXPECT_EQ(message(GetParam().render(power_tower(1001))), "Recursion limit exceeded: 1001 > 1000");
    // Far deeper trees fail the same way instead of exhausting the stack.
    EXPECT_EQ(message(GetParam().render(power_tower(20000))), "Recursion limit exceeded: 1001 > 1000");
}

// Sums, products and function arguments share the 10000-term limit and report the list length;
// exactly 10000 is still accepted.
TEST_P(FormatterLimits, ListsOfTenThousandRenderAndOneMoreFails) {
    EXPECT_EQ(message(GetParam().render(Expression::make_add(symbols(10000)))), "ok");
    EXPECT_EQ(message(GetParam().render(Expression::make_add(symbols(10001)))), "Too many terms: 10001 > 10000");
    EXPECT_EQ(message(GetParam().render(Expression::make_mul(symbols(10001)))), "Too many terms: 10001 > 10000");
    EXPECT_EQ(message(GetParam().render(Expression::function("f", symbols(10001)))),
              "Too many terms: 10001 > 10000");
    // Not limited: method-call arguments.
    EXPECT_EQ(message(GetParam().render(Expression::method_call(sym("A"), "f", symbols(10001)))), "ok");
}

// The entry count is rows times columns: 100 rows of 100 give exactly 10000, while an identity of
// size 1000000 reports 1000000 × 1000000 = 10^12.
TEST_P(FormatterLimits, MatricesCountTheirEntriesBeforeReadingAny) {
    EXPECT_EQ(message(GetParam().render(Expression::matrix(MatrixData{std::vector<ExprList>(100, symbols(100))}))),
              "ok");
    EXPECT_EQ(message(GetParam().render(Expression::matrix(MatrixData{{symbols(10001)}}))),
              "Too many terms: 10001 > 10000");
    // Small values with a huge shape fail at once, without a walk over the entries.
    EXPECT_EQ(message(GetParam().render(Expression::matrix(IdentityMatrixData{1'000'000}))),
              "Too many terms: 1000000000000 > 10000");
    // The matrix is nested inside a sum and still fails. UINT64_MAX × 3 overflows, and the
    // expected count is UINT64_MAX itself rather than a wrapped product, so the count stops at the
    // largest 64-bit value.
    EXPECT_EQ(message(GetParam().render(raw_add({sym("x"), Expression::matrix(ZeroMatrixData{UINT64_MAX, 3})}))),
              "Too many terms: 18446744073709551615 > 10000");
    // Rows without entries are still written, one place each.
    EXPECT_EQ(message(GetParam().render(Expression::matrix(ZeroMatrixData{10000, 0}))), "ok");
    // 10000 empty rows reach the limit exactly; UINT64_MAX of them report that many.
    EXPECT_EQ(message(GetParam().render(Expression::matrix(ZeroMatrixData{UINT64_MAX, 0}))),
              "Too many terms: 18446744073709551615 > 10000");
}

// The first operand is a 2000-level tower that would fail the depth check if it were formatted.
// Getting the width error therefore shows the count is checked before any operand.
TEST_P(FormatterLimits, LongListFailsBeforeAnyOperandIsFormatted) {
    ExprList terms = symbols(10001);
    terms[0] = power_tower(2000);
    EXPECT_EQ(message(GetParam().render(Expression::make_add(std::move(terms)))), "Too many terms: 10001 > 10000");
}

// Each tree holds one depth failure and one width failure. Whichever operand the formatter reaches
// first decides the message, which pins the visiting order of each compound node.
TEST_P(FormatterLimits, FirstErrorInFormattingOrderWins) {
    const Expression too_deep = power_tower(1500);
    const Expression too_wide = Expression::function("f", symbols(10001));
    const std::string depth = "Recursion limit exceeded: 1001 > 1000";
    const std::string width = "Too many terms: 10001 > 10000";
    auto render = [&](const Expression& e) { return message(GetParam().render(e)); };
    EXPECT_EQ(render(raw_add({too_deep, too_wide})), depth);
    EXPECT_EQ(render(raw_add({too_wide, too_deep})), width);
    EXPECT_EQ(render(raw_mul({too_wide, raw_pow(too_deep, num(-1))})), width);  // numerator first
    EXPECT_EQ(render(raw_pow(too_deep, too_wide)), depth);                       // base first
    // Relations start on the left side, intervals on the lower end and complex values on the real
    // part.
    EXPECT_EQ(render(Expression::relation(too_wide, too_deep, RelationType::Less)), width);
    EXPECT_EQ(render(Expression::interval(too_deep, too_wide, true, true)), depth);
    EXPECT_EQ(render(Expression::complex(too_wide, too_deep)), width);
}

INSTANTIATE_TEST_SUITE_P(All, FormatterLimits, ::testing::ValuesIn(kFormatters),
                         [](const auto& info) { return std::string(info.param.name); });

// LaTeX still renders a set of 10001 elements, while simple and Wolfram text allow 10000 and
// reject one more.
TEST(FormatterLimitsPerFormatter, SetsAreLimitedExceptInLatex) {
    EXPECT_EQ(message(to_latex(Expression::make_set(symbols(10001)))), "ok");
    // Both names decay to function pointers of one type, so the braced list forms an
    // initializer_list to loop over.
    for (auto render : {to_simple, to_wolfram}) {
        EXPECT_EQ(message(render(Expression::make_set(symbols(10000)))), "ok");
        EXPECT_EQ(message(render(Expression::make_set(symbols(10001)))), "Too many terms: 10001 > 10000");
    }
}

// calls(500) puts its x at depth 1000, so each LaTeX call spends two levels. A g() reached after
// 1000 powers then needs level 1001 in LaTeX, while simple and Wolfram output accept it.
TEST(FormatterLimitsPerFormatter, LatexCallsUseTwoLevelsEach) {
    // A symbol at depth 1000 renders, but a call there is one level too deep.
    EXPECT_EQ(message(to_latex(calls(500))), "ok");  // innermost x at depth 1000
    EXPECT_EQ(message(to_latex(calls(501))), "Recursion limit exceeded: 1001 > 1000");
    Expression call_at_1000 = fn("g", {});
    for (int i = 0; i < 1000; ++i) call_at_1000 = raw_pow(sym("x"), std::move(call_at_1000));
    EXPECT_EQ(message(to_latex(call_at_1000)), "Recursion limit exceeded: 1001 > 1000");
    EXPECT_EQ(message(to_simple(call_at_1000)), "ok");
    EXPECT_EQ(message(to_wolfram(call_at_1000)), "ok");  // no arguments to go deeper
    // The function-power form fails exactly where the call on its own would.
    Expression sin_power = raw_pow(fn("sin", {sym("x")}), num(2));
    // Only 998 wrapping powers here, against 1000 for g(), yet LaTeX gives the same error.
    for (int i = 0; i < 998; ++i) sin_power = raw_pow(sym("x"), std::move(sin_power));
    EXPECT_EQ(message(to_latex(sin_power)), "Recursion limit exceeded: 1001 > 1000");
    // Simple text spends one level per call, so it takes twice as many nested calls as LaTeX.
    EXPECT_EQ(message(to_simple(calls(1000))), "ok");
    EXPECT_EQ(message(to_simple(calls(1001))), "Recursion limit exceeded: 1001 > 1000");
}

// The last argument is the depth already used. Starting at 1000, a bare symbol still renders;
// starting at 1001, even a symbol fails.
TEST(FormatterLimitsPerFormatter, DepthCountsFromTheGivenStart) {
    FormatResult at_limit = to_simple_with_depth(sym("x"), SimpleContext{}, 1000);
    EXPECT_EQ(std::get<std::string>(at_limit), "x");
    FormatResult beyond = to_latex_with_depth(sym("x"), LaTeXContext{}, 1001);
    // fmt_debug gives the structural form with field names, not the sentence that fmt_display
    // gives.
    EXPECT_EQ(std::get<FormattingError>(beyond).fmt_debug(), "RecursionLimitExceeded { depth: 1001, limit: 1000 }");
}

// One expected pair of texts per FormattingError variant; label names the test instance.
struct ErrorTextCase {
    const char* label;
    FormattingError error;
    // Expected fmt_display output.
    std::string display;
    // Expected fmt_debug output.
    std::string debug;
};

class FormattingErrorText : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(FormattingErrorText, MessageAndStructuralText) {
    EXPECT_EQ(GetParam().error.fmt_display(), GetParam().display);
    EXPECT_EQ(GetParam().error.fmt_debug(), GetParam().debug);
}

// One case per variant. The structural text quotes string fields and escapes their inner quotes,
// as invalid_construct shows, while the display text keeps them raw. A variant without fields
// prints its bare name.
INSTANTIATE_TEST_SUITE_P(
    EveryVariant, FormattingErrorText,
    ::testing::Values(
        ErrorTextCase{"recursion", FormattingError::RecursionLimitExceeded{1001, 1000},
                      "Recursion limit exceeded: 1001 > 1000", "RecursionLimitExceeded { depth: 1001, limit: 1000 }"},
        ErrorTextCase{"unsupported", FormattingError::UnsupportedExpression{"Matrix", OutputFormat::Json},
                      "Unsupported expression type 'Matrix' for format Json",
                      "UnsupportedExpression { expr_type: \"Matrix\", target_format: Json }"},
        ErrorTextCase{"too_many_terms", FormattingError::TooManyTerms{10001, 10000}, "Too many terms: 10001 > 10000",
                      "TooManyTerms { count: 10001, limit: 10000 }"},
        ErrorTextCase{"invalid_construct", FormattingError::InvalidMathConstruct{"a \"b\""},
                      "Invalid mathematical construct: a \"b\"", "InvalidMathConstruct { reason: \"a \\\"b\\\"\" }"},
        ErrorTextCase{"memory", FormattingError::MemoryLimitExceeded{}, "Memory limit exceeded during formatting",
                      "MemoryLimitExceeded"},
        ErrorTextCase{"serialization", FormattingError::SerializationError{"bad"}, "Serialization error: bad",
                      "SerializationError { message: \"bad\" }"}),
    [](const auto& info) { return std::string(info.param.label); });

// Each OutputFormat displays as its enumerator name, including the capitalisation of LaTeX.
TEST(OutputFormatText, IsTheVariantName) {
    EXPECT_EQ(fmt_display(OutputFormat::LaTeX), "LaTeX");
    EXPECT_EQ(fmt_display(OutputFormat::Wolfram), "Wolfram");
    EXPECT_EQ(fmt_display(OutputFormat::Simple), "Simple");
    EXPECT_EQ(fmt_display(OutputFormat::Human), "Human");
    EXPECT_EQ(fmt_display(OutputFormat::Json), "Json");
    EXPECT_EQ(fmt_display(OutputFormat::Markdown), "Markdown");
}

}  // namespace
}  // namespace zentrope
