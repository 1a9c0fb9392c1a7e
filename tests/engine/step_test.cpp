/*
 * Tests the records behind step-by-step explanations and solver results. A Step owns copies of its
 * title and description and starts with fixed defaults. A StepSink built by null() or into(vector)
 * takes builder closures; the closures run only when the sink keeps steps, and a builder may yield
 * a Step, an empty optional or a MessageBuilder that becomes a step from its message template.
 * StepByStepExplanation::new_ gathers steps, rules and counts into a plain value, and SolverError
 * and SolverResult report their kind and debug text.
 */
#include <gtest/gtest.h>

#include <string>

#include "algebra/solvers/solver_result.hpp"
#include "educational/step.hpp"
#include "educational/step_sink.hpp"
#include "test_support.hpp"

namespace zentrope {
namespace {

using testing::num;
using testing::sym;

TEST(Step, NewCopiesBothTextsAndFillsTheDefaults) {
    std::string title = "Given Expression";
    std::string description = "line one\nline two";
    Step step = Step::new_(title, description);
    // Changing the source strings after new_ leaves the step untouched, which shows the step holds
    // its own copies.
    title.assign("changed");
    description.clear();
    EXPECT_EQ(step.title, "Given Expression");
    EXPECT_EQ(step.description, "line one\nline two");
    // The defaults are rule "Custom", latex off and the integer 0 as the expression.
    EXPECT_EQ(step.rule_applied, "Custom");
    EXPECT_FALSE(step.latex);
    EXPECT_TRUE(step.expression.is_integer(0));

    Step empty = Step::new_("", "");
    EXPECT_EQ(empty.title, "");
    EXPECT_EQ(empty.description, "");
}

TEST(StepSink, TheNullSinkNeverMakesAStep) {
    int made = 0;
    StepSink none = StepSink::null();
    EXPECT_FALSE(none.keeps_steps());
    // The null sink never calls the builder, so work inside it is skipped entirely.
    none.add([&] {
        ++made;
        return Step::new_("a", "");
    });
    EXPECT_EQ(made, 0);
}

TEST(StepSink, KeepsStepsOptionalStepsAndBuiltMessages) {
    std::vector<Step> steps;
    StepSink sink = StepSink::into(steps);
    EXPECT_TRUE(sink.keeps_steps());
    sink.add([] { return Step::new_("first", "one"); });
    // An empty optional adds no step.
    sink.add([] { return std::optional<Step>(); });
    // The builder's message becomes a step: the title comes from its template, and the description
    // joins the template text and the formula filled with the "constant" parameter, separated by a
    // newline.
    sink.add([] { return MessageBuilder::new_(MessageCategory::Calculus, MessageType::ConstantRule, 0)
                      .with_param("constant", "5"); });
    // A key without a template adds nothing.
    sink.add([] { return MessageBuilder::new_(MessageCategory::Calculus, MessageType::CombineLikeTerms, 0); });
    // Four builders ran, but only the plain step and the templated message produced steps.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].title, "first");
    EXPECT_EQ(steps[1].title, "Derivative of Constant");
    EXPECT_EQ(steps[1].description, "The derivative of a constant is zero.\nd/dx(5) = 0");
}

TEST(StepByStepExplanation, NewOfNoSteps) {
    StepByStepExplanation explanation = StepByStepExplanation::new_({});
    EXPECT_TRUE(explanation.steps.empty());
    EXPECT_TRUE(explanation.rules_used.empty());
    EXPECT_EQ(explanation.total_steps, 0u);
    EXPECT_TRUE(explanation.initial_expression.is_integer(0));
    EXPECT_TRUE(explanation.final_expression.is_integer(0));
}

TEST(StepByStepExplanation, NewTakesTheRulesOnceInStepOrder) {
    Step power = Step::new_("b", "");
    power.rule_applied = "Power Rules";
    power.expression = sym("x");
    StepByStepExplanation explanation =
        StepByStepExplanation::new_({Step::new_("a", ""), power, Step::new_("c", "")});
    // rules_used has one entry per step, in step order, with repeats kept.
    EXPECT_EQ(explanation.rules_used, (std::vector<std::string>{"Custom", "Power Rules", "Custom"}));
    EXPECT_EQ(explanation.total_steps, 3u);
    ASSERT_EQ(explanation.steps.size(), 3u);
    EXPECT_EQ(explanation.steps[1].title, "b");
    EXPECT_EQ(explanation.steps[1].expression, sym("x"));

    // Both records are plain values: later changes touch neither the copy nor the counts.
    StepByStepExplanation copy = explanation;
    explanation.steps.pop_back();
    explanation.steps[0].title = "changed";
    EXPECT_EQ(copy.steps.size(), 3u);
    EXPECT_EQ(copy.steps[0].title, "a");
    // total_steps and rules_used are set at construction and do not follow later edits to steps.
    EXPECT_EQ(explanation.total_steps, 3u);
    EXPECT_EQ(explanation.rules_used.size(), 3u);
}

TEST(SolverError, StructuralTextQuotesTheMessage) {
    using Kind = SolverError::Kind;
    EXPECT_EQ((SolverError{Kind::InvalidEquation, "Cannot invert zero matrix"}.fmt_debug()),
              "InvalidEquation(\"Cannot invert zero matrix\")");
    // The message is quoted, with embedded quotes and newlines escaped by backslashes.
    EXPECT_EQ((SolverError{Kind::ComplexityLimit, "a \"b\"\n"}.fmt_debug()), "ComplexityLimit(\"a \\\"b\\\"\\n\")");
    EXPECT_EQ((SolverError{Kind::UnsupportedType, ""}.fmt_debug()), "UnsupportedType(\"\")");
    EXPECT_EQ((SolverError{Kind::NumericalInstability, "x"}.fmt_debug()), "NumericalInstability(\"x\")");
}

TEST(SolverResult, KindFollowsTheVariantOrder) {
    // kind() reports which alternative the result holds.
    EXPECT_EQ(SolverResult{SolverResult::Single{num(3)}}.kind(), SolverResult::Kind::Single);
    EXPECT_EQ(SolverResult{SolverResult::InfiniteSolutions{}}.kind(), SolverResult::Kind::InfiniteSolutions);
    EXPECT_EQ(SolverResult{SolverResult::Partial{{num(1)}}}.kind(), SolverResult::Kind::Partial);
}

}  // namespace
}  // namespace zentrope
