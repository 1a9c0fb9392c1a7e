#pragma once
// The smart solver's route for partial differential equations.  The PDE
// solvers build on the equation solvers (calculus sits above algebra), so
// whoever builds a solver hands it this route (SmartEquationSolver::new_,
// MathSolver::new_).

#include <vector>

#include "algebra/solvers/smart_solver.hpp"

namespace zentrope {

class PdeSolverRegistry;  // calculus/pde/pde_registry.hpp

// The route through a registry of the standard heat, wave and Laplace
// solvers (PdeSolverRegistry::new_), built anew for each route and only read
// afterwards: copies of the route, like copies of its solver, share it.
PdeRoute standard_pde_route();

// Solves "equation = 0" for the dependent `variable` with the registry's
// solvers: an equation without "∂" and with fewer than two symbol names is
// no PDE; otherwise the steps tell the type found and the solution or why
// there is none.  Never fails.
SolverResult solve_pde(const PdeSolverRegistry& registry, const Expression& equation, const Symbol& variable,
                       StepSink steps);

// The independent variables the PDE route solves for: every symbol of the
// equation but the dependent one, ordered by name, with a time variable
// ("t" or "time") last, since the standard solvers read the first variable
// as space and the second as time.  The order never depends on hashing.
std::vector<Symbol> pde_independent_variables(const Expression& equation, const Symbol& dependent);

}  // namespace zentrope
