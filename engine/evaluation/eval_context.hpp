#pragma once
// Evaluation with settings: substitute the context's values, simplify, then
// evaluate numerically, each step as the settings ask.

#include <cstdint>

#include "core/expression/substitution.hpp"
#include "evaluation/eval_numeric.hpp"

namespace zentrope {

struct EvalContext {
    // Values put in place of the symbols of these names first.
    SubstitutionMap variables;
    // Numeric evaluation (eval_numeric) as the last step.
    bool numeric = true;
    // The precision asked for, in bits.  Kept and shown, but no computation
    // reads it: every value gives the same results.
    std::uint32_t precision = 53;
    // Simplify before the numeric evaluation.
    bool simplify_first = true;
};

// Substitution (skipped for an empty map), simplification when
// `simplify_first` is set, numeric evaluation when `numeric` is set.  Only
// the numeric evaluation can fail.
EvalResult evaluate_with_context(const Expression& e, const EvalContext& context);

}  // namespace zentrope
