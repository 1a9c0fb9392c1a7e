#pragma once
// Quadratic equations a·x² + b·x + c = 0.  The coefficients are split off the
// simplified equation by a syntactic scan of its top-level sum.  Exact
// (integer or rational) coefficients give exact roots: rational ones, or
// the square root of the discriminant's square-free part (x² − 3/4 gives
// ±(1/2)·3^(1/2)), or a complex pair with exact parts; the discriminant of
// integer coefficients is shown as the exact big integer it is.  Other
// coefficients are solved symbolically, so Float coefficients stay
// numeric.  A zero leading coefficient falls back to the linear case.

#include "algebra/solvers/solver_support.hpp"

namespace zentrope {

struct QuadraticSolver {
    // Solves "equation = 0" for `variable`: six steps ending with the roots;
    // four when a is 0; three when the equation is not of the form
    // a·x² + b·x + c in the variable.  Never fails.
    static SolverResult solve(const Expression& equation, const Symbol& variable, StepSink steps);
    static ExplainedResult solve_with_explanation(const Expression& equation, const Symbol& variable);
};

struct QuadraticCoefficients {
    Expression a;
    Expression b;
    Expression c;
};

// The coefficients of x², x and 1 in the terms of `equation`.  A term that
// holds the variable in any other way (x^(1/2), sin(x)·x, ...) is kept whole
// in c, and a factor such as x^(1/2) of a product stays in that product's
// coefficient: no term is ever dropped, so a coefficient that still
// contains the variable shows that the equation is not quadratic.
QuadraticCoefficients quadratic_coefficients(const Expression& equation, const Symbol& variable);

// The roots of a·x² + b·x + c with a not 0: Single for a repeated root,
// otherwise Multiple of two, the one with +√Δ first.  Exact coefficients (of
// any size) give exact roots (exact_quadratic_roots); any other
// coefficients give the two symbolic roots (-b ± sqrt(Δ)) / (2a).
SolverResult quadratic_roots(const Expression& a, const Expression& b, const Expression& c);

}  // namespace zentrope
