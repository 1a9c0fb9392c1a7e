// The function registry: its 42 records, what its readers get from it, and
// its one-time build.

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

#include "core/expression/structural_text.hpp"
#include "functions/registry/function_registry.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {
using namespace zentrope::testing;
using Kind = FunctionProperties::Kind;

// One row per registry name. The same table drives the count, the kind and head checks, the rule
// checks and the threaded lookups.
struct RecordCase {
    const char* name;
    Kind kind;
    const char* wolfram_head;  // null: the formatter writes the name itself
};

// Every name of the registry with its kind and Wolfram head.
const RecordCase kRecords[] = {
    {"abs", Kind::Elementary, nullptr},          {"sqrt", Kind::Elementary, "Sqrt"},
    {"sin", Kind::Elementary, "Sin"},            {"cos", Kind::Elementary, "Cos"},
    {"tan", Kind::Elementary, "Tan"},            {"cot", Kind::Elementary, "Cot"},
    {"sec", Kind::Elementary, "Sec"},            {"csc", Kind::Elementary, "Csc"},
    {"arcsin", Kind::Elementary, "ArcSin"},      {"arccos", Kind::Elementary, "ArcCos"},
    {"arctan", Kind::Elementary, "ArcTan"},      {"arcsec", Kind::Elementary, "ArcSec"},
    {"arccsc", Kind::Elementary, "ArcCsc"},      {"arccot", Kind::Elementary, "ArcCot"},
    {"exp", Kind::Elementary, "Exp"},            {"ln", Kind::Elementary, "Log"},
    {"log", Kind::Elementary, "Log"},            {"sinh", Kind::Elementary, nullptr},
    {"cosh", Kind::Elementary, nullptr},         {"tanh", Kind::Elementary, nullptr},
    {"sech", Kind::Elementary, nullptr},         {"csch", Kind::Elementary, nullptr},
    {"coth", Kind::Elementary, nullptr},         {"asinh", Kind::Elementary, nullptr},
    {"acosh", Kind::Elementary, nullptr},        {"atanh", Kind::Elementary, nullptr},
    {"gcd", Kind::Elementary, nullptr},          {"lcm", Kind::Elementary, nullptr},
    {"mod", Kind::Elementary, nullptr},          {"is_prime", Kind::Elementary, nullptr},
    {"gamma", Kind::Special, "Gamma"},           {"beta", Kind::Special, "Beta"},
    {"digamma", Kind::Special, nullptr},         {"polygamma", Kind::Special, nullptr},
    {"bessel_j", Kind::Special, nullptr},        {"bessel_y", Kind::Special, nullptr},
    {"zeta", Kind::Special, "Zeta"},             {"legendre_p", Kind::Polynomial, nullptr},
    {"hermite", Kind::Polynomial, nullptr},      {"laguerre", Kind::Polynomial, nullptr},
    {"chebyshev_first", Kind::Polynomial, nullptr}, {"chebyshev_second", Kind::Polynomial, nullptr},
};

TEST(FunctionRegistry, HoldsExactlyTheFortyTwoNamesWithTheirKindsAndHeads) {
    EXPECT_EQ(std::size(kRecords), 42u);
    // Checking both the table size and the built registry's size means a name added to the
    // registry without a matching row fails here.
    EXPECT_EQ(build_function_registry().size(), 42u);
    for (const RecordCase& record : kRecords) {
        SCOPED_TRACE(record.name);
        const FunctionProperties* properties = FunctionRegistry::get(record.name);
        // get returns null for an unknown name. ASSERT stops this row before the null would be
        // dereferenced.
        ASSERT_NE(properties, nullptr);
        EXPECT_EQ(properties->kind(), record.kind);
        const std::optional<std::string_view> expected =
            record.wolfram_head ? std::optional<std::string_view>(record.wolfram_head) : std::nullopt;
        EXPECT_EQ(wolfram_head(record.name), expected);
    }
}

TEST(FunctionRegistry, NamesAreExactAndSeparateFromTheEvaluatorsNames) {
    // Lookups match exactly. Evaluator spellings such as isprime, log10 and asin, other letter
    // cases, surrounding spaces, prefixes and the empty string all find no record and no head.
    for (const char* missing : {"isprime", "log10", "asin", "acos", "atan", "erf", "factorial", "sign", "floor",
                                "Sin", "sin ", "si", ""}) {
        EXPECT_EQ(FunctionRegistry::get(missing), nullptr) << '"' << missing << '"';
        EXPECT_EQ(wolfram_head(missing), std::nullopt);
    }
    // The registry's own spelling, is_prime, is found.
    EXPECT_NE(FunctionRegistry::get("is_prime"), nullptr);
}

