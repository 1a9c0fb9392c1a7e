// The registry's rules checked numerically: every derivative rule against a
// difference quotient of the function, applied to a symbol and to a compound
// argument; every antiderivative by differentiating it back; the special
// values against the functions' values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "functions/registry/function_registry.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;

using RealFunction = std::function<double(double)>;

// The functions of the registry's one-argument records, as doubles.
const std::map<std::string, RealFunction>& real_functions() {
    // Reference double for each one-argument record, keyed by registry name. log is base 10, and
    // the reciprocal and inverse-reciprocal functions are written through 1/f(x) or f(1/x). Every
    // name used with at() below, from kDifferentiable, kIntegrable and sample_points, must be a
    // key here.
    static const std::map<std::string, RealFunction> table = {
        {"abs", [](double x) { return std::fabs(x); }},
        {"sqrt", [](double x) { return std::sqrt(x); }},
        {"sin", [](double x) { return std::sin(x); }},
        {"cos", [](double x) { return std::cos(x); }},
        {"tan", [](double x) { return std::tan(x); }},
        {"cot", [](double x) { return 1 / std::tan(x); }},
        {"sec", [](double x) { return 1 / std::cos(x); }},
        {"csc", [](double x) { return 1 / std::sin(x); }},
        {"arcsin", [](double x) { return std::asin(x); }},
        {"arccos", [](double x) { return std::acos(x); }},
        {"arctan", [](double x) { return std::atan(x); }},
        {"arcsec", [](double x) { return std::acos(1 / x); }},
        {"arccsc", [](double x) { return std::asin(1 / x); }},
        {"arccot", [](double x) { return std::atan(1 / x); }},
        {"exp", [](double x) { return std::exp(x); }},
        {"ln", [](double x) { return std::log(x); }},
        {"log", [](double x) { return std::log10(x); }},
        {"sinh", [](double x) { return std::sinh(x); }},
        {"cosh", [](double x) { return std::cosh(x); }},
        {"tanh", [](double x) { return std::tanh(x); }},
        {"sech", [](double x) { return 1 / std::cosh(x); }},
        {"csch", [](double x) { return 1 / std::sinh(x); }},
        {"coth", [](double x) { return 1 / std::tanh(x); }},
        {"asinh", [](double x) { return std::asinh(x); }},
        {"acosh", [](double x) { return std::acosh(x); }},
        {"atanh", [](double x) { return std::atanh(x); }},
    };
    return table;
}

// Converts each Number kind to a double. BigInteger goes through get_d, and Rational converts
// numerator and denominator separately before dividing.
double number_value(const Number& n) {
    switch (n.kind()) {
        case Number::Kind::Integer: return static_cast<double>(n.as_integer());
        case Number::Kind::Float: return n.as_float();
        case Number::Kind::BigInteger: return n.as_big_integer().get_d();
        case Number::Kind::Rational: return n.as_rational().numer.get_d() / n.as_rational().denom.get_d();
    }
    // Reached only if a kind outside the four cases comes through.
    return NAN;
}

// Just enough numeric evaluation for the rules: numbers, one symbol, Pi and
// E, sums, products, powers and the calls of the table above.
double evaluate(const Expression& e, const std::string& variable, double value) {
    // Each child is evaluated with the same variable name and value.
    auto recurse = [&](const Expression& child) { return evaluate(child, variable, value); };
    switch (e.kind()) {
        case ExprKind::Number: return number_value(e.as_number());
        case ExprKind::Symbol:
            // Any other symbol falls through to the failure at the end.
            if (e.as_symbol().text() == variable) return value;
            break;
        // Only Pi and E have values; other constants fall through.
        case ExprKind::Constant:
            if (e.is_constant(MathConstant::Pi)) return std::numbers::pi;
            if (e.is_constant(MathConstant::E)) return std::numbers::e;
            break;
        case ExprKind::Add: {
            double sum = 0;
            for (const Expression& term : e.operands()) sum += recurse(term);
            return sum;
        }
        case ExprKind::Mul: {
            double product = 1;
            for (const Expression& factor : e.operands()) product *= recurse(factor);
            return product;
        }
        case ExprKind::Pow: return std::pow(recurse(e.base()), recurse(e.exponent()));
        case ExprKind::Function: {
            auto found = real_functions().find(e.function_name());
            // A known name called with other than one argument also falls through.
            if (found != real_functions().end() && e.function_args().size() == 1)
                return found->second(recurse(e.function_args()[0]));
            break;
        }
        default: break;
    }
    // Unsupported nodes record a test failure and return NaN, so a rule whose output this
    // evaluator cannot read fails the test instead of passing.
    ADD_FAILURE() << "the test evaluator cannot evaluate " << static_cast<int>(e.kind());
    return NAN;
}

