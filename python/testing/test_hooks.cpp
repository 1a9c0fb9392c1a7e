#include "testing/test_hooks.hpp"

#ifdef ZENTROPE_TEST_HOOKS

#include <utility>
#include <vector>

#include "algebra/equation_analyzer/equation_analyzer.hpp"
#include "algebra/solvers/linear_solver.hpp"
#include "algebra/solvers/polynomial_solver.hpp"
#include "algebra/solvers/quadratic_solver.hpp"
#include "educational/message_builder.hpp"
#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"
#include "kit/errors.hpp"
#include "kit/owned_ref.hpp"
#include "kit/values.hpp"
#include "steps/step_results.hpp"

namespace zentrope::py {
namespace {

// An explanation as an explained operation would make it: a bare step, a
// step from the message registry, and steps showing expressions (one with a
// rule and LaTeX of its own, which Python does not see).
StepByStepExplanation sample_explanation() {
    ensure_message_registry();
    std::vector<Step> steps;
    steps.push_back(Step::new_("", ""));
    steps.push_back(*MessageBuilder::new_(MessageCategory::Calculus, MessageType::ConstantRule, 0)
                         .with_param("constant", "7")
                         .build());
    Step given = Step::new_("Given Expression", "Differentiate x^3 + 7");
    given.expression = Expression::add({Expression::pow(Expression::symbol("x"), Expression::integer(3)),
                                        Expression::integer(7)});
    steps.push_back(std::move(given));
    Step power = Step::new_("Power Rule", "line one\nline two");
    power.rule_applied = "Power Rules";
    power.latex = "3x^{2}";
    power.expression = Expression::mul({Expression::integer(3),
                                        Expression::pow(Expression::symbol("x"), Expression::integer(2))});
    steps.push_back(std::move(power));
    return StepByStepExplanation::new_(std::move(steps));
}

// One solver result of every kind, in the order of SolverResult's variants.
std::vector<SolverResult> sample_results() {
    using R = SolverResult;
    Expression x = Expression::symbol("x");
    return {
        {R::Single{Expression::integer(3)}},
        {R::Multiple{{Expression::integer(-2), Expression::integer(2)}}},
        {R::NoSolution{}},
        {R::InfiniteSolutions{}},
        {R::Parametric{{Expression::add({x, Expression::integer(1)}), x}}},
        {R::Partial{{*Expression::rational(1, 2)}}},
    };
}

// _step_fixtures() -> (PyStepByStepExplanation, [PySolveWithStepsResult, ...])
PyObject* step_fixtures(PyObject*, PyObject*) {
    return guarded([]() -> PyObject* {
        OwnedRef explanation = OwnedRef::steal(wrap_explanation(sample_explanation()));
        if (!explanation) return nullptr;
        std::vector<SolverResult> results = sample_results();
        OwnedRef solved = OwnedRef::steal(new_list(results.size(), [&](std::size_t i) {
            return wrap_solve_with_steps_result(std::move(results[i]), sample_explanation());
        }));
        if (!solved) return nullptr;
        return PyTuple_Pack(2, explanation.get(), solved.get());
    });
}

// The equation and the variable's name of the solver hooks.
struct EquationArguments {
    Expression equation;
    Symbol variable;
};

template <std::size_t N>
std::optional<EquationArguments> equation_arguments(const BoundArguments<N>& bound, std::size_t first) {
    std::optional<Expression> equation = expression_argument(bound[first], "equation");
    if (!equation) return std::nullopt;
    std::optional<std::string_view> variable = text_argument(bound[first + 1], "variable");
    if (!variable) return std::nullopt;
    return EquationArguments{std::move(*equation), Symbol::new_(*variable)};
}

constexpr Parameters<2> kClassify{"_classify_equation", {"equation", "variable"}};
constexpr Parameters<3> kSolveRoute{"_solve_route", {"route", "equation", "variable"}};

// _classify_equation(equation, variable) -> (detection sentence, degree)
PyObject* classify(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kClassify, args, nargs, kwnames);
        if (!bound) return nullptr;
        auto arguments = equation_arguments(*bound, 0);
        if (!arguments) return nullptr;
        EquationClassification c = classify_equation(arguments->equation, arguments->variable);
        return Py_BuildValue("(sI)", detection_sentence(c).c_str(), static_cast<unsigned>(c.degree));
    });
}

// _solve_route(route, equation, variable) -> PySolveWithStepsResult, where
// route is "linear", "quadratic" or "polynomial".
PyObject* solve_route(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kSolveRoute, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<std::string_view> route = text_argument((*bound)[0], "route");
        if (!route) return nullptr;
        auto arguments = equation_arguments(*bound, 1);
        if (!arguments) return nullptr;
        auto solver = *route == "linear"      ? LinearSolver::solve_with_explanation
                      : *route == "quadratic" ? QuadraticSolver::solve_with_explanation
                      : *route == "polynomial" ? PolynomialSolver::solve_with_explanation
                                               : nullptr;
        if (!solver) {
            PyErr_SetString(PyExc_ValueError, "unknown route");
            return nullptr;
        }
        ensure_message_registry();
        auto [result, explanation] = solver(arguments->equation, arguments->variable);
        return wrap_solve_with_steps_result(std::move(result), std::move(explanation));
    });
}

PyMethodDef test_hooks[] = {
    {"_step_fixtures", step_fixtures, METH_NOARGS,
     "Test only: an explanation and one solve result of every kind, built from engine steps."},
    {"_classify_equation", as_method(classify), METH_FASTCALL | METH_KEYWORDS, "Test only: the detection sentence and degree of an equation."},
    {"_solve_route", as_method(solve_route), METH_FASTCALL | METH_KEYWORDS, "Test only: one solver route with its explanation."},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

bool add_test_hooks(PyObject* module) {
    return PyModule_AddFunctions(module, test_hooks) == 0 && add_pattern_test_hooks(module);
}

}  // namespace zentrope::py

#else

namespace zentrope::py {

bool add_test_hooks(PyObject*) { return true; }

}  // namespace zentrope::py

#endif
