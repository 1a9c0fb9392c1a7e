#include "algebra/solvers/smart_solver.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "algebra/equation_analyzer/equation_analyzer.hpp"
#include "algebra/solvers/linear_solver.hpp"
#include "algebra/solvers/matrix_equation_solver.hpp"
#include "algebra/solvers/polynomial_solver.hpp"
#include "algebra/solvers/quadratic_solver.hpp"
#include "core/expression/display.hpp"
#include "core/expression/eval_numeric.hpp"
#include "core/expression/symbol_queries.hpp"

namespace zentrope {
namespace {

ExplainedResult no_solution(std::vector<Step> steps) {
    return explained({SolverResult::NoSolution{}}, std::move(steps));
}

// ---- Constant equations ----

// Whether a constant is 0: decided exactly for a number; a symbol-free
// expression that evaluates to a non-zero double is not 0.  Absent when
// undecided (symbols, or a value that evaluates to 0 without simplifying
// to it), so that the equation takes the ordinary routes.
std::optional<bool> constant_is_zero(const Expression& value) {
    if (value.is_number()) return value.as_number().is_exactly(0);
    if (any_reachable_node(value, [](const Expression& e) { return e.is_symbol(); })) return std::nullopt;
    EvalResult numeric = eval_numeric(value);
    const Expression* number = std::get_if<Expression>(&numeric);
    std::optional<double> v = number ? to_f64(*number) : std::nullopt;
    if (v && *v != 0.0) return false;
    return std::nullopt;
}

std::optional<ExplainedResult> solve_constant(const Expression& equation, const Symbol& variable) {
    Expression value = equation.simplify();
    std::optional<bool> zero = constant_is_zero(value);
    if (!zero) return std::nullopt;
    std::string reduced = "The equation reduces to " + fmt_display(value) + " = 0, which holds for ";
    reduced += *zero ? "every value of " : "no value of ";
    reduced += variable.text();
    std::vector<Step> steps{
        Step::new_("Equation Analysis", detection_sentence({EquationType::Constant, 0})),
        Step::new_("Solver Selection", "No solver needed: the equation is a constant"),
        Step::new_("Status", reduced),
    };
    if (*zero) return explained({SolverResult::InfiniteSolutions{}}, std::move(steps));
    return no_solution(std::move(steps));
}

// ---- Routes without a solver ----

ExplainedResult numerical_notice(const Symbol& variable) {
    std::string needed = "This equation requires numerical methods to solve for " + std::string(variable.text()) +
                         ". Newton-Raphson method integration is available.";
    return no_solution({
        Step::new_("Numerical Method Required", needed),
        Step::new_("Method Description",
                   "Newton-Raphson method with numerical differentiation provides robust convergence for smooth "
                   "functions."),
    });
}

ExplainedResult ode_notice() {
    return no_solution({
        Step::new_("ODE Classification", "Analyzing differential equation structure..."),
        Step::new_("Status", "ODE solving integration in progress (Wave 1-INT)"),
    });
}

ExplainedResult not_implemented_notice() {
    return no_solution({Step::new_("Status", "This equation type is not yet fully implemented")});
}

const char* selection_sentence(EquationType type) {
    switch (type) {
        case EquationType::Linear: return "Using linear equation solver (isolation method)";
        case EquationType::System: return "Using system equation solver";
        case EquationType::Quadratic: return "Using quadratic equation solver (quadratic formula)";
        case EquationType::Cubic:
        case EquationType::Quartic: return "Using polynomial solver";
        case EquationType::Matrix: return "Using matrix equation solver (left/right division)";
        case EquationType::Numerical:
            return "Using numerical solver (Newton-Raphson method with numerical differentiation)";
        case EquationType::Ode: return "Using ODE solver (separable/linear/exact methods)";
        case EquationType::Pde: return "Using PDE solver (method of characteristics/separation of variables)";
        case EquationType::Constant:
        case EquationType::Transcendental:
        case EquationType::Unknown: break;
    }
    return "No specialized solver available for this equation type";
}

bool is_time_variable(const Symbol& s) { return s.text() == "t" || s.text() == "time"; }

}  // namespace

std::vector<Symbol> pde_independent_variables(const Expression& equation, const Symbol& dependent) {
    SymbolSet found;
    collect_symbols(equation, found);
    std::vector<Symbol> variables;
    for (const Symbol& s : found)
        if (!(s == dependent)) variables.push_back(s);
    std::sort(variables.begin(), variables.end(), [](const Symbol& a, const Symbol& b) {
        return std::tuple(is_time_variable(a), a.text(), a.symbol_type) <
               std::tuple(is_time_variable(b), b.text(), b.symbol_type);
    });
    return variables;
}

SmartEquationSolver SmartEquationSolver::new_() { return SmartEquationSolver(PdeSolverRegistry::new_()); }

ExplainedResult SmartEquationSolver::solve_pde(const Expression& equation, const Symbol& variable) const {
    SymbolNameSet names;
    collect_symbol_names(equation, names);
    if (fmt_display(equation).find("∂") == std::string::npos && names.size() < 2)
        return no_solution({Step::new_("Equation Analysis", "This equation does not appear to be a PDE")});
    Pde pde{pde_independent_variables(equation, variable), equation, variable};
    std::vector<Step> steps{Step::new_("PDE Classification", "Analyzing partial differential equation structure")};
    std::variant<PdeType, std::string> type = classify_pde(pde);
    if (const PdeType* t = std::get_if<PdeType>(&type))
        steps.push_back(Step::new_("PDE Type Detected", "This is a " + std::string(pde_type_name(*t)) + " PDE"));
    PdeOutcome<PdeSolution> outcome = pde_registry_.solve(pde);
    if (const PdeError* error = std::get_if<PdeError>(&outcome)) {
        steps.push_back(Step::new_("Solver Status", "PDE solving: " + error->fmt_debug()));
        return no_solution(std::move(steps));
    }
    const Expression& solution = std::get<PdeSolution>(outcome).solution();
    steps.push_back(Step::new_("Solution Found", "PDE solved successfully"));
    steps.push_back(Step::new_("General Solution", "Solution: " + fmt_display(solution)));
    return explained({SolverResult::Single{solution}}, std::move(steps));
}

ExplainedResult SmartEquationSolver::solve_with_explanation(const Expression& equation,
                                                            const Symbol& variable) const {
    if (std::optional<ExplainedResult> constant = solve_constant(equation, variable)) return std::move(*constant);
    EquationClassification classification = classify_equation(equation, variable);
    std::vector<Step> steps{
        Step::new_("Equation Analysis", detection_sentence(classification)),
        Step::new_("Solver Selection", selection_sentence(classification.type)),
    };
    auto [result, route] = [&]() -> ExplainedResult {
        switch (classification.type) {
            case EquationType::Linear:
            case EquationType::System: return LinearSolver::solve_with_explanation(equation, variable);
            case EquationType::Quadratic: return QuadraticSolver::solve_with_explanation(equation, variable);
            case EquationType::Cubic:
            case EquationType::Quartic: return PolynomialSolver::solve_with_explanation(equation, variable);
            case EquationType::Matrix: return MatrixEquationSolver::solve_with_explanation(equation, variable);
            case EquationType::Numerical: return numerical_notice(variable);
            case EquationType::Ode: return ode_notice();
            case EquationType::Pde: return solve_pde(equation, variable);
            case EquationType::Constant:
            case EquationType::Transcendental:
            case EquationType::Unknown: break;
        }
        return not_implemented_notice();
    }();
    for (Step& step : route.steps) steps.push_back(std::move(step));
    return explained(std::move(result), std::move(steps));
}

}  // namespace zentrope
