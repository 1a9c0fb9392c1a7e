// From engine results to the records the step classes own.

#include <utility>
#include <variant>

#include "core/expression/display.hpp"
#include "educational/message_registry.hpp"
#include "kit/one_time.hpp"
#include "steps/step_results.hpp"

namespace zentrope::py {
namespace {

// Solutions in a list plus the word naming the kind of result; word points at a string literal, so
// it stays valid after the function returns and can be kept in SolveWithStepsRecord.
struct SolutionsAndWord {
    ExprList solutions;
    std::string_view word;
};

SolutionsAndWord solutions_and_word(SolverResult result) {
    using R = SolverResult;
    auto& value = result.value;
    switch (result.kind()) {
        // A single solution becomes a one-element list, so callers always read a list; e.g.
        // Single{2} gives [2] and "single".
        case R::Kind::Single: return {{std::move(std::get<R::Single>(value).solution)}, "single"};
        case R::Kind::Multiple: return {std::move(std::get<R::Multiple>(value).solutions), "multiple"};
        // No solution and infinitely many both give an empty list; only the word tells them apart.
        case R::Kind::NoSolution: return {{}, "no_solution"};
        case R::Kind::InfiniteSolutions: return {{}, "infinite"};
        case R::Kind::Parametric: return {std::move(std::get<R::Parametric>(value).solutions), "parametric"};
        case R::Kind::Partial: return {std::move(std::get<R::Partial>(value).solutions), "partial"};
    }
    return {{}, "no_solution"};  // unreachable: every kind is handled above
}

}  // namespace

StepRecord step_record(Step step) {
    // The display text is taken first, because the expression is moved into the record in the next
    // statement.
    std::string before = fmt_display(step.expression);
    return StepRecord{std::move(step.title), std::move(step.description), std::move(before), std::string(),
                      std::move(step.expression)};
}

std::vector<StepRecord> step_records(std::vector<Step> steps) {
    std::vector<StepRecord> records;
    records.reserve(steps.size());
    for (Step& step : steps) records.push_back(step_record(std::move(step)));
    return records;
}

SolveWithStepsRecord solve_with_steps_record(SolverResult result, StepByStepExplanation explanation) {
    auto [solutions, word] = solutions_and_word(std::move(result));
    return SolveWithStepsRecord{std::move(solutions), step_records(std::move(explanation.steps)), word};
}

void ensure_message_registry() {
    build_once_without_interpreter_lock(message_registry_is_built, [] { message_registry(); });
}

}  // namespace zentrope::py
