#pragma once
// Polynomial equations of degree 3 and more.  The explanation follows the
// Rational Root Theorem (candidates from the divisors of the constant term
// over those of the leading coefficient, tested in ascending order).  A
// polynomial with rational coefficients in the variable alone is solved
// exactly (polynomial_roots.hpp): every rational root, then the remaining
// factor by formula when its degree is at most 4, complex roots included;
// the result is Multiple when every root was found (counted with their
// multiplicities, the roots make up the degree), Partial otherwise.  Other
// coefficients (Floats, symbols) are probed at the integers -3 to 3.  No
// route claims NoSolution: finding no root proves nothing here.  The steps
// come from the message registry; they count roots with multiplicity and
// show the factorization with every factor.

#include "algebra/solvers/solver_support.hpp"

namespace zentrope {

struct PolynomialSolver {
    // Solves "equation = 0" for `variable`.  Never fails.
    static SolverResult solve(const Expression& equation, const Symbol& variable, StepSink steps);
    static ExplainedResult solve_with_explanation(const Expression& equation, const Symbol& variable);
    // The integer roots among -3 to 3 of a cubic (threshold 3) or quartic
    // (4), ascending: Multiple when, counted with their multiplicities, they
    // are at least that many, Partial when fewer (also none).
    static SolverResult solve_cubic(const Expression& equation, const Symbol& variable);
    static SolverResult solve_quartic(const Expression& equation, const Symbol& variable);
};

namespace polynomial_solver {

// `e` with `value` in place of the variable (same name and symbol type),
// every sum, product, power and call on the way rebuilt and simplified;
// other nodes (relations, matrices, ...) are not entered.
Expression substitute_variable(const Expression& e, const Symbol& variable, const Expression& value);

}  // namespace polynomial_solver
}  // namespace zentrope
