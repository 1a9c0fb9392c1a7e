// The constructs with a fixed or computed name: constants and letters,
// integrals, sums and limits, identifier-headed and Wolfram calls, sets,
// intervals and groups, LaTeX calls, roots, binomials and nabla forms.  Each
// text is parsed with explicit operators only and, unless marked, also with
// the implicit-multiplication pass, which must leave its meaning alone; the
// texts the pass rewrites into something else have their own table below.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/expression/structural_text.hpp"
#include "parser/parser.hpp"
#include "parser_test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

// Marks a text that the implicit-multiplication pass rewrites into another
// expression or a syntax error.
constexpr bool kExplicitOnly = false;

// One table row: the text, the expression it must parse to with explicit operators only, and
// whether the implicit-multiplication pass must give that expression too.
struct Form {
    std::string text;
    Expression expected;
    bool same_with_implicit = true;
};

// Lets GoogleTest print a failing row by its text.
void PrintTo(const Form& form, std::ostream* os) { *os << form.text; }

class Forms : public ::testing::TestWithParam<Form> {};

// Both results are compared as structural text, so a row fails on any difference in the tree,
// including the order of operands. For example, "x - ∞" must come out as a sum whose second term
// is a negated infinity.
TEST_P(Forms, ParseToTheirExpression) {
    const Form& form = GetParam();
    EXPECT_EQ(parse_text(form.text, false), structural_text(form.expected));
    // Rows marked kExplicitOnly skip this second parse, because the pass turns their text into a
    // product or an error. Those outcomes are pinned in the WithImplicitMultiplication table; for
    // example, "f(x)" becomes f·x there.
    if (form.same_with_implicit) {
        EXPECT_EQ(parse_text(form.text, true), structural_text(form.expected)) << "with implicit multiplication";
    }
}

// Keeps the elements in the order given, duplicates included, which is how "{b, a, b}" is expected
// to come back.
Expression set(std::initializer_list<Expression> elements) { return Expression::make_set(ExprList(elements)); }
// The flags say whether each end is closed: "[0, 1)" is interval(0, 1, true, false). The ends are
// not reordered, so "[5, 1]" is kept as written.
Expression interval(Expression a, Expression b, bool start_inclusive, bool end_inclusive) {
    return Expression::interval(std::move(a), std::move(b), start_inclusive, end_inclusive);
}

// Symbols shared by all the tables. The text "i" parses to the constant below rather than to a
// symbol, so rows that sum over i expect imaginary_unit.
const Expression a = sym("a"), b = sym("b"), c = sym("c"), f = sym("f"), k = sym("k"), n = sym("n"), x = sym("x"),
                 y = sym("y");
// The two constants most rows use; "\\sum_{i=1}^{n} i" shows that even a summation index i becomes
// the imaginary unit.
const Expression pi = constant(MathConstant::Pi), imaginary_unit = constant(MathConstant::I);

// ---- Constants, blackboard letters, Greek letters ----

INSTANTIATE_TEST_SUITE_P(
    ConstantsAndLetters, Forms,
    ::testing::Values(
        Form{"pi", pi}, Form{"π", pi}, Form{"\\pi", pi}, Form{"Pi", pi}, Form{"Π", pi},
        Form{"pix", sym("pix"), kExplicitOnly}, Form{"e", constant(MathConstant::E)},
        Form{"E", constant(MathConstant::E)}, Form{"ℯ", constant(MathConstant::E)}, Form{"i", imaginary_unit},
        Form{"I", imaginary_unit}, Form{"ⅈ", imaginary_unit}, Form{"infinity", constant(MathConstant::Infinity)},
        Form{"∞", constant(MathConstant::Infinity)}, Form{"\\infty", constant(MathConstant::Infinity)},
        Form{"Infinity", constant(MathConstant::Infinity)}, Form{"-∞", constant(MathConstant::NegativeInfinity)},
        Form{"-Infinity", constant(MathConstant::NegativeInfinity)},
        Form{"x - ∞", raw_add({x, neg(constant(MathConstant::Infinity))})},
        Form{"-(-∞)", neg(constant(MathConstant::NegativeInfinity))},
        Form{"phi", constant(MathConstant::GoldenRatio)}, Form{"golden_ratio", constant(MathConstant::GoldenRatio)},
        Form{"\\phi", constant(MathConstant::GoldenRatio)}, Form{"\\varphi", constant(MathConstant::GoldenRatio)},
        Form{"gamma", constant(MathConstant::EulerGamma)}, Form{"euler_gamma", constant(MathConstant::EulerGamma)},
        Form{"ℇ", constant(MathConstant::EulerGamma)}, Form{"\\gamma", constant(MathConstant::EulerGamma)},
        // The constant, not the function that marks a missing result.
        Form{"undefined", constant(MathConstant::Undefined)},
        // The Wolfram-language names of constants that have no token.
        Form{"GoldenRatio", constant(MathConstant::GoldenRatio)},
        Form{"EulerGamma", constant(MathConstant::EulerGamma)},
        Form{"TribonacciConstant", constant(MathConstant::TribonacciConstant)},
        Form{"Undefined", constant(MathConstant::Undefined)},
        Form{"Undefined[]", Expression::undefined()},
        Form{"GoldenRatio[x]", fn("golden_ratio", {x})},
        // The same letter means different things by notation.
        Form{"γ", sym("gamma")}, Form{"φ", sym("phi")},
        Form{"ℂ", sym("ℂ")}, Form{"ℍ", sym("ℍ")}, Form{"ℕ", sym("ℕ")}, Form{"ℙ", sym("ℙ")}, Form{"ℚ", sym("ℚ")},
        Form{"ℝ", sym("ℝ")}, Form{"ℤ", sym("ℤ")}, Form{"∅", sym("∅")}, Form{"\\emptyset", sym("∅")},
        Form{"\\pi + π", raw_mul({num(2), pi})},
        Form{"α^2 + \\alpha", raw_add({sym("alpha"), raw_pow(sym("alpha"), num(2))})}));

