#pragma once
// The explained simplification: a short teaching narrative of how an
// expression simplifies.  It opens with the given expression, applies a few
// elementary rewriting passes to the top of the expression (like terms,
// identities, the zero factor, powers with exponent 0 or 1 or base 1, numeric
// coefficients) until none changes it any more, records one step for every
// change, and closes with the final form.
//
// It never calls the engine's simplifier: every rewrite is one of its own
// passes, so each step shows exactly one rule at work.  The passes look only
// at the top of the expression (its terms or factors, and the powers among
// the factors of a product), never deeper.

#include <optional>
#include <utility>

#include "core/expression/expression.hpp"
#include "educational/step.hpp"

namespace zentrope::step_by_step {

// Steps: "Given Expression", one per rewrite, "Final Simplified Form".
// rules_used is the single entry "Simplification"; total_steps counts the
// rewrites.  Never fails; the input is not changed.
StepByStepExplanation explain_simplification(const Expression& e);

// The power pass: x^1 = x, x^0 = 1 and 1^n = 1 on a power, or on the first
// power factor of a product where one applies ("Simplify Power in Product").
// Nothing when no rule applies.
std::optional<std::pair<Expression, Step>> explain_power_rules(const Expression& e);

}  // namespace zentrope::step_by_step
