/*
 * Builds the step records with neutral defaults: a step gets rule "Custom" and expression 0, and
 * an explanation copies each step's rule in order and counts the steps.
 */
#include "educational/step.hpp"

#include <utility>

namespace zentrope {

Step Step::new_(std::string_view title, std::string_view description) {
    return Step{std::string(title), std::string(description), "Custom", std::nullopt, Expression::integer(0)};
}

StepByStepExplanation StepByStepExplanation::new_(std::vector<Step> steps) {
    std::vector<std::string> rules;
    rules.reserve(steps.size());
    for (const Step& step : steps) rules.push_back(step.rule_applied);
    // Counted before the return, because the braced initializer moves `steps` into the first
    // field.
    std::size_t count = steps.size();
    return StepByStepExplanation{std::move(steps), std::move(rules), Expression::integer(0), Expression::integer(0),
                                 count};
}

}  // namespace zentrope
