// The special functions, the orthogonal polynomial families and the
// number-theoretic functions.  Calls with a family prefix (legendre_alpha,
// gaussian_weight, ...) are placeholders that no evaluator knows.

#include "core/expression/notation.hpp"
#include "functions/registry/categories.hpp"
#include "functions/registry/rule_closures.hpp"

namespace zentrope {
namespace {
using namespace notation;
using namespace record_helpers;
namespace closures = rule_closures;

// A relation carried as text only; its expression list is left empty.
FunctionRelation relation(std::string name, std::string latex) { return {std::move(name), std::move(latex), {}}; }

// √π is built once and shared by the 1/2, 3/2 and 5/2 values, e.g. Γ(5/2) = 3·√π/4.
SpecialProperties gamma_record() {
    const Expression root_pi = Expression::sqrt(pi());
    // Designated initializers must follow the member order of SpecialProperties, so every field is
    // listed in declaration order, including the empty ones.
    return {
        .antiderivative_rule = std::nullopt,
        .relations = {relation("Functional equation", "\\Gamma(z+1) = z \\cdot \\Gamma(z)")},
        .differential_equation = std::nullopt,
        .special_values = {{"1", integer(1), "\\Gamma(1) = 1"},
                           {"2", integer(1), "\\Gamma(2) = 1"},
                           {"1/2", root_pi, "\\Gamma(1/2) = \\sqrt{\\pi}"},
                           {"3/2", over(root_pi, integer(2)), "\\Gamma(3/2) = \\frac{\\sqrt{\\pi}}{2}"},
                           {"5/2", over(times(integer(3), root_pi), integer(4)),
                            "\\Gamma(5/2) = \\frac{3\\sqrt{\\pi}}{4}"}},
        .asymptotic_behavior =
            AsymptoticBehavior{"\\Gamma(z) \\sim \\sqrt{2\\pi/z} (z/e)^z \\text{ (Stirling's approximation)}",
                               "\\Gamma(z) \\sim 1/z \\text{ for } z \\to 0^+", integer(1)},
        .wolfram_name = "Gamma",
    };
}

// Fields left out keep their defaults: no antiderivative rule, no equation and no asymptotics.
SpecialProperties beta_record() {
    return {
        .relations = {relation("Symmetry", "B(a,b) = B(b,a)")},
        .special_values = {{"1, 1", integer(1), "B(1,1) = 1"}},
        .wolfram_name = "Beta",
    };
}

// Without a wolfram_name, a head lookup for digamma finds none.
SpecialProperties digamma_record() {
    return {.relations = {relation("Recurrence relation", "\\psi(z+1) = \\psi(z) + \\frac{1}{z}")}};
}

// J and Y share their relations, equation and asymptotics but for the letter.
SpecialProperties bessel_record(const std::string& letter, std::vector<SpecialValue> special_values,
                                std::string large_argument, std::string special_point) {
    const std::string l = letter;
    // Relations are built by string concatenation. For letter "J" the first reads "J_{n-1}(z) +
    // J_{n+1}(z) = \frac{2n}{z}J_n(z)". The equation has order 2 and an empty coefficient list.
    return {
        .relations = {relation("Sum relation", l + "_{n-1}(z) + " + l + "_{n+1}(z) = \\frac{2n}{z}" + l + "_n(z)"),
                      relation("Difference relation", l + "_{n-1}(z) - " + l + "_{n+1}(z) = 2" + l + "'_n(z)"),
                      relation("Reflection formula", l + "_{-n}(z) = (-1)^n " + l + "_n(z)")},
        .differential_equation = DifferentialEquation{"z^2 y'' + z y' + (z^2 - n^2)y = 0", {}, 2},
        .special_values = std::move(special_values),
        .asymptotic_behavior = AsymptoticBehavior{std::move(large_argument), std::move(special_point), integer(1)},
    };
}

SpecialProperties zeta_record() {
    // Builds π^exponent / denominator; (2, 6) gives π²/6.
    auto pi_power_over = [](std::int64_t exponent, std::int64_t denominator) {
        return over(power(pi(), integer(exponent)), integer(denominator));
    };
    return {
        .relations = {relation("Functional equation",
                               "\\zeta(s) = 2^s \\pi^{s-1} \\sin\\left(\\frac{\\pi s}{2}\\right) \\Gamma(1-s) "
                               "\\zeta(1-s)")},
        .special_values = {{"0", fraction(-1, 2), "\\zeta(0) = -\\frac{1}{2}"},
                           {"-1", fraction(-1, 12), "\\zeta(-1) = -\\frac{1}{12}"},
                           {"2", pi_power_over(2, 6), "\\zeta(2) = \\frac{\\pi^2}{6}"},
                           {"4", pi_power_over(4, 90), "\\zeta(4) = \\frac{\\pi^4}{90}"},
                           {"6", pi_power_over(6, 945), "\\zeta(6) = \\frac{\\pi^6}{945}"},
                           {"8", pi_power_over(8, 9450), "\\zeta(8) = \\frac{\\pi^8}{9450}"},
                           {"10", pi_power_over(10, 93555), "\\zeta(10) = \\frac{\\pi^{10}}{93555}"},
                           {"-5", fraction(-1, 252), "\\zeta(-5) = -\\frac{1}{252}"},
                           {"-7", fraction(1, 240), "\\zeta(-7) = \\frac{1}{240}"}},
        .asymptotic_behavior =
            AsymptoticBehavior{"\\zeta(s) \\to 1 \\text{ as } \\text{Re}(s) \\to \\infty",
                               "\\zeta(s) \\text{ has pole at } s=1 \\text{ with residue } 1", integer(1)},
        .wolfram_name = "Zeta",
    };
}

// The result text shared by the five families, with the family's letter.
AntiderivativeRule polynomial_antiderivative(AntiderivativeClosure closure, const std::string& letter) {
    // Pairs the family's closure with a shared description text. For letter "P" the text begins
    // "∫P_n(x) dx".
    return custom_antiderivative(closure, "∫" + letter +
                                              "_n(x) dx (symbolic - orthogonal polynomial integration requires "
                                              "specialized techniques)");
}

// Negative infinity is built as the product -1·∞, not as a symbol of its own.
Expression negative_infinity_symbol() { return times(integer(-1), infinity_symbol()); }
// (-1)^n over the symbolic degree n; it is not evaluated for any particular n.
Expression minus_one_to_the_n() { return power(integer(-1), var("n")); }

// n is the degree, x the variable and t the generating-function variable. The recurrence has beta
// 0 and starts P(0) = 1, P(1) = x. Orthogonality is with weight 1 on [-1, 1].
PolynomialProperties legendre_record() {
    const Expression n = var("n"), x = var("x"), t = var("t");
    return {
        .recurrence = {call("legendre_alpha", n), integer(0), call("legendre_gamma", n), {integer(1), x}},
        .orthogonality = OrthogonalityData{integer(1), {integer(-1), integer(1)}, call("legendre_norm_squared", n)},
        .rodrigues_formula = RodriguesFormula{"P_n(x) = (1/2^n n!) d^n/dx^n (x²-1)^n",
                                              call("legendre_rodrigues_norm", n),
                                              call("legendre_rodrigues_weight", n, x)},
        .generating_function = call("legendre_generating", x, t),
        .special_values =
            {{"1", integer(1), "P_n(1) = 1 \\text{ for all } n \\geq 0"},
             {"-1", minus_one_to_the_n(), "P_n(-1) = (-1)^n \\text{ for all } n \\geq 0"},
             {"0", call("legendre_zero_value", n),
              "P_n(0) = \\begin{cases} (-1)^{n/2} \\frac{(n-1)!!}{n!!} & \\text{if } n \\text{ even} \\\\ 0 & "
              "\\text{if } n \\text{ odd} \\end{cases}"}},
        .antiderivative_rule = polynomial_antiderivative(closures::legendre_p_antiderivative, "P"),
    };
}

// Recurrence coefficients 2x, 0 and -2n, with H(0) = 1 and H(1) = 2x. Orthogonality runs over (-∞,
// ∞).
PolynomialProperties hermite_record() {
    const Expression n = var("n"), x = var("x"), t = var("t");
    return {
        .recurrence = {times(integer(2), x), integer(0), times(integer(-2), n), {integer(1), times(integer(2), x)}},
        .orthogonality = OrthogonalityData{call("gaussian_weight", x), {negative_infinity_symbol(), infinity_symbol()},
                                           call("hermite_norm_squared", n)},
        .rodrigues_formula = RodriguesFormula{"H_n(x) = (-1)^n e^{x²} d^n/dx^n e^{-x²}", minus_one_to_the_n(),
                                              call("gaussian_weight", x)},
        .generating_function = call("hermite_generating", x, t),
        .special_values = {{"0", call("hermite_zero_value", n),
                            "H_n(0) = \\begin{cases} (-1)^{n/2} \\frac{n!}{(n/2)!} 2^{-n/2} & \\text{if } n "
                            "\\text{ even} \\\\ 0 & \\text{if } n \\text{ odd} \\end{cases}"}},
        .antiderivative_rule = polynomial_antiderivative(closures::hermite_antiderivative, "H"),
    };
}

// The second initial condition, 1 + -1·x, is L(1) = 1 - x. The weight is exp(-x) on [0, ∞), with
// norm 1 given directly instead of as a placeholder call.
PolynomialProperties laguerre_record() {
    const Expression n = var("n"), x = var("x"), t = var("t");
    return {
        .recurrence = {call("laguerre_alpha", n),
                       call("laguerre_beta", n),
                       call("laguerre_gamma", n),
                       {integer(1), plus(integer(1), times(integer(-1), x))}},
        .orthogonality =
            OrthogonalityData{call("exp", times(integer(-1), x)), {integer(0), infinity_symbol()}, integer(1)},
        .rodrigues_formula = RodriguesFormula{"L_n(x) = (e^x/n!) d^n/dx^n (x^n e^{-x})",
                                              call("laguerre_rodrigues_norm", n),
                                              call("laguerre_rodrigues_weight", n, x)},
        .generating_function = call("laguerre_generating", x, t),
        .special_values = {{"0", integer(1), "L_n(0) = 1 \\text{ for all } n \\geq 0"}},
        .antiderivative_rule = polynomial_antiderivative(closures::laguerre_antiderivative, "L"),
    };
}

// The Rodrigues slot holds the cosine definition, with normalization 1.
PolynomialProperties chebyshev_first_record() {
    const Expression n = var("n"), x = var("x"), t = var("t");
    return {
        .recurrence = {times(integer(2), x), integer(0), integer(-1), {integer(1), x}},
        .orthogonality = OrthogonalityData{call("chebyshev_weight", x), {integer(-1), integer(1)},
                                           call("chebyshev_norm_squared", n)},
        .rodrigues_formula =
            RodriguesFormula{"T_n(x) = cos(n arccos(x))", integer(1), call("chebyshev_weight", x)},
        .generating_function = call("chebyshev_generating", x, t),
        .special_values = {{"1", integer(1), "T_n(1) = 1 \\text{ for all } n \\geq 0"},
                           {"-1", minus_one_to_the_n(), "T_n(-1) = (-1)^n \\text{ for all } n \\geq 0"}},
        .antiderivative_rule = polynomial_antiderivative(closures::chebyshev_first_antiderivative, "T"),
    };
}

// Same coefficients as T_n but starts from U(1) = 2x. This family alone has no Rodrigues formula.
PolynomialProperties chebyshev_second_record() {
    const Expression n = var("n"), x = var("x"), t = var("t");
    return {
        .recurrence = {times(integer(2), x), integer(0), integer(-1), {integer(1), times(integer(2), x)}},
        .orthogonality = OrthogonalityData{call("chebyshev_u_weight", x), {integer(-1), integer(1)},
                                           call("chebyshev_u_norm")},
        .rodrigues_formula = std::nullopt,
        .generating_function = call("chebyshev_u_generating", x, t),
        .special_values = {{"1", plus(n, integer(1)), "U_n(1) = n + 1"}},
        .antiderivative_rule = polynomial_antiderivative(closures::chebyshev_second_antiderivative, "U"),
    };
}

// gcd, lcm, mod and is_prime: no rules, no identities, no head.
ElementaryProperties number_theory_record(SpecialValue special_value, FunctionDomain domain, FunctionRange range) {
    // One special value and empty singularities. Everything else defaults, so these records have
    // no rules and no head.
    return {.special_values = {std::move(special_value)}, .domain_range = {std::move(domain), std::move(range), {}}};
}

}  // namespace

// Returns name/record pairs, not a table. The reserve of 7 matches the seven entries added below.
std::vector<std::pair<std::string, SpecialProperties>> special_function_records() {
    std::vector<std::pair<std::string, SpecialProperties>> records;
    records.reserve(7);
    records.emplace_back("gamma", gamma_record());
    records.emplace_back("beta", beta_record());
    records.emplace_back("digamma", digamma_record());
    // An empty record: polygamma is known by name only.
    records.emplace_back("polygamma", SpecialProperties{});
    // Two special values: the n = 0 case and the general n > 0 case at zero.
    records.emplace_back(
        "bessel_j",
        bessel_record("J", {{"0, 0", integer(1), "J_0(0) = 1"}, {"n, 0", integer(0), "J_n(0) = 0 \\text{ for } n > 0"}},
                      "J_n(z) \\sim \\sqrt{\\frac{2}{\\pi z}} \\cos\\left(z - \\frac{n\\pi}{2} - \\frac{\\pi}{4}\\right)",
                      "J_0(0) = 1, J_n(0) = 0 \\text{ for } n > 0"));
    records.emplace_back(
        "bessel_y",
        bessel_record("Y", {{"n, 0", integer(-1), "Y_n(0) = -\\infty \\text{ (logarithmic singularity)}"}},
                      "Y_n(z) \\sim \\sqrt{\\frac{2}{\\pi z}} \\sin\\left(z - \\frac{n\\pi}{2} - \\frac{\\pi}{4}\\right)",
                      "Y_n(0) = -\\infty \\text{ (logarithmic singularity)}"));
    records.emplace_back("zeta", zeta_record());
    return records;
}

// table_of takes alternating names and records; each name becomes the lookup key.
PropertiesTable build_legendre_properties() {
    return table_of("legendre_p", legendre_record());
}

PropertiesTable build_hermite_properties() {
    return table_of("hermite", hermite_record());
}

PropertiesTable build_laguerre_properties() {
    return table_of("laguerre", laguerre_record());
}

// Both Chebyshev kinds go into one table under separate keys.
PropertiesTable build_chebyshev_properties() {
    return table_of("chebyshev_first", chebyshev_first_record(),
                    "chebyshev_second", chebyshev_second_record());
}

PropertiesTable build_number_theory_properties() {
    // The integers domain is shared by gcd, lcm and mod. is_prime is restricted to positive
    // integers instead.
    const FunctionDomain integers{FunctionDomain::Integer{}};
    return table_of("gcd",
                    number_theory_record({"0", var("b"), "\\gcd(0, b) = |b|"}, integers,
                                         {FunctionRange::NonNegativeInteger{}}),
                    "lcm",
                    number_theory_record({"1", var("b"), "\\text{lcm}(1, b) = |b|"}, integers,
                                         {FunctionRange::NonNegativeInteger{}}),
                    "mod",
                    number_theory_record({"0", integer(0), "a \\bmod m = 0 \\text{ when } a = 0"}, integers,
                                         {FunctionRange::Integer{}}),
                    "is_prime",
                    number_theory_record({"2", integer(1), "2 \\text{ is prime}"}, {FunctionDomain::PositiveInteger{}},
                                         {FunctionRange::Integer{}}));
}

}  // namespace zentrope
