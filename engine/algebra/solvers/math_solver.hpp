#pragma once
// The solver facade: what the Python solver class, the module function
// solve and PyExpression.solve_with_steps call.  It accepts an equation as
// a user writes it, either a relation left = right or a bare expression
// meaning "expression = 0", and runs the smart equation solver on it.
//
// Only equations are solved: a relation other than equality (<, ≤, ≠, …)
// gets no solution, never the solutions of the equality.

#include <optional>
#include <string>

#include "algebra/solvers/smart_solver.hpp"

namespace zentrope {

struct MathSolver {
    SmartEquationSolver solver;
    // Simplify every solution solve() returns.
    bool simplify_solutions = true;

    // `pde_route` solves the equations classified as PDEs (see PdeRoute).
    static MathSolver new_(PdeRoute pde_route);

    // The result of the route and its explanation, solutions as the route
    // gave them.  Never fails.
    ExplainedResult solve_with_explanation(const Expression& equation, const Symbol& variable) const;
    // The result alone, each solution simplified; Partial and Parametric
    // come back as Multiple.  Builds no explanation.  Never fails.
    SolverResult solve(const Expression& equation, const Symbol& variable) const;

private:
    SolverResult solve_equation(const Expression& equation, const Symbol& variable, StepSink steps) const;
};

// The type of a relation that is not an equation (anything but =), which
// the facade does not solve; absent for every other input.
std::optional<RelationType> non_equation_relation(const Expression& input);

// Why no solution is reported for such a relation:
// "only equations (=) are solved, not relations with <".
std::string relation_refusal(RelationType type);

}  // namespace zentrope
