#pragma once
// Linear equations a·x + b = 0 in one variable, where a and b are any
// expressions free of x (other symbols simply stay inside them, so x + y = 0
// solved for x gives -y).  The coefficient and the rest are split off the
// simplified equation by a syntactic scan of its top-level sum; the solution
// -b/a is exact when both are exact numbers and symbolic otherwise.

#include "algebra/solvers/solver_support.hpp"

namespace zentrope {

struct LinearSolver {
    // Solves "equation = 0" for `variable`: five steps ending with the
    // solution; two steps when every value solves, when none does, or when
    // the variable cannot be isolated.  Never fails.
    static SolverResult solve(const Expression& equation, const Symbol& variable, StepSink steps);
    static ExplainedResult solve_with_explanation(const Expression& equation, const Symbol& variable);
};

// The terms of a sum, nested sums flattened at any depth, in order; anything
// else as the only term.
ExprList flatten_sum_terms(const Expression& e);
// The same for the factors of a product.  The simplifier keeps the base of
// a like term nested (2·x·y + 3·x·y is 5·(x·y)), so the scans of the solvers
// read factors through this.
ExprList flatten_product_factors(const Expression& e);

// -e: numbers negated exactly, sums term by term, a product led by an
// integer through that integer, anything else multiplied by -1.
Expression negate_expression(const Expression& e);

// numerator/denominator: the exact quotient of two exact numbers (an Integer
// when it is whole), otherwise the numerator over 1 as it is, a leading -1
// pulled out, or the unevaluated call fraction(numerator, denominator).
Expression linear_solution(const Expression& numerator, const Expression& denominator);

}  // namespace zentrope