// Every Greek letter in each of its notations ("" where it has none).
struct GreekRow {
    // The name is also the expected symbol for every spelling in its row.
    const char* name;
    const char* unicode;
    const char* latex;
    const char* wolfram;
};

// Lowercase gamma and phi and every capital keep only their Unicode form here. The reason is that
// "\\gamma" and "\\phi" parse to constants above, and "\\Gamma" needs a parenthesis and names the
// gamma function.
constexpr GreekRow kGreekLetters[] = {
    {"alpha", "α", "\\alpha", "\\[Alpha]"},   {"beta", "β", "\\beta", "\\[Beta]"},
    {"gamma", "γ", "", ""},                   {"delta", "δ", "\\delta", "\\[Delta]"},
    {"epsilon", "ε", "\\epsilon", "\\[Epsilon]"}, {"zeta", "ζ", "\\zeta", "\\[Zeta]"},
    {"eta", "η", "\\eta", "\\[Eta]"},         {"theta", "θ", "\\theta", "\\[Theta]"},
    {"iota", "ι", "\\iota", "\\[Iota]"},      {"kappa", "κ", "\\kappa", "\\[Kappa]"},
    {"lambda", "λ", "\\lambda", "\\[Lambda]"}, {"mu", "μ", "\\mu", "\\[Mu]"},
    {"nu", "ν", "\\nu", "\\[Nu]"},             {"xi", "ξ", "\\xi", "\\[Xi]"},
    {"omicron", "ο", "\\omicron", "\\[Omicron]"}, {"rho", "ρ", "\\rho", "\\[Rho]"},
    {"sigma", "σ", "\\sigma", "\\[Sigma]"},   {"tau", "τ", "\\tau", "\\[Tau]"},
    {"upsilon", "υ", "\\upsilon", "\\[Upsilon]"}, {"phi", "φ", "", ""},
    {"chi", "χ", "\\chi", "\\[Chi]"},         {"psi", "ψ", "\\psi", "\\[Psi]"},
    {"omega", "ω", "\\omega", "\\[Omega]"},   {"Gamma", "Γ", "", ""},
    {"Delta", "Δ", "", ""},                   {"Theta", "Θ", "", ""},
    {"Lambda", "Λ", "", ""},                  {"Xi", "Ξ", "", ""},
    {"Sigma", "Σ", "", ""},                   {"Phi", "Φ", "", ""},
    {"Psi", "Ψ", "", ""},                     {"Omega", "Ω", "", ""},
};

// Expands each row into one Form per spelling it has, all expecting the same symbol and all also
// checked with the pass. For example, the alpha row gives "α", "\\alpha" and "\\[Alpha]". The 32
// rows give 21×3 + 11 = 74 Forms.
std::vector<Form> greek_letter_forms() {
    std::vector<Form> forms;
    for (const GreekRow& row : kGreekLetters)
        for (const char* text : {row.unicode, row.latex, row.wolfram})
            if (*text != '\0') forms.push_back(Form{text, sym(row.name)});
    return forms;
}

INSTANTIATE_TEST_SUITE_P(GreekLetters, Forms, ::testing::ValuesIn(greek_letter_forms()));

// ---- Integrals, sums, products, limits ----

INSTANTIATE_TEST_SUITE_P(
    BigOperators, Forms,
    ::testing::Values(
        Form{"\\int x d x", fn("indefinite_integral", {x, x})},
        Form{"∫ x d x", fn("indefinite_integral", {x, x})},
        Form{"\\int {x^2 + 1} d x", fn("indefinite_integral", {raw_add({num(1), raw_pow(x, num(2))}), x})},
        // The bounds come after the variable.
        Form{"\\int_{0}^{1} x d x", fn("definite_integral", {x, x, num(0), num(1)})},
        Form{"\\int_{0}^{1} (x^2) d x", fn("definite_integral", {raw_pow(x, num(2)), x, num(0), num(1)})},
        Form{"∫_{0}^{1} {x^2} d x", fn("definite_integral", {raw_pow(x, num(2)), x, num(0), num(1)})},
        Form{"∫_{0}^{∞} (e^-x) d t",
             fn("definite_integral", {raw_pow(constant(MathConstant::E), neg(x)), sym("t"), num(0),
                                      constant(MathConstant::Infinity)})},
        Form{"∮ x d x", fn("contour_integral", {x, x})},
        Form{"\\oint x d x", fn("contour_integral", {x, x})},
        // The lower part stays whole: k=1 is a relation.
        Form{"∑_{k=1}^{n} k", fn("sum", {k, relation(k, RelationType::Equal, num(1)), n})},
        Form{"\\sum_{k=1}^{n} k", fn("sum", {k, relation(k, RelationType::Equal, num(1)), n})},
        // The summand is an atom, so the power applies to the whole sum.
        Form{"\\sum_{k=1}^{n} k^2", raw_pow(fn("sum", {k, relation(k, RelationType::Equal, num(1)), n}), num(2))},
        Form{"\\sum_{i=1}^{n} i",
             fn("sum", {imaginary_unit, relation(imaginary_unit, RelationType::Equal, num(1)), n})},
        Form{"∏_{k=1}^{n} k", fn("product", {k, relation(k, RelationType::Equal, num(1)), n})},
        Form{"\\prod_{k=1}^{n} k", fn("product", {k, relation(k, RelationType::Equal, num(1)), n})},
        Form{"\\lim_{x} f", fn("limit", {f, x})},
        Form{"\\lim_{(x \\to 0)} f", fn("limit", {f, fn("approaches", {x, num(0)})})},
        Form{"\\lim_{(x -> 0)} {\\frac{1}{x}}", fn("limit", {raw_pow(x, num(-1)), fn("approaches", {x, num(0)})})}));

