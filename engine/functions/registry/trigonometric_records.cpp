// The six trigonometric functions.

#include "core/expression/notation.hpp"
#include "functions/registry/categories.hpp"
#include "functions/registry/rule_closures.hpp"

namespace zentrope {
namespace {
using namespace notation;
using namespace record_helpers;
namespace closures = rule_closures;

// [-1, 1]: the range of sin and cos, with -1 written as -1·1.
FunctionRange unit_range() { return range_between(minus_one(), integer(1)); }
// π/2, written Pi·(1·2^(-1)): the singular point of tan and sec.
Expression half_pi() { return times(pi(), times(integer(1), power(integer(2), integer(-1)))); }
// 2·π, the period given to sin, cos, sec and csc below; tan and cot use pi() alone.
Expression two_pi() { return times(integer(2), pi()); }

// Both rules here are the simple kind: the derivative names cos, and the antiderivative names cos
// scaled by minus_one(), giving -cos(x). Special values pair a label such as "π/2" with an exact
// integer result and a LaTeX string.
ElementaryProperties sin_record() {
    // One shared variable, so both sides of the Pythagorean identity, sin(x)² + cos(x)² = 1, refer
    // to the same x.
    const Expression x = var("x");
    return {
        .derivative_rule = simple_derivative("cos", "cos(x)"),
        .antiderivative_rule = simple_antiderivative("cos", minus_one(), "∫sin(x)dx = -cos(x) + C"),
        .special_values = {{"0", integer(0), "\\sin(0) = 0"},
                           {"π/2", integer(1), "\\sin(\\frac{\\pi}{2}) = 1"},
                           {"π", integer(0), "\\sin(\\pi) = 0"}},
        .identities = {identity("Pythagorean Identity", "x ∈ ℝ",
                                plus(power(call("sin", x), integer(2)), power(call("cos", x), integer(2))),
                                integer(1))},
        .domain_range = {real_domain(), unit_range(), {}},
        .periodicity = two_pi(),
        .wolfram_name = "Sin",
    };
}

// Unlike sin, the derivative goes through a closure, while the antiderivative is the simple form
// with coefficient 1. Its five special values run over one full period, from 0 to 2π; no
// identities are listed.
ElementaryProperties cos_record() {
    return {
        .derivative_rule = custom_derivative(closures::cos_derivative, "-sin(x)"),
        .antiderivative_rule = simple_antiderivative("sin", integer(1), "∫cos(x)dx = sin(x) + C"),
        .special_values = {{"0", integer(1), "\\cos(0) = 1"},
                           {"π/2", integer(0), "\\cos(\\frac{\\pi}{2}) = 0"},
                           {"π", minus_one(), "\\cos(\\pi) = -1"},
                           {"3π/2", integer(0), "\\cos(\\frac{3\\pi}{2}) = 0"},
                           {"2π", integer(1), "\\cos(2\\pi) = 1"}},
        .identities = {},
        .domain_range = {real_domain(), unit_range(), {}},
        .periodicity = two_pi(),
        .wolfram_name = "Cos",
    };
}

// Every rule from here on is a closure pair. The third member of domain_range holds π/2 as tan's
// listed singular point, and the period is π, not 2π.
ElementaryProperties tan_record() {
    // Used on both sides of the identity, which equates tan(x) with sin_over_cos(x) under the
    // stated condition cos(x) ≠ 0.
    const Expression x = var("x");
    return {
        .derivative_rule = custom_derivative(closures::tan_derivative, "sec²(x)"),
        .antiderivative_rule = custom_antiderivative(closures::tan_antiderivative, "∫tan(x)dx = -ln|cos(x)| + C"),
        .special_values = {{"0", integer(0), "\\tan(0) = 0"}, {"π/4", integer(1), "\\tan(\\frac{\\pi}{4}) = 1"}},
        .identities = {identity("Tangent Identity", "cos(x) ≠ 0", call("tan", x), call("sin_over_cos", x))},
        .domain_range = {real_domain(), real_range(), {half_pi()}},
        .periodicity = pi(),
        .wolfram_name = "Tan",
    };
}

// Mirrors tan_record: the listed singular point is 0 instead of π/2, the period is π, and π/4 is
// the only special value.
ElementaryProperties cot_record() {
    // Shared by both sides of the identity relating cot(x) to cos_over_sin(x) where sin(x) ≠ 0.
    const Expression x = var("x");
    return {
        .derivative_rule = custom_derivative(closures::cot_derivative, "-csc²(x)"),
        .antiderivative_rule = custom_antiderivative(closures::cot_antiderivative, "∫cot(x)dx = ln|sin(x)| + C"),
        .special_values = {{"π/4", integer(1), "\\cot(\\frac{\\pi}{4}) = 1"}},
        .identities = {identity("Cotangent Identity", "sin(x) ≠ 0", call("cot", x), call("cos_over_sin", x))},
        .domain_range = {real_domain(), real_range(), {integer(0)}},
        .periodicity = pi(),
        .wolfram_name = "Cot",
    };
}

// Lists the same singular point as tan (π/2) but keeps the period 2π. It has no special values or
// identities.
ElementaryProperties sec_record() {
    return {
        .derivative_rule = custom_derivative(closures::sec_derivative, "sec(x)·tan(x)"),
        .antiderivative_rule =
            custom_antiderivative(closures::sec_antiderivative, "∫sec(x)dx = ln|sec(x)+tan(x)| + C"),
        .special_values = {},
        .identities = {},
        .domain_range = {real_domain(), real_range(), {half_pi()}},
        .periodicity = two_pi(),
        .wolfram_name = "Sec",
    };
}

// Mirrors sec_record with cot's singular point 0 in place of π/2, and the period 2π.
ElementaryProperties csc_record() {
    return {
        .derivative_rule = custom_derivative(closures::csc_derivative, "-csc(x)·cot(x)"),
        .antiderivative_rule =
            custom_antiderivative(closures::csc_antiderivative, "∫csc(x)dx = -ln|csc(x)+cot(x)| + C"),
        .special_values = {},
        .identities = {},
        .domain_range = {real_domain(), real_range(), {integer(0)}},
        .periodicity = two_pi(),
        .wolfram_name = "Csc",
    };
}

}  // namespace

// Gathers the six records into one table, each keyed by the lowercase name that the identities
// above also use in call().
PropertiesTable build_trigonometric_properties() {
    // Arguments alternate name then record; a name out of step with its record would key the wrong
    // properties.
    return table_of("sin", sin_record(),
                    "cos", cos_record(),
                    "tan", tan_record(),
                    "cot", cot_record(),
                    "sec", sec_record(),
                    "csc", csc_record());
}

}  // namespace zentrope
