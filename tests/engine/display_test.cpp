/*
 * Checks the text fmt_display produces for each kind of expression: numbers, sums with minus
 * signs, quotients and bracketed powers, and also calls, sets, complex numbers, relations,
 * matrices, intervals, piecewise and calculus nodes. Every case is a row of one parameterised
 * test, PlainDisplay, run as two suites whose test names come from the case labels. Two further
 * tests check that a nesting of 100000 calls is printed in full, and how as_negation recognises a
 * product of -1 with one other factor.
 */
#include <gtest/gtest.h>

#include "core/expression/display.hpp"
#include "core/expression/smart_display.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;


// label names the generated test; text is the exact string fmt_display must give.
struct DisplayCase {
    const char* label;
    Expression e;
    std::string text;
};

class PlainDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(PlainDisplay, ReadsAsWritten) { EXPECT_EQ(fmt_display(GetParam().e), GetParam().text); }

// Traces: a negated term after the first prints as "- term", bracketed when it is a sum, but a
// negation standing alone prints as -1 * y. A product whose later factor is a power with exponent
// -1 prints as a quotient, 2 / x; one whose reciprocal comes first does not. A float with no
// fractional part prints without a point, and a sum or a fraction inside a power gets brackets.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, PlainDisplay,
    ::testing::Values(
        DisplayCase{"integer", num(5), "5"}, DisplayCase{"negative_integer", num(-3), "-3"},
        DisplayCase{"float", flt(2.5), "2.5"}, DisplayCase{"whole_float", flt(3.0), "3"},
        DisplayCase{"rational", ratio(1, 2), "1/2"},
        DisplayCase{"big", big("12345678901234567890"), "12345678901234567890"},
        DisplayCase{"symbol", sym("x"), "x"},
        DisplayCase{"difference", raw_add({sym("x"), neg(sym("y"))}), "x - y"},
        DisplayCase{"leading_negation", raw_add({neg(sym("y")), sym("x")}), "-y + x"},
        // A leading minus applies to the whole power; looser operands keep brackets.
        DisplayCase{"leading_negated_power", raw_add({neg(raw_pow(sym("x"), num(2))), sym("y")}), "-x^2 + y"},
        DisplayCase{"leading_negated_product", raw_add({neg(raw_mul({sym("a"), sym("b")})), sym("y")}),
                    "-(a * b) + y"},
        DisplayCase{"leading_negated_negative", raw_add({neg(num(-3)), sym("y")}), "-(-3) + y"},
        DisplayCase{"negative_term_is_a_number", raw_add({num(-3), sym("x")}), "-3 + x"},
        DisplayCase{"negated_sum", raw_add({sym("x"), neg(raw_add({sym("a"), sym("b")}))}), "x - (a + b)"},
        DisplayCase{"empty_sum", raw_add({}), "0"}, DisplayCase{"empty_product", raw_mul({}), "1"},
        DisplayCase{"negation_alone", neg(sym("y")), "-1 * y"},
        DisplayCase{"quotient", raw_mul({num(2), raw_pow(sym("x"), num(-1))}), "2 / x"},
        DisplayCase{"reciprocal_first", raw_mul({raw_pow(sym("x"), num(-1)), num(2)}), "x^(-1) * 2"},
        DisplayCase{"compound_denominator",
                    raw_mul({sym("x"), raw_pow(raw_add({num(1), sym("y")}), num(-1))}), "x / (1 + y)"},
        DisplayCase{"sum_as_factor", raw_mul({sym("y"), raw_add({num(1), sym("x")})}), "y * (1 + x)"},
        DisplayCase{"power", raw_pow(sym("x"), num(2)), "x^2"},
        DisplayCase{"sum_base", raw_pow(raw_add({num(1), sym("x")}), num(2)), "(1 + x)^2"},
        DisplayCase{"fraction_exponent", raw_pow(sym("x"), ratio(1, 2)), "x^(1/2)"},
        DisplayCase{"negative_exponent", raw_pow(sym("x"), num(-1)), "x^(-1)"}),
    [](const auto& info) { return std::string(info.param.label); });

