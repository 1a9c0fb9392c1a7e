// Test-only entry points to the equation classifier and to each solver route
// alone (public calls reach a route only through the classifier).

#include "testing/test_hooks.hpp"

#ifdef ZENTROPE_TEST_HOOKS

#include <utility>

#include "algebra/equation_analyzer/equation_analyzer.hpp"
#include "algebra/solvers/linear_solver.hpp"
#include "algebra/solvers/polynomial_solver.hpp"
#include "algebra/solvers/quadratic_solver.hpp"
#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"
#include "kit/errors.hpp"
#include "steps/step_results.hpp"

namespace zentrope::py {
namespace {

// The equation and the variable's name of the solver hooks.
struct EquationArguments {
    // The equation as passed from Python, already converted to an Expression.
    Expression equation;
    // Built from the text argument with Symbol::new_, so any name given from Python is accepted
    // here.
    Symbol variable;
};

// Reads two consecutive bound slots starting at `first`: the equation, then the variable's name.
// It returns nullopt as soon as either argument is rejected. classify passes 0; solve_route passes
// 1 because its route takes slot 0.
template <std::size_t N>
std::optional<EquationArguments> equation_arguments(const BoundArguments<N>& bound, std::size_t first) {
    std::optional<Expression> equation = expression_argument(bound[first], "equation");
    if (!equation) return std::nullopt;
    std::optional<std::string_view> variable = text_argument(bound[first + 1], "variable");
    if (!variable) return std::nullopt;
    return EquationArguments{std::move(*equation), Symbol::new_(*variable)};
}

// The keyword names also fix the positional order that bind_arguments maps into the bound slots.
constexpr Parameters<2> kClassify{"_classify_equation", {"equation", "variable"}};
constexpr Parameters<3> kSolveRoute{"_solve_route", {"route", "equation", "variable"}};

// _classify_equation(equation, variable) -> (detection sentence, degree)
PyObject* classify(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kClassify, args, nargs, kwnames);
        if (!bound) return nullptr;
        auto arguments = equation_arguments(*bound, 0);
        if (!arguments) return nullptr;
        // As the smart solver classifies: after multiplying out a polynomial.
        Expression equation = multiplied_out(arguments->equation, arguments->variable).value_or(arguments->equation);
        // Classifies the multiplied-out form when multiplied_out gives one, and otherwise the
        // equation as passed.
        EquationClassification c = classify_equation(equation, arguments->variable);
        // The "I" format takes an unsigned int, hence the cast of the degree.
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
        // The conditional chain picks one of three function pointers, so the three
        // solve_with_explanation functions must share a type. Any other route text leaves solver
        // null.
        auto solver = *route == "linear"       ? LinearSolver::solve_with_explanation
                      : *route == "quadratic"  ? QuadraticSolver::solve_with_explanation
                      : *route == "polynomial" ? PolynomialSolver::solve_with_explanation
                                               : nullptr;
        if (!solver) {
            PyErr_SetString(PyExc_ValueError, "unknown route");
            return nullptr;
        }
        // Sets up the message registry before a solver runs, as sample_explanation also does
        // before building steps from it.
        ensure_message_registry();
        auto [result, explanation] = solver(arguments->equation, arguments->variable);
        return wrap_solve_with_steps_result(std::move(result), std::move(explanation));
    });
}

// The fastcall-with-keywords convention passes a C array of arguments, their count and a tuple of
// keyword names, matching classify and solve_route.
constexpr int kFastKeywords = METH_FASTCALL | METH_KEYWORDS;

// The all-null entry ends the table; PyModule_AddFunctions reads up to it.
PyMethodDef solver_hooks[] = {
    {"_classify_equation", as_method(classify), kFastKeywords,
     "Test only: the detection sentence and degree of an equation."},
    {"_solve_route", as_method(solve_route), kFastKeywords, "Test only: one solver route with its explanation."},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// PyModule_AddFunctions returns 0 on success, so any other result becomes false.
bool add_solver_test_hooks(PyObject* module) { return PyModule_AddFunctions(module, solver_hooks) == 0; }

}  // namespace zentrope::py

#endif
