/*
 * Builds the standard registry and routes a PDE to the solvers listed for its classified type.
 * solve classifies first, and a failure there becomes ClassificationFailed. Otherwise it walks
 * that type's list in stored order, skipping solvers whose can_solve rejects the type. It returns
 * the first successful outcome.
 */
#include "calculus/pde/pde_registry.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "calculus/pde/separation_of_variables.hpp"

namespace zentrope {

PdeSolverRegistry PdeSolverRegistry::new_() {
    // Every standard solver gets this term count, which becomes the N of its truncated series.
    constexpr std::size_t kSeriesTerms = 10;
    PdeSolverRegistry registry;
    registry.register_solver(PdeType::Parabolic, std::make_shared<HeatEquationSolver>(kSeriesTerms));
    registry.register_solver(PdeType::Hyperbolic, std::make_shared<WaveEquationSolver>(kSeriesTerms));
    registry.register_solver(PdeType::Elliptic, std::make_shared<LaplaceEquationSolver>(kSeriesTerms));
    return registry;
}

void PdeSolverRegistry::register_solver(PdeType type, Handle solver) {
    // operator[] creates an empty list the first time a type is registered.
    std::vector<Handle>& list = solvers_[type];
    list.push_back(std::move(solver));
    // Sorting after every insertion keeps the list ordered by priority. stable_sort keeps equal
    // priorities in insertion order, so a later solver of equal priority is tried after the
    // earlier ones.
    std::stable_sort(list.begin(), list.end(),
                     [](const Handle& a, const Handle& b) { return a->priority() > b->priority(); });
}

PdeOutcome<PdeSolution> PdeSolverRegistry::solve(const Pde& pde) const {
    std::variant<PdeType, std::string> classified = classify_pde(pde);
    if (auto* reason = std::get_if<std::string>(&classified))
        return PdeError{PdeError::ClassificationFailed{std::move(*reason)}};
    PdeType type = std::get<PdeType>(classified);
    // A type with no list, an empty list, or only failing solvers ends in NoSolverAvailable below.
    if (auto found = solvers_.find(type); found != solvers_.end()) {
        for (const Handle& solver : found->second) {
            if (!solver->can_solve(type)) continue;
            PdeOutcome<PdeSolution> outcome = solver->solve(pde);
            // A failing solver's error is dropped and the next solver is tried.
            if (std::holds_alternative<PdeSolution>(outcome)) return outcome;
        }
    }
    return PdeError{PdeError::NoSolverAvailable{type}};
}

}  // namespace zentrope