TEST(FunctionRegistry, LookupsReturnTheSameRecordEveryTime) {
    // A const char* lookup and a std::string lookup return the same record pointer.
    EXPECT_EQ(FunctionRegistry::get("zeta"), FunctionRegistry::get(std::string("zeta")));
    // Any lookup leaves the registry marked as built.
    EXPECT_TRUE(FunctionRegistry::is_built());
}

// Which records carry which rules.
TEST(FunctionRegistry, RulesArePresentExactlyWhereTheRecordsHaveThem) {
    // The nine elementary names, outside number theory, that have no antiderivative rule.
    const std::vector<std::string> without_antiderivative = {"arcsec", "arccsc", "arccot", "sech", "csch",
                                                             "coth",   "asinh",  "acosh",  "atanh"};
    for (const RecordCase& record : kRecords) {
        SCOPED_TRACE(record.name);
        const std::string name = record.name;
        const bool number_theory = name == "gcd" || name == "lcm" || name == "mod" || name == "is_prime";
        const bool elementary = record.kind == Kind::Elementary;
        // A derivative rule exists exactly for elementary names outside number theory, so special
        // and polynomial records have none.
        EXPECT_EQ(find_derivative_rule(name) != nullptr, elementary && !number_theory);
        const bool listed_without = std::find(without_antiderivative.begin(), without_antiderivative.end(), name) !=
                                    without_antiderivative.end();
        // For example, sech is elementary but listed, so it has no antiderivative rule, while
        // hermite is polynomial and has one.
        const bool has_antiderivative = record.kind == Kind::Polynomial || (elementary && !number_theory && !listed_without);
        EXPECT_EQ(find_antiderivative_rule(name) != nullptr, has_antiderivative);
    }
}

TEST(FunctionRegistry, SqrtIsTheExponentialCategorysRecord) {
    const ElementaryProperties* sqrt = FunctionRegistry::get("sqrt")->elementary();
    ASSERT_NE(sqrt, nullptr);
    // derivative_rule->result holds the rule as display text, not as an expression.
    EXPECT_EQ(sqrt->derivative_rule->result, "1/(2√x)");
    EXPECT_EQ(sqrt->special_values.size(), 2u);
    ASSERT_EQ(sqrt->identities.size(), 1u);
    EXPECT_EQ(sqrt->identities[0].name, "Power Rule");
    // The identity's right-hand side must match x^(1/2) built with the canonical constructors.
    EXPECT_EQ(structural_text(sqrt->identities[0].rhs), structural_text(Expression::pow(sym("x"), *Expression::rational(1, 2))));
    EXPECT_EQ(sqrt->wolfram_name, "Sqrt");
}

