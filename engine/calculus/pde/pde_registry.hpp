#pragma once
// Picks a solver for a PDE: classifies it, then tries the solvers registered
// for its type, highest priority first.  A registry is filled when it is
// built and only read afterwards, so one registry can serve several threads.

#include <map>
#include <memory>
#include <vector>

#include "calculus/pde/pde.hpp"

namespace zentrope {

class PdeSolverRegistry {
public:
    using Handle = std::shared_ptr<const PdeSolver>;

    // The heat solver for parabolic, the wave solver for hyperbolic and the
    // Laplace solver for elliptic equations, each with 10 series terms.
    static PdeSolverRegistry new_();

    // Adds `solver` to the list of `type`, keeping the list ordered by
    // priority, highest first; equal priorities stay in registration order.
    void register_solver(PdeType type, Handle solver);

    // The first success of the solvers of the equation's type.  The errors
    // of the individual solvers are discarded: only ClassificationFailed and
    // NoSolverAvailable leave here.
    PdeOutcome<PdeSolution> solve(const Pde& pde) const;

private:
    std::map<PdeType, std::vector<Handle>> solvers_;
};

}  // namespace zentrope
