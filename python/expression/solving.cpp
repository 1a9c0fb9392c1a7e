// PyExpression.solve_with_steps: the solver facade with its explanation.

#include "algebra/solvers/math_solver.hpp"
#include "calculus/pde/pde_route.hpp"
#include "expression/expression_methods.hpp"
#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"
#include "steps/step_results.hpp"

namespace zentrope::py {
namespace {

constexpr Parameters<1> kSolveWithSteps{"solve_with_steps", {"variable"}};

}  // namespace

PyObject* expression_solve_with_steps(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        // The arguments are bound and converted before the receiver is borrowed; any failure
        // returns nullptr with the error already set.
        auto bound = bind_arguments(kSolveWithSteps, args, nargs, kwnames);
        if (!bound) return nullptr;
        // The variable is taken as a str name, not a PyExpression, and `Symbol::new_` builds the
        // symbol from it.
        std::optional<std::string_view> variable = text_argument((*bound)[0], "variable");
        if (!variable) return nullptr;
        ensure_message_registry();
        BorrowedExpression receiver(self);
        if (!receiver.held()) return nullptr;
        // A new solver with the standard PDE route is built on every call, and both the result and
        // its explanation are passed to the wrapper.
        auto [result, explanation] =
            MathSolver::new_(standard_pde_route()).solve_with_explanation(*receiver, Symbol::new_(*variable));
        return wrap_solve_with_steps_result(std::move(result), std::move(explanation));
    });
}

}  // namespace zentrope::py