// Expression::undefined() prints as a call with no arguments. A matrix of a million rows prints
// its structure rather than its entries, while small identity, scalar, triangular and permutation
// matrices print every entry, zeros included.
INSTANTIATE_TEST_SUITE_P(
    OtherVariants, PlainDisplay,
    ::testing::Values(
        DisplayCase{"call", fn("sin", {Expression::constant(MathConstant::Pi)}), "sin(Pi)"},
        DisplayCase{"call_without_arguments", Expression::undefined(), "undefined()"},
        DisplayCase{"pole_argument", fn("ln", {num(0)}), "ln(0)"},
        DisplayCase{"constant", Expression::constant(MathConstant::NegativeInfinity), "NegativeInfinity"},
        DisplayCase{"empty_set", Expression::make_set({}), "{}"},
        DisplayCase{"set", Expression::make_set({num(1), sym("x")}), "{1, x}"},
        DisplayCase{"complex", Expression::complex(num(3), num(4)), "3 + 4i"},
        DisplayCase{"complex_compound_imaginary", Expression::complex(num(3), raw_add({sym("a"), sym("b")})),
                    "3 + (a + b)i"},
        DisplayCase{"less_equal", relation(sym("x"), RelationType::LessEqual, num(3)), "x ≤ 3"},
        DisplayCase{"not_equal", relation(sym("x"), RelationType::NotEqual, num(3)), "x ≠ 3"},
        DisplayCase{"greater_equal", relation(sym("x"), RelationType::GreaterEqual, num(3)), "x ≥ 3"},
        DisplayCase{"approximate", relation(sym("x"), RelationType::Approximate, num(3)), "x ≈ 3"},
        DisplayCase{"similar", relation(sym("x"), RelationType::Similar, num(3)), "x ∼ 3"},
        DisplayCase{"proportional", relation(sym("x"), RelationType::Proportional, num(3)), "x ∝ 3"},
        DisplayCase{"congruent", relation(sym("x"), RelationType::Congruent, num(3)), "x ≅ 3"},
        DisplayCase{"identity", Expression::matrix(IdentityMatrixData{2}), "[[1, 0], [0, 1]]"},
        DisplayCase{"empty_dense", Expression::matrix(MatrixData{{}}), "[]"},
        DisplayCase{"scalar_matrix", Expression::matrix(ScalarMatrixData{2, sym("k")}), "[[k, 0], [0, k]]"},
        DisplayCase{"upper_triangular",
                    Expression::matrix(UpperTriangularMatrixData{2, {sym("a"), sym("b"), sym("c")}}),
                    "[[a, b], [0, c]]"},
        DisplayCase{"permutation", Expression::matrix(PermutationMatrixData{{1, 0}}), "[[0, 1], [1, 0]]"},
        DisplayCase{"method_call", Expression::method_call(matrix_symbol("A"), "det", {}), "A.det()"},
        DisplayCase{"method_call_with_arguments", Expression::method_call(sym("A"), "pow", {num(2)}), "A.pow(2)"},
        DisplayCase{"interval", Expression::interval(num(0), num(1), true, false), "[0, 1)"},
        DisplayCase{"empty_piecewise", Expression::piecewise(PiecewiseData{{}, std::nullopt}), "{}"},
        DisplayCase{"piecewise",
                    Expression::piecewise(PiecewiseData{
                        {{relation(sym("x"), RelationType::Greater, num(0)), num(1)}}, num(0)}),
                    "{1 if x > 0, 0 otherwise}"},
        DisplayCase{"huge_matrix_is_structural", Expression::matrix(IdentityMatrixData{1'000'000}),
                    "Matrix(Identity(IdentityMatrixData { size: 1000000 }))"},
        DisplayCase{"calculus",
                    Expression::calculus(CalculusData{CalculusData::Derivative{sym("x"), Symbol::new_("x"), 2}}),
                    "derivative(x, x, 2)"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PlainDisplayDepth, DisplaysAnyDepthWithoutFailing) {
    // Far deeper than any recursive walk could go on a thread's stack.
    constexpr int kDepth = 100000;
    Expression e = sym("x");
    for (int i = 0; i < kDepth; ++i) e = fn("f", {e});
    const std::string text = fmt_display(e);
    EXPECT_EQ(text.size(), 1 + 3u * kDepth);
    EXPECT_EQ(text.substr(0, 6), "f(f(f(");

    Expression tower = sym("x");
    // Each pass wraps the tower as (1 + tower)^2; a power standing as a sum term needs no
    // brackets, while each sum used as a base does.
    for (int i = 0; i < 3; ++i) tower = raw_pow(raw_add({num(1), std::move(tower)}), num(2));
    EXPECT_EQ(fmt_display(tower), "(1 + (1 + (1 + x)^2)^2)^2");
}

// as_negation returns a pointer to e for a two-factor product -1·e and nullptr otherwise; the -1
// may be an integer, a float, a big integer or a ratio equal to -1.
TEST(AsNegation, FindsTheSecondFactorOfMinusOneTimesIt) {
    const Expression y = sym("y");
    EXPECT_EQ(*as_negation(raw_mul({num(-1), y})), y);
    EXPECT_EQ(*as_negation(raw_mul({flt(-1.0), y})), y);
    // No tolerance: -1.000000000001·y is not -y.
    EXPECT_EQ(as_negation(raw_mul({flt(-1.0 - 1e-12), y})), nullptr);
    EXPECT_EQ(*as_negation(raw_mul({big("-1"), y})), y);
    EXPECT_EQ(*as_negation(raw_mul({ratio(-2, 2), y})), y);
    // Three factors, -1 in second place, -2, or a bare -1 that is not a product all give nullptr.
    EXPECT_EQ(as_negation(raw_mul({num(-1), y, y})), nullptr);
    EXPECT_EQ(as_negation(raw_mul({y, num(-1)})), nullptr);
    EXPECT_EQ(as_negation(raw_mul({num(-2), y})), nullptr);
    EXPECT_EQ(as_negation(num(-1)), nullptr);
}

}  // namespace
}  // namespace zentrope
