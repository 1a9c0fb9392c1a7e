#pragma once
// The one entry point through which every equation "expression = 0" is
// solved: classify it, record why a route was chosen, run the route, and
// return its result with an explanation that starts with the solver's own
// steps ("Equation Analysis", "Solver Selection") and goes on with the
// route's.  Routes without a working solver (numerical, ODE, and the types
// no solver handles) explain that and report NoSolution.
//
// An equation that simplifies to a number is decided before classification:
// 0 = 0 holds for every value, a non-zero constant for none.

#include <functional>

#include "algebra/solvers/solver_support.hpp"

namespace zentrope {

// The route for partial differential equations: solves "equation = 0" for
// the dependent variable and never fails.  The PDE solvers sit above the
// equation solvers, so the caller hands it in (standard_pde_route in
// calculus/pde/pde_route.hpp).
using PdeRoute = std::function<SolverResult(const Expression& equation, const Symbol& variable, StepSink steps)>;

class SmartEquationSolver {
public:
    static SmartEquationSolver new_(PdeRoute pde_route);

    // Solves "equation = 0" for `variable`.  A relation node is not
    // rewritten here (the facade does that).  Never fails; the explanation
    // has at least three steps.
    SolverResult solve(const Expression& equation, const Symbol& variable, StepSink steps) const;
    ExplainedResult solve_with_explanation(const Expression& equation, const Symbol& variable) const;

private:
    explicit SmartEquationSolver(PdeRoute pde_route) : pde_route_(std::move(pde_route)) {}

    PdeRoute pde_route_;
};

}  // namespace zentrope
