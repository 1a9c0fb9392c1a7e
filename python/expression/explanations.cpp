// PyExpression's explained operations: explain_simplification and
// derivative_with_steps.  Each hands the engine's explanation to the step
// classes, which keep only its steps.

#include "educational/explain_simplification.hpp"
#include "expression/expression_methods.hpp"
#include "expression/py_expression.hpp"
#include "steps/step_results.hpp"

namespace zentrope::py {

PyObject* expression_explain_simplification(PyObject* self, PyObject*) {
    return with_receiver(self, [](const Expression& e) {
        return wrap_explanation(step_by_step::explain_simplification(e));
    });
}

}  // namespace zentrope::py
