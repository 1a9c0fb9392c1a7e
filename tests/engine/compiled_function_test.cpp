// The compiled form of an expression gives evaluate_at_values' values:
// NaN exactly where the reference is NaN, and finite values that agree to
// 1e-12 relative (the points below meet no cancellation that would let the
// reference's own fold order decide more digits).  Ordinary integrands and
// right-hand sides run through the program without the reference.

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/guard/depth_guard.hpp"
#include "evaluation/compiled_evaluation.hpp"
#include "evaluation/point_evaluation.hpp"
#include "parser/parser.hpp"

namespace zentrope {
namespace {

using Mode = CompiledFunction::Mode;

Expression parsed(const std::string& text) {
    ParseResult result = Parser::parse(text, ParserConfig{true});
    return std::get<Expression>(std::move(result));
}

// f's value at a point of one or two values as the rules and steppers ask
// for it (the values passed one by one), or at `values` as a whole.
double value_at(CompiledFunction& f, const std::vector<double>& values) {
    if (values.size() == 1) return f(values[0]);
    if (values.size() == 2) return f(values[0], values[1]);
    return f(values);
}

bool same_double(double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b && std::signbit(a) == std::signbit(b); }

// f's value at `values` against the reference's.  It is also the double a
// fresh compiled form gives with the values passed as a span: neither the
// way of passing nor the parts kept from earlier points change it.
testing::AssertionResult agrees(CompiledFunction& f, const Expression& e, const std::vector<std::string>& names,
                                const std::vector<double>& values) {
    double value = value_at(f, values);
    if (double fresh = CompiledFunction(e, names)(values); !same_double(value, fresh))
        return testing::AssertionFailure() << "after earlier points " << value << ", fresh " << fresh;
    double expected = evaluate_at_values(e, names, values);
    if (std::isnan(expected) || std::isnan(value)) {
        if (std::isnan(expected) == std::isnan(value)) return testing::AssertionSuccess();
    } else if (!std::isfinite(expected) || !std::isfinite(value)) {
        if (value == expected) return testing::AssertionSuccess();
    } else {
        if (std::fabs(value - expected) <= 1e-12 * std::fabs(expected)) return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "compiled " << value << ", reference " << expected;
}

// Points of both signs on a grid, and the values at which the simplifier
// takes other turns: zeros, ones, values within its tolerances, huge and
// tiny values, and no numbers at all.
std::vector<double> sample_points() {
    std::vector<double> points;
    for (int i = -40; i <= 40; ++i) points.push_back(i * 0.0737);
    for (double special : {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.0, -2.0, 3.0, 1e-11, -1e-11, 1.00000000001,
                           0.99999999999, 1e150, -1e-300, 1e308, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()})
        points.push_back(special);
    return points;
}

// Ordinary points: where nothing special happens to the integrands below.
std::vector<double> ordinary_points() {
    std::vector<double> points;
    for (int i = 1; i <= 60; ++i) points.push_back(0.0123 + i * 0.0491);
    return points;
}

struct Case {
    const char* text;
    Mode mode;
};

class OneVariable : public testing::TestWithParam<Case> {};

TEST_P(OneVariable, MatchesTheReferenceAtEveryPoint) {
    Expression e = parsed(GetParam().text);
    CompiledFunction f(e, {"x"});
    EXPECT_EQ(f.mode(), GetParam().mode);
    for (double x : sample_points()) EXPECT_TRUE(agrees(f, e, {"x"}, {x})) << GetParam().text << " at x = " << x;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OneVariable,
    testing::Values(Case{"x", Mode::Program}, Case{"2", Mode::Constant}, Case{"y", Mode::Constant},
                    Case{"x^2", Mode::Program}, Case{"x^2 + 1", Mode::Program}, Case{"3*x - 1/2", Mode::Program},
                    Case{"x^3 - 2*x + 1", Mode::Program}, Case{"2.5*x^2 + 0.1", Mode::Program},
                    Case{"x^2 + x^3", Mode::Program}, Case{"3*x^4 - 2*x + 1", Mode::Program},
                    Case{"x^5 + 2*x^3 + 2*x^2 + 7", Mode::Program}, Case{"1/(1 + 100*x^2)", Mode::Program},
                    Case{"(x^2 + 1)/(x^3 - x + 2)", Mode::Program}, Case{"x*(x - 1)*(x + 2)", Mode::Program},
                    Case{"x^(1/2)", Mode::Program}, Case{"(x + 1)^(-2)", Mode::Program}, Case{"2^x", Mode::Program},
                    Case{"x^x", Mode::Program}, Case{"-x*(1 - x)", Mode::Program},
                    Case{"x/(x - 1/3)", Mode::Program}, Case{"1/3*x^2 + 2/7", Mode::Program},
                    Case{"x^2*(x + 1)^(1/2)", Mode::Program}, Case{"((x^2)^(1/2) + 1)^3", Mode::Program},
                    Case{"pi*x", Mode::Program}, Case{"x + 2^(1/2)", Mode::Program},
                    Case{"exp(-x^2/2)/sqrt(2*pi)", Mode::Program}, Case{"sin(pi*x) + x", Mode::Program},
                    Case{"sin(x)", Mode::Program}, Case{"sqrt(x)", Mode::Program}, Case{"exp(-x^2)", Mode::Program},
                    Case{"sin(10*x)", Mode::Program}, Case{"x*sin(x) + 1", Mode::Program},
                    Case{"sin(cos(x)) + x", Mode::Program}, Case{"ln(x) + x", Mode::Program},
                    Case{"x*ln(x)", Mode::Program}, Case{"sqrt(1 - x^2)", Mode::Program},
                    Case{"3*sin(x^2)", Mode::Program}, Case{"exp(ln(x)) + 1", Mode::Program},
                    Case{"besselj(1, x)", Mode::Program}, Case{"x^2*sin(x) + x^3*cos(x) + 0.5", Mode::Program},
                    Case{"(x + 1)^(1/2) + (x + 2)^(1/3) + x", Mode::Program},
                    // Tiny values are values: 1/x at 1e-11 is 1e11.
                    Case{"1/x", Mode::Program}, Case{"ln(x)*x^(-3)", Mode::Program},
                    // Every registry function has a value at floats; gamma(0.5) is sqrt(pi) evaluated.
                    Case{"sec(x)^2", Mode::Program}, Case{"csc(x) + cot(x)*x", Mode::Program},
                    Case{"sech(x) - coth(x) + csch(x)", Mode::Program}, Case{"arcsec(x) + arccsc(x)", Mode::Program},
                    Case{"arccot(x) + asinh(x)*acosh(x)", Mode::Program}, Case{"gamma(x) + atanh(x)", Mode::Program},
                    Case{"log(x, 2) + log(3, x)", Mode::Program}, Case{"erfc(x) + erf(x)", Mode::Program},
                    Case{"polygamma(4, x) + digamma(x)", Mode::Program},
                    // Another symbol leaves no number at any point.
                    Case{"x*y", Mode::Reference}));

// The kernels at their far ends (zeta next to 0, beta at large and negative
// arguments, the inverse secant and cosecant at huge ones, csc just below
// 0) give the program the library's values.
TEST(CompiledFunction, KernelsAtTheirFarEnds) {
    for (const char* text : {"zeta(x)", "beta(x, 2)", "beta(x, 2.5)", "beta(x, 1/x)", "beta(-x - 1/2, x + 1/4)",
                             "arccsc(x)", "arcsec(x)", "csc(x)"}) {
        Expression e = parsed(text);
        CompiledFunction f(e, {"x"});
        for (double x : {-1e-17, -1.753822897557007e-16, 0.2, -0.2, 654247748759768.8, 2.1351819678819837e+116, 1e10,
                         -9.555351425987702e+267, -1e-20})
            EXPECT_TRUE(agrees(f, e, {"x"}, {x})) << text << " at x = " << x;
    }
}

// The integrands of the benchmark and their kin run through the program at
// ordinary points.
TEST(CompiledFunction, OrdinaryIntegrandsRunThroughTheProgram) {
    for (const char* text : {"x^2 + x^3", "3*x^4 - 2*x + 1", "x^4 - 3*x^2 + 2", "(x^2 + 1)/(x^3 - x + 2)", "pi*x",
                             "sqrt(x)", "exp(-x^2)", "sin(10*x)", "1/(1 + 100*x^2)", "x^(1/2)", "x*exp(-x)*cos(2*pi*x)",
                             "x^2*sin(x) + x^3*cos(x) + 0.5"}) {
        Expression e = parsed(text);
        CompiledFunction f(e, {"x"});
        for (double x : ordinary_points()) EXPECT_TRUE(agrees(f, e, {"x"}, {x})) << text << " at x = " << x;
        EXPECT_EQ(f.reference_points(), 0u) << text;
    }
}

// Where evaluation fails (a root of a negative number, a logarithm on its
// branch cut), the program ends with NaN itself.
TEST(CompiledFunction, FailedEvaluationIsNaNWithoutTheReference) {
    for (const char* text : {"sqrt(x)", "ln(x)", "sin(ln(x))", "sqrt(2*x - 1)"}) {
        CompiledFunction f(parsed(text), {"x"});
        EXPECT_TRUE(std::isnan(f(-0.75))) << text;
        EXPECT_EQ(f.reference_points(), 0u) << text;
    }
}

TEST(CompiledFunction, TwoVariablesAndRepeatedNames) {
    const char* texts[] = {"x*y",           "-y",        "sin(x)*y",          "y*(1 - y)",
                           "x^2 - y",       "x + y + 1", "x^2*y^2",           "z*x",
                           "x*y^2 + y*x^2", "x^2 + y^2", "x^2*y + x*y^2 + x*y", "cos(x) - y + x*y"};
    std::vector<double> points = sample_points();
    for (const char* text : texts) {
        Expression e = parsed(text);
        for (const std::vector<std::string>& names :
             {std::vector<std::string>{"x", "y"}, std::vector<std::string>{"x", "x"}}) {
            CompiledFunction f(e, names);
            for (std::size_t i = 0; i < points.size(); ++i) {
                double x = points[i], y = points[(i * 7 + 3) % points.size()];
                EXPECT_TRUE(agrees(f, e, names, {x, y})) << text << " at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(CompiledFunction, RightHandSidesRunThroughTheProgram) {
    const std::vector<std::string> names = {"x", "y"};
    for (const char* text : {"-y", "sin(x)*y", "y*(1 - y)", "x*y^2 + y*x^2 + x*y", "x - y^2"}) {
        Expression e = parsed(text);
        CompiledFunction f(e, names);
        for (double x : ordinary_points()) EXPECT_TRUE(agrees(f, e, names, {x, 1.7 - x})) << text << " at x = " << x;
        EXPECT_EQ(f.reference_points(), 0u) << text;
    }
}

// Parts whose variables keep their values are not computed again from one
// point to the next: the stages of a step that share x, a point after one
// that failed, overflowed or went to the reference, the same point twice.
// Right-hand sides whose last op alone reads y take y as it was passed.
TEST(CompiledFunction, PointsThatShareValues) {
    const std::vector<std::string> names = {"x", "y"};
    const std::vector<std::vector<double>> points = {
        {1.0, 4.0},  {1.5, 4.0}, {1.5, 2.0},   {2.0, 2.0}, {2.0, -1.0}, {2.0, 9.0}, {-1.0, 9.0}, {-1.0, 4.0},
        {3.0, 4.0},  {3.0, 4.0}, {3.0, 0.0},   {5.0, -1.0}, {5.0, 4.0}, {0.5, 0.0}, {0.5, 0.25}, {800.0, 2.0},
        {800.0, 0.0}, {2.0, 1e308}, {2.0, -1e308}, {2.0, 3.0}};
    for (const char* text : {"sqrt(y) + sin(x)*y + ln(x)", "ln(x) - y", "y - sqrt(x)", "exp(x)*y", "x + y", "-y",
                             "2*y", "1/(x - 2) - y"}) {
        Expression e = parsed(text);
        CompiledFunction f(e, names);
        for (const std::vector<double>& point : points)
            EXPECT_TRUE(agrees(f, e, names, point)) << text << " at (" << point[0] << ", " << point[1] << ")";
    }
}

// A tree as deep as the stack allows compiles; one deeper leaves every point
// to the reference, which reports the depth.
TEST(CompiledFunction, DeepTrees) {
    Expression e = Expression::symbol("x");
    for (int i = 0; i < 2000; ++i) e = Expression::function(i % 2 ? "sin" : "atan", {e});
    CompiledFunction f(e, {"x"});
    EXPECT_EQ(f.mode(), Mode::Program);
    EXPECT_TRUE(agrees(f, e, {"x"}, {0.5}));
    for (int i = 0; i < 200000; ++i) e = Expression::function("sin", {e});
    CompiledFunction too_deep(e, {"x"});
    EXPECT_EQ(too_deep.mode(), Mode::Reference);
    EXPECT_THROW(too_deep(0.5), DepthLimitExceeded);
}

// Random sums, products, powers and calls of the variables and of exact,
// float and symbolic constants.
class RandomExpressions {
public:
    explicit RandomExpressions(unsigned seed) : rng_(seed) {}

    std::string next() { return expression(4); }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    std::string leaf() {
        static const char* leaves[] = {"x", "x", "x", "y", "y", "-3", "2", "1", "0", "3/4", "-5/2", "0.5", "2.5", "pi", "1.0"};
        return leaves[pick(std::size(leaves))];
    }

    std::string expression(int depth) {
        if (depth == 0 || pick(4) == 0) return leaf();
        auto sub = [&] { return expression(depth - 1); };
        static const char* exponents[] = {"2", "3", "-1", "1/2", "-2", "0.5", "y", "4", "1/3"};
        static const char* functions[] = {"sin", "cos", "exp",  "ln",     "sqrt", "atan", "abs",
                                          "tanh", "asin", "sec", "coth", "arcsec", "arccot", "gamma"};
        switch (pick(11)) {
            case 0:
            case 1: return "(" + sub() + " + " + sub() + ")";
            case 2: return "(" + sub() + " - " + sub() + ")";
            case 3:
            case 4: return "(" + sub() + " * " + sub() + ")";
            case 5: return "(" + sub() + " / " + sub() + ")";
            case 6: return "(" + sub() + ")^" + exponents[pick(std::size(exponents))];
            case 7: return std::string(functions[pick(std::size(functions))]) + "(" + sub() + ")";
            case 8: return "(" + sub() + " + " + sub() + " + " + sub() + ")";
            case 9: return "(" + sub() + " * " + sub() + " * " + sub() + ")";
            default: return "-(" + sub() + ")";
        }
    }

    std::mt19937 rng_;
};

TEST(CompiledFunction, MatchesTheReferenceOnRandomExpressions) {
    RandomExpressions generate(20240611);
    const std::vector<std::string> names = {"x", "y"};
    for (int n = 0; n < 400; ++n) {
        std::string text = generate.next();
        Expression e = parsed(text);
        CompiledFunction f(e, names);
        for (int i = -12; i <= 12; ++i) {
            double x = i % 4 == 0 ? i / 4 : i * 0.1937 + 0.0011;
            double y = 0.7 - i * 0.0413;
            ASSERT_TRUE(agrees(f, e, names, {x, y})) << text << " at (" << x << ", " << y << ")";
        }
    }
}

}  // namespace
}  // namespace zentrope
