// The elementary functions other than the six trigonometric ones: absolute
// value, inverse trigonometric, exponential (exp and sqrt), logarithmic and
// hyperbolic functions.

#include "core/expression/notation.hpp"
#include "functions/registry/categories.hpp"
#include "functions/registry/rule_closures.hpp"

namespace zentrope {
namespace {
using namespace notation;
using namespace record_helpers;
namespace closures = rule_closures;

// [-π/2, π/2] and [0, π]: the ranges of the inverse trigonometric functions.
FunctionRange half_turn_around_zero() { return range_between(times(fraction(-1, 2), pi()), times(fraction(1, 2), pi())); }
// [0, π], the range shared by arccos, arcsec and arccot; the interval [-π/2, π/2] above it is the
// range of arcsin, arctan and arccsc.
FunctionRange zero_to_pi() { return range_between(integer(0), pi()); }
// [-1, 1] as a domain: arcsin and arccos use it, and so does atanh, whose record also lists -1 and
// 1 as the points it excludes.
FunctionDomain unit_domain() { return domain_between(integer(-1), integer(1)); }

// A record with a derivative closure and nothing else but its domain, range,
// special values and Wolfram head (no antiderivative, identities or period).
ElementaryProperties derivative_only(DerivativeClosure closure, std::string result, DomainRangeData domain_range,
                                     std::vector<SpecialValue> special_values = {},
                                     std::optional<std::string_view> wolfram_name = std::nullopt) {
    // The identities stay empty and the periodicity stays nullopt, so a caller that wants an
    // antiderivative must set it on the returned record, as inverse_trigonometric does. The
    // derivative's closure and text go into a Custom rule, so apply_derivative_rule gives
    // closure(g) for it.
    return {
        .derivative_rule = custom_derivative(closure, std::move(result)),
        .antiderivative_rule = std::nullopt,
        .special_values = std::move(special_values),
        .identities = {},
        .domain_range = std::move(domain_range),
        .periodicity = std::nullopt,
        .wolfram_name = wolfram_name,
    };
}

// Named fields left out of the initializer (periodicity and wolfram_name here) take their member
// defaults. The range's upper end is the Infinity constant, not the "∞" symbol that
// logarithm_domain uses. Each special value is {key, value, text}: the key "-1" maps to the value
// 1.
ElementaryProperties abs_record() {
    // x, a and b appear only inside the identities; they are pattern variables, not arguments of
    // the record.
    const Expression x = var("x"), a = var("a"), b = var("b");
    return {
        .derivative_rule = custom_derivative(closures::abs_derivative, "x/|x| for x ≠ 0"),
        .antiderivative_rule = custom_antiderivative(closures::abs_antiderivative, "∫|x|dx = x|x|/2 + C"),
        .special_values = {{"0", integer(0), "|0| = 0"}, {"1", integer(1), "|1| = 1"}, {"-1", integer(1), "|-1| = 1"}},
        .identities =
            {identity("Even Function", "x ∈ ℝ", call("abs", times(integer(-1), x)), call("abs", x)),
             identity("Product Rule", "a, b ∈ ℂ", call("abs", times(a, b)), times(call("abs", a), call("abs", b))),
             identity("Quotient Rule", "a, b ∈ ℂ, b ≠ 0", call("abs", times(a, power(b, integer(-1)))),
                      times(call("abs", a), power(call("abs", b), integer(-1))))},
        .domain_range = {real_domain(), range_between(integer(0), Expression::constant(MathConstant::Infinity)), {}},
    };
}

// Builds on derivative_only with no special values, then adds the antiderivative only when the
// closure tests true. An empty closure leaves the rule nullopt, so find_antiderivative_rule
// returns nullptr and the caller falls back to an unevaluated integral.
ElementaryProperties inverse_trigonometric(DerivativeClosure derivative, std::string derivative_text,
                                           AntiderivativeClosure antiderivative, std::string antiderivative_text,
                                           DomainRangeData domain_range, std::string_view wolfram_name) {
    ElementaryProperties record = derivative_only(derivative, std::move(derivative_text), std::move(domain_range), {},
                                                  wolfram_name);
    if (antiderivative) record.antiderivative_rule = custom_antiderivative(antiderivative, std::move(antiderivative_text));
    return record;
}

// Both rules are Simple ones that name "exp" itself. apply_derivative_rule therefore gives exp(g),
// and apply_antiderivative_rule gives 1·exp(v), since the coefficient is integer(1).
ElementaryProperties exp_record() {
    const Expression x = var("x"), y = var("y");
    return {
        .derivative_rule = simple_derivative("exp", "exp(x)"),
        .antiderivative_rule = simple_antiderivative("exp", integer(1), "∫exp(x)dx = exp(x) + C"),
        .special_values = {{"0", integer(1), "e^0 = 1"}, {"1", Expression::constant(MathConstant::E), "e^1 = e"}},
        .identities = {identity("Exponential Law", "x, y ∈ ℝ", call("exp", plus(x, y)),
                                times(call("exp", x), call("exp", y)))},
        .domain_range = {real_domain(), non_negative_range(), {}},
        .periodicity = std::nullopt,
        .wolfram_name = "Exp",
    };
}

// The Power Rule writes the exponent as 1·2^(-1) rather than as a fraction. Its condition x ≥ 0
// lives only in the identity's text, while the record's domain is all of ℝ.
ElementaryProperties sqrt_record() {
    const Expression x = var("x");
    return {
        .derivative_rule = custom_derivative(closures::sqrt_derivative, "1/(2√x)"),
        .antiderivative_rule = custom_antiderivative(closures::sqrt_antiderivative, "∫√x dx = (2/3)x^(3/2) + C"),
        .special_values = {{"0", integer(0), "\\sqrt{0} = 0"}, {"1", integer(1), "\\sqrt{1} = 1"}},
        .identities = {identity("Power Rule", "x ≥ 0", Expression::sqrt(x),
                                power(x, times(integer(1), power(integer(2), integer(-1)))))},
        .domain_range = {real_domain(), non_negative_range(), {}},
        .periodicity = std::nullopt,
        .wolfram_name = "Sqrt",
    };
}

// ln and log share their domain (0, ∞), with ∞ the symbol, and their pole at 0.
DomainRangeData logarithm_domain() { return {domain_between(integer(0), infinity_symbol()), real_range(), {integer(0)}}; }

// Carries the Wolfram head "Log", the same head as log_record. wolfram_head therefore gives "Log"
// for both Ln and Log.
ElementaryProperties ln_record() {
    const Expression x = var("x"), y = var("y");
    return {
        .derivative_rule = custom_derivative(closures::ln_derivative, "1/x"),
        .antiderivative_rule = custom_antiderivative(closures::ln_antiderivative, "∫ln(x)dx = x·ln(x) - x + C"),
        .special_values = {{"1", integer(0), "\\ln(1) = 0"}, {"e", integer(1), "\\ln(e) = 1"}},
        .identities = {identity("Logarithm Product Law", "x, y > 0", call("ln", times(x, y)),
                                plus(call("ln", x), call("ln", y)))},
        .domain_range = logarithm_domain(),
        .periodicity = std::nullopt,
        .wolfram_name = "Log",
    };
}

// This is the base-10 logarithm: the derivative text divides by ln(10), and the special values put
// log(10) at 1. It carries no identities, unlike ln.
ElementaryProperties log_record() {
    return {
        .derivative_rule = custom_derivative(closures::log_derivative, "1/(x·ln(10))"),
        .antiderivative_rule =
            custom_antiderivative(closures::log_antiderivative, "∫log(x)dx = (1/ln(10))·(x·ln(x) - x) + C"),
        .special_values = {{"1", integer(0), "\\log(1) = 0"}, {"10", integer(1), "\\log(10) = 1"}},
        .identities = {},
        .domain_range = logarithm_domain(),
        .periodicity = std::nullopt,
        .wolfram_name = "Log",
    };
}

// sinh and cosh: each the other's derivative and antiderivative.
ElementaryProperties sinh_cosh_record(std::string partner, std::string antiderivative_text, SpecialValue at_zero,
                                      FunctionRange range) {
    // The derivative text is built from the partner's name: for sinh, with partner "cosh", it is
    // "cosh(x)". Both rules are Simple and name the partner, so the derivative of sinh(g) is
    // cosh(g), and the antiderivative of sinh with respect to v is 1·cosh(v).
    const std::string derivative_text = partner + "(x)";
    return {
        .derivative_rule = simple_derivative(partner, derivative_text),
        .antiderivative_rule = simple_antiderivative(partner, integer(1), std::move(antiderivative_text)),
        .special_values = {std::move(at_zero)},
        .identities = {identity("Hyperbolic Identity", "x ∈ ℝ", call("cosh_squared_minus_sinh_squared", var("x")),
                                integer(1))},
        .domain_range = {real_domain(), std::move(range), {}},
    };
}

// The identity rewrites tanh as a call named "sinh_over_cosh", and the range is [-1, 1]. Both
// rules are closures, so their results depend on rule_closures and not on this record.
ElementaryProperties tanh_record() {
    const Expression x = var("x");
    return {
        .derivative_rule = custom_derivative(closures::tanh_derivative, "1 - tanh²(x)"),
        .antiderivative_rule = custom_antiderivative(closures::tanh_antiderivative, "∫tanh(x)dx = ln(cosh(x)) + C"),
        .special_values = {{"0", integer(0), "\\tanh(0) = 0"}},
        .identities = {identity("Hyperbolic Tangent Identity", "x ∈ ℝ", call("tanh", x), call("sinh_over_cosh", x))},
        .domain_range = {real_domain(), range_between(integer(-1), integer(1)), {}},
    };
}

}  // namespace

// A one-entry table for abs; build_elementary_properties merges it first.
PropertiesTable build_absolute_value_properties() { return table_of("abs", abs_record()); }

// Only arcsin, arccos and arctan get antiderivatives. arcsec, arccsc and arccot are built with
// derivative_only, so integrating them alone falls back to an unevaluated integral. The domains of
// all three are written as all of ℝ.
PropertiesTable build_inverse_trigonometric_properties() {
    return table_of(
        "arcsin",
        inverse_trigonometric(closures::arcsin_derivative, "1/√(1-x²)", closures::arcsin_antiderivative,
                              "∫arcsin(x)dx = x·arcsin(x) + √(1-x²) + C",
                              {unit_domain(), half_turn_around_zero(), {}}, "ArcSin"),
        "arccos",
        inverse_trigonometric(closures::arccos_derivative, "-1/√(1-x²)", closures::arccos_antiderivative,
                              "∫arccos(x)dx = x·arccos(x) - √(1-x²) + C", {unit_domain(), zero_to_pi(), {}},
                              "ArcCos"),
        "arctan",
        inverse_trigonometric(closures::arctan_derivative, "1/(1+x²)", closures::arctan_antiderivative,
                              "∫arctan(x)dx = x·arctan(x) - ½ln(1+x²) + C",
                              {real_domain(), half_turn_around_zero(), {}}, "ArcTan"),
        "arcsec",
        derivative_only(closures::arcsec_derivative, "1/(|x|·√(x²-1))", {real_domain(), zero_to_pi(), {}}, {},
                        "ArcSec"),
        "arccsc",
        derivative_only(closures::arccsc_derivative, "-1/(|x|·√(x²-1))",
                        {real_domain(), half_turn_around_zero(), {}}, {}, "ArcCsc"),
        "arccot",
        derivative_only(closures::arccot_derivative, "-1/(1+x²)", {real_domain(), zero_to_pi(), {}}, {}, "ArcCot"));
}

// sqrt enters the registry through this table. Because it is merged after the trigonometric
// tables, this record replaces any sqrt they define.
PropertiesTable build_exponential_properties() { return table_of("exp", exp_record(), "sqrt", sqrt_record()); }

// ln and log share logarithm_domain, so both list 0 as an excluded point.
PropertiesTable build_logarithmic_properties() { return table_of("ln", ln_record(), "log", log_record()); }

// The third field of each DomainRangeData lists excluded points: 0 for csch and coth, and -1 and 1
// for atanh. Only sinh, cosh and tanh carry antiderivatives; the other six are derivative_only
// records.
PropertiesTable build_hyperbolic_properties() {
    return table_of(
        "sinh",
        sinh_cosh_record("cosh", "∫sinh(x)dx = cosh(x) + C", {"0", integer(0), "\\sinh(0) = 0"}, real_range()),
        "cosh",
        sinh_cosh_record("sinh", "∫cosh(x)dx = sinh(x) + C", {"0", integer(1), "\\cosh(0) = 1"},
                         non_negative_range()),
        "tanh", tanh_record(),
        "sech",
        derivative_only(closures::sech_derivative, "-sech(x)·tanh(x)",
                        {real_domain(), range_between(integer(0), integer(1)), {}},
                        {{"0", integer(1), "\\text{sech}(0) = 1"}}),
        "csch",
        derivative_only(closures::csch_derivative, "-csch(x)·coth(x)", {real_domain(), real_range(), {integer(0)}}),
        "coth", derivative_only(closures::coth_derivative, "-csch²(x)", {real_domain(), real_range(), {integer(0)}}),
        "asinh",
        derivative_only(closures::asinh_derivative, "1/√(x²+1)", {real_domain(), real_range(), {}},
                        {{"0", integer(0), "\\text{asinh}(0) = 0"}}),
        "acosh",
        derivative_only(closures::acosh_derivative, "1/√(x²-1)", {real_domain(), non_negative_range(), {}},
                        {{"1", integer(0), "\\text{acosh}(1) = 0"}}),
        "atanh",
        derivative_only(closures::atanh_derivative, "1/(1-x²)", {unit_domain(), real_range(), {integer(-1), integer(1)}},
                        {{"0", integer(0), "\\text{atanh}(0) = 0"}}));
}

}  // namespace zentrope
