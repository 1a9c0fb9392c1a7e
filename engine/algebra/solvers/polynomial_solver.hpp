#pragma once
// Cubic and quartic equations.  The explanation follows the Rational Root
// Theorem (candidates from the divisors of the constant term over those of
// the leading coefficient, tested in ascending order); the roots are found
// separately: a pure power x³ + k or x⁴ + k by its real root, anything else
// by probing the integers -3 to 3 and then, while roots are missing, the
// rational candidates.  Every root reported as an exact number was verified
// by exact substitution.  The steps come from the message registry.

#include "algebra/solvers/solver_support.hpp"

namespace zentrope {

struct PolynomialSolver {
    // Solves "equation = 0" for `variable`.  Never fails.
    static ExplainedResult solve_with_explanation(const Expression& equation, const Symbol& variable);
    // The roots found for a cubic (threshold 3) or quartic (4): Multiple
    // when at least that many were found, Partial when fewer, NoSolution
    // when none; exact roots, ascending.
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
