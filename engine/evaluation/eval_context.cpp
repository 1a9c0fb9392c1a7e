/*
 * Runs an expression through the context's steps in order: substitution, simplification, then
 * numeric evaluation.
 */
#include "evaluation/eval_context.hpp"

namespace zentrope {

EvalResult evaluate_with_context(const Expression& e, const EvalContext& context) {
    Expression result = context.variables.empty() ? e : substitute(e, context.variables);
    if (context.simplify_first) result = result.simplify();
    // Without numeric evaluation the result is the substituted expression, simplified when asked,
    // and never an error.
    if (context.numeric) return eval_numeric(result);
    return result;
}

}  // namespace zentrope
