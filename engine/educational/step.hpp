#pragma once
// The report of an explained operation: an ordered list of steps a student
// reads.  Both records are plain values that producers fill field by field;
// only the Python layer turns them into objects (PyStep and
// PyStepByStepExplanation).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

struct Step {
    // A short heading, e.g. "Given Expression".
    std::string title;
    // The explanation proper; lines are separated by "\n".
    std::string description;
    // The rule the step applies; "Custom" unless the producer names one.
    std::string rule_applied;
    std::optional<std::string> latex;
    // What the step shows; the Integer 0 when it has nothing of its own.
    Expression expression;

    // A step with copies of both texts, rule "Custom", no LaTeX and the
    // expression 0.  (Named with a trailing underscore: `new` is reserved.)
    static Step new_(std::string_view title, std::string_view description);
};

struct StepByStepExplanation {
    std::vector<Step> steps;
    // The rule names, taken once from the steps when the record is made.
    std::vector<std::string> rules_used;
    Expression initial_expression;
    Expression final_expression;
    // Set once by the producer; not kept in step with later changes.
    std::size_t total_steps;

    // Takes the steps over; rules_used lists their rules in order, both
    // expressions are 0 and total_steps counts the steps.
    static StepByStepExplanation new_(std::vector<Step> steps);
};

}  // namespace zentrope
