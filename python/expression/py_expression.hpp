#pragma once
// PyExpression: the Python object that owns exactly one Expression.
//
// Objects are immutable: nothing changes the payload after creation, so hash
// and equality stay fixed and expressions serve as dict keys.  The class has
// no constructor; objects come from the static constructors, the module
// functions and the results of methods.

#include <new>
#include <optional>

#include "core/expression/expression.hpp"
#include "kit/errors.hpp"
#include "kit/python.hpp"

namespace zentrope::py {

// A PyExpression is never borrowed exclusively (no method changes it), so a
// shared borrow could never be refused: the object carries no borrow counter
// and reading its payload costs nothing.
struct PyExpressionObject {
    PyObject_HEAD
    Expression expression;
    // The payload never changes, so its hash is computed once; -1 until then.
    Py_hash_t cached_hash;
};

// The class object, created on first use.  nullptr with an exception set
// when creation fails.
PyTypeObject* expression_class();

bool is_expression(PyObject* object);

// A new PyExpression owning `expression`; nullptr with the interpreter's
// exception set when allocation fails.
PyObject* wrap_expression(Expression expression);
// A new list of new PyExpression objects, one per expression, in order.
PyObject* wrap_expressions(const ExprList& expressions);

// A parameter declared as PyExpression (no conversion): its payload, or
// nothing with the argument error (label "PyExpression") set.
std::optional<Expression> expression_argument(PyObject* value, const char* parameter);

// A sequence other than a str whose every item is a PyExpression, read in
// order: the items' payloads, or nothing with the argument error set
// (label "Sequence" for the container, "PyExpression" for an item).
std::optional<ExprList> expression_sequence_argument(PyObject* value, const char* parameter);

// A PyExpression's payload, read for the lifetime of this guard.  The
// borrow is always held (see PyExpressionObject); `held()` keeps the shape
// of the other classes' borrows.
class BorrowedExpression {
public:
    explicit BorrowedExpression(PyObject* object) noexcept
        : object_(reinterpret_cast<PyExpressionObject*>(object)) {}
    static constexpr bool held() noexcept { return true; }
    const Expression& operator*() const noexcept { return object_->expression; }
    const Expression* operator->() const noexcept { return &object_->expression; }

private:
    PyExpressionObject* object_;
};

// Runs `body` on the receiver's expression, borrowed shared, at the guarded
// edge: a refused borrow or a C++ exception becomes the Python exception.
template <typename Body>
PyObject* with_receiver(PyObject* self, Body&& body) {
    return guarded([&]() -> PyObject* {
        BorrowedExpression receiver(self);
        if (!receiver.held()) return nullptr;
        return body(*receiver);
    });
}

}  // namespace zentrope::py