// ---- Calls headed by an identifier, subscripted calls, method calls ----

INSTANTIATE_TEST_SUITE_P(
    IdentifierCalls, Forms,
    ::testing::Values(
        Form{"J_n(x)", fn("bessel_j_indexed", {n, x})},
        // The index is a symbol, even when it is made of digits.
        Form{"J_0(x)", fn("bessel_j_indexed", {sym("0"), x})},
        Form{"I_n(x)", fn("bessel_i_indexed", {n, x})},
        Form{"J_ n(x)", fn("bessel_j_indexed", {n, x})},
        Form{"J _ n(x)", fn("bessel_j_indexed", {n, x})},
        Form{"Y_ n(x)", fn("bessel_y_indexed", {n, x})},
        Form{"I_ n(x)", fn("bessel_i_indexed", {n, x})},
        Form{"K_ n(x)", fn("bessel_k_indexed", {n, x})},
        Form{"P_ n(x)", fn("legendre_p_indexed", {n, x})},
        Form{"Q_ n(x)", fn("legendre_q_indexed", {n, x})},
        Form{"H_ n(x)", fn("hermite_indexed", {n, x})},
        Form{"L_ k(x)", fn("laguerre_indexed", {k, x})},
        Form{"He_n(x)", fn("hermite_physicist_indexed", {n, x}), kExplicitOnly},
        Form{"He _ n(x)", fn("hermite_physicist_indexed", {n, x}), kExplicitOnly},
        Form{"T_n(x)", fn("chebyshev_first_indexed", {n, x}), kExplicitOnly},
        Form{"P _{n}(x)", fn("legendre_p_indexed", {n, x})},
        Form{"P _{n}^{m}(x)", fn("legendre_p_indexed_power", {n, sym("m"), x})},
        Form{"f _{n}(x)", fn("f_indexed", {n, x})},
        Form{"f _{n + 1}^{2}(x, y)", fn("f_indexed_power", {raw_add({num(1), n}), num(2), x, y})},
        Form{"x _ k(t)", fn("x_indexed", {k, sym("t")}), kExplicitOnly},
        Form{"J(x)", fn("bessel_j", {x}), kExplicitOnly}, Form{"T(x, y)", fn("chebyshev_first", {x, y}), kExplicitOnly},
        Form{"asin(x)", fn("arcsin", {x})}, Form{"conj(x)", fn("conjugate", {x})},
        Form{"var(x, y)", fn("variance", {x, y})}, Form{"sin(x)", fn("sin", {x})},
        Form{"f(x)", fn("f", {x}), kExplicitOnly}, Form{"f (x)", fn("f", {x}), kExplicitOnly},
        Form{"f()", fn("f", {}), kExplicitOnly}, Form{"f(x,)", fn("f", {x}), kExplicitOnly},
        Form{"Sin[x]", fn("sin", {x})}, Form{"BesselJ[n, x]", fn("bessel_j", {n, x})}, Form{"J[x]", fn("j", {x})},
        Form{"MyFunc[a, b]", fn("my_func", {a, b})}, Form{"StandardDeviation[x]", fn("std", {x})},
        Form{"Log10[x]", fn("log10", {x})}, Form{"x[0, 1]", fn("x", {num(0), num(1)})},
        Form{"x (0, 1)", fn("x", {num(0), num(1)}), kExplicitOnly},
        Form{"A.det()", Expression::method_call(sym("A"), "det", {})},
        Form{"A.solve(b, c)", Expression::method_call(sym("A"), "solve", {b, c})}));

// ---- Wolfram heads ----

struct HeadRow {
    // The head as written before "[" and the name of the call it must produce.
    const char* head;
    const char* name;
};

// Heads whose call name is not their snake case show that the table wins over the fallback: Re
// gives real, Det gives determinant, MoebiusMu gives mobius and SingularValueDecomposition gives
// svd. Plus, Times, Subtract, Divide and Power are not listed because they evaluate instead of
// staying calls.
constexpr HeadRow kWolframHeads[] = {
    {"Abs", "abs"},
    {"Cos", "cos"},
    {"Exp", "exp"},
        {"Sqrt", "sqrt"},
    {"D", "derivative"},
    {"Integrate", "integrate"},
    {"Limit", "limit"},
    {"Sum", "sum"},
    {"Gamma", "gamma"},
    {"Max", "max"},
    {"Min", "min"},
    {"Floor", "floor"},
    {"Ceiling", "ceiling"},
    {"Round", "round"},
    {"Sign", "sign"},
    {"Re", "real"},
    {"Im", "imaginary"},
    {"Conjugate", "conjugate"},
    {"Arg", "arg"},
    {"Mod", "mod"},
    {"GCD", "gcd"},
    {"LCM", "lcm"},
    {"Factorial", "factorial"},
    {"Binomial", "binomial"},
    {"EulerPhi", "euler_phi"},
    {"MoebiusMu", "mobius"},
    {"PrimePi", "prime_pi"},
    {"Det", "determinant"},
    {"Tr", "trace"},
    {"Inverse", "inverse"},
    {"Transpose", "transpose"},
    {"Eigenvalues", "eigenvalues"},
    {"Eigenvectors", "eigenvectors"},
    {"MatrixPower", "matrix_power"},
    {"MatrixExp", "matrix_exp"},
    {"Norm", "norm"},
    {"Cross", "cross"},
    {"Dot", "dot"},
    {"Inner", "inner"},
    {"Outer", "outer"},
    {"KroneckerProduct", "kronecker_product"},
    {"LinearSolve", "linear_solve"},
    {"LeastSquares", "least_squares"},
    {"QRDecomposition", "qr_decomposition"},
    {"SingularValueDecomposition", "svd"},
    {"LUDecomposition", "lu_decomposition"},
    {"CholeskyDecomposition", "cholesky_decomposition"},
    {"CyclotomicPolynomial", "cyclotomic_polynomial"},
    {"Discriminant", "discriminant"},
    {"GroebnerBasis", "groebner_basis"},
    {"MinimalPolynomial", "minimal_polynomial"},
    {"PolynomialGCD", "polynomial_gcd"},
    {"Resultant", "resultant"},
    {"Piecewise", "piecewise"},
    {"RiemannSiegelTheta", "riemann_siegel_theta"},
};