TEST(FunctionRegistry, RecordsCarryTheirData) {
    const auto& cos = *FunctionRegistry::get("cos")->elementary();
    EXPECT_EQ(cos.special_values.size(), 5u);
    EXPECT_TRUE(cos.identities.empty());
    // Index 2 of cos's special values is cos(π) = -1, so reordering the values breaks this check.
    EXPECT_EQ(cos.special_values[2].latex, "\\cos(\\pi) = -1");
    EXPECT_EQ(cos.special_values[2].value, num(-1));
    EXPECT_EQ(structural_text(*cos.periodicity), structural_text(Expression::mul({num(2), constant(MathConstant::Pi)})));
    // tan's period is the constant itself; its singular point is Pi·(1/2).
    const auto& tan = *FunctionRegistry::get("tan")->elementary();
    // tan's period compares equal to the constant Pi with ==, while cos's period 2·Pi is compared
    // through structural text.
    EXPECT_EQ(*tan.periodicity, constant(MathConstant::Pi));
    EXPECT_EQ(tan.domain_range.singularities.at(0),
              Expression::mul({constant(MathConstant::Pi), *Expression::rational(1, 2)}));
    EXPECT_EQ(tan.identities.at(0).rhs, fn("sin_over_cos", {sym("x")}));
    // The domain of ln runs to the symbol ∞; the range of abs to the constant Infinity.
    const auto& ln = *FunctionRegistry::get("ln")->elementary();
    const auto& domain = std::get<FunctionDomain::Interval>(ln.domain_range.domain.value);
    // ln's domain ends at a symbol named ∞, while abs's range ends at the constant Infinity. The
    // registry keeps both forms.
    EXPECT_EQ(domain.end, sym("∞"));
    const auto& abs_range = std::get<FunctionRange::Interval>(FunctionRegistry::get("abs")->elementary()->domain_range.range.value);
    EXPECT_EQ(abs_range.end, constant(MathConstant::Infinity));
    EXPECT_EQ(FunctionRegistry::get("atanh")->elementary()->domain_range.singularities, (ExprList{num(-1), num(1)}));
    // e^1 = e is the constant E.
    EXPECT_EQ(FunctionRegistry::get("exp")->elementary()->special_values.at(1).value, constant(MathConstant::E));

    const SpecialProperties& bessel_j = *FunctionRegistry::get("bessel_j")->special();
    EXPECT_EQ(bessel_j.relations.size(), 3u);
    EXPECT_EQ(bessel_j.relations[1].latex, "J_{n-1}(z) - J_{n+1}(z) = 2J'_n(z)");
    // The optional differential equation is dereferenced directly, so bessel_j must have one.
    EXPECT_EQ(bessel_j.differential_equation->order, 2u);
    const SpecialProperties& polygamma = *FunctionRegistry::get("polygamma")->special();
    EXPECT_TRUE(polygamma.relations.empty() && polygamma.special_values.empty());
    // polygamma has no optional data at all: no equation, no asymptotics and no Wolfram name.
    EXPECT_FALSE(polygamma.differential_equation || polygamma.asymptotic_behavior || polygamma.wolfram_name);

    const PolynomialProperties& hermite = *FunctionRegistry::get("hermite")->polynomial();
    EXPECT_EQ(hermite.recurrence.gamma, Expression::mul({num(-2), sym("n")}));
    // Hermite's orthogonality interval starts at -1 times the symbol ∞.
    EXPECT_EQ(hermite.orthogonality->interval.first, Expression::mul({num(-1), sym("∞")}));
    EXPECT_FALSE(FunctionRegistry::get("chebyshev_second")->polynomial()->rodrigues_formula);
    // chebyshev_second has no Rodrigues formula, and its norm squared is the argument-free call
    // chebyshev_u_norm.
    EXPECT_EQ(FunctionRegistry::get("chebyshev_second")->polynomial()->orthogonality->norm_squared,
              fn("chebyshev_u_norm", {}));
    EXPECT_EQ(FunctionRegistry::get("gcd")->elementary()->special_values.at(0).value, sym("b"));
}

// ---- what the readers get ----

// 2·x + 1: a compound argument.
Expression compound() { return Expression::add({Expression::mul({num(2), sym("x")}), num(1)}); }

TEST(RegistryReaders, SimpleDerivativeRuleGivesTheRawCallOfTheArgument) {
    const Symbol x = Symbol::new_("x");
    // outer_derivative applies the rule to the whole argument with no chain factor: sin(2x+1)
    // gives cos(2x+1), not 2·cos(2x+1).
    EXPECT_EQ(structural_text(outer_derivative("sin", compound(), x)), structural_text(fn("cos", {compound()})));
    EXPECT_EQ(outer_derivative("sinh", compound(), x), fn("cosh", {compound()}));
    EXPECT_EQ(outer_derivative("cosh", compound(), x), fn("sinh", {compound()}));
    EXPECT_EQ(outer_derivative("exp", compound(), x), fn("exp", {compound()}));
}

TEST(RegistryReaders, NamesWithoutDerivativeRuleGiveTheUnevaluatedDerivative) {
    const Symbol x = Symbol::new_("x");
    // These are names without a derivative rule, including names outside the registry such as
    // isprime and erf. Each gives Derivative{name(g), x, 1} of the call on the compound argument.
    for (const char* name : {"gamma", "zeta", "polygamma", "legendre_p", "gcd", "is_prime", "isprime", "erf"}) {
        const Expression expected =
            Expression::calculus({CalculusData::Derivative{fn(name, {compound()}), x, 1}});
        EXPECT_EQ(structural_text(outer_derivative(name, compound(), x)), structural_text(expected)) << name;
    }
}

TEST(RegistryReaders, SimpleAntiderivativeRuleIsCoefficientTimesTheCall) {
    const Symbol x = Symbol::new_("x");
    // The rule's coefficient multiplies the call: sin's -1 gives -1·cos(x). A coefficient of 1
    // leaves the bare call, as for cos.
    EXPECT_EQ(registry_antiderivative("sin", x), Expression::mul({num(-1), fn("cos", {sym("x")})}));
    EXPECT_EQ(registry_antiderivative("cos", x), fn("sin", {sym("x")}));
    EXPECT_EQ(registry_antiderivative("exp", x), fn("exp", {sym("x")}));
    EXPECT_EQ(registry_antiderivative("sinh", x), fn("cosh", {sym("x")}));
}

