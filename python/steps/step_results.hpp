#pragma once
// How Python sees the explained operations: the read-only classes PyStep,
// PyStepByStepExplanation and PySolveWithStepsResult, and the one rule that
// turns an engine Step into a PyStep.  The explained methods of PyExpression
// hand their engine results to the wrap_ functions below.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "algebra/solvers/solver_result.hpp"
#include "core/expression/expression.hpp"
#include "educational/step.hpp"
#include "kit/python.hpp"

namespace zentrope::py {

// What a PyStep shows of a Step.
struct StepRecord {
    std::string title;
    std::string description;
    // The plain display of the step's expression ("0" when it has none of its own).
    std::string before;
    // Always empty.
    std::string after;
    // Present for every step made from an engine Step.
    std::optional<Expression> expression;
};

// The one rule: title and description as they are, `before` the plain
// display of the expression, `after` empty, the expression itself.  The
// rule name and the LaTeX text are not carried over.
StepRecord step_record(Step step);
std::vector<StepRecord> step_records(std::vector<Step> steps);

struct SolveWithStepsRecord {
    ExprList solutions;
    std::vector<StepRecord> steps;
    // "single", "multiple", "no_solution", "infinite", "parametric" or "partial".
    std::string_view result_type;
};

// The solutions as the solver returned them, and the word for the kind of result.
SolveWithStepsRecord solve_with_steps_record(SolverResult result, StepByStepExplanation explanation);

// ---- The classes, created on first use (nullptr with an exception set
// when creation fails). ----
PyTypeObject* step_class();
PyTypeObject* explanation_class();
PyTypeObject* solve_with_steps_result_class();

// New objects; nullptr with the interpreter's exception set on failure.
// Only the steps of the explanation are kept.
PyObject* wrap_explanation(StepByStepExplanation explanation);
PyObject* wrap_solve_with_steps_result(SolverResult result, StepByStepExplanation explanation);

// Builds the message registry unless it is built already, with the
// interpreter lock released while that may block.  Explained operations
// that take steps from the registry call this before they run.
void ensure_message_registry();

}  // namespace zentrope::py