// Central difference quotient of f at x.
double slope(const std::function<double(double)>& f, double x) {
    // The step grows with |x| above 1 so that x ± h stays resolvable relative to x: x = 4 gives h
    // = 4·10^-5, while x = 0.4 gives 10^-5.
    const double h = 1e-5 * std::max(1.0, std::fabs(x));
    return (f(x + h) - f(x - h)) / (2 * h);
}

void expect_close(double actual, double expected, const std::string& what) {
    // The tolerance is 10^-6, absolute when |expected| ≤ 1 and relative beyond that.
    EXPECT_NEAR(actual, expected, 1e-6 * std::max(1.0, std::fabs(expected))) << what;
}

// Points inside each function's domain, away from its singular points.
const std::map<std::string, std::vector<double>>& sample_points() {
    // Each set stays inside the function's domain and off its poles: acosh from 1.5, arcsec and
    // arccsc with |x| > 1, cot and csc away from 0 and π. The compound check reuses these points
    // as values of 2x + 1.
    static const std::map<std::string, std::vector<double>> points = {
        {"abs", {-1.5, 0.7, 2.0}},    {"sqrt", {0.3, 1.0, 4.0}},     {"sin", {-0.8, 0.4, 1.2}},
        {"cos", {-0.8, 0.4, 1.2}},    {"tan", {-0.8, 0.4, 1.2}},     {"cot", {0.4, 1.2, 2.5}},
        {"sec", {-0.8, 0.4, 1.2}},    {"csc", {0.4, 1.2, 2.5}},      {"arcsin", {-0.6, 0.1, 0.7}},
        {"arccos", {-0.6, 0.1, 0.7}}, {"arctan", {-2.0, 0.5, 3.0}},  {"arcsec", {-3.0, 1.5, 2.5}},
        {"arccsc", {-3.0, 1.5, 2.5}}, {"arccot", {-2.0, 0.5, 3.0}},  {"exp", {-1.0, 0.5, 2.0}},
        {"ln", {0.3, 1.0, 5.0}},      {"log", {0.3, 1.0, 5.0}},      {"sinh", {-1.5, 0.3, 2.0}},
        {"cosh", {-1.5, 0.3, 2.0}},   {"tanh", {-1.5, 0.3, 2.0}},    {"sech", {-1.5, 0.3, 2.0}},
        {"csch", {-1.5, 0.3, 2.0}},   {"coth", {-1.5, 0.3, 2.0}},    {"asinh", {-1.5, 0.3, 2.0}},
        {"acosh", {1.5, 2.0, 4.0}},   {"atanh", {-0.6, 0.1, 0.7}},
    };
    return points;
}

// The records with a derivative rule, and those of them with an
// antiderivative rule (the five polynomial families integrate to an
// unevaluated integral, checked with the readers).
const std::vector<std::string> kDifferentiable = {
    "abs",    "sqrt",   "sin",    "cos",  "tan", "cot", "sec",  "csc",  "arcsin", "arccos", "arctan", "arcsec", "arccsc",
    "arccot", "exp",    "ln",     "log",  "sinh", "cosh", "tanh", "sech", "csch",  "coth",   "asinh",  "acosh",  "atanh"};
