/*
 * Routes an equation to the solver that fits it. solve first multiplies out products and powers of
 * sums, then settles an equation that reduces to a constant whose zeroness is decided. Anything
 * else is classified, and the classification is mapped to a Route. The analysis, selection and, if
 * any, expansion steps come before the chosen solver adds its own. Routes without a solver record
 * a notice and return Partial, never NoSolution. The PDE route calls the pde_route_ given to new_.
 */
#include "algebra/solvers/smart_solver.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "algebra/equation_analyzer/equation_analyzer.hpp"
#include "algebra/solvers/linear_solver.hpp"
#include "algebra/solvers/matrix_equation_solver.hpp"
#include "algebra/solvers/polynomial_solver.hpp"
#include "algebra/solvers/quadratic_solver.hpp"
#include "core/expression/display.hpp"
#include "core/expression/symbol_queries.hpp"
#include "evaluation/eval_numeric.hpp"

namespace zentrope {
namespace {

// ---- Constant equations ----

// Whether a constant is 0: decided exactly for a number; a symbol-free
// expression that evaluates to a non-zero double is not 0.  Absent when
// undecided (symbols, or a value that evaluates to 0 without simplifying
// to it), so that the equation takes the ordinary routes.
std::optional<bool> constant_is_zero(const Expression& value) {
    // A number is decided exactly.
    if (value.is_number()) return value.as_number().is_exactly(0);
    // With a symbol left, the value may be 0 for some value of it, so it stays undecided.
    if (any_reachable_node(value, [](const Expression& e) { return e.is_symbol(); })) return std::nullopt;
    EvalResult numeric = eval_numeric(value);
    const Expression* number = std::get_if<Expression>(&numeric);
    std::optional<double> v = number ? to_f64(*number) : std::nullopt;
    // sqrt(2) − 1 evaluates to about 0.414, so it is not 0 and the equation gets NoSolution.
    if (v && *v != 0.0) return false;
    // A numeric 0 is not trusted: it may be a rounded non-zero value.
    return std::nullopt;
}

std::optional<SolverResult> solve_constant(const Expression& equation, const Symbol& variable, StepSink steps) {
    Expression value = equation.simplify();
    std::optional<bool> zero = constant_is_zero(value);
    // An undecided constant is classified like any other equation.
    if (!zero) return std::nullopt;
    steps.add([] { return Step::new_("Equation Analysis", detection_sentence({EquationType::Constant, 0})); });
    steps.add([] { return Step::new_("Solver Selection", "No solver needed: the equation is a constant"); });
    steps.add([&] {
        std::string reduced = "The equation reduces to " + fmt_display(value) + " = 0, which holds for ";
        reduced += *zero ? "every value of " : "no value of ";
        reduced += variable.text();
        return Step::new_("Status", reduced);
    });
    // 0 = 0 holds for every value; a non-zero constant = 0 holds for none.
    if (*zero) return SolverResult{SolverResult::InfiniteSolutions{}};
    return SolverResult{SolverResult::NoSolution{}};
}

// ---- Routes without a solver ----
//
// Nothing found proves nothing: they report the roots found (none) as Partial.

SolverResult numerical_notice(const Symbol& variable, StepSink steps) {
    steps.add([&] {
        return Step::new_("Numerical Method Required",
                          "This equation has no closed-form solver here; solving it for " +
                              std::string(variable.text()) + " requires numerical methods, which are not run.");
    });
    steps.add([] { return Step::new_("Result", "No roots are reported; this does not mean that there are none."); });
    return {SolverResult::Partial{}};
}

SolverResult ode_notice(StepSink steps) {
    steps.add([] { return Step::new_("ODE Classification", "Analyzing differential equation structure..."); });
    steps.add([] {
        return Step::new_("Status", "Differential equations are not solved here; no solution is reported.");
    });
    return {SolverResult::Partial{}};
}

SolverResult not_implemented_notice(StepSink steps) {
    steps.add([] { return Step::new_("Status", "This equation type is not yet fully implemented"); });
    return {SolverResult::Partial{}};
}

// The solver an equation goes to.  A polynomial in the variable goes by its
// degree, also with other symbols in its coefficients (a System).
enum class Route { Linear, Quadratic, Polynomial, Matrix, Numerical, Ode, Pde, None };

Route route_of(EquationClassification c, bool polynomial) {
    switch (c.type) {
        case EquationType::Linear: return Route::Linear;
        case EquationType::Quadratic: return Route::Quadratic;
        case EquationType::Cubic:
        case EquationType::Quartic:
        case EquationType::Polynomial: return Route::Polynomial;
        case EquationType::System:
            // A System without a polynomial degree bound, or with degree at most 1, goes to the
            // linear solver; x² + y with degree 2 goes to the quadratic one.
            if (!polynomial || c.degree <= 1) return Route::Linear;
            return c.degree == 2 ? Route::Quadratic : Route::Polynomial;
        case EquationType::Numerical: return Route::Numerical;
        case EquationType::Matrix: return Route::Matrix;
        case EquationType::Ode: return Route::Ode;
        case EquationType::Pde: return Route::Pde;
        // These three get no solver and end in not_implemented_notice.
        case EquationType::Constant:
        case EquationType::Transcendental:
        case EquationType::Unknown: break;
    }
    return Route::None;
}

const char* selection_sentence(EquationType type, Route route) {
    switch (route) {
        case Route::Linear:
            return type == EquationType::System ? "Using system equation solver"
                                                : "Using linear equation solver (isolation method)";
        case Route::Quadratic: return "Using quadratic equation solver (quadratic formula)";
        case Route::Polynomial: return "Using polynomial solver";
        case Route::Matrix: return "Using matrix equation solver (left/right division)";
        case Route::Numerical: return "No closed-form solver for this equation; numerical methods are not run";
        case Route::Ode: return "No solver for differential equations";
        case Route::Pde: return "Using PDE solver (method of characteristics/separation of variables)";
        case Route::None: break;
    }
    return "No specialized solver available for this equation type";
}

}  // namespace

SmartEquationSolver SmartEquationSolver::new_(PdeRoute pde_route) { return SmartEquationSolver(std::move(pde_route)); }

SolverResult SmartEquationSolver::solve(const Expression& written, const Symbol& variable, StepSink steps) const {
    // A polynomial written with products or powers of sums is solved as the
    // sum of terms it is.
    std::optional<Expression> expanded = multiplied_out(written, variable);
    // Refers into expanded, which lives until solve returns.
    const Expression& equation = expanded ? *expanded : written;
    // Runs on the expanded form, before classification; a decided constant records its own
    // analysis steps and returns.
    if (std::optional<SolverResult> constant = solve_constant(equation, variable, steps)) return std::move(*constant);
    EquationClassification classification = classify_equation(equation, variable);
    const Route route =
        route_of(classification, EquationAnalyzer::polynomial_degree_bound(equation, variable).has_value());
    steps.add([&] { return Step::new_("Equation Analysis", detection_sentence(classification)); });
    steps.add([&] { return Step::new_("Solver Selection", selection_sentence(classification.type, route)); });
    // The expansion step is recorded only when the equation was rewritten.
    if (expanded)
        steps.add([&] {
            return Step::new_("Expand", "Multiplied out, the equation reads " + fmt_display(equation) + " = 0");
        });
    switch (route) {
        case Route::Linear: return LinearSolver::solve(equation, variable, steps);
        case Route::Quadratic: return QuadraticSolver::solve(equation, variable, steps);
        case Route::Polynomial: return PolynomialSolver::solve(equation, variable, steps);
        case Route::Matrix: return MatrixEquationSolver::solve(equation, variable, steps);
        case Route::Numerical: return numerical_notice(variable, steps);
        case Route::Ode: return ode_notice(steps);
        // The PDE route runs the callable given to new_.
        case Route::Pde: return pde_route_(equation, variable, steps);
        case Route::None: break;
    }
    // Route::None: classifications with no solver end here, Partial with a notice.
    return not_implemented_notice(steps);
}

ExplainedResult SmartEquationSolver::solve_with_explanation(const Expression& equation, const Symbol& variable) const {
    return explained_by([&](StepSink steps) { return solve(equation, variable, steps); });
}

}  // namespace zentrope
