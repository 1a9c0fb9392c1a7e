// The compiled form of an expression gives evaluate_at_values bit for bit,
// whether a point runs through the straight-line program or the long way.

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calculus/compiled_function.hpp"
#include "calculus/numeric_program.hpp"
#include "calculus/point_evaluation.hpp"
#include "parser/parser.hpp"

namespace zentrope {
namespace {

using Mode = CompiledFunction::Mode;

Expression parsed(const std::string& text) {
    ParseResult result = Parser::parse(text, ParserConfig{true});
    return std::get<Expression>(std::move(result));
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

std::vector<double> sample_points() {
    std::vector<double> points;
    for (int i = -40; i <= 40; ++i) points.push_back(i * 0.0737);
    for (double special : {0.0, -0.0, 1.0, -1.0, 0.5, 2.0, 1e-11, -1e-11, 1.00000000001, 0.99999999999, 1e150, -1e-300,
                           1e308, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        points.push_back(special);
    return points;
}

struct Case {
    const char* text;
    Mode mode;
};

class OneVariable : public testing::TestWithParam<Case> {};

TEST_P(OneVariable, MatchesTheLongWayAtEveryPoint) {
    Expression e = parsed(GetParam().text);
    CompiledFunction f(e, {"x"});
    EXPECT_EQ(f.mode(), GetParam().mode);
    for (double x : sample_points()) {
        double expected = evaluate_at_point(e, "x", x);
        EXPECT_PRED2(same_bits, f(x), expected) << GetParam().text << " at x = " << x;
    }
}

// The program itself answers at ordinary points (calls wait for the function
// library's values).
TEST(NumericProgram, AnswersAtOrdinaryPoints) {
    for (const char* text : {"x^3 - 2*x + 1", "1/(1 + 100*x^2)", "x^(1/2)", "(1 - x)*(2 + x)*x", "2^x"}) {
        auto program = NumericProgram::compile(parsed(text), std::vector<std::string>{"x"});
        ASSERT_TRUE(program) << text;
        const double x = 0.3;
        EXPECT_TRUE(program->run(std::span(&x, 1)).has_value()) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OneVariable,
    testing::Values(Case{"x", Mode::Program}, Case{"2", Mode::Constant}, Case{"y", Mode::Constant},
                    Case{"x^2", Mode::Program}, Case{"x^2 + 1", Mode::Program}, Case{"3*x - 1/2", Mode::Program},
                    Case{"x^3 - 2*x + 1", Mode::Program}, Case{"2.5*x^2 + 0.1", Mode::Program},
                    Case{"1/(1 + 100*x^2)", Mode::Program}, Case{"x^(1/2)", Mode::Program},
                    Case{"(x + 1)^(-2)", Mode::Program}, Case{"2^x", Mode::Program}, Case{"x^x", Mode::Program},
                    Case{"-x*(1 - x)", Mode::Program}, Case{"(1 - x)*(2 + x)*x", Mode::Program},
                    Case{"x/(x - 1/3)", Mode::Program}, Case{"1/3*x^2 + 2/7", Mode::Program},
                    Case{"x^2*(x + 1)^(1/2)", Mode::Reference}, Case{"sin(x)", Mode::Program},
                    Case{"x*sin(x) + 1", Mode::Program}, Case{"exp(-x^2)", Mode::Program},
                    Case{"sin(cos(x)) + x", Mode::Program}, Case{"ln(x) + x", Mode::Program},
                    Case{"sqrt(x)*2", Mode::Program}, Case{"sin(10*x)", Mode::Program},
                    Case{"3*sin(x^2)", Mode::Program},
                    // Outside the program: several pending terms, constants that are not numbers.
                    Case{"x^2 + x^3", Mode::Reference}, Case{"pi*x", Mode::Reference},
                    Case{"x*y", Mode::Reference}, Case{"x + 2^(1/2)", Mode::Reference}));

TEST(CompiledFunction, TwoVariablesAndRepeatedNames) {
    const char* texts[] = {"x*y", "-y", "sin(x)*y", "y*(1 - y)", "x^2 - y", "x + y + 1", "x^2*y^2", "z*x"};
    std::vector<double> points = sample_points();
    for (const char* text : texts) {
        Expression e = parsed(text);
        for (const std::vector<std::string>& names :
             {std::vector<std::string>{"x", "y"}, std::vector<std::string>{"x", "x"}}) {
            CompiledFunction f(e, names);
            for (std::size_t i = 0; i < points.size(); ++i) {
                double x = points[i], y = points[(i * 7 + 3) % points.size()];
                const double values[2] = {x, y};
                EXPECT_PRED2(same_bits, f(x, y), evaluate_at_values(e, names, values))
                    << text << " at (" << x << ", " << y << ")";
            }
        }
    }
}

}  // namespace
}  // namespace zentrope
