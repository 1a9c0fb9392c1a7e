#pragma once
// What the equation-solver tests share: equations from text, and the result
// and steps of a solver as comparable values.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "algebra/solvers/solver_support.hpp"
#include "core/expression/structural_text.hpp"
#include "parser/parser.hpp"
#include "test_support.hpp"

namespace zentrope::testing {

// The canonical expression the parser makes of `text` (which must parse).
inline Expression parsed(std::string_view text) {
    ParseResult result = Parser::parse(text, ParserConfig{});
    if (std::holds_alternative<ParseError>(result)) ADD_FAILURE() << "cannot parse " << text;
    return std::get<Expression>(result);
}

inline const Symbol& x_symbol() {
    static const Symbol x = Symbol::new_("x");
    return x;
}

// The kind and the structural texts of the solutions: "Multiple[Number(Integer(3)), ...]".
inline std::string describe(const SolverResult& result) {
    static constexpr const char* kinds[] = {"Single",           "Multiple",   "NoSolution",
                                            "InfiniteSolutions", "Parametric", "Partial"};
    std::string text = kinds[static_cast<int>(result.kind())];
    auto list = [&](const ExprList& solutions) {
        text += '[';
        for (std::size_t i = 0; i < solutions.size(); ++i) text += (i ? ", " : "") + structural_text(solutions[i]);
        text += ']';
    };
    std::visit(
        [&](const auto& value) {
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<V, SolverResult::Single>) list({value.solution});
            else if constexpr (requires { value.solutions; }) list(value.solutions);
        },
        result.value);
    return text;
}
inline std::string single(const Expression& e) { return describe({SolverResult::Single{e}}); }
inline std::string multiple(ExprList roots) { return describe({SolverResult::Multiple{std::move(roots)}}); }
inline std::string partial(ExprList roots) { return describe({SolverResult::Partial{std::move(roots)}}); }
inline const std::string kNoSolution = "NoSolution";
inline const std::string kInfiniteSolutions = "InfiniteSolutions";

// A table row of a solver's tests: the equation and the described result.
struct SolveCase {
    const char* label;
    Expression equation;
    std::string result;
};
inline void PrintTo(const SolveCase& c, std::ostream* os) { *os << c.label; }
inline std::string case_label(const ::testing::TestParamInfo<SolveCase>& info) { return info.param.label; }

inline std::vector<std::string> titles(const StepByStepExplanation& explanation) {
    std::vector<std::string> out;
    for (const Step& step : explanation.steps) out.push_back(step.title);
    return out;
}

// The step of that title (the first one); fails the test when there is none.
inline std::string description_of(const StepByStepExplanation& explanation, std::string_view title) {
    for (const Step& step : explanation.steps)
        if (step.title == title) return step.description;
    ADD_FAILURE() << "no step titled " << title;
    return {};
}

// What every solver's explanation holds besides its steps.
inline void expect_explanation_bookkeeping(const StepByStepExplanation& explanation) {
    EXPECT_EQ(explanation.rules_used, std::vector<std::string>(explanation.steps.size(), "Custom"));
    EXPECT_EQ(explanation.total_steps, explanation.steps.size());
    EXPECT_TRUE(explanation.initial_expression.is_integer(0));
    EXPECT_TRUE(explanation.final_expression.is_integer(0));
}

}  // namespace zentrope::testing