TEST(RegistryReaders, AntiderivativesThatDoNotExistStayUnevaluatedIntegrals) {
    const Symbol t = Symbol::new_("t");
    for (const char* name : {"gamma", "zeta", "bessel_j", "sech", "arccot", "gcd", "erf", "legendre_p", "hermite",
                             "laguerre", "chebyshev_first", "chebyshev_second"}) {
        const Expression expected = Expression::calculus({CalculusData::Integral{fn(name, {sym("t")}), t, std::nullopt}});
        EXPECT_EQ(structural_text(registry_antiderivative(name, t)), structural_text(expected)) << name;
    }
    // The polynomial families do have a rule; it is what returns the integral.
    EXPECT_NE(find_antiderivative_rule("hermite"), nullptr);
    EXPECT_EQ(find_antiderivative_rule("gamma"), nullptr);
}

// ---- exact shapes of the closures ----

TEST(RuleClosures, BuildTheirResultsThroughTheConstructors) {
    const Expression x = sym("x");
    const Symbol sx = Symbol::new_("x");
    // Both lambdas dereference the found rule, so they are used only with names that the rule test
    // shows have one.
    auto derivative = [](const char* name, const Expression& g) { return apply_derivative_rule(*find_derivative_rule(name), g); };
    auto antiderivative = [&](const char* name) { return apply_antiderivative_rule(*find_antiderivative_rule(name), sx); };

    EXPECT_EQ(structural_text(derivative("cos", x)), structural_text(raw_mul({num(-1), fn("sin", {x})})));
    EXPECT_EQ(structural_text(derivative("tan", x)), structural_text(raw_pow(fn("sec", {x}), num(2))));
    // g is taken whole: the chain rule, not the closure, supplies the factor 2.
    const Expression two_x = Expression::mul({num(2), x});
    const Expression one_minus = Expression::add({num(1), Expression::mul({num(-1), Expression::pow(two_x, num(2))})});
    // arcsin at 2x gives 1/sqrt(1 - (2x)^2) with no factor of 2.
    EXPECT_EQ(structural_text(derivative("arcsin", two_x)),
              structural_text(Expression::pow(Expression::sqrt(one_minus), num(-1))));
    EXPECT_EQ(structural_text(derivative("log", x)),
              structural_text(Expression::mul({Expression::pow(x, num(-1)), Expression::pow(fn("ln", {num(10)}), num(-1))})));
    EXPECT_EQ(structural_text(derivative("sqrt", x)),
              structural_text(raw_mul({ratio(1, 2), raw_pow(x, ratio(-1, 2))})));

    // The square root's antiderivative is (2/3)·x^(3/2).
    EXPECT_EQ(structural_text(antiderivative("sqrt")), structural_text(raw_mul({ratio(2, 3), raw_pow(x, ratio(3, 2))})));
    const Expression arctan = antiderivative("arctan");
    ASSERT_TRUE(arctan.is_add());
    // Only the shape of arctan's antiderivative is checked: a sum that contains a Rational
    // somewhere.
    EXPECT_NE(structural_text(arctan).find("Rational"), std::string::npos);
    EXPECT_EQ(structural_text(antiderivative("tanh")), structural_text(fn("ln", {fn("cosh", {x})})));
    // The variable keeps its symbol type.
    const Symbol matrix_var = Symbol::typed("M", SymbolType::Matrix);
    // A matrix-typed variable is passed through unchanged into the call.
    EXPECT_EQ(apply_antiderivative_rule(*find_antiderivative_rule("tanh"), matrix_var),
              fn("ln", {fn("cosh", {Expression::symbol(matrix_var)})}));
}

// ---- the one-time build ----

// The registry is built once per process, so a separate ctest entry runs this
// test alone in a fresh process, where the threads race for the first build;
// in the full run the registry is built already and the lookups must agree.
TEST(RegistryFirstBuild, ThreadsAskingAtOnceShareOneBuild) {
    // Read before the threads start, so this records whether they met an unbuilt registry.
    const bool fresh = !FunctionRegistry::is_built();
    constexpr int kThreads = 8;
    // The latch holds all eight threads until each has arrived, so their first lookups start
    // together.
    std::latch start(kThreads);
    std::vector<std::vector<const FunctionProperties*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            for (const RecordCase& record : kRecords) seen[i].push_back(FunctionRegistry::get(record.name));
        });
    // Joining before reading seen orders every thread's writes before the checks.
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(FunctionRegistry::is_built());
    for (const auto& pointers : seen) {
        // Identical pointer lists across threads show that a single build served them all.
        EXPECT_EQ(pointers, seen[0]);
        EXPECT_EQ(std::count(pointers.begin(), pointers.end(), nullptr), 0);
    }
    // In its own process the threads above must have met an unbuilt registry.
    if (GTEST_FLAG_GET(filter) == "RegistryFirstBuild.*") {
        EXPECT_TRUE(fresh);
    }
}

}  // namespace
}  // namespace zentrope
