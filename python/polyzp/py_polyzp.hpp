#pragma once
// PolyZp: the Python object that owns exactly one FiniteFieldPoly.
//
// Objects never change after creation.  Every method borrows its receiver
// and its PolyZp arguments shared for the duration of the call.

#include <new>

#include "core/polynomial/finite_field/finite_field_poly.hpp"
#include "kit/borrow.hpp"
#include "kit/python.hpp"

namespace zentrope::py {

struct PolyZpObject {
    PyObject_HEAD
    BorrowCounter borrow;
    FiniteFieldPoly poly;
};

// The class object, created on first use; nullptr with an exception set
// when creation fails.
PyTypeObject* polyzp_class();

bool is_polyzp(PyObject* object);

// A new PolyZp owning `poly`; nullptr with the exception set on failure.
PyObject* wrap_polyzp(FiniteFieldPoly poly);

// A PolyZp's payload, borrowed shared for the lifetime of this guard.
// Check `held()` first: a refused borrow leaves RuntimeError set.
class BorrowedPoly {
public:
    explicit BorrowedPoly(PyObject* object) noexcept
        : object_(reinterpret_cast<PolyZpObject*>(object)), borrow_(object_->borrow) {}
    bool held() const noexcept { return borrow_.held(); }
    const FiniteFieldPoly& operator*() const noexcept { return object_->poly; }
    const FiniteFieldPoly* operator->() const noexcept { return &object_->poly; }

private:
    PolyZpObject* object_;
    SharedBorrow borrow_;
};

}  // namespace zentrope::py
