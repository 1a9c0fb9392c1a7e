/*
 * Connects the smart solver's PDE route to a registry. standard_pde_route builds one registry and
 * captures it by shared pointer in the returned callable, which forwards each call to solve_pde.
 * solve_pde screens out non-PDEs and gathers the independent variables with
 * pde_independent_variables. It then records classification steps and turns the registry's outcome
 * into a SolverResult: a Single solution or an empty Partial.
 */
#include "calculus/pde/pde_route.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "calculus/pde/pde_registry.hpp"
#include "core/expression/display.hpp"
#include "core/expression/symbol_queries.hpp"

namespace zentrope {
namespace {

// Uses the same two names as the classifier's time test.
bool is_time_variable(const Symbol& s) { return s.text() == "t" || s.text() == "time"; }

}  // namespace

PdeRoute standard_pde_route() {
    // Built once per route; the lambda's copy of the shared pointer keeps the registry alive as
    // long as any copy of the route exists.
    auto registry = std::make_shared<const PdeSolverRegistry>(PdeSolverRegistry::new_());
    return [registry](const Expression& equation, const Symbol& variable, StepSink steps) {
        return solve_pde(*registry, equation, variable, steps);
    };
}

std::vector<Symbol> pde_independent_variables(const Expression& equation, const Symbol& dependent) {
    SymbolSet found;
    collect_symbols(equation, found);
    std::vector<Symbol> variables;
    for (const Symbol& s : found)
        if (!(s == dependent)) variables.push_back(s);
    // false sorts before true, so time variables go last; ties break by text, then by symbol_type.
    // For example, {t, x} gives (x, t), and {y, x} gives (x, y).
    std::sort(variables.begin(), variables.end(), [](const Symbol& a, const Symbol& b) {
        return std::tuple(is_time_variable(a), a.text(), a.symbol_type) <
               std::tuple(is_time_variable(b), b.text(), b.symbol_type);
    });
    return variables;
}

SolverResult solve_pde(const PdeSolverRegistry& registry, const Expression& equation, const Symbol& variable,
                       StepSink steps) {
    // No solution found proves nothing: the solutions found (none) as Partial.
    const SolverResult none_found{SolverResult::Partial{}};
    SymbolNameSet names;
    collect_symbol_names(equation, names);
    // Rejection needs both conditions. An equation whose display shows no ∂ but has two symbol
    // names, such as u and x, still goes on to the registry.
    if (fmt_display(equation).find("∂") == std::string::npos && names.size() < 2) {
        steps.add([] { return Step::new_("Equation Analysis", "This equation does not appear to be a PDE"); });
        return none_found;
    }
    Pde pde{pde_independent_variables(equation, variable), equation, variable};
    steps.add([] { return Step::new_("PDE Classification", "Analyzing partial differential equation structure"); });
    // The registry classifies again inside solve; this extra call runs only when steps are kept,
    // and a classification failure adds no step here.
    if (steps.keeps_steps()) {
        std::variant<PdeType, std::string> type = classify_pde(pde);
        if (const PdeType* t = std::get_if<PdeType>(&type))
            steps.add([&] {
                return Step::new_("PDE Type Detected", "This is a " + std::string(pde_type_name(*t)) + " PDE");
            });
    }
    PdeOutcome<PdeSolution> outcome = registry.solve(pde);
    if (const PdeError* error = std::get_if<PdeError>(&outcome)) {
        steps.add([&] { return Step::new_("Solver Status", "PDE solving: " + error->fmt_debug()); });
        // Either registry error, ClassificationFailed or NoSolverAvailable, leads to the empty
        // Partial after its step.
        return none_found;
    }
    // The reference points into `outcome`, which lives until the return copies the solution into
    // the result.
    const Expression& solution = std::get<PdeSolution>(outcome).solution();
    steps.add([] { return Step::new_("Solution Found", "PDE solved successfully"); });
    steps.add([&] { return Step::new_("General Solution", "Solution: " + fmt_display(solution)); });
    return {SolverResult::Single{solution}};
}

}  // namespace zentrope