// Each head is written with the two arguments x and y, so "Cos[x, y]" must give the call cos(x, y)
// with both arguments kept.
std::vector<Form> wolfram_head_forms() {
    std::vector<Form> forms;
    for (const HeadRow& row : kWolframHeads)
        forms.push_back(Form{std::string(row.head) + "[x, y]", fn(row.name, {x, y})});
    return forms;
}

// Every generated row also runs with the pass on and must come out unchanged.
INSTANTIATE_TEST_SUITE_P(WolframHeadNames, Forms, ::testing::ValuesIn(wolfram_head_forms()));

// Square brackets accept an empty list and a trailing comma. Plus and Times with no arguments give
// their identities 0 and 1, and Divide[6, 4] reduces to 3/2. Subtract and Divide evaluate only
// with exactly two arguments. Re and Im in brackets map to real and imaginary, yet "imag(z)" with
// parentheses stays imag. Braces inside Piecewise build a set.
INSTANTIATE_TEST_SUITE_P(
    WolframHeads, Forms,
    ::testing::Values(
        Form{"Abs[]", fn("abs", {})}, Form{"Abs[x]", fn("abs", {x})}, Form{"Abs[x, y,]", fn("abs", {x, y})},
        // The arithmetic heads build through the simplifier.
        Form{"Plus[]", num(0)}, Form{"Times[]", num(1)}, Form{"Plus[x, y, z]", raw_add({x, y, sym("z")})},
        Form{"Plus[x, x]", raw_mul({num(2), x})}, Form{"Times[2, 3]", num(6)},
        Form{"Times[x, x, 2]", raw_mul({num(2), raw_pow(x, num(2))})},
        Form{"Subtract[a, b]", raw_add({a, neg(b)})}, Form{"Subtract[x, x]", num(0)},
        Form{"Divide[a, b]", raw_mul({a, raw_pow(b, num(-1))})}, Form{"Divide[6, 4]", ratio(3, 2)},
        // Other counts stay unevaluated calls.
        Form{"Subtract[a, b, c]", fn("subtract", {a, b, c})}, Form{"Subtract[a]", fn("subtract", {a})},
        Form{"Divide[a]", fn("divide", {a})}, Form{"Divide[]", fn("divide", {})},
        Form{"Piecewise[{x, x > 0}]", fn("piecewise", {set({x, relation(x, RelationType::Greater, num(0))})})},
        Form{"Re[z] + Im[z]", raw_add({fn("imaginary", {sym("z")}), fn("real", {sym("z")})})},
        Form{"imag(z)", fn("imag", {sym("z")})}));

// ---- Inverse-function powers ----

struct InverseRow {
    const char* command;
    const char* function;
    const char* inverse;
};

// Each row gives a command, the function it names, and the name its ^{-1} form turns into.
constexpr InverseRow kInverseCommands[] = {
    {"\\sin", "sin", "arcsin"},    {"\\cos", "cos", "arccos"},    {"\\tan", "tan", "arctan"},
    {"\\sec", "sec", "arcsec"},    {"\\csc", "csc", "arccsc"},    {"\\cot", "cot", "arccot"},
    {"\\sinh", "sinh", "arcsinh"}, {"\\cosh", "cosh", "arccosh"}, {"\\tanh", "tanh", "arctanh"},
};

// Only the exponent -1 is the inverse; -2 is a power of the function.
std::vector<Form> inverse_power_forms() {
    std::vector<Form> forms;
    for (const InverseRow& row : kInverseCommands) {
        // The exponent -1 turns the call into the inverse function, so "\\cos^{-1}(x)" gives
        // arccos(x).
        forms.push_back(Form{std::string(row.command) + "^{-1}(x)", fn(row.inverse, {x})});
        // Any other negative exponent is a power of the plain call, so "\\cos^{-2}(x)" gives
        // cos(x)^-2. The nine rows yield 18 Forms.
        forms.push_back(Form{std::string(row.command) + "^{-2}(x)", raw_pow(fn(row.function, {x}), num(-2))});
    }
    return forms;
}

INSTANTIATE_TEST_SUITE_P(InversePowerNames, Forms, ::testing::ValuesIn(inverse_power_forms()));

// The exponent is read as a number, not as text. "-01" is still -1 and gives arcsin, while "-0"
// gives the power 0, which reduces to 1. A twenty-digit exponent is kept as a big integer. The
// argument list may be empty or hold several values, and the inverse keeps them all.
INSTANTIATE_TEST_SUITE_P(
    InversePowers, Forms,
    ::testing::Values(
        Form{"\\sin^{-1}()", fn("arcsin", {})}, Form{"\\sin^{-1}(x, y)", fn("arcsin", {x, y})},
        Form{"\\sin^{-01}(x)", fn("arcsin", {x})},
        Form{"\\cos^{-3}(x, y)", raw_pow(fn("cos", {x, y}), num(-3))},
        Form{"\\tan^{-99999999999999999999}(x)", raw_pow(fn("tan", {x}), big("-99999999999999999999"))},
        // sin(x)^0 is 1, as every power to 0.
        Form{"\\sin^{-0}(x)", num(1)}));

// ---- Sets, intervals, groups ----

