#pragma once
// The explained derivative: d e / d variable with the steps a student reads.
//
// It explains one level.  The outermost form of the expression (a constant,
// the variable, another symbol, a sum, a product, a quotient, a power of
// the variable, a call of one argument, or anything else) chooses the rule
// whose steps are written; every inner derivative comes from `derivative`
// without further explanation.  Some steps come from the Calculus templates
// of the message registry.  Each step written here carries its rule's name,
// the expression it shows and that expression's LaTeX (a fixed fallback
// text where the formatter fails).

#include "core/expression/expression.hpp"
#include "educational/step.hpp"

namespace zentrope {

// The opening step "Find Derivative of …" and then the steps of the rule;
// rules_used is the single entry "Differentiation", final_expression the
// derivative.  That is `derivative`'s result, except that a power of the
// variable to any exponent free of it takes the power rule and a product
// a·b^-1 the quotient rule (each simplified): equal values, written the way
// those rules give them.  Never fails; the input is not changed.
StepByStepExplanation derivative_with_steps(const Expression& e, const Symbol& variable);

}  // namespace zentrope
