#pragma once
// What the equation solvers share: the pair they return, the texts of
// expressions in their steps, and the one test by which a value counts as 0.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gmpxx.h>

#include "algebra/solvers/solver_result.hpp"
#include "core/expression/expression.hpp"
#include "educational/step.hpp"
#include "formatter/latex/expressions.hpp"
#include "simplify/arithmetic/helpers/exact_numbers.hpp"

namespace zentrope {

// A solver's answer together with the steps that explain it.
using ExplainedResult = std::pair<SolverResult, StepByStepExplanation>;

// The one test by which a value counts as 0, is_exactly_zero, lives with the
// exact numbers (simplify/arithmetic/helpers/exact_numbers.hpp).

// The value of an Integer or BigInteger number expression.
std::optional<mpz_class> exact_integer_of(const Expression& e);

// The step that says why no solution is claimed: `part` of the equation
// still contains the variable, so isolating it does not solve anything.
Step cannot_isolate_step(const Symbol& variable, const Expression& part);

// The explanation of a solver: its steps in order, "Custom" once per step.
ExplainedResult explained(SolverResult result, std::vector<Step> steps);

}  // namespace zentrope