INSTANTIATE_TEST_SUITE_P(
    SetsIntervalsAndGroups, Forms,
    ::testing::Values(
        Form{"(a, b)", interval(a, b, false, false)}, Form{"[0, 1)", interval(num(0), num(1), true, false)},
        Form{"(0, 1]", interval(num(0), num(1), false, true)}, Form{"[0, 1]", interval(num(0), num(1), true, true)},
        Form{"[5, 1]", interval(num(5), num(1), true, true)},
        Form{"(x = 1, y)", interval(relation(x, RelationType::Equal, num(1)), y, false, false)},
        Form{"[[1, 2], [3, 4]]",
             interval(interval(num(1), num(2), true, true), interval(num(3), num(4), true, true), true, true)},
        Form{"{a}", a}, Form{"{a, b}", set({a, b})}, Form{"{b, a, b}", set({b, a, b})},
        Form{"{a, b, c, y}", set({a, b, c, y})}, Form{"{x + x, 1}", set({raw_mul({num(2), x}), num(1)})},
        Form{"{{1, 2}, {3, 4}}", set({set({num(1), num(2)}), set({num(3), num(4)})})},
        Form{"\\{\\}", set({})}, Form{"\\{a\\}", set({a})}, Form{"\\{a, b,\\}", set({a, b})},
        Form{"(x)", x}, Form{"\\left(x\\right)", x}, Form{"\\left[x\\right]", x}, Form{"\\left{x\\right}", x},
        Form{"\\left|x\\right|", fn("abs", {x})}, Form{"\\left|x - 1\\right|", fn("abs", {raw_add({num(-1), x})})},
        Form{"⟨x⟩", fn("inner_product", {x})}));

// ---- LaTeX calls, roots, binomials, Greek-letter heads ----

struct CommandRow {
    // A LaTeX command or Unicode letter, and the call name it must give.
    const char* command;
    const char* name;
};

// Commands called with parentheses. A Greek letter before "(" names a number-theory or special
// function: "\\phi(x)" is euler_phi and "π(x)" is prime_pi, although "\\phi" and "π" alone are
// constants, and "\\psi(x)" is digamma while "\\psi" alone is a symbol. Unicode letters without an
// entry, such as α, ψ and Γ, are refused before "(" in the table at the end.
constexpr CommandRow kParenthesisCommands[] = {
    {"\\sin", "sin"},       {"\\cos", "cos"},       {"\\tan", "tan"},       {"\\sec", "sec"},
    {"\\csc", "csc"},       {"\\cot", "cot"},       {"\\sinh", "sinh"},     {"\\cosh", "cosh"},
    {"\\tanh", "tanh"},     {"\\arcsin", "arcsin"}, {"\\arccos", "arccos"}, {"\\arctan", "arctan"},
    {"\\ln", "ln"},         {"\\log", "log"},       {"\\gcd", "gcd"},       {"\\lcm", "lcm"},
    {"\\max", "max"},       {"\\min", "min"},       {"\\psi", "digamma"},   {"\\zeta", "riemann_zeta"},
    {"\\eta", "eta"},       {"\\phi", "euler_phi"}, {"φ", "euler_phi"},     {"\\mu", "mobius"},
    {"μ", "mobius"},        {"\\tau", "ramanujan_tau"}, {"τ", "ramanujan_tau"}, {"\\lambda", "reduced_totient"},
    {"λ", "reduced_totient"}, {"\\pi", "prime_pi"}, {"π", "prime_pi"},     {"\\nu", "primenu"},
    {"ν", "primenu"},       {"\\delta", "dirac_delta"}, {"δ", "dirac_delta"},
};

// Only these five also take a brace argument; "\\sec{x}", "\\sinh{x}" and "\\max{a, b}" are
// refused in the table at the end.
constexpr CommandRow kBraceCommands[] = {
    {"\\sin", "sin"}, {"\\cos", "cos"}, {"\\tan", "tan"}, {"\\ln", "ln"}, {"\\log", "log"},
};

// Builds "command(x)" for the 35 parenthesis rows and "command{x}" for the 5 brace rows, 40 Forms
// in all, each expecting the named call of x.
std::vector<Form> latex_call_forms() {
    std::vector<Form> forms;
    for (const CommandRow& row : kParenthesisCommands)
        forms.push_back(Form{std::string(row.command) + "(x)", fn(row.name, {x})});
    for (const CommandRow& row : kBraceCommands)
        forms.push_back(Form{std::string(row.command) + "{x}", fn(row.name, {x})});
    return forms;
}

INSTANTIATE_TEST_SUITE_P(LatexCallNames, Forms, ::testing::ValuesIn(latex_call_forms()));

// Parenthesis calls take any number of arguments, and brace calls allow a trailing comma. With
// only a space, "π (x + 1)" is still a prime_pi call, while an explicit "*" makes "\\pi * (x)" the
// product π·x. Roots stay unevaluated: "\\sqrt{4}" is not reduced to 2. "\\choose" works as a
// prefix like "\\binom"; written between its operands it is refused below.
INSTANTIATE_TEST_SUITE_P(
    LatexCallsRootsAndBinomials, Forms,
    ::testing::Values(
        Form{"\\sin(x, y)", fn("sin", {x, y})}, Form{"\\max()", fn("max", {})}, Form{"\\ln{}", fn("ln", {})},
        Form{"\\log{a, b,}", fn("log", {a, b})}, Form{"\\sin(x)^2", raw_pow(fn("sin", {x}), num(2))},
        Form{"\\Gamma(x)", fn("gamma", {x})}, Form{"π (x + 1)", fn("prime_pi", {raw_add({num(1), x})})},
        Form{"\\pi * (x)", raw_mul({x, pi})},
        Form{"\\sqrt{x}", fn("sqrt", {x})}, Form{"√(x)", fn("sqrt", {x})}, Form{"∛(8)", fn("cbrt", {num(8)})},
        Form{"∜(16)", fn("fourth_root", {num(16)})}, Form{"\\sqrt{4}", fn("sqrt", {num(4)})},
        Form{"\\binom{n}{k}", fn("binomial", {n, k})}, Form{"\\choose{n}{k}", fn("binomial", {n, k})},
        Form{"\\binom{n + 1}{2}", fn("binomial", {raw_add({num(1), n}), num(2)})}));