// Nine table records have no antiderivative rule: arcsec, arccsc, arccot, sech, csch, coth, asinh,
// acosh and atanh. EveryElementaryRuleIsCheckedAbove requires the registry to agree.
const std::vector<std::string> kIntegrable = {"abs", "sqrt", "sin", "cos",    "tan",    "cot",    "sec", "csc", "arcsin",
                                              "arccos", "arctan", "exp", "ln", "log", "sinh", "cosh", "tanh"};

class DerivativeRules : public ::testing::TestWithParam<std::string> {};

TEST_P(DerivativeRules, MatchTheDifferenceQuotientForASymbolAndACompoundArgument) {
    const std::string& name = GetParam();
    const RealFunction& f = real_functions().at(name);
    // The result is dereferenced unchecked, so a record in kDifferentiable must have a derivative
    // rule; the registry test below asserts the same.
    const DerivativeRule& rule = *find_derivative_rule(name);
    // f'(x), and f'(g) for g = 2·x + 1, whose chain-rule factor is 2.
    const Expression at_symbol = apply_derivative_rule(rule, sym("x"));
    const Expression at_compound =
        apply_derivative_rule(rule, Expression::add({Expression::mul({num(2), sym("x")}), num(1)}));
    for (double p : sample_points().at(name)) {
        expect_close(evaluate(at_symbol, "x", p), slope(f, p), name + "'(" + std::to_string(p) + ")");
        // x0 is chosen so that 2·x0 + 1 = p, keeping the compound argument on the same in-domain
        // points: p = 0.4 gives x0 = -0.3.
        const double x0 = (p - 1) / 2;
        // The rule applied to g = 2x + 1 yields f'(g) without the factor g'. The test multiplies
        // by 2 itself before comparing with the slope of f(2x + 1).
        const double chained = 2 * evaluate(at_compound, "x", x0);
        expect_close(chained, slope([&](double x) { return f(2 * x + 1); }, x0),
                     name + "(2x+1)' at x = " + std::to_string(x0));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRecord, DerivativeRules, ::testing::ValuesIn(kDifferentiable),
                         [](const auto& info) { return info.param; });

class AntiderivativeRules : public ::testing::TestWithParam<std::string> {};

TEST_P(AntiderivativeRules, DifferentiateBackToTheFunction) {
    const std::string& name = GetParam();
    const RealFunction& f = real_functions().at(name);
    // In x and in another variable t: the rule uses the variable it is given.
    for (const char* variable : {"x", "t"}) {
        // The constant of integration drops out of the slope. Evaluating in t also catches a rule
        // that writes x regardless, because the evaluator rejects any symbol other than the bound
        // variable.
        const Expression antiderivative = registry_antiderivative(name, Symbol::new_(variable));
        for (double p : sample_points().at(name)) {
            const double derivative = slope([&](double v) { return evaluate(antiderivative, variable, v); }, p);
            expect_close(derivative, f(p), "d/d" + std::string(variable) + " ∫" + name + " at " + std::to_string(p));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRecord, AntiderivativeRules, ::testing::ValuesIn(kIntegrable),
                         [](const auto& info) { return info.param; });

TEST(RegistryRules, EveryElementaryRuleIsCheckedAbove) {
    // For every table function, having a derivative or antiderivative rule must match membership
    // in the lists, so a rule added to or dropped from the registry without updating them fails
    // here.
    for (const auto& [name, f] : real_functions()) {
        const bool differentiable = std::find(kDifferentiable.begin(), kDifferentiable.end(), name) != kDifferentiable.end();
        const bool integrable = std::find(kIntegrable.begin(), kIntegrable.end(), name) != kIntegrable.end();
        EXPECT_EQ(find_derivative_rule(name) != nullptr, differentiable) << name;
        EXPECT_EQ(find_antiderivative_rule(name) != nullptr, integrable) << name;
    }
    // Keeps kDifferentiable the same length as the table, 26 names each.
    EXPECT_EQ(kDifferentiable.size(), real_functions().size());
}

// The argument of a special value, written as its record writes it.
double special_input(const std::string& text) {
    // Maps a record's input text to a double. at() throws for an unlisted text, so a special value
    // with a new input needs an entry here.
    const double pi = std::numbers::pi;
    static const std::map<std::string, double> inputs = {
        {"0", 0.0},          {"1", 1.0},    {"-1", -1.0},       {"10", 10.0},     {"e", std::numbers::e},
        {"π/4", pi / 4},     {"π/2", pi / 2}, {"π", pi},        {"3π/2", 3 * pi / 2}, {"2π", 2 * pi},
    };
    return inputs.at(text);
}

TEST(RegistrySpecialValues, ElementaryValuesAreTheFunctionsValues) {
    int checked = 0;
    for (const auto& [name, f] : real_functions()) {
        // Assumes every table name is an elementary record. The values are closed forms; binding x
        // to 0 only fills evaluate's parameters.
        for (const SpecialValue& special : FunctionRegistry::get(name)->elementary()->special_values) {
            const double expected = f(special_input(special.input));
            EXPECT_NEAR(evaluate(special.value, "x", 0), expected, 1e-12) << special.latex;
            ++checked;
        }
    }
    // Pins the total number of elementary special values across the table's functions, so adding
    // or removing one fails until this count changes.
    EXPECT_EQ(checked, 29);
}

TEST(RegistrySpecialValues, GammaAndZetaValues) {
    for (const SpecialValue& special : FunctionRegistry::get("gamma")->special()->special_values) {
        // Half-integer inputs are matched by their text, since std::stod would read "1/2" as 1;
        // every other input is parsed as a plain number.
        const double z = special.input == "1/2" ? 0.5 : special.input == "3/2" ? 1.5 : special.input == "5/2" ? 2.5
                                                                                                            : std::stod(special.input);
        // Compared with std::tgamma at an absolute tolerance of 10^-14.
        EXPECT_NEAR(evaluate(special.value, "x", 0), std::tgamma(z), 1e-14) << special.latex;
    }
    // ζ at the points the record names.
    const std::map<std::string, double> zeta = {
        {"0", -0.5},
        {"-1", -1.0 / 12},
        {"2", 1.6449340668482264},
        {"4", 1.0823232337111382},
        {"6", 1.0173430619844491},
        {"8", 1.0040773561979443},
        {"10", 1.0009945751278181},
        {"-5", -1.0 / 252},
        {"-7", 1.0 / 240},
    };
    // The record must list exactly as many values as the map, and each input must be a map key for
    // at().
    const auto& values = FunctionRegistry::get("zeta")->special()->special_values;
    ASSERT_EQ(values.size(), zeta.size());
    for (const SpecialValue& special : values)
        EXPECT_NEAR(evaluate(special.value, "x", 0), zeta.at(special.input), 1e-15) << special.latex;
    // The first record's value must be the exact rational -1/2, the map's value for input 0, not a
    // Float.
    EXPECT_EQ(values[0].value, ratio(-1, 2));
}

TEST(RegistrySpecialValues, BesselPolynomialAndNumberTheoryValues) {
    // Two Bessel J records; the first must equal the integer that std::cyl_bessel_j(0, 0) rounds
    // to, J₀(0) = 1.
    const auto& j = FunctionRegistry::get("bessel_j")->special()->special_values;
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].value, num(std::lround(std::cyl_bessel_j(0.0, 0.0))));
    EXPECT_EQ(FunctionRegistry::get("bessel_y")->special()->special_values.at(0).value, num(-1));
    // Polynomial and number-theory values are compared as expressions, so their exact form counts:
    // n + 1 as a sum, (-1)^n as a power.
    const auto& u = FunctionRegistry::get("chebyshev_second")->polynomial()->special_values;
    EXPECT_EQ(u.at(0).value, Expression::add({sym("n"), num(1)}));
    EXPECT_EQ(FunctionRegistry::get("legendre_p")->polynomial()->special_values.at(1).value,
              Expression::pow(num(-1), sym("n")));
    // The first is_prime value is the integer 1, compared as an expression.
    EXPECT_EQ(FunctionRegistry::get("is_prime")->elementary()->special_values.at(0).value, num(1));
}

}  // namespace
}  // namespace zentrope
