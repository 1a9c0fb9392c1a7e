#pragma once
// Equations with noncommutative unknowns (matrices, operators, quaternions).
// A·X = B and X·A = B have different solutions, A⁻¹·B and B·A⁻¹, so the two
// shapes are recognised in the simplified equation (left division first)
// and solved by multiplying with the inverse on the correct side.  The
// inverse is the power with exponent -1, left to the simplifier: this route
// never inverts a matrix itself.

#include "algebra/solvers/solver_support.hpp"

namespace zentrope {

struct MatrixEquationSolver {
    // Solves "equation = 0" for `variable`.  Recognises A·X - B (and A·X
    // alone, B = 0) and the mirrored X·A - B, with A and B free of X.
    // Anything else, and an A that certainly has no inverse (zero, or a
    // literal matrix that is singular or not square), give no solution
    // with a step saying why, as Partial: nothing is ruled out.  Never fails.
    static SolverResult solve(const Expression& equation, const Symbol& variable, StepSink steps);
    static ExplainedResult solve_with_explanation(const Expression& equation, const Symbol& variable);
};

}  // namespace zentrope