// ---- Nabla forms ----

INSTANTIATE_TEST_SUITE_P(
    Nabla, Forms,
    ::testing::Values(
        Form{"∇^2 f", fn("laplacian", {f})}, Form{"∇^{2} f", fn("laplacian", {f})},
        Form{"∇^{02} f", fn("laplacian", {f})}, Form{"\\nabla^{2} f", fn("laplacian", {f})},
        Form{"\\nabla^2 f", fn("laplacian", {f})}, Form{"∇^3 f", fn("nabla_power_3", {f})},
        Form{"∇^{0} f", fn("nabla_power_0", {f})}, Form{"∇^{1} f", fn("nabla_power_1", {f})},
        Form{"∇^{007} f", fn("nabla_power_7", {f})},
        // An exponent beyond 64 bits is kept exactly.
        Form{"∇^{99999999999999999999} f", fn("nabla_power_99999999999999999999", {f})},
        Form{"∇^{0018446744073709551618} f", fn("nabla_power_18446744073709551618", {f})},
        Form{"∇ × F", fn("curl", {sym("F")})}, Form{"\\nabla \\times F", fn("curl", {sym("F")})},
        Form{"∇ · F", fn("divergence", {sym("F")})}, Form{"∇ ⋅ F", fn("divergence", {sym("F")})},
        Form{"\\nabla \\cdot F", fn("divergence", {sym("F")})}, Form{"∇ f", fn("gradient", {f})},
        Form{"\\nabla f", fn("gradient", {f})}, Form{"∇ (f)", fn("gradient", {f})},
        Form{"∇ 2", fn("gradient", {num(2)})}, Form{"∇ α", fn("gradient", {sym("alpha")})},
        Form{"∇ \\mathbf{v}", fn("gradient", {matrix_symbol("v")})},
        // The operand is an atom: the power applies to the gradient.
        Form{"∇ f^2", raw_pow(fn("gradient", {f}), num(2))},
        Form{"∇·(∇ f)", fn("divergence", {fn("gradient", {f})})},
        Form{"∇ {x, y}", fn("gradient", {set({x, y})})},
        Form{"∇ [0, 1]", fn("gradient", {interval(num(0), num(1), true, true)})}));

// ---- With the implicit-multiplication pass ----

// What the pass makes of the texts it rewrites: a product wherever a factor
// stands next to another (also across whitespace, and after a closed group
// such as a fraction, a root or a bar pair), and a syntax error where the
// product is no text of the grammar either.
struct ImplicitCase {
    std::string text;
    std::optional<Expression> expected;  // none: a syntax error
};

// Prints the row by its text, as for Form.
void PrintTo(const ImplicitCase& c, std::ostream* os) { *os << c.text; }

class WithImplicitMultiplication : public ::testing::TestWithParam<ImplicitCase> {};

// Unlike Forms, only the run with the pass is made, because the explicit parse of several of these
// texts fails or means something else; "I(x)", for instance, is refused without the pass.
TEST_P(WithImplicitMultiplication, ParsesAsRewritten) {
    const ImplicitCase& c = GetParam();
    const std::string result = parse_text(c.text, true);
    if (c.expected) {
        EXPECT_EQ(result, structural_text(*c.expected));
    } else {
        // For an error row, only the label is checked, not the position; the ConstructsReject
        // table checks positions for explicit parsing.
        EXPECT_TRUE(result.starts_with("Syntax error: ")) << result;
    }
}

// The pass splits names into factors. "pix" becomes p·x·i, with i the imaginary unit, while
// explicit parsing keeps the symbol "pix". "I(x)" becomes x·i. "T_n(x)", a Chebyshev call without
// the pass, becomes the symbol T_n times x, while "J_0(x)" stays a Bessel call. "2(x, y)" becomes
// 2 times an open interval, because a parenthesised pair is an interval, not an argument list.
INSTANTIATE_TEST_SUITE_P(
    Texts, WithImplicitMultiplication,
    ::testing::Values(
        ImplicitCase{"2\\pi r", raw_mul({num(2), sym("r"), pi})},
        ImplicitCase{"2\\sin(x)", raw_mul({num(2), fn("sin", {x})})},
        ImplicitCase{"\\sin(x)\\cos(y)", raw_mul({fn("cos", {y}), fn("sin", {x})})},
        ImplicitCase{"x\\sqrt{x}", raw_mul({x, fn("sqrt", {x})})},
        ImplicitCase{"2Abs[x]", raw_mul({num(2), fn("abs", {x})})},
        // A Greek letter before "(" stays a call.
        ImplicitCase{"2\\pi(x)", raw_mul({num(2), fn("prime_pi", {x})})},
        ImplicitCase{"2x + π(x)", raw_add({fn("prime_pi", {x}), raw_mul({num(2), x})})},
        ImplicitCase{"\\alpha x", raw_mul({sym("alpha"), x})},
        ImplicitCase{"pix", raw_mul({sym("p"), x, imaginary_unit})},
        ImplicitCase{"J_0(x)", fn("bessel_j_indexed", {sym("0"), x})},
        ImplicitCase{"T_n(x)", raw_mul({sym("T_n"), x})}, ImplicitCase{"He_n(x)", raw_mul({sym("He_n"), x})},
        ImplicitCase{"J(x)", raw_mul({sym("J"), x})}, ImplicitCase{"f(x)", raw_mul({f, x})},
        ImplicitCase{"f (x)", raw_mul({f, x})}, ImplicitCase{"I(x)", raw_mul({x, imaginary_unit})},
        ImplicitCase{"2(x, y)", raw_mul({num(2), interval(x, y, false, false)})},
        // Juxtaposition across whitespace.
        ImplicitCase{"2 x", raw_mul({num(2), x})}, ImplicitCase{"x y", raw_mul({x, y})},
        ImplicitCase{"(x + y) a", raw_mul({a, raw_add({x, y})})},
        ImplicitCase{"2 x + 3y", raw_add({raw_mul({num(2), x}), raw_mul({num(3), y})})},
        ImplicitCase{"Sin[x] Cos[x]", raw_mul({fn("cos", {x}), fn("sin", {x})})},
        // Closed groups are factors.
        ImplicitCase{"\\frac{1}{2}x", raw_mul({ratio(1, 2), x})},
        ImplicitCase{"\\sqrt{y}x", raw_mul({x, fn("sqrt", {y})})},
        ImplicitCase{"\\binom{5}{2}x", raw_mul({x, fn("binomial", {num(5), num(2)})})},
        ImplicitCase{"\\mathbf{A}x", raw_mul({matrix_symbol("A"), x})},
        ImplicitCase{"|x|y", raw_mul({y, fn("abs", {x})})},
        ImplicitCase{"|x||y|", raw_mul({fn("abs", {x}), fn("abs", {y})})},
        ImplicitCase{"\\left|x\\right|y", raw_mul({y, fn("abs", {x})})},
        ImplicitCase{"\\{1\\}x", raw_mul({x, set({num(1)})})},
        ImplicitCase{"A.det()x", raw_mul({x, Expression::method_call(sym("A"), "det", {})})},
        // A subscripted name is no operand of the grammar, and "f()" has no
        // operand after the "*"; an integral needs "d x", not "dx".
        ImplicitCase{"x_{1}y", std::nullopt}, ImplicitCase{"f()", std::nullopt},
        ImplicitCase{"\\int x dx", std::nullopt}));

