/*
 * Checks the LaTeX formatter's output. Exact strings are compared for every expression variant and
 * every name with a fixed form, plus a sum-wrapping option and silence on standard output. A
 * corpus of all hand-written cases plus 3000 seeded random expressions is then checked twice. The
 * first check is a scanner for balanced braces, `\left`/`\right`, environments and a closed set of
 * commands. The second, when node has the katex package, is a single KaTeX run over every formula.
 * Formatting errors come back as "Error: ..." text, so they fail the comparisons instead of
 * throwing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>

#include "formatter/latex/expressions.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// Starts formatting at depth 0. A `FormattingError` becomes "Error: " plus its display text, so
// the expected-string comparison shows it.
std::string latex(const Expression& e, LaTeXContext context = {}) {
    FormatResult result = to_latex_with_depth(e, context, 0);
    if (auto* error = std::get_if<FormattingError>(&result)) return "Error: " + error->fmt_display();
    return std::get<std::string>(result);
}

// The sum 1 + name, used wherever a bracketed sum is expected.
Expression one_plus(std::string_view name) { return raw_add({num(1), sym(name)}); }
// These overloads wrap each calculus record in `CalculusData`, so the case tables can pass a
// record directly.
Expression calculus(CalculusData::Derivative d) { return Expression::calculus(CalculusData{std::move(d)}); }
Expression calculus(CalculusData::Integral d) { return Expression::calculus(CalculusData{std::move(d)}); }
Expression calculus(CalculusData::Limit d) { return Expression::calculus(CalculusData{std::move(d)}); }
Expression calculus(CalculusData::Sum d) { return Expression::calculus(CalculusData{std::move(d)}); }
Expression calculus(CalculusData::Product d) { return Expression::calculus(CalculusData{std::move(d)}); }

// One row: a gtest name, the expression, and its exact LaTeX.
struct LatexCase {
    const char* label;
    Expression e;
    std::string latex;
};

// Symbol names are never turned into commands: `alpha` stays "alpha". A name with one underscore
// passes through as is. A name with two underscores goes into `\text` with each underscore and
// special character escaped.
std::vector<LatexCase> expression_cases() {
    // `x` and `i` are made once and used as the bound variables of the derivative, integral,
    // limit, sum and product rows.
    const Symbol x = Symbol::new_("x");
    const Symbol i = Symbol::new_("i");
    // Sums write a negated term as " - ", but a plain negative number as "+ -3", and a leading
    // negation as "-1 \cdot". A rational over one and a whole float print as integers. A compound
    // imaginary part, sum factor or power base is wrapped in `\left(...\right)`. A negative power
    // of a call brackets the call.
    return {
        {"integer", num(5), "5"},
        {"negative_integer", num(-3), "-3"},
        {"big", big("-12345678901234567890"), "-12345678901234567890"},
        {"rational", ratio(1, 2), "\\frac{1}{2}"},
        {"negative_rational", ratio(-1, 2), "\\frac{-1}{2}"},
        {"rational_over_one", ratio(4, 1), "4"},
        {"whole_float", flt(2.0), "2"},
        {"float", flt(0.5), "0.5"},
        {"symbol", sym("x"), "x"},
        {"name_is_not_a_command", sym("alpha"), "alpha"},
        {"subscripted_name", sym("x_1"), "x_1"},
        {"matrix_symbol", matrix_symbol("A"), "\\mathbf{A}"},
        {"operator_symbol", typed("H", SymbolType::Operator), "\\hat{H}"},
        {"quaternion_symbol", typed("q", SymbolType::Quaternion), "q"},
        {"name_with_two_underscores", sym("a_b_c"), "\\text{a\\_b\\_c}"},
        {"name_with_specials", sym("a\\b{c}^~#"),
         "\\text{a\\textbackslash{}b\\{c\\}\\textasciicircum{}\\textasciitilde{}\\#}"},
        {"pi", constant(MathConstant::Pi), "\\pi"},
        {"e", constant(MathConstant::E), "e"},
        {"i", constant(MathConstant::I), "i"},
        {"infinity", constant(MathConstant::Infinity), "\\infty"},
        {"negative_infinity", constant(MathConstant::NegativeInfinity), "-\\infty"},
        {"undefined", constant(MathConstant::Undefined), "\\text{undefined}"},
        {"golden_ratio", constant(MathConstant::GoldenRatio), "\\phi"},
        {"euler_gamma", constant(MathConstant::EulerGamma), "\\gamma"},
        {"tribonacci", constant(MathConstant::TribonacciConstant), "\\alpha_3"},
        {"difference", raw_add({sym("x"), neg(sym("y"))}), "x - y"},
        {"negative_term", raw_add({sym("x"), num(-3)}), "x + -3"},
        {"leading_negation", raw_add({neg(sym("y")), sym("x")}), "-1 \\cdot y + x"},
        {"negated_sum", raw_add({sym("x"), neg(raw_add({sym("a"), sym("b")}))}), "x - \\left(a + b\\right)"},
        {"number_times_constant", raw_mul({num(2), constant(MathConstant::Pi)}), "2\\pi"},
        {"number_times_negative_infinity", raw_mul({num(2), constant(MathConstant::NegativeInfinity)}),
         "2 \\cdot -\\infty"},
        {"product", raw_mul({sym("x"), sym("y")}), "x \\cdot y"},
        {"sum_factor", raw_mul({num(2), one_plus("x")}), "2 \\cdot \\left(1 + x\\right)"},
        {"sum_factors", raw_mul({one_plus("x"), one_plus("y"), sym("z")}),
         "\\left(1 + x\\right) \\cdot \\left(1 + y\\right) \\cdot z"},
        {"quotient", quotient(sym("x"), sym("y")), "\\frac{x}{y}"},
        {"square", raw_pow(sym("x"), num(2)), "x^2"},
        {"long_exponent", raw_pow(sym("x"), num(10)), "x^{10}"},
        {"reciprocal", raw_pow(sym("x"), num(-1)), "x^{-1}"},
        {"symbol_exponent", raw_pow(sym("x"), sym("y")), "x^y"},
        {"product_exponent", raw_pow(sym("x"), raw_mul({sym("a"), sym("b")})), "x^{a \\cdot b}"},
        {"square_root", raw_pow(sym("x"), ratio(1, 2)), "\\sqrt{x}"},
        {"float_half_is_no_root", raw_pow(sym("x"), flt(0.5)), "x^{0.5}"},
        {"cube_root_exponent", raw_pow(sym("x"), ratio(1, 3)), "x^{\\frac{1}{3}}"},
        {"sum_base", raw_pow(one_plus("x"), num(2)), "\\left(1 + x\\right)^2"},
        {"product_base", raw_pow(raw_mul({num(2), sym("x")}), num(2)), "\\left(2 \\cdot x\\right)^2"},
        {"power_base", raw_pow(raw_pow(sym("x"), num(2)), num(3)), "\\left(x^2\\right)^3"},
        {"negative_base", raw_pow(num(-2), sym("x")), "\\left(-2\\right)^x"},
        {"set_exponent", raw_pow(sym("x"), Expression::make_set({num(1), num(2)})), "x^{1, 2}"},
        {"function_power", raw_pow(fn("sin", {sym("x")}), num(2)), "\\sin^{2}(x)"},
        {"operatorname_power", raw_pow(fn("sech", {sym("x")}), num(2)), "\\operatorname{sech}^{2}(x)"},
        {"log_power", raw_pow(fn("log", {sym("x")}), sym("n")), "\\log^{n}(x)"},
        {"call_of_two_power", raw_pow(fn("f", {sym("x"), sym("y")}), num(2)), "\\left(f(x, y)\\right)^2"},
        {"sin_of_two_power", raw_pow(fn("sin", {sym("x"), sym("y")}), num(2)), "\\left(\\sin(x, y)\\right)^2"},
        {"generic_call_power", raw_pow(fn("bessel_j", {sym("n"), sym("x")}), num(2)),
         "\\left(bessel_j(n, x)\\right)^2"},
        {"root_call_power", raw_pow(fn("sqrt", {sym("x")}), num(3)), "\\left(\\sqrt{x}\\right)^3"},
        {"gradient_power", raw_pow(fn("gradient", {sym("f")}), num(2)), "\\left(\\nabla f\\right)^2"},
        {"empty_call_power", raw_pow(fn("f", {}), num(2)), "f^2"},
        {"empty_sin_power", raw_pow(fn("sin", {}), num(2)), "\\sin^2"},
        // \sin^{-1}(x) would be read as arcsin(x): a negative power of a call
        // is a power of the bracketed call.
        {"function_reciprocal", raw_pow(fn("sin", {sym("x")}), num(-1)), "\\left(\\sin(x)\\right)^{-1}"},
        {"operatorname_negative_power", raw_pow(fn("sech", {sym("x")}), num(-2)),
         "\\left(\\operatorname{sech}(x)\\right)^{-2}"},
        {"function_negative_rational_power", raw_pow(fn("cos", {sym("x")}), ratio(-1, 2)),
         "\\left(\\cos(x)\\right)^{\\frac{-1}{2}}"},
        {"function_negative_float_power", raw_pow(fn("ln", {sym("x")}), flt(-0.5)), "\\left(\\ln(x)\\right)^{-0.5}"},
        {"function_negated_power", raw_pow(fn("tan", {sym("x")}), neg(sym("n"))),
         "\\left(\\tan(x)\\right)^{-1 \\cdot n}"},
        {"empty_sin_reciprocal", raw_pow(fn("sin", {}), num(-1)), "\\left(\\sin\\right)^{-1}"},
        {"empty_set", Expression::make_set({}), "\\{\\}"},
        {"set", Expression::make_set({num(1), sym("x")}), "\\{1, x\\}"},
        {"complex", Expression::complex(num(3), num(4)), "3 + 4i"},
        {"complex_command_part", Expression::complex(num(0), constant(MathConstant::Pi)), "0 + \\pi i"},
        // A compound imaginary part is bracketed: the i applies to all of it.
        {"complex_sum_part", Expression::complex(num(3), raw_add({num(1), sym("x")})),
         "3 + \\left(1 + x\\right) i"},
        {"complex_product_part", Expression::complex(sym("a"), raw_mul({num(2), sym("x")})),
         "a + \\left(2 \\cdot x\\right) i"},
        {"complex_negative_part", Expression::complex(num(3), num(-4)), "3 + -4i"},
        {"dense_matrix", Expression::matrix(MatrixData{{{num(1), num(2)}, {num(3), num(4)}}}),
         "\\begin{pmatrix} 1 & 2 \\\\ 3 & 4 \\end{pmatrix}"},
        {"identity_matrix", Expression::matrix(IdentityMatrixData{2}),
         "\\begin{pmatrix} 1 & 0 \\\\ 0 & 1 \\end{pmatrix}"},
        {"diagonal_matrix", Expression::matrix(DiagonalMatrixData{{sym("a"), sym("b")}}),
         "\\begin{pmatrix} a & 0 \\\\ 0 & b \\end{pmatrix}"},
        {"empty_matrix", Expression::matrix(MatrixData{{}}), "\\begin{pmatrix}  \\end{pmatrix}"},
        {"equal", relation(sym("x"), RelationType::Equal, num(1)), "x = 1"},
        {"not_equal", relation(sym("x"), RelationType::NotEqual, num(1)), "x \\neq 1"},
        {"less", relation(sym("x"), RelationType::Less, num(1)), "x < 1"},
        {"less_equal", relation(sym("x"), RelationType::LessEqual, num(1)), "x \\leq 1"},
        {"greater", relation(sym("x"), RelationType::Greater, num(1)), "x > 1"},
        {"greater_equal", relation(sym("x"), RelationType::GreaterEqual, num(1)), "x \\geq 1"},
        {"approximate", relation(sym("x"), RelationType::Approximate, num(1)), "x \\approx 1"},
        {"similar", relation(sym("x"), RelationType::Similar, num(1)), "x \\sim 1"},
        {"proportional", relation(sym("x"), RelationType::Proportional, num(1)), "x \\propto 1"},
        {"congruent", relation(sym("x"), RelationType::Congruent, num(1)), "x \\cong 1"},
        {"piecewise",
         Expression::piecewise(PiecewiseData{{{relation(sym("x"), RelationType::Greater, num(0)), num(1)}}, num(0)}),
         "\\begin{cases} 1 & \\text{if } x > 0 \\\\ 0 & \\text{otherwise} \\end{cases}"},
        {"empty_piecewise", Expression::piecewise(PiecewiseData{{}, std::nullopt}), "\\begin{cases}  \\end{cases}"},
        {"interval", Expression::interval(num(0), num(1), true, false), "[0, 1)"},
        {"open_interval", Expression::interval(sym("a"), sym("b"), false, true), "(a, b]"},
        {"method_call", Expression::method_call(matrix_symbol("A"), "det", {}), "\\mathbf{A}.det()"},
        {"method_call_arguments", Expression::method_call(sym("A"), "solve", {sym("b"), num(2)}), "A.solve(b, 2)"},
        {"derivative_node", calculus(CalculusData::Derivative{sym("f"), x, 1}), "\\frac{d}{dx} f"},
        {"second_derivative_node", calculus(CalculusData::Derivative{sym("f"), x, 2}), "\\frac{d^2}{dx^2} f"},
        {"tenth_derivative_node", calculus(CalculusData::Derivative{sym("f"), Symbol::new_("t"), 10}),
         "\\frac{d^{10}}{dt^{10}} f"},
        {"integral_node", calculus(CalculusData::Integral{sym("f"), x, std::nullopt}), "\\int f dx"},
        {"definite_integral_node", calculus(CalculusData::Integral{sym("f"), x, std::pair{num(0), num(1)}}),
         "\\int_0^1 f dx"},
        {"wide_bounds_integral_node", calculus(CalculusData::Integral{sym("f"), x, std::pair{num(-1), num(10)}}),
         "\\int_{-1}^{10} f dx"},
        {"right_limit_node", calculus(CalculusData::Limit{sym("f"), x, sym("a"), LimitDirection::Right}),
         "\\lim_{x\\to a^+} f"},
        {"left_limit_node", calculus(CalculusData::Limit{sym("f"), x, num(0), LimitDirection::Left}),
         "\\lim_{x\\to 0^-} f"},
        {"limit_node", calculus(CalculusData::Limit{sym("f"), x, num(0), LimitDirection::Both}), "\\lim_{x\\to 0} f"},
        {"one_sided_limit_at_power",
         calculus(CalculusData::Limit{sym("f"), x, raw_pow(sym("a"), num(2)), LimitDirection::Right}),
         "\\lim_{x\\to {a^2}^+} f"},
        {"sum_node", calculus(CalculusData::Sum{sym("f"), i, num(1), sym("n")}), "\\sum_{i=1}^{n} f"},
        {"product_node", calculus(CalculusData::Product{sym("f"), i, num(1), sym("n")}), "\\prod_{i=1}^{n} f"},
    };
}

// Names with a fixed form. `exp` and `sqrt` beyond their used arguments drop the extras. Indexed
// names put their first argument in the subscript. Indexed names with one argument, unlisted
// indexed names, and factorial forms of the wrong arity fall back to `\text` with escaped
// underscores.
std::vector<LatexCase> function_cases() {
    // With no arguments, `sqrt`, `abs`, `riemann_zeta` and `derivative` print their bare name.
    // `log` prints "\log()" and `factorial` prints "\text{factorial}()". A derivative of order one
    // omits its exponent, and a symbolic order is braced.
    return {
        {"sin", fn("sin", {sym("x")}), "\\sin(x)"},
        {"sin_without_arguments", fn("sin", {}), "\\sin"},
        {"sech", fn("sech", {sym("x")}), "\\operatorname{sech}(x)"},
        {"generic", fn("f", {sym("x"), sym("y")}), "f(x, y)"},
        {"generic_without_arguments", fn("f", {}), "f"},
        {"generic_with_underscore", fn("bessel_j", {sym("n"), sym("x")}), "bessel_j(n, x)"},
        {"log", fn("log", {sym("x")}), "\\log(x)"},
        {"log_base", fn("log", {sym("x"), num(2)}), "\\log_{2}(x)"},
        {"log_without_arguments", fn("log", {}), "\\log()"},
        {"log_of_three", fn("log", {sym("a"), sym("b"), sym("c")}), "\\log(a, b, c)"},
        {"exp", fn("exp", {sym("x")}), "\\exp(x)"},
        {"exp_extra_argument_hidden", fn("exp", {sym("x"), sym("y")}), "\\exp(x)"},
        {"abs", fn("abs", {sym("x")}), "|x|"},
        {"sqrt", fn("sqrt", {sym("x")}), "\\sqrt{x}"},
        {"nth_root", fn("sqrt", {sym("x"), num(3)}), "\\sqrt[3]{x}"},
        {"sqrt_of_three", fn("sqrt", {sym("a"), sym("b"), sym("c")}), "\\sqrt{a}"},
        {"gamma", fn("gamma", {sym("x")}), "\\Gamma(x)"},
        {"psi", fn("psi", {sym("x")}), "\\psi(x)"},
        {"digamma", fn("digamma", {sym("x")}), "\\psi(x)"},
        {"eta", fn("eta", {sym("s")}), "\\eta(s)"},
        {"riemann_zeta", fn("riemann_zeta", {sym("s")}), "\\zeta(s)"},
        {"conjugate", fn("conjugate", {sym("z")}), "\\overline{z}"},
        {"vector", fn("vector", {sym("v")}), "\\vec{v}"},
        {"gradient", fn("gradient", {sym("f")}), "\\nabla f"},
        {"divergence", fn("divergence", {sym("F")}), "\\nabla \\cdot F"},
        {"curl", fn("curl", {sym("F")}), "\\nabla \\times F"},
        {"laplacian", fn("laplacian", {sym("f")}), "\\nabla^2 f"},
        {"factorial", fn("factorial", {num(5)}), "5!"},
        {"factorial_of_sum", fn("factorial", {one_plus("x")}), "\\left(1 + x\\right)!"},
        {"factorial_of_negative", fn("factorial", {num(-3)}), "\\left(-3\\right)!"},
        {"factorial_of_two", fn("factorial", {sym("a"), sym("b")}), "\\text{factorial}(a, b)"},
        {"double_factorial", fn("double_factorial", {num(7)}), "7!!"},
        {"double_factorial_of_two", fn("double_factorial", {sym("a"), sym("b")}),
         "\\text{double\\_factorial}(a, b)"},
        {"integrate", fn("integrate", {sym("f"), sym("x")}), "\\int f \\, dx"},
        {"integrate_of_one", fn("integrate", {sym("f")}), "\\int(f)"},
        {"derivative", fn("derivative", {sym("f"), sym("x")}), "\\frac{d}{dx} f"},
        {"derivative_with_order", fn("derivative", {sym("f"), sym("t"), num(2)}), "\\frac{d^{2}}{dt^{2}} f"},
        {"derivative_of_order_one", fn("derivative", {sym("f"), sym("t"), num(1)}), "\\frac{d}{dt} f"},
        {"derivative_of_symbolic_order", fn("derivative", {sym("f"), sym("t"), sym("n")}),
         "\\frac{d^{n}}{dt^{n}} f"},
        {"derivative_by_a_power", fn("derivative", {sym("f"), raw_pow(sym("t"), num(2)), num(3)}),
         "\\frac{d^{3}}{d{t^2}^{3}} f"},
        {"derivative_without_variable", fn("derivative", {sym("f")}), "derivative(f)"},
        {"sum", fn("sum", {sym("f"), sym("i"), num(1), sym("n")}), "\\sum_{i=1}^{n} f"},
        {"sum_of_one", fn("sum", {sym("f")}), "\\sum(f)"},
        {"bessel_j_indexed", fn("bessel_j_indexed", {sym("n"), sym("x")}), "J_n(x)"},
        {"long_index", fn("bessel_j_indexed", {num(10), sym("x")}), "J_{10}(x)"},
        {"bessel_y_indexed", fn("bessel_y_indexed", {sym("n"), sym("x")}), "Y_n(x)"},
        {"laguerre_indexed", fn("laguerre_indexed", {sym("n"), sym("x")}), "L_n(x)"},
        {"hermite_indexed", fn("hermite_indexed", {sym("n"), sym("x")}), "H_n(x)"},
        {"legendre_p_indexed", fn("legendre_p_indexed", {sym("n"), sym("x")}), "P_n(x)"},
        {"legendre_q_indexed", fn("legendre_q_indexed", {sym("n"), sym("x"), sym("y")}), "Q_n(x, y)"},
        {"chebyshev_first_indexed", fn("chebyshev_first_indexed", {sym("n"), sym("x")}), "T_n(x)"},
        {"indexed_with_one_argument", fn("legendre_p_indexed", {sym("n")}), "\\text{legendre\\_p\\_indexed}(n)"},
        {"unlisted_indexed", fn("chebyshev_second_indexed", {sym("n"), sym("x")}),
         "\\text{chebyshev\\_second\\_indexed}(n, x)"},
        {"sqrt_without_arguments", fn("sqrt", {}), "sqrt"},
        {"abs_without_arguments", fn("abs", {}), "abs"},
        {"zeta_without_arguments", fn("riemann_zeta", {}), "riemann_zeta"},
        {"derivative_without_arguments", fn("derivative", {}), "derivative"},
        {"factorial_without_arguments", fn("factorial", {}), "\\text{factorial}()"},
        {"undefined", Expression::undefined(), "undefined"},
    };
}

// Parameterised over the expression table. The label becomes the test name, so each label must be
// unique and use only letters, digits and underscores.
class LatexExpressions : public ::testing::TestWithParam<LatexCase> {};
TEST_P(LatexExpressions, RendersExactly) { EXPECT_EQ(latex(GetParam().e), GetParam().latex); }
INSTANTIATE_TEST_SUITE_P(EveryVariant, LatexExpressions, ::testing::ValuesIn(expression_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// The same check over the function table.
class LatexFunctions : public ::testing::TestWithParam<LatexCase> {};
TEST_P(LatexFunctions, RendersExactly) { EXPECT_EQ(latex(GetParam().e), GetParam().latex); }
INSTANTIATE_TEST_SUITE_P(EveryNamedForm, LatexFunctions, ::testing::ValuesIn(function_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// Names written as an operator: a LaTeX command where one exists.
const char* const kCommandNames[] = {"sin",  "cos", "tan", "cot", "sec", "csc", "arcsin", "arccos", "arctan",
                                     "sinh", "cosh", "tanh", "coth", "ln", "lg", "min", "max", "gcd",
                                     "det",  "dim", "ker", "hom", "arg", "deg", "lim", "sup", "inf"};
// Names with no LaTeX command of their own; they are written through `\operatorname`.
const char* const kOperatorNames[] = {"arccot",  "arcsec",  "arccsc",  "sech", "csch", "arcsinh", "arccosh",
                                      "arctanh", "arccoth", "arcsech", "arccsch", "erf", "erfc", "lcm"};

// A command name keeps both arguments, and its square puts ^{2} between the command and the
// argument list. An operator name called with no arguments drops the parentheses.
TEST(LatexFunctionNames, EveryNamedOperatorHasItsForm) {
    for (const char* name : kCommandNames) {
        EXPECT_EQ(latex(fn(name, {sym("x"), sym("y")})), "\\" + std::string(name) + "(x, y)");
        EXPECT_EQ(latex(raw_pow(fn(name, {sym("x")}), num(2))), "\\" + std::string(name) + "^{2}(x)");
    }
    for (const char* name : kOperatorNames) {
        EXPECT_EQ(latex(fn(name, {sym("x")})), "\\operatorname{" + std::string(name) + "}(x)");
        EXPECT_EQ(latex(fn(name, {})), "\\operatorname{" + std::string(name) + "}");
    }
}

// `LaTeXContext{true}` brackets every sum, the top-level one included. A sum that is already
// bracketed as a product factor therefore gets a second pair.
TEST(LatexOptions, WrapSumsBracketsEverySum) {
    EXPECT_EQ(latex(raw_mul({num(2), one_plus("x")}), LaTeXContext{true}),
              "2 \\cdot \\left(\\left(1 + x\\right)\\right)");
    EXPECT_EQ(latex(one_plus("x"), LaTeXContext{true}), "\\left(1 + x\\right)");
}

// Captures standard output around one rendering, which must print nothing.
TEST(LatexOutput, WritesNothingToStandardOutput) {
    ::testing::internal::CaptureStdout();
    latex(raw_pow(fn("sin", {sym("x")}), num(2)));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// ---- Validity of every rendering ----

// Expressions of every kind, drawn at random from a fixed seed.
class RandomExpressions {
public:
    // `mt19937` with a fixed seed gives the same sequence on every run, so the corpus and any
    // failure can be reproduced.
    explicit RandomExpressions(unsigned seed) : rng_(seed) {}

    // Depth 0, or a 1-in-4 draw, gives a leaf. Otherwise one of 14 shapes is chosen, and calls are
    // picked on two of them. Every child is made at depth - 1, so a tree is at most `depth` levels
    // above its leaves.
    Expression next(int depth) {
        if (depth == 0 || pick(4) == 0) return leaf();
        switch (pick(14)) {
            case 0: return Expression::make_add(list(depth, 2 + pick(3)));
            // A sum whose second operand is negated, which reaches the " - " form.
            case 1: return raw_add({next(depth - 1), neg(next(depth - 1))});
            case 2: return Expression::make_mul(list(depth, 2 + pick(2)));
            case 3: return quotient(next(depth - 1), next(depth - 1));
            case 4: return raw_pow(next(depth - 1), exponent(depth));
            case 5: case 6: return call(depth);
            case 7: return Expression::make_set(list(depth, pick(3)));
            case 8: return Expression::complex(next(depth - 1), next(depth - 1));
            case 9: return matrix(depth);
            // The draws 0 to 9 are cast straight to `RelationType`.
            case 10: return relation(next(depth - 1), static_cast<RelationType>(pick(10)), next(depth - 1));
            case 11: return piecewise(depth);
            case 12: return Expression::interval(next(depth - 1), next(depth - 1), pick(2), pick(2));
            // In the last slot, two draws in three build a calculus node and the third builds a
            // method call with 0 to 2 arguments.
            default: return pick(3) ? calculus_node(depth)
                                    : Expression::method_call(next(depth - 1), name(), list(depth, pick(3)));
        }
    }

private:
    std::mt19937 rng_;

    // Uniform enough over [0, n) for picking cases; n must be positive.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    // Includes a prime mark, underscores, a non-ASCII letter, braces, %, ^, a trailing underscore
    // and an empty name, so the escaping paths are exercised.
    std::string name() {
        static const char* names[] = {"x", "y", "alpha", "x_1", "f'", "a_b_c", "α", "n{", "p%q", "r^s", "",
                                      "long_name", "t_"};
        // `pick(13)` matches the 13 entries above.
        return names[pick(13)];
    }

    Expression leaf() {
        switch (pick(9)) {
            // Integers from -10 to 10. Rationals get a numerator from -4 to 4 and a denominator
            // from 1 to 5, never zero. Floats are an integer in ±1000 scaled by 2^-40 to 2^39.
            case 0: return num(pick(21) - 10);
            case 1: return big("-123456789012345678901234567890");
            case 2: return ratio(pick(9) - 4, 1 + pick(5));
            case 3: return flt(std::ldexp(static_cast<double>(pick(2001) - 1000), pick(80) - 40));
            // Draws 0 to 8 cast to `MathConstant`.
            case 4: return Expression::constant(static_cast<MathConstant>(pick(9)));
            case 5: return typed(name(), static_cast<SymbolType>(pick(4)));
            // Zero-argument calls, half of them `sin`, which prints without parentheses.
            case 6: return fn(pick(2) ? "sin" : name(), {});
            default: return sym(name());
        }
    }

    // Weights the exponent toward 1/2 (root form), -1 (reciprocal) and sets (braced exponent).
    Expression exponent(int depth) {
        switch (pick(4)) {
            case 0: return ratio(1, 2);
            case 1: return num(-1);
            case 2: return Expression::make_set(list(depth, 1 + pick(2)));
            default: return next(depth - 1);
        }
    }

    // `count` children, each at depth - 1; a count of 0 gives an empty list.
    ExprList list(int depth, int count) {
        ExprList items;
        for (int k = 0; k < count; ++k) items.push_back(next(depth - 1));
        return items;
    }

    // The formatter's special names, plus an unlisted indexed name, ordinary names and
    // "undefined". Each call gets 0 to 4 arguments, so the wrong-arity fallbacks are reached too.
    Expression call(int depth) {
        static const char* names[] = {"sqrt", "log", "exp", "abs", "gamma", "psi", "digamma", "eta",
                                      "riemann_zeta", "conjugate", "vector", "gradient", "divergence", "curl",
                                      "laplacian", "factorial", "double_factorial", "integrate", "derivative",
                                      "sum", "bessel_j_indexed", "hermite_indexed", "chebyshev_second_indexed",
                                      "sin", "arccot", "erfc", "lim", "f", "bessel_j", "undefined"};
        // Sizing the draw with `std::size(names)` keeps the index in range if the list changes.
        const char* chosen = names[pick(std::size(names))];
        return Expression::function(chosen, list(depth, pick(5)));
    }

    // Identity sizes 0 to 2 include the empty matrix. Size 2 symmetric data gets three entries.
    Expression matrix(int depth) {
        switch (pick(5)) {
            case 0: return Expression::matrix(MatrixData{{list(depth, 2), list(depth, 2)}});
            case 1: return Expression::matrix(IdentityMatrixData{static_cast<std::uint64_t>(pick(3))});
            case 2: return Expression::matrix(ScalarMatrixData{2, next(depth - 1)});
            case 3: return Expression::matrix(SymmetricMatrixData{2, list(depth, 3)});
            default: return Expression::matrix(PermutationMatrixData{{1, 0}});
        }
    }

    // 0 to 2 pieces, with a default half the time. No pieces and no default gives an empty cases
    // environment.
    Expression piecewise(int depth) {
        PiecewiseData data;
        for (int k = pick(3); k > 0; --k) data.pieces.emplace_back(next(depth - 1), next(depth - 1));
        if (pick(2)) data.default_value = next(depth - 1);
        return Expression::piecewise(std::move(data));
    }

    // The bound variable gets a name from `name()`, so it may need escaping. Derivative orders run
    // from 0 to 12, which covers order 0, order 1 and braced exponents.
    Expression calculus_node(int depth) {
        const Symbol v = Symbol::new_(name());
        switch (pick(5)) {
            case 0: return calculus(CalculusData::Derivative{next(depth - 1), v, static_cast<std::uint32_t>(pick(13))});
            case 1: {
                std::optional<std::pair<Expression, Expression>> bounds;
                if (pick(2)) bounds.emplace(next(depth - 1), next(depth - 1));
                return calculus(CalculusData::Integral{next(depth - 1), v, std::move(bounds)});
            }
            case 2:
                return calculus(CalculusData::Limit{next(depth - 1), v, next(depth - 1),
                                                    static_cast<LimitDirection>(pick(3))});
            case 3: return calculus(CalculusData::Sum{next(depth - 1), v, next(depth - 1), next(depth - 1)});
            default: return calculus(CalculusData::Product{next(depth - 1), v, next(depth - 1), next(depth - 1)});
        }
    }
};

// The hand tables first, then 3000 random trees of depth 4, all from the same seed.
std::vector<std::string> rendered_corpus() {
    std::vector<std::string> texts;
    for (const auto& c : expression_cases()) texts.push_back(latex(c.e));
    for (const auto& c : function_cases()) texts.push_back(latex(c.e));
    RandomExpressions random(20240607);
    for (int k = 0; k < 3000; ++k) texts.push_back(latex(random.next(4)));
    return texts;
}

// The commands the formatter may write; anything else is a fault.
const std::set<std::string> kKnownCommands = {
    "pi", "infty", "text", "phi", "gamma", "alpha", "neq", "leq", "geq", "approx", "sim", "propto", "cong",
    "mathbf", "hat", "frac", "left", "right", "cdot", "sqrt", "begin", "end", "\\", "{", "}", "_", "&", "%",
    "$", "#", "textbackslash", "textasciicircum", "textasciitilde", "operatorname", "log", "exp", "Gamma",
    "psi", "eta", "zeta", "overline", "vec", "nabla", "times", "int", ",", "sum", "prod", "lim", "to",
    "sin", "cos", "tan", "cot", "sec", "csc", "arcsin", "arccos", "arctan", "sinh", "cosh", "tanh", "coth",
    "ln", "lg", "min", "max", "gcd", "det", "dim", "ker", "hom", "arg", "deg", "sup", "inf"};

// Balanced braces, \left/\right and \begin/\end, and only known commands.
std::string latex_fault(const std::string& tex) {
    int braces = 0;
    // One stack shared by `\left` and `\begin`. Each `\right` or `\end` must match the top entry,
    // so the two kinds also have to nest properly inside each other.
    std::vector<std::string> open;  // "left" or an environment name
    for (std::size_t i = 0; i < tex.size(); ++i) {
        const char c = tex[i];
        if (c == '{') ++braces;
        if (c == '}' && --braces < 0) return "unbalanced }";
        if (c != '\\') continue;
        // The command name is the run of letters after the backslash.
        std::size_t j = i + 1;
        while (j < tex.size() && std::isalpha(static_cast<unsigned char>(tex[j]))) ++j;
        // If there are no letters, the command is the single next character, as in `\\` or `\{`. A
        // backslash at the very end yields an empty name, which is reported as unknown.
        if (j == i + 1) j = std::min(tex.size(), i + 2);  // a one-character command
        const std::string command = tex.substr(i + 1, j - i - 1);
        if (!kKnownCommands.count(command)) return "unknown command \\" + command;
        if (command == "left") open.push_back("left");
        if (command == "right") {
            if (open.empty() || open.back() != "left") return "\\right without \\left";
            open.pop_back();
        }
        if (command == "begin" || command == "end") {
            // The environment name runs from the character after the command up to the next `}`.
            // The scan resumes at `j`, so that brace pair is still counted.
            const std::size_t close = tex.find('}', j);
            const std::string environment = tex.substr(j + 1, close - j - 1);
            if (command == "begin") open.push_back(environment);
            else if (open.empty() || open.back() != environment) return "\\end{" + environment + "} unmatched";
            else open.pop_back();
        }
        // The loop's increment then lands on the first character after the command name.
        i = j - 1;
    }
    // A leftover open brace or unclosed `\left` or environment is a fault. An empty result means
    // the text passed.
    if (braces != 0) return "unbalanced {";
    if (!open.empty()) return "unclosed " + open.back();
    return "";
}

TEST(LatexValidity, BracesCommandsAndEnvironmentsBalance) {
    // Streams the offending text on failure.
    for (const std::string& tex : rendered_corpus()) EXPECT_EQ(latex_fault(tex), "") << tex;
}

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// Puts the caller's NODE_PATH, when set and non-empty, before /usr/share/nodejs, so node searches
// both for katex.
std::string node_command(const std::string& arguments) {
    const char* path = std::getenv("NODE_PATH");
    std::string node_path = "/usr/share/nodejs";
    if (path && *path) node_path = std::string(path) + ":" + node_path;
    return "NODE_PATH='" + node_path + "' node " + arguments;
}

// Renders every formula with KaTeX in one node process.
TEST(LatexValidity, KatexRendersEveryFormula) {
    // A probe that only loads katex. A nonzero exit status skips the test instead of failing it.
    if (std::system(node_command("-e \"require('katex')\" >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "node with the katex package is not available";

    const std::vector<std::string> texts = rendered_corpus();
    // `mkdtemp` rewrites the XXXXXX in place, so the template must be a writable array.
    char dir_template[] = "/tmp/zentrope_katex_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    {
        std::ofstream formulas(dir + "/formulas.json");
        formulas << "[";
        // One JSON array with a comma before every entry after the first.
        for (std::size_t k = 0; k < texts.size(); ++k) formulas << (k ? ",\n" : "") << json_string(texts[k]);
        formulas << "]";
        std::ofstream script(dir + "/check.js");
        // `throwOnError` makes every parse error throw, and `strict: 'ignore'` keeps strict-mode
        // warnings from counting. Each failure prints one "FAIL" line with its index, and the last
        // line prints the count.
        script << "const katex = require('katex');\n"
                  "const formulas = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));\n"
                  "formulas.forEach((tex, k) => {\n"
                  "  try { katex.renderToString(tex, {throwOnError: true, strict: 'ignore'}); }\n"
                  "  catch (e) { console.log('FAIL ' + k + ': ' + e.message.split('\\n')[0]); }\n"
                  "});\n"
                  "console.log('checked ' + formulas.length);\n";
    }
    // `2>&1` sends node's own errors into the captured output as well.
    FILE* pipe = popen(node_command(dir + "/check.js " + dir + "/formulas.json 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    pclose(pipe);
    // The files and the directory are removed before the comparison, so a mismatch still cleans
    // up. An earlier failed ASSERT returns before this and leaves them behind.
    std::remove((dir + "/formulas.json").c_str());
    std::remove((dir + "/check.js").c_str());
    rmdir(dir.c_str());

    // The output must be exactly the count line. Any FAIL line or error text from node makes it
    // differ.
    EXPECT_EQ(output, "checked " + std::to_string(texts.size()) + "\n");
}

}  // namespace
}  // namespace zentrope
