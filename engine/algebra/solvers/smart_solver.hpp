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

#include <memory>

#include "algebra/solvers/pde_route.hpp"
#include "algebra/solvers/solver_support.hpp"

namespace zentrope {

class SmartEquationSolver {
public:
    static SmartEquationSolver new_();

    // Solves "equation = 0" for `variable`.  A relation node is not
    // rewritten here (the facade does that).  Never fails; the explanation
    // has at least three steps.
    SolverResult solve(const Expression& equation, const Symbol& variable, StepSink steps) const;
    ExplainedResult solve_with_explanation(const Expression& equation, const Symbol& variable) const;

private:
    explicit SmartEquationSolver(std::shared_ptr<const PdeSolverRegistry> registry)
        : pde_registry_(std::move(registry)) {}

    // Read only, so copies of the solver share it.
    std::shared_ptr<const PdeSolverRegistry> pde_registry_;
};

}  // namespace zentrope