// ---- Wolfram Log ----

// Log[x] is the natural logarithm; Log[b, x] the logarithm of x to base b,
// written log(x, b) as everywhere else, and Log[10, x] the plain log(x),
// which is base 10.
INSTANTIATE_TEST_SUITE_P(
    WolframLog, Forms,
    ::testing::Values(Form{"Log[x]", fn("ln", {x})}, Form{"Log[E]", fn("ln", {constant(MathConstant::E)})},
                      Form{"Log[2, 8]", fn("log", {num(8), num(2)})}, Form{"Log[b, x]", fn("log", {x, b})},
                      Form{"Log[10, x]", fn("log", {x})}, Form{"Log[10.0, x]", fn("log", {x, flt(10.0)})},
                      Form{"Log[]", fn("log", {})}, Form{"Log[a, b, c]", fn("log", {a, b, c})},
                      Form{"log(x)", fn("log", {x})}, Form{"Log10[x]", fn("log10", {x})},
                      Form{"Ln[x]", fn("ln", {x})}));

// ---- Wolfram Power and Complex ----

// Power[a, b] is the power built through the simplifier, as Plus and Times
// build theirs; Complex[a, b] the complex value with its parts as written.
// Other argument counts stay calls.
INSTANTIATE_TEST_SUITE_P(
    WolframPowerAndComplex, Forms,
    ::testing::Values(Form{"Power[x, 2]", raw_pow(x, num(2))}, Form{"Power[2, -1]", ratio(1, 2)},
                      Form{"Power[x, Times[1, Power[2, -1]]]", raw_pow(x, ratio(1, 2))},
                      Form{"Power[x, 1]", x}, Form{"Power[x]", fn("power", {x})},
                      Form{"Power[a, b, c]", fn("power", {a, b, c})},
                      Form{"Complex[1, -2]", Expression::complex(num(1), num(-2))},
                      Form{"Complex[0, 0]", Expression::complex(num(0), num(0))},
                      Form{"Complex[x]", fn("complex", {x})}));

// ---- Texts that fit no production ----

struct RejectedCase {
    const char* text;
    // The machine's error text after the label, whole or its beginning.
    std::string error_start;
};

void PrintTo(const RejectedCase& c, std::ostream* os) { *os << c.text; }

class ConstructsReject : public ::testing::TestWithParam<RejectedCase> {};

// Rejections are checked with the pass off, so each row tests the grammar alone; the error must
// begin with the label and then error_start.
TEST_P(ConstructsReject, WithASyntaxError) {
    const std::string error = parse_text(GetParam().text, false);
    EXPECT_TRUE(error.starts_with("Syntax error: LR parser: " + GetParam().error_start)) << error;
}

// Builds the head of an UnrecognizedToken message up to the opening bracket of the expected list.
// Offsets count bytes: in "\\int x dx", the single token "dx" runs from 7 to 9, and the three-byte
// "∈" in "x ∈ [0, 1]" runs from 2 to 5. A backslash in the token text appears doubled, so "\\to"
// is passed as four characters.
std::string at(std::size_t start, std::size_t pattern, std::string_view text, std::size_t end) {
    return "UnrecognizedToken { token: (" + std::to_string(start) + ", Token(" + std::to_string(pattern) + ", \"" +
           std::string(text) + "\"), " + std::to_string(end) + "), expected: [";
}

