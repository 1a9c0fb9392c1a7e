/*
 * Tests that expressions render as Wolfram-language text. A parameterized suite compares built
 * expressions with expected strings for numbers, arithmetic, calls and records, and loops check
 * the head of every constant and relation. Limit tests check the depth and width errors, and which
 * error is reported when both could occur. A seeded random corpus checks that the printed text
 * parses back to the same expression. The wolfram helper turns a FormatResult into one string, so
 * an expected text and an expected error are compared the same way.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/expression/structural_text.hpp"
#include "formatter/wolfram.hpp"
#include "parser/parser.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// An error becomes "error: " followed by its display text, so a case that expects text fails with
// the message shown instead of throwing from std::get.
std::string wolfram(const Expression& e) {
    FormatResult result = to_wolfram(e);
    if (auto* error = std::get_if<FormattingError>(&result)) return "error: " + error->fmt_display();
    return std::get<std::string>(result);
}

// label names the generated test through the lambda passed to each INSTANTIATE_TEST_SUITE_P, so it
// must be unique within a suite and use only letters, digits and underscores.
struct WolframCase {
    const char* label;
    Expression expression;
    const char* text;
};

class WolframText : public ::testing::TestWithParam<WolframCase> {};

TEST_P(WolframText, Renders) { EXPECT_EQ(wolfram(GetParam().expression), GetParam().text); }

const Expression x = sym("x"), y = sym("y"), z = sym("z");

// One overload per calculus variant, so each case can pass the variant directly and get it wrapped
// into an Expression.
Expression calculus(CalculusData::Derivative d) { return Expression::calculus({std::move(d)}); }
Expression calculus(CalculusData::Integral i) { return Expression::calculus({std::move(i)}); }
Expression calculus(CalculusData::Limit l) { return Expression::calculus({std::move(l)}); }
Expression calculus(CalculusData::Sum s) { return Expression::calculus({std::move(s)}); }
Expression calculus(CalculusData::Product p) { return Expression::calculus({std::move(p)}); }

// Rationals print as Times[n, Power[d, -1]], and ratio(4, 1) collapses to the integer 4. Floats
// are written in positional notation: 1e-7 prints as 0.0000001 and 1e20 prints all its digits
// followed by ".0". NaN prints as Undefined.
INSTANTIATE_TEST_SUITE_P(
    Numbers, WolframText,
    ::testing::Values(WolframCase{"integer", num(-3), "-3"},
                      WolframCase{"big_integer", big("123456789012345678901234567890"),
                                  "123456789012345678901234567890"},
                      WolframCase{"whole_float", flt(2.0), "2.0"},
                      WolframCase{"large_whole_float", flt(1e20), "100000000000000000000.0"}, WolframCase{"float", flt(0.1), "0.1"},
                      WolframCase{"small_float", flt(1e-7), "0.0000001"}, WolframCase{"nan", flt(NAN), "Undefined"},
                      WolframCase{"infinite", flt(INFINITY), "Infinity"},
                      WolframCase{"minus_infinite", flt(-INFINITY), "-Infinity"},
                      WolframCase{"half", ratio(1, 2), "Times[1, Power[2, -1]]"},
                      WolframCase{"negative_half", ratio(-1, 2), "Times[-1, Power[2, -1]]"},
                      WolframCase{"over_one", ratio(4, 1), "4"}),
    [](const auto& info) { return std::string(info.param.label); });

// raw_add, raw_mul and raw_pow build nodes without simplifying, so the formatter sees these exact
// shapes. Subtract appears only for two terms whose second is a negation, whether by integer or by
// float -1.0. With three terms, or with the negation first, the output stays Plus with Times[-1,
// ...]. One operand prints bare, and none prints the empty head.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, WolframText,
    ::testing::Values(
        WolframCase{"sum", raw_add({x, y}), "Plus[x, y]"},
        WolframCase{"difference", raw_add({x, neg(y)}), "Subtract[x, y]"},
        WolframCase{"float_minus_one_negates", raw_add({x, raw_mul({flt(-1.0), y})}), "Subtract[x, y]"},
        WolframCase{"three_terms", raw_add({x, y, neg(z)}), "Plus[x, y, Times[-1, z]]"},
        WolframCase{"negation_first", raw_add({neg(y), x}), "Plus[Times[-1, y], x]"},
        WolframCase{"one_term", raw_add({x}), "x"}, WolframCase{"no_terms", raw_add({}), "Plus[]"},
        WolframCase{"product", raw_mul({num(2), x}), "Times[2, x]"},
        WolframCase{"quotient", quotient(x, y), "Divide[x, y]"},
        WolframCase{"three_factor_quotient", raw_mul({num(2), x, raw_pow(y, num(-1))}),
                    "Times[2, x, Power[y, -1]]"},
        WolframCase{"one_factor", raw_mul({x}), "x"}, WolframCase{"no_factors", raw_mul({}), "Times[]"},
        WolframCase{"power", raw_pow(x, num(2)), "Power[x, 2]"},
        WolframCase{"root", raw_pow(x, ratio(1, 2)), "Power[x, Times[1, Power[2, -1]]]"},
        WolframCase{"reciprocal", raw_pow(x, num(-1)), "Power[x, -1]"}),
    [](const auto& info) { return std::string(info.param.label); });

// Names with a Wolfram head print under that head. Registered names without a head, evaluator-only
// names and unknown names keep their own lowercase text. For logs, one-argument ln prints as
// Log[x], one-argument log as Log[10, x], and log(x, b) as Log[b, x] with the base first. Any
// other argument count falls back to the plain name.
INSTANTIATE_TEST_SUITE_P(
    Calls, WolframText,
    ::testing::Values(
        WolframCase{"registry_head", fn("sin", {x}), "Sin[x]"},
        WolframCase{"special_head", fn("zeta", {x}), "Zeta[x]"},
        WolframCase{"two_arguments", fn("beta", {x, y}), "Beta[x, y]"},
        WolframCase{"registered_without_head", fn("bessel_j", {num(0), x}), "bessel_j[0, x]"},
        WolframCase{"polynomial_family", fn("legendre_p", {sym("n"), x}), "legendre_p[n, x]"},
        WolframCase{"evaluator_name", fn("isprime", {num(7)}), "isprime[7]"},
        WolframCase{"unregistered", fn("f", {x}), "f[x]"}, WolframCase{"no_arguments", fn("f", {}), "f[]"},
        WolframCase{"head_without_arguments", fn("sin", {}), "Sin[]"},
        WolframCase{"failure_value", Expression::undefined(), "Undefined[]"},
        WolframCase{"nested", fn("sqrt", {fn("arcsin", {x})}), "Sqrt[ArcSin[x]]"},
        // Logarithms as the Wolfram language reads them.
        WolframCase{"natural_log", fn("ln", {x}), "Log[x]"},
        WolframCase{"decimal_log", fn("log", {x}), "Log[10, x]"},
        WolframCase{"log_to_base", fn("log", {x, num(2)}), "Log[2, x]"},
        WolframCase{"log10", fn("log10", {x}), "log10[x]"},
        WolframCase{"ln_of_two", fn("ln", {x, y}), "ln[x, y]"},
        WolframCase{"log_of_three", fn("log", {x, y, z}), "log[x, y, z]"},
        WolframCase{"ln_alone", fn("ln", {}), "ln[]"}),
    [](const auto& info) { return std::string(info.param.label); });

// Each pair is (condition, value). The optional default is printed paired with True.
PiecewiseData pieces(std::vector<std::pair<Expression, Expression>> list, std::optional<Expression> otherwise) {
    return PiecewiseData{std::move(list), std::move(otherwise)};
}

// Matrices print as nested lists, and an identity or zero matrix is expanded: ZeroMatrixData{2, 0}
// gives two empty rows. The interval's open and closed flags and the limit's direction do not
// appear in the text. Piecewise prints the list of values first, then the list of conditions.
INSTANTIATE_TEST_SUITE_P(
    Records, WolframText,
    ::testing::Values(
        WolframCase{"pi", constant(MathConstant::Pi), "Pi"},
        WolframCase{"negative_infinity", constant(MathConstant::NegativeInfinity), "-Infinity"},
        WolframCase{"tribonacci", constant(MathConstant::TribonacciConstant), "TribonacciConstant"},
        WolframCase{"set", Expression::make_set({num(1), num(2)}), "{1, 2}"},
        WolframCase{"empty_set", Expression::make_set({}), "{}"},
        WolframCase{"complex", Expression::complex(num(3), num(4)), "Complex[3, 4]"},
        WolframCase{"matrix", Expression::matrix(MatrixData{{{x, y}}}), "{{x, y}}"},
        WolframCase{"identity", Expression::matrix(IdentityMatrixData{2}), "{{1, 0}, {0, 1}}"},
        WolframCase{"empty_rows", Expression::matrix(ZeroMatrixData{2, 0}), "{{}, {}}"},
        WolframCase{"no_rows", Expression::matrix(MatrixData{}), "{}"},
        WolframCase{"interval", Expression::interval(num(0), num(1), true, false), "Interval[{0, 1}]"},
        WolframCase{"less_equal", relation(x, RelationType::LessEqual, num(1)), "LessEqual[x, 1]"},
        WolframCase{"not_equal", relation(x, RelationType::NotEqual, y), "Unequal[x, y]"},
        WolframCase{"approximate", relation(sym("a"), RelationType::Approximate, sym("b")), "TildeEqual[a, b]"},
        WolframCase{"similar", relation(x, RelationType::Similar, y), "Tilde[x, y]"},
        WolframCase{"congruent", relation(x, RelationType::Congruent, y), "Congruent[x, y]"},
        WolframCase{"piecewise", Expression::piecewise(pieces({{relation(x, RelationType::Greater, num(0)), num(1)}}, num(0))),
                    "Piecewise[{1, 0}, {Greater[x, 0], True}]"},
        WolframCase{"piecewise_without_default",
                    Expression::piecewise(pieces({{relation(x, RelationType::Less, num(0)), neg(x)},
                                                  {relation(x, RelationType::GreaterEqual, num(0)), x}},
                                                 std::nullopt)),
                    "Piecewise[{Times[-1, x], x}, {Less[x, 0], GreaterEqual[x, 0]}]"},
        WolframCase{"piecewise_only_default", Expression::piecewise(pieces({}, x)), "Piecewise[{x}, {True}]"},
        WolframCase{"derivative", calculus(CalculusData::Derivative{fn("f", {x}), Symbol::new_("x"), 1}),
                    "D[f[x], x]"},
        WolframCase{"second_derivative", calculus(CalculusData::Derivative{sym("f"), Symbol::new_("x"), 2}),
                    "D[f, {x, 2}]"},
        WolframCase{"integral", calculus(CalculusData::Integral{sym("f"), Symbol::new_("x"), std::nullopt}),
                    "Integrate[f, x]"},
        WolframCase{"definite_integral",
                    calculus(CalculusData::Integral{sym("f"), Symbol::new_("x"), std::pair{num(0), num(1)}}),
                    "Integrate[f, {x, 0, 1}]"},
        WolframCase{"limit",
                    calculus(CalculusData::Limit{sym("f"), Symbol::new_("x"), num(0), LimitDirection::Left}),
                    "Limit[f, x -> 0]"},
        WolframCase{"sum", calculus(CalculusData::Sum{sym("f"), Symbol::new_("i"), num(1), sym("n")}),
                    "Sum[f, {i, 1, n}]"},
        WolframCase{"product", calculus(CalculusData::Product{sym("f"), Symbol::new_("i"), num(1), sym("n")}),
                    "Product[f, {i, 1, n}]"},
        WolframCase{"method_call", Expression::method_call(sym("A"), "f", {x, num(1)}), "A.f[x, 1]"},
        WolframCase{"method_call_no_arguments", Expression::method_call(sym("A"), "det", {}), "A.det[]"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(WolframConstants, AreTheLanguageSymbols) {
    const char* names[] = {"Pi",        "E",           "I",          "Infinity",          "-Infinity",
                           "Undefined", "GoldenRatio", "EulerGamma", "TribonacciConstant"};
    // The loop assumes MathConstant's first nine enumerators are in the order of names. Adding a
    // constant means updating both the array and the count.
    for (int c = 0; c < 9; ++c) EXPECT_EQ(wolfram(constant(static_cast<MathConstant>(c))), names[c]);
}

TEST(WolframRelations, HaveTheirHeads) {
    const char* heads[] = {"Equal",        "Unequal",    "Less",  "LessEqual",    "Greater",
                           "GreaterEqual", "TildeEqual", "Tilde", "Proportional", "Congruent"};
    // The loop assumes RelationType enumerators 0 to 9 follow the order of heads.
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(wolfram(relation(x, static_cast<RelationType>(r), y)), std::string(heads[r]) + "[x, y]");
}

// ---- limits and the order in which errors are met ----

Expression calls(int depth) {
    Expression e = x;
    // Each wrap adds one call around the previous expression. The test below shows that a call's
    // arguments sit two levels below it, so calls(n) puts x at depth 2n.
    for (int i = 0; i < depth; ++i) e = fn("f", {std::move(e)});
    return e;
}

TEST(WolframLimits, CallArgumentsSitTwoLevelsDown) {
    // 500 calls put x at depth 1000, which is still allowed, so the limit check is depth greater
    // than 1000.
    EXPECT_EQ(wolfram(calls(500)).substr(0, 2), "f[");  // innermost x at depth 1000
    // One more call puts x at 1002, and the error reports that depth.
    EXPECT_EQ(wolfram(calls(501)), "error: Recursion limit exceeded: 1002 > 1000");
    // A method call's object is one level down: x, 1001 levels deep, fails itself.
    EXPECT_EQ(wolfram(Expression::method_call(calls(500), "m", {})), "error: Recursion limit exceeded: 1001 > 1000");
    // Starting the count at 1001 makes even a bare symbol fail. fmt_debug shows the same error as
    // named fields.
    const FormatResult beyond = to_wolfram_with_depth(x, WolframContext{}, 1001);
    EXPECT_EQ(std::get<FormattingError>(beyond).fmt_debug(), "RecursionLimitExceeded { depth: 1001, limit: 1000 }");
}

TEST(WolframLimits, FirstErrorInFormattingOrderWins) {
    Expression too_deep = x;
    // 1500 nested powers, far past the limit. The error still says 1001, the first level past the
    // limit, not the full nesting depth.
    for (int i = 0; i < 1500; ++i) too_deep = raw_pow(x, std::move(too_deep));
    // 10001 elements, one over the 10000-term limit.
    const Expression too_wide = Expression::make_set(ExprList(10001, x));
    const std::string depth = "error: Recursion limit exceeded: 1001 > 1000";
    const std::string width = "error: Too many terms: 10001 > 10000";
    // Piecewise: each condition before its value, although values print first.
    EXPECT_EQ(wolfram(Expression::piecewise(pieces({{too_wide, too_deep}}, std::nullopt))), width);
    // Here the value too_wide is checked before the default too_deep, even though both are printed
    // after the conditions.
    EXPECT_EQ(wolfram(Expression::piecewise(pieces({{x, too_wide}}, too_deep))), width);
    // Log to a base: the value first, although the base prints first.
    EXPECT_EQ(wolfram(fn("log", {too_deep, too_wide})), depth);
    // Swapping the arguments makes the width error win, confirming that the argument order and not
    // the kind of error decides.
    EXPECT_EQ(wolfram(fn("log", {too_wide, too_deep})), width);
    // In Subtract the first term is checked first.
    EXPECT_EQ(wolfram(raw_add({too_wide, neg(too_deep)})), width);
    // In Divide the numerator is checked first.
    EXPECT_EQ(wolfram(quotient(too_deep, too_wide)), depth);
    // A limit's body is checked before its point.
    EXPECT_EQ(wolfram(calculus(CalculusData::Limit{too_wide, Symbol::new_("x"), too_deep, LimitDirection::Both})),
              width);
    // A method call's object is checked before its arguments.
    EXPECT_EQ(wolfram(Expression::method_call(too_deep, "m", {too_wide})), depth);
}

// ---- round trip through the parser ----

// Canonical expressions in the part of the notation the grammar reads back:
// sums, differences, products, quotients and powers (Plus, Subtract, Times,
// Divide, Power), integers and fractions, symbols, the constants, complex
// values and calls whose heads the grammar maps to the same names, the
// failure value undefined() among them.  Logarithms are ln(x) (Log[x]),
// log(x) (Log[10, x]) and log(x, b) (Log[b, x]).
class WolframCorpus {
public:
    // The standard fixes mt19937's sequence for a given seed, so the corpus is the same on every
    // run.
    explicit WolframCorpus(unsigned seed) : rng_(seed) {}

    // Uses the canonical constructors rather than the raw ones, so the expected expressions are
    // already in the form the parser produces.
    Expression next(int depth) {
        // Because || short-circuits, pick(3) consumes a random number only when depth is nonzero.
        // Reordering the test would change the whole corpus.
        if (depth == 0 || pick(3) == 0) return leaf();
        switch (pick(7)) {
            case 0: return Expression::add({next(depth - 1), next(depth - 1)});
            // Builds a difference as a sum with a -1 factor, so the text can include Subtract.
            case 1: return Expression::add({next(depth - 1), Expression::mul({num(-1), next(depth - 1)})});
            case 2: return Expression::mul({next(depth - 1), next(depth - 1)});
            case 3: return Expression::div(next(depth - 1), next(depth - 1));
            case 4: return Expression::pow(next(depth - 1), next(depth - 1));
            case 5: return Expression::complex(next(depth - 1), next(depth - 1));
            default: return call(depth);
        }
    }

private:
    std::mt19937 rng_;

    // Returns a value from 0 to n-1. n must be positive, because n = 0 divides by zero.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    Expression leaf() {
        static const char* names[] = {"x", "y", "z", "a", "b", "theta"};
        switch (pick(6)) {
            // Integers from -10 to 10.
            case 0: return num(pick(21) - 10);
            // Numerator from -10 to 10 and denominator from 1 to 9, so the denominator is never
            // zero. The optional is dereferenced without a check.
            case 1: return *Expression::rational(pick(21) - 10, pick(9) + 1);
            // pick(9) covers the nine constants the WolframConstants test lists.
            case 2: return constant(static_cast<MathConstant>(pick(9)));
            default: return sym(names[pick(6)]);
        }
    }

    Expression call(int depth) {
        static const char* unary[] = {"sin",    "cos",  "tan",  "cot", "sec",  "csc",   "arcsin", "arccos",
                                      "arctan", "arcsec", "arccot", "exp", "sqrt", "abs", "sinh", "tanh",
                                      "gamma",  "zeta", "ln",   "log10", "log"};
        // Roughly one call in ten is the failure value, and one in four of the rest is a
        // two-argument log. The remainder pick one of the 21 unary names.
        if (pick(10) == 0) return Expression::undefined();
        // Reached only from next with depth above zero, so depth - 1 is never negative.
        if (pick(4) == 0) return fn("log", {next(depth - 1), next(depth - 1)});  // log(x, b)
        return fn(unary[pick(21)], {next(depth - 1)});
    }
};

TEST(WolframRoundTrip, ParsingTheTextGivesTheExpressionBack) {
    // A fixed seed of 11 makes any failing text reproducible.
    WolframCorpus corpus(11);
    for (int k = 0; k < 1500; ++k) {
        const Expression e = corpus.next(3);
        const std::string text = wolfram(e);
        ParseResult parsed = Parser::parse(text, ParserConfig{});
        // ASSERT stops the loop at the first text that does not parse. gtest evaluates the
        // streamed message only on failure, so std::get<ParseError> runs only when the result
        // holds an error.
        ASSERT_TRUE(std::holds_alternative<Expression>(parsed))
            << text << ": " << std::get<ParseError>(parsed).message();
        // Compares structural text on both sides, so the parsed expression must match the
        // generated one node for node.
        EXPECT_EQ(structural_text(std::get<Expression>(parsed)), structural_text(e)) << text;
    }
}

}  // namespace
}  // namespace zentrope
