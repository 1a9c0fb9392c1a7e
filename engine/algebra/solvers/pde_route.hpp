#pragma once
// The smart solver's route for partial differential equations.  The PDE
// solvers build on the equation solvers (calculus sits above algebra), so
// the route is only declared here and defined with those solvers, in
// calculus/pde/pde_route.cpp: the smart solver holds and runs them without
// including them.

#include <memory>
#include <vector>

#include "algebra/solvers/solver_support.hpp"

namespace zentrope {

class PdeSolverRegistry;  // calculus/pde/pde_registry.hpp

// A registry of the standard heat, wave and Laplace solvers
// (PdeSolverRegistry::new_), built once for each smart solver and only read
// afterwards.
std::shared_ptr<const PdeSolverRegistry> standard_pde_registry();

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
