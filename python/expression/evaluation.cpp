// Putting values into a PyExpression: substitute, evaluate and
// evaluate_with_context.

#include "evaluation/eval_context.hpp"
#include "expression/eval_context.hpp"
#include "expression/expression_methods.hpp"
#include "expression/py_expression.hpp"
#include "expression/substitution_argument.hpp"
#include "kit/arguments.hpp"
#include "kit/errors.hpp"

namespace zentrope::py {
namespace {

// The single parameter is bound positionally or by the keyword "substitutions".
constexpr Parameters<1> kSubstitute{"substitute", {"substitutions"}};
constexpr Parameters<1> kEvaluateWithContext{"evaluate_with_context", {"context"}};

// The evaluated expression, or ValueError with `prefix` and the error's message.
PyObject* wrap_result(EvalResult result, const char* prefix) {
    // A MathError becomes a ValueError whose text is prefix + fmt_display(): evaluate passes an
    // empty prefix, so only the engine's message appears, while evaluate_with_context prepends
    // "Evaluation error: ".
    if (auto* error = std::get_if<MathError>(&result)) {
        std::string message = prefix + error->fmt_display();
        PyErr_SetString(PyExc_ValueError, message.c_str());
        return nullptr;
    }
    return wrap_expression(std::get<Expression>(std::move(result)));
}

}  // namespace

PyObject* expression_substitute(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        // Arguments are bound before the receiver is borrowed, so an argument-count error needs no
        // borrow.
        auto bound = bind_arguments(kSubstitute, args, nargs, kwnames);
        if (!bound) return nullptr;
        BorrowedExpression receiver(self);
        if (!receiver.held()) return nullptr;
        std::optional<SubstitutionMap> values = substitution_map_argument((*bound)[0], "substitutions");
        if (!values) return nullptr;
        return wrap_expression(substitute(*receiver, *values));
    });
}

PyObject* expression_evaluate(PyObject* self, PyObject*) {
    return with_receiver(self, [](const Expression& e) { return wrap_result(evaluate(e), ""); });
}

PyObject* expression_evaluate_with_context(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                           PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kEvaluateWithContext, args, nargs, kwnames);
        if (!bound) return nullptr;
        BorrowedExpression receiver(self);
        if (!receiver.held()) return nullptr;
        // Receiver and context stay borrowed through evaluate_with_context, so a with_precision on
        // the same context made during evaluation is refused instead of changing settings in use.
        BorrowedEvalContext context((*bound)[0], "context");
        if (!context.held()) return nullptr;
        return wrap_result(evaluate_with_context(*receiver, *context), "Evaluation error: ");
    });
}

}  // namespace zentrope::py
