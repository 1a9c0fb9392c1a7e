/*
 * Relations other than equality are refused with NoSolution and, when the sink keeps steps, three
 * steps saying why. An equality left = right is rewritten as left + (-1)·right, and a bare
 * expression is passed on unchanged; both go to the smart solver the facade holds.
 * solve_with_explanation collects the steps that route produces. solve runs the same path with a
 * null sink, then simplifies each solution when simplify_solutions is set and folds Partial and
 * Parametric lists into Multiple.
 */
#include "algebra/solvers/math_solver.hpp"

#include <utility>
#include <variant>

#include "core/expression/display.hpp"
#include "core/expression/records.hpp"

namespace zentrope {
namespace {

// The sign text is built only when the sink keeps steps; a null sink skips the whole block, and
// only the NoSolution result remains.
SolverResult refuse_relation(RelationType type, StepSink steps) {
    if (steps.keeps_steps()) {
        std::string sign(relation_unicode_symbol(type));
        steps.add([&] {
            return Step::new_("Equation Analysis", "Detected a relation with " + sign + ", not an equation");
        });
        steps.add([&] { return Step::new_("Solver Selection", "No solver: " + relation_refusal(type)); });
        steps.add([] { return Step::new_("Status", "No solution is reported for a relation other than equality"); });
    }
    return {SolverResult::NoSolution{}};
}

// left = right as left + (-1)·right.
Expression difference(const RelationData& relation) {
    return Expression::add({relation.left, Expression::mul({Expression::integer(-1), relation.right})});
}

ExprList simplified(ExprList solutions) {
    for (Expression& s : solutions) s = s.simplify();
    return solutions;
}

}  // namespace

std::optional<RelationType> non_equation_relation(const Expression& input) {
    if (!input.is(ExprKind::Relation) || input.as_relation().relation_type == RelationType::Equal)
        return std::nullopt;
    return input.as_relation().relation_type;
}

std::string relation_refusal(RelationType type) {
    return "only equations (=) are solved, not relations with " + std::string(relation_unicode_symbol(type));
}

MathSolver MathSolver::new_(PdeRoute pde_route) { return MathSolver{SmartEquationSolver::new_(std::move(pde_route))}; }

SolverResult MathSolver::solve_equation(const Expression& equation, const Symbol& variable, StepSink steps) const {
    // The refusal check must come first: a < relation is also a Relation, so without it the next
    // line would solve it as the equality.
    if (std::optional<RelationType> refused = non_equation_relation(equation)) return refuse_relation(*refused, steps);
    if (equation.is(ExprKind::Relation)) return solver.solve(difference(equation.as_relation()), variable, steps);
    return solver.solve(equation, variable, steps);
}

ExplainedResult MathSolver::solve_with_explanation(const Expression& equation, const Symbol& variable) const {
    return explained_by([&](StepSink steps) { return solve_equation(equation, variable, steps); });
}

SolverResult MathSolver::solve(const Expression& equation, const Symbol& variable) const {
    // The result alone: no step is built.
    SolverResult result = solve_equation(equation, variable, StepSink::null());
    using R = SolverResult;
    // finish wraps any list of solutions as Multiple, so Partial and Parametric lose their kind
    // here; with simplify_solutions false the solutions are moved through as the route gave them.
    auto finish = [&](ExprList solutions) -> SolverResult {
        return {R::Multiple{simplify_solutions ? simplified(std::move(solutions)) : std::move(solutions)}};
    };
    switch (result.kind()) {
        case R::Kind::Single: {
            Expression& e = std::get<R::Single>(result.value).solution;
            return {R::Single{simplify_solutions ? e.simplify() : std::move(e)}};
        }
        case R::Kind::Multiple: return finish(std::move(std::get<R::Multiple>(result.value).solutions));
        case R::Kind::Parametric: return finish(std::move(std::get<R::Parametric>(result.value).solutions));
        case R::Kind::Partial: return finish(std::move(std::get<R::Partial>(result.value).solutions));
        // NoSolution and InfiniteSolutions carry no solutions to simplify and are returned
        // unchanged.
        case R::Kind::NoSolution:
        case R::Kind::InfiniteSolutions: break;
    }
    return result;
}

}  // namespace zentrope
