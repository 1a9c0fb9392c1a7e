#pragma once
// EvalContext: the settings of PyExpression.evaluate_with_context (values
// for symbols, whether to simplify first and to evaluate numerically, and a
// precision that is kept but read by no computation).
//
// Its settings are visible only through repr; they change only through
// with_precision and with_simplify_first, which borrow the receiver
// exclusively.

#include "evaluation/eval_context.hpp"
#include "kit/borrow.hpp"
#include "kit/python.hpp"

namespace zentrope::py {

struct EvalContextObject {
    PyObject_HEAD
    BorrowCounter borrow;
    EvalContext context;
};

// The class object, created on first use; nullptr with an exception set when
// creation fails.
PyTypeObject* eval_context_class();

// A parameter declared as EvalContext: its settings, borrowed shared for the
// lifetime of this guard.  Check `held()`: a refused check or borrow leaves
// the TypeError (label "EvalContext") or RuntimeError set.
class BorrowedEvalContext {
public:
    BorrowedEvalContext(PyObject* value, const char* parameter) noexcept;
    bool held() const noexcept { return borrow_.has_value() && borrow_->held(); }
    const EvalContext& operator*() const noexcept { return object_->context; }

private:
    EvalContextObject* object_ = nullptr;
    std::optional<SharedBorrow> borrow_;
};

}  // namespace zentrope::py
