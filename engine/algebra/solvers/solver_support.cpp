/*
 * Reads an exact integer from a number expression, builds the step reporting that a variable
 * cannot be isolated, and pairs a solver result with its explanation.
 */
#include "algebra/solvers/solver_support.hpp"

#include <variant>

#include "core/expression/display.hpp"
#include "core/expression/exact_numbers.hpp"

namespace zentrope {

std::optional<mpz_class> exact_integer_of(const Expression& e) {
    // Non-numbers and numbers that are not exact integers give nothing.
    if (!e.is_number() || !is_exact_integer(e.as_number())) return std::nullopt;
    return integer_value(e.as_number());
}

Step cannot_isolate_step(const Symbol& variable, const Expression& part) {
    std::string x(variable.text());
    std::string description =
        "Cannot isolate " + x + " with inverse operations: " + fmt_display(part) + " still contains " + x;
    return Step::new_("Cannot Isolate", description);
}

ExplainedResult explained(SolverResult result, std::vector<Step> steps) {
    return {std::move(result), StepByStepExplanation::new_(std::move(steps))};
}

}  // namespace zentrope
