/*
 * Pins the exact simple-text rendering of numbers, arithmetic, compound values and the remaining
 * expression kinds. Each SimpleCase holds an expression with its expected ASCII text and, where it
 * differs, its Unicode text. One parameterised test renders both through simple(), and four case
 * tables supply the inputs by group. simple() starts at depth 0 and turns any error into "Error: "
 * plus its message, so failures can be expected as plain strings. Two separate tests cover
 * fixed-precision rounding of floats and the order in which a piecewise case's condition and value
 * are formatted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formatter/simple.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// Formats from depth 0, so the whole depth budget is available, and folds an error into text; a
// 10001-term sum, for example, yields "Error: Too many terms: 10001 > 10000".
std::string simple(const Expression& e, SimpleContext context = {}) {
    FormatResult result = to_simple_with_depth(e, context, 0);
    if (auto* error = std::get_if<FormattingError>(&result)) return "Error: " + error->fmt_display();
    return std::get<std::string>(result);
}


// label names the test instance; ascii is the text expected under the default context.
struct SimpleCase {
    const char* label;
    Expression e;
    std::string ascii;
    std::string unicode;  // empty: the same as ascii
};

class SimpleText : public ::testing::TestWithParam<SimpleCase> {};

TEST_P(SimpleText, RendersExactly) {
    const SimpleCase& c = GetParam();
    EXPECT_EQ(simple(c.e), c.ascii);
    // SimpleContext{std::nullopt, true} keeps shortest float digits (the first field is the digit
    // count used by the precision test) and sets the flag that switches to Unicode operators such
    // as × and ≤. An empty unicode field means the output must equal the ASCII text.
    EXPECT_EQ(simple(c.e, SimpleContext{std::nullopt, true}), c.unicode.empty() ? c.ascii : c.unicode);
}

// Non-finite float inputs; they print as NaN, inf and -inf whatever the precision.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Numbers, SimpleText,
    ::testing::Values(SimpleCase{"integer", num(5), "5", ""}, SimpleCase{"negative", num(-3), "-3", ""},
                      SimpleCase{"big", big("-12345678901234567890"), "-12345678901234567890", ""},
                      SimpleCase{"rational", ratio(-1, 2), "-1/2", ""},
                      SimpleCase{"rational_over_one", ratio(4, 1), "4", ""},
                      SimpleCase{"rational_sign_on_numerator", ratio(1, -2), "-1/2", ""},
                      SimpleCase{"whole_float", flt(2.0), "2", ""}, SimpleCase{"half", flt(0.5), "0.5", ""},
                      SimpleCase{"large_float", flt(1e20), "100000000000000000000", ""},
                      SimpleCase{"small_float", flt(1e-7), "0.0000001", ""},
                      SimpleCase{"shortest_digits", flt(0.1 + 0.2), "0.30000000000000004", ""},
                      SimpleCase{"negative_zero", flt(-0.0), "-0", ""}, SimpleCase{"nan", flt(kNaN), "NaN", ""},
                      SimpleCase{"infinity", flt(kInf), "inf", ""},
                      SimpleCase{"negative_infinity", flt(-kInf), "-inf", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// A negated later term prints as subtraction, but a leading one prints as a -1 product, and a
// negated sum or negative number gets brackets after the minus. Exponents are bracketed when
// negative, fractional, sums or calls, but not for a float or a nested power, which reads
// right-associatively. Bases are bracketed when sums, products, powers, negative numbers or
// fractions, but not calls. A denominator is bracketed when it is a sum, product or fraction, but
// not a power. Empty sums and products print nothing.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, SimpleText,
    ::testing::Values(
        SimpleCase{"symbol", sym("x"), "x", ""}, SimpleCase{"greek_symbol", sym("α"), "α", ""},
        SimpleCase{"difference", raw_add({sym("x"), neg(sym("y"))}), "x - y", ""},
        SimpleCase{"negation_first_is_a_product", raw_add({neg(sym("y")), sym("x")}), "-1 * y + x", "-1 × y + x"},
        SimpleCase{"negation_alone", neg(sym("y")), "-1 * y", "-1 × y"},
        SimpleCase{"negative_term", raw_add({sym("x"), num(-3)}), "x + -3", ""},
        SimpleCase{"negated_sum_keeps_brackets", raw_add({sym("x"), neg(raw_add({sym("a"), sym("b")}))}),
                   "x - (a + b)", ""},
        SimpleCase{"negated_negative_number", raw_add({sym("x"), neg(num(-3))}), "x - (-3)", ""},
        SimpleCase{"negated_power", raw_add({sym("x"), neg(raw_pow(sym("x"), num(2)))}), "x - x^2", ""},
        SimpleCase{"sum_as_factor", raw_mul({num(2), raw_add({num(1), sym("x")})}), "2 * (1 + x)", "2 × (1 + x)"},
        SimpleCase{"product_of_three", raw_mul({num(2), sym("x"), sym("y")}), "2 * x * y", "2 × x × y"},
        SimpleCase{"quotient", quotient(sym("x"), sym("y")), "x / y", ""},
        SimpleCase{"quotient_of_sums", quotient(raw_add({num(1), sym("x")}), raw_add({sym("y"), sym("z")})),
                   "(1 + x) / (y + z)", ""},
        SimpleCase{"product_denominator", quotient(sym("x"), raw_mul({num(2), sym("y")})), "x / (2 * y)",
                   "x / (2 × y)"},
        SimpleCase{"fraction_denominator", quotient(sym("x"), ratio(1, 2)), "x / (1/2)", ""},
        SimpleCase{"power_denominator", quotient(sym("x"), raw_pow(sym("y"), num(2))), "x / y^2", ""},
        SimpleCase{"reciprocal_among_three", raw_mul({sym("a"), sym("b"), raw_pow(sym("y"), num(-1))}),
                   "a * b * y^(-1)", "a × b × y^(-1)"},
        SimpleCase{"sum_base", raw_pow(raw_add({num(1), sym("x")}), num(2)), "(1 + x)^2", ""},
        SimpleCase{"product_base", raw_pow(raw_mul({num(2), sym("x")}), num(3)), "(2 * x)^3", "(2 × x)^3"},
        SimpleCase{"power_base", raw_pow(raw_pow(sym("x"), num(2)), num(3)), "(x^2)^3", ""},
        SimpleCase{"negative_base", raw_pow(num(-2), ratio(1, 3)), "(-2)^(1/3)", ""},
        SimpleCase{"fraction_base", raw_pow(ratio(1, 2), sym("x")), "(1/2)^x", ""},
        SimpleCase{"call_base", raw_pow(fn("sin", {sym("x")}), num(2)), "sin(x)^2", ""},
        SimpleCase{"negative_exponent", raw_pow(sym("x"), num(-1)), "x^(-1)", ""},
        SimpleCase{"sum_exponent", raw_pow(sym("x"), raw_add({sym("a"), sym("b")})), "x^(a + b)", ""},
        SimpleCase{"fraction_exponent", raw_pow(sym("x"), ratio(1, 2)), "x^(1/2)", ""},
        SimpleCase{"float_exponent", raw_pow(sym("x"), flt(2.5)), "x^2.5", ""},
        SimpleCase{"power_exponent_right_associative", raw_pow(sym("x"), raw_pow(sym("y"), num(2))), "x^y^2", ""},
        SimpleCase{"spaced_call_exponent", raw_pow(sym("x"), fn("f", {sym("a"), sym("b")})), "x^(f(a, b))", ""},
        SimpleCase{"empty_sum", raw_add({}), "", ""}, SimpleCase{"empty_product", raw_mul({}), "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// Cases keep their order, with the default given separately and printed last.
PiecewiseData signs_piecewise() {
    return PiecewiseData{{{relation(sym("x"), RelationType::Greater, num(0)), num(1)},
                          {relation(sym("x"), RelationType::Less, num(0)), num(-1)}},
                         num(0)};
}

// One overload per calculus alternative, each wrapping it into CalculusData, so the case tables
// can pass a bare Derivative, Integral, Limit, Sum or Product.
Expression calculus(CalculusData::Derivative d) { return Expression::calculus({std::move(d)}); }
Expression calculus(CalculusData::Integral i) { return Expression::calculus({std::move(i)}); }
Expression calculus(CalculusData::Limit l) { return Expression::calculus({std::move(l)}); }
Expression calculus(CalculusData::Sum s) { return Expression::calculus({std::move(s)}); }
Expression calculus(CalculusData::Product p) { return Expression::calculus({std::move(p)}); }

// Shared operand for the derivative cases, also reused as a plain factor in derivative_factor.
const Expression erf_x = fn("erf", {sym("x")});

// Sets, complex values, matrices and calculus nodes, and how they sit
// among other operators.
INSTANTIATE_TEST_SUITE_P(
    Compounds, SimpleText,
    ::testing::Values(
        SimpleCase{"set", Expression::make_set({num(1), sym("x")}), "{1, x}", ""},
        SimpleCase{"one_element_set", Expression::make_set({num(1)}), "{1}", ""},
        SimpleCase{"empty_set", Expression::make_set({}), "{}", ""},
        SimpleCase{"complex", Expression::complex(num(3), num(4)), "3 + 4*i", ""},
        SimpleCase{"complex_negative_part", Expression::complex(num(1), num(-2)), "1 - 2*i", ""},
        SimpleCase{"complex_float_parts", Expression::complex(flt(-0.5), flt(-1.5)), "-0.5 - 1.5*i", ""},
        SimpleCase{"complex_fraction_part", Expression::complex(ratio(1, 2), ratio(-3, 4)), "1/2 - (3/4)*i", ""},
        SimpleCase{"complex_negated_part", Expression::complex(sym("a"), neg(sym("b"))), "a - b*i", ""},
        SimpleCase{"complex_sum_part", Expression::complex(sym("x"), raw_add({num(1), sym("y")})),
                   "x + (1 + y)*i", ""},
        SimpleCase{"complex_power_part", Expression::complex(sym("x"), raw_pow(sym("y"), num(2))), "x + y^2*i", ""},
        SimpleCase{"complex_factor", raw_mul({num(2), Expression::complex(num(3), num(4))}), "2 * (3 + 4*i)",
                   "2 × (3 + 4*i)"},
        SimpleCase{"complex_base", raw_pow(Expression::complex(num(3), num(4)), num(2)), "(3 + 4*i)^2", ""},
        SimpleCase{"dense_matrix", Expression::matrix(MatrixData{{{num(1), num(2)}, {num(3), num(4)}}}),
                   "[[1, 2], [3, 4]]", ""},
        SimpleCase{"matrices_in_relation",
                   relation(Expression::matrix(IdentityMatrixData{2}), RelationType::Equal,
                       Expression::matrix(ZeroMatrixData{1, 1})),
                   "[[1, 0], [0, 1]] = [[0]]", ""},
        SimpleCase{"no_rows", Expression::matrix(MatrixData{}), "[]", ""},
        SimpleCase{"empty_rows", Expression::matrix(ZeroMatrixData{2, 0}), "[[], []]", ""},
        SimpleCase{"derivative", calculus(CalculusData::Derivative{erf_x, Symbol::new_("x"), 1}),
                   "derivative(erf(x), x)", ""},
        SimpleCase{"third_derivative", calculus(CalculusData::Derivative{erf_x, Symbol::new_("x"), 3}),
                   "derivative(erf(x), x, 3)", ""},
        SimpleCase{"derivative_factor",
                   raw_mul({num(2), calculus(CalculusData::Derivative{erf_x, Symbol::new_("x"), 1}), erf_x}),
                   "2 * derivative(erf(x), x) * erf(x)", "2 × derivative(erf(x), x) × erf(x)"},
        SimpleCase{"integral",
                   calculus(CalculusData::Integral{fn("exp", {raw_pow(sym("x"), num(2))}), Symbol::new_("x"),
                                                   std::nullopt}),
                   "integrate(exp(x^2), x)", ""},
        SimpleCase{"definite_integral",
                   calculus(CalculusData::Integral{sym("f"), Symbol::new_("x"), std::pair{num(0), num(1)}}),
                   "integrate(f, x, 0, 1)", ""},
        SimpleCase{"limit", calculus(CalculusData::Limit{sym("f"), Symbol::new_("x"), num(0), LimitDirection::Both}),
                   "limit(f, x, 0)", ""},
        SimpleCase{"limit_from_the_left",
                   calculus(CalculusData::Limit{sym("f"), Symbol::new_("x"), num(0), LimitDirection::Left}),
                   "limit(f, x, 0, left)", ""},
        SimpleCase{"sum", calculus(CalculusData::Sum{sym("f"), Symbol::new_("k"), num(1), sym("n")}),
                   "sum(f, k, 1, n)", ""},
        SimpleCase{"product", calculus(CalculusData::Product{sym("f"), Symbol::new_("k"), num(1), sym("n")}),
                   "product(f, k, 1, n)", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// A call with no arguments prints as its bare name, and constants use symbols such as π and ∞ even
// in the ASCII column. Relation operators have ASCII spellings (!=, <=, ~=, prop, cong) that the
// Unicode flag replaces. A relation used as an operand and a sum used as a method receiver get
// brackets, and interval brackets follow the closed flags. Piecewise cases print the value before
// the condition, use "otherwise" for the default, and give {} when there are neither cases nor a
// default.
INSTANTIATE_TEST_SUITE_P(
    OtherVariants, SimpleText,
    ::testing::Values(
        SimpleCase{"call_without_arguments", fn("f", {}), "f", ""},
        SimpleCase{"call", fn("f", {sym("x"), sym("y")}), "f(x, y)", ""},
        SimpleCase{"pi", constant(MathConstant::Pi), "π", ""}, SimpleCase{"e", constant(MathConstant::E), "e", ""},
        SimpleCase{"i", constant(MathConstant::I), "i", ""},
        SimpleCase{"infinity", constant(MathConstant::Infinity), "∞", ""},
        SimpleCase{"negative_infinity", constant(MathConstant::NegativeInfinity), "-∞", ""},
        SimpleCase{"undefined", constant(MathConstant::Undefined), "undefined", ""},
        SimpleCase{"golden_ratio", constant(MathConstant::GoldenRatio), "φ", ""},
        SimpleCase{"euler_gamma", constant(MathConstant::EulerGamma), "γ", ""},
        SimpleCase{"tribonacci", constant(MathConstant::TribonacciConstant), "T", ""},
        SimpleCase{"equal", relation(sym("x"), RelationType::Equal, num(1)), "x = 1", ""},
        SimpleCase{"not_equal", relation(sym("x"), RelationType::NotEqual, num(1)), "x != 1", "x ≠ 1"},
        SimpleCase{"less", relation(sym("x"), RelationType::Less, num(1)), "x < 1", ""},
        SimpleCase{"less_equal", relation(sym("x"), RelationType::LessEqual, num(1)), "x <= 1", "x ≤ 1"},
        SimpleCase{"greater", relation(sym("x"), RelationType::Greater, num(1)), "x > 1", ""},
        SimpleCase{"greater_equal", relation(sym("x"), RelationType::GreaterEqual, num(1)), "x >= 1", "x ≥ 1"},
        SimpleCase{"approximate", relation(sym("x"), RelationType::Approximate, num(1)), "x ~= 1", "x ≈ 1"},
        SimpleCase{"similar", relation(sym("a"), RelationType::Similar, sym("b")), "a ~ b", "a ∼ b"},
        SimpleCase{"proportional", relation(sym("a"), RelationType::Proportional, sym("b")), "a prop b", "a ∝ b"},
        SimpleCase{"congruent", relation(sym("a"), RelationType::Congruent, sym("b")), "a cong b", "a ≅ b"},
        SimpleCase{"relation_operand",
                   relation(relation(sym("a"), RelationType::Less, sym("b")), RelationType::Equal, sym("c")), "(a < b) = c", ""},
        SimpleCase{"closed_open_interval", Expression::interval(num(0), num(1), true, false), "[0, 1)", ""},
        SimpleCase{"open_closed_interval", Expression::interval(sym("a"), sym("b"), false, true), "(a, b]", ""},
        SimpleCase{"piecewise", Expression::piecewise(signs_piecewise()), "{1 if x > 0, -1 if x < 0, 0 otherwise}",
                   ""},
        SimpleCase{"piecewise_default_only", Expression::piecewise(PiecewiseData{{}, num(0)}), "{0 otherwise}", ""},
        SimpleCase{"empty_piecewise", Expression::piecewise(PiecewiseData{{}, std::nullopt}), "{}", ""},
        SimpleCase{"method_call", Expression::method_call(matrix_symbol("A"), "det", {}), "A.det()", ""},
        SimpleCase{"method_call_with_arguments",
                   Expression::method_call(sym("A"), "solve", {sym("b"), num(2)}), "A.solve(b, 2)", ""},
        SimpleCase{"method_call_on_sum", Expression::method_call(raw_add({num(1), sym("x")}), "f", {}),
                   "(1 + x).f()", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// Precision applies only to floats, and the exact binary value is rounded half to even. At zero
// digits, 2.5 and 3.5 give 2 and 4, and at one digit 1e20 keeps all its integer digits before the
// single decimal. NaN and the infinities ignore the digit count.
TEST(SimpleTextFloatPrecision, RoundsTheExactValueHalfToEven) {
    auto fixed = [](double v, std::uint16_t digits) { return simple(flt(v), SimpleContext{digits, false}); };
    EXPECT_EQ(fixed(3.14159, 2), "3.14");
    EXPECT_EQ(fixed(0.125, 2), "0.12");  // exactly halfway: to even
    EXPECT_EQ(fixed(0.375, 2), "0.38");
    EXPECT_EQ(fixed(1.005, 2), "1.00");  // the double is just below 1.005
    EXPECT_EQ(fixed(2.5, 0), "2");
    EXPECT_EQ(fixed(3.5, 0), "4");
    EXPECT_EQ(fixed(1e20, 1), "100000000000000000000.0");
    EXPECT_EQ(fixed(kNaN, 3), "NaN");
    EXPECT_EQ(fixed(-kInf, 3), "-inf");
    // digits is a std::uint16_t, so 65535 is the largest precision; 0.5 then gives "0." plus 65535
    // digits, 65537 characters in all.
    EXPECT_EQ(fixed(0.5, 65535).size(), 65537u);
    // Integers and fractions are not affected.
    EXPECT_EQ(simple(raw_add({num(2), ratio(1, 3)}), SimpleContext{3, false}), "2 + 1/3");
}

// The condition is too wide (10001 terms) and the value too deep (1100 nested calls at one level
// each in simple text); the width error shows which was reached first.
TEST(SimpleTextOrder, PiecewiseConditionIsFormattedBeforeItsValue) {
    Expression too_deep = sym("x");
    for (int i = 0; i < 1100; ++i) too_deep = fn("f", {too_deep});
    Expression wide = Expression::make_add(ExprList(10001, sym("x")));
    // The condition is written after the value but formatted first.
    Expression p = Expression::piecewise(PiecewiseData{{{wide, too_deep}}, std::nullopt});
    EXPECT_EQ(simple(p), "Error: Too many terms: 10001 > 10000");
}

}  // namespace
}  // namespace zentrope