// Rows that append to at() pin down the whole expected list, while rows with at() alone pin down
// only the offending token. "[x]" is refused at "]" where a comma is expected, and "{}" is refused
// although "\\{\\}" is the empty set. "\\exp(x)" fails earlier, as an invalid token at offset 0,
// and "\\Gamma" alone runs out of text where a parenthesis is expected.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConstructsReject,
    ::testing::Values(
        // Letters: a capital that looks Latin, a letter with no call form.
        RejectedCase{"Α", "UnrecognizedToken { token: (0, Token(284, \"Α\"), 2)"},
        RejectedCase{"α(x)", "UnrecognizedToken { token: (2, Token(6, \"(\"), 3)"},
        RejectedCase{"ψ(x)", "UnrecognizedToken { token: (2, Token(6, \"(\"), 3)"},
        RejectedCase{"Γ(x)", "UnrecognizedToken { token: (2, Token(6, \"(\"), 3)"},
        RejectedCase{"\\Gamma", "UnrecognizedEof { location: 6, expected: [\"LPAREN\"] }"},
        // Big operators: "dx" is one identifier, the body is one atom, the
        // limit's subscript one atom.
        RejectedCase{"\\int x dx",
                     at(7, 2, "dx", 9) + "\"LPAREN\", \"DOT\", \"LBRACKET\", \"SUBSCRIPT\", \"DIFFERENTIAL\"] }"},
        RejectedCase{"\\int_{0}^{1} x^2 d x", at(14, 254, "^", 15) + "\"DIFFERENTIAL\"] }"},
        RejectedCase{"\\lim_{x \\to 0} f", at(8, 241, "\\\\to", 11) + "\"RBRACE\"] }"},
        // Subscripted and identifier calls.
        RejectedCase{"J_ 2(x)", at(3, 0, "2", 4) + "\"IDENTIFIER\"] }"},
        RejectedCase{"P_{n}(x)", at(2, 273, "{", 3) + "\"IDENTIFIER\"] }"},
        RejectedCase{"f_{n}(x)", at(2, 273, "{", 3)}, RejectedCase{"I _{n}(x)", at(2, 255, "_", 3)},
        RejectedCase{"I(x)", at(1, 6, "(", 2)}, RejectedCase{"f(,)", at(2, 10, ",", 3)},
        RejectedCase{"f(a,,b)", at(4, 10, ",", 5)},
        RejectedCase{"a.b", "UnrecognizedEof { location: 3, expected: [\"LPAREN\"] }"},
        RejectedCase{"x.y.z()", at(3, 13, ".", 4) + "\"LPAREN\"] }"},
        // Inverse powers need braces, a minus and parentheses.
        RejectedCase{"\\sin^{2}(x)", at(6, 0, "2", 7) + "\"MINUS\"] }"},
        RejectedCase{"\\sin^-1(x)", at(5, 11, "-", 6) + "\"LBRACE\"] }"},
        RejectedCase{"\\sin^{-1} x", at(10, 2, "x", 11) + "\"LPAREN\"] }"},
        // No tuples, lists or one-element brackets.
        RejectedCase{"[1, 2, 3]", at(5, 10, ",", 6) + "\"RPAREN\", \"RBRACKET\"] }"},
        RejectedCase{"(1, 2, 3)", at(5, 10, ",", 6) + "\"RPAREN\", \"RBRACKET\"] }"},
        RejectedCase{"[[1, 2, 3], [4, 5, 6]]", at(6, 10, ",", 7) + "\"RPAREN\", \"RBRACKET\"] }"},
        RejectedCase{"[x]", at(2, 253, "]", 3) + "\"COMMA\"] }"}, RejectedCase{"{}", at(1, 275, "}", 2)},
        RejectedCase{"{a, b,}", at(6, 275, "}", 7)},
        RejectedCase{"\\left\\{x\\right\\}",
                     at(5, 251, "\\\\{", 7) + "\"LPAREN\", \"LBRACKET\", \"LBRACE\", \"PIPE\"] }"},
        RejectedCase{"⟨x, y⟩", at(4, 10, ",", 5) + "\"UNICODE_RANGLE\"] }"},
        RejectedCase{"2 [0, 1]", at(2, 95, "[", 3)}, RejectedCase{"(0, 1) x", at(7, 2, "x", 8)},
        RejectedCase{"x ∈ [0, 1]", at(2, 432, "∈", 5)},
        // LaTeX calls and roots take only their own brackets.
        RejectedCase{"\\sin x", at(5, 2, "x", 6) + "\"LPAREN\", \"POWER\", \"LBRACE\"] }"},
        RejectedCase{"\\sin^2(x)", at(5, 0, "2", 6) + "\"LBRACE\"] }"},
        RejectedCase{"\\sec{x}", at(4, 273, "{", 5) + "\"LPAREN\", \"POWER\"] }"},
        RejectedCase{"\\sinh{x}", at(5, 273, "{", 6) + "\"LPAREN\", \"POWER\"] }"},
        RejectedCase{"\\max{a, b}", at(4, 273, "{", 5) + "\"LPAREN\"] }"},
        RejectedCase{"\\log_2(x)", at(4, 255, "_", 5) + "\"LPAREN\", \"LBRACE\"] }"},
        RejectedCase{"\\sqrt[3]{x}", at(5, 95, "[", 6) + "\"LBRACE\"] }"},
        RejectedCase{"\\sqrt(x)", at(5, 6, "(", 6) + "\"LBRACE\"] }"}, RejectedCase{"\\sqrt{}", at(6, 275, "}", 7)},
        RejectedCase{"\\sqrt{x, y}", at(7, 10, ",", 8) + "\"RBRACE\"] }"},
        RejectedCase{"√x", at(3, 2, "x", 4) + "\"LPAREN\"] }"},
        RejectedCase{"n \\choose k", at(2, 139, "\\\\choose", 9)},
        RejectedCase{"\\exp(x)", "InvalidToken { location: 0 }"},
        // Nabla: an integer exponent, an operand that is no nabla form, no
        // prefix minus and no lone brace group.
        RejectedCase{"∇^x f", at(4, 2, "x", 5) + "\"INTEGER\", \"LBRACE\"] }"},
        RejectedCase{"∇^{-1} f", at(5, 11, "-", 6) + "\"INTEGER\"] }"},
        RejectedCase{"∇ ∇ f", at(4, 431, "∇", 7)},
        RejectedCase{"∇ × ∇ f", at(7, 431, "∇", 10)}, RejectedCase{"∇ -f", at(4, 11, "-", 5)},
        RejectedCase{"∇ {f}", at(6, 275, "}", 7) + "\"COMMA\"] }"},
        RejectedCase{"∇", "UnrecognizedEof { location: 3, expected: [\"INTEGER\", "}));

}  // namespace
}  // namespace zentrope
