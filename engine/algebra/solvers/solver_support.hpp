#pragma once
// What the equation solvers share: the pair they return, the texts of
// expressions in their steps, and the one test by which a value counts as 0.
//
// Every solver has two faces: solve(equation, variable, steps) returns the
// result and puts its steps into a StepSink, which may be the null sink
// (plain solving: no step is built, no text formatted); and
// solve_with_explanation returns the result with the steps kept.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gmpxx.h>

#include "algebra/solvers/solver_result.hpp"
#include "core/expression/exact_numbers.hpp"
#include "core/expression/expression.hpp"
#include "educational/step.hpp"
#include "educational/step_sink.hpp"
#include "formatter/latex/expressions.hpp"

namespace zentrope {

// A solver's answer together with the steps that explain it.
using ExplainedResult = std::pair<SolverResult, StepByStepExplanation>;

// The one test by which a value counts as 0, is_exactly_zero, lives with the
// exact numbers (core/expression/exact_numbers.hpp).

// The value of an Integer or BigInteger number expression.
std::optional<mpz_class> exact_integer_of(const Expression& e);

// The step that says why no solution is claimed: `part` of the equation
// still contains the variable, so isolating it does not solve anything.
Step cannot_isolate_step(const Symbol& variable, const Expression& part);

// The explanation of a solver: its steps in order, "Custom" once per step.
ExplainedResult explained(SolverResult result, std::vector<Step> steps);

// Runs `solve`, a function of a StepSink that returns the SolverResult, with
// a sink that keeps the steps, and returns both.
template <class Solve>
ExplainedResult explained_by(Solve&& solve) {
    std::vector<Step> steps;
    SolverResult result = std::forward<Solve>(solve)(StepSink::into(steps));
    return explained(std::move(result), std::move(steps));
}

}  // namespace zentrope
