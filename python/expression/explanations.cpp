// PyExpression's explained operations: explain_simplification and
// derivative_with_steps.  Each hands the engine's explanation to the step
// classes, which keep only its steps.

#include "calculus/derivatives/explained_derivative.hpp"
#include "educational/explain_simplification.hpp"
#include "expression/calculus_arguments.hpp"
#include "expression/expression_methods.hpp"
#include "expression/py_expression.hpp"
#include "functions/registry/function_registry.hpp"
#include "kit/one_time.hpp"
#include "steps/step_results.hpp"

namespace zentrope::py {
namespace {

constexpr Parameters<1> kDerivativeWithSteps{"derivative_with_steps", {"variable"}};

}  // namespace

PyObject* expression_explain_simplification(PyObject* self, PyObject*) {
    return with_receiver(self, [](const Expression& e) {
        return wrap_explanation(step_by_step::explain_simplification(e));
    });
}

// The steps come from the message registry and the derivative rules from
// the function registry: both are built first if need be, so that waiting
// for them happens without the interpreter lock.
PyObject* expression_derivative_with_steps(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                           PyObject* kwnames) {
    return with_receiver_and_arguments(kDerivativeWithSteps, self, args, nargs, kwnames,
                                       [](const Expression& e, const auto& bound) -> PyObject* {
                                           std::optional<Symbol> x = variable_argument(bound[0], "variable");
                                           if (!x) return nullptr;
                                           ensure_message_registry();
                                           build_once_without_interpreter_lock(FunctionRegistry::is_built,
                                                                               FunctionRegistry::ensure_built);
                                           return wrap_explanation(derivative_with_steps(e, *x));
                                       });
}

}  // namespace zentrope::py
