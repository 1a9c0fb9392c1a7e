#pragma once
// Python objects that own one engine record by value and never change after
// they are made: the layout, creation, deallocation and the shared borrow
// every attribute read takes.

#include <new>
#include <optional>
#include <utility>

#include "kit/arguments.hpp"
#include "kit/borrow.hpp"
#include "kit/errors.hpp"
#include "kit/python.hpp"

namespace zentrope::py {

// The record of an object that carries nothing but its borrow counter.
struct NoRecord {};

template <typename Record>
struct RecordObject {
    PyObject_HEAD
    BorrowCounter borrow;
    Record record;
};

// A new instance of `type` owning `record`; nullptr with the exception set
// when allocation fails.
template <typename Record>
PyObject* new_record_object(PyTypeObject* type, Record record) {
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) return nullptr;
    auto* object = reinterpret_cast<RecordObject<Record>*>(self);
    new (&object->borrow) BorrowCounter();
    new (&object->record) Record(std::move(record));
    return self;
}

template <typename Record>
void record_object_dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    auto* object = reinterpret_cast<RecordObject<Record>*>(self);
    object->record.~Record();
    object->borrow.~BorrowCounter();
    type->tp_free(self);
    Py_DECREF(type);  // instances of heap types own a reference to their type
}

// An attribute getter: borrows the owner shared and returns `read(record)`,
// a new reference.
template <typename Record, typename Read>
PyObject* read_record(PyObject* self, Read read) {
    return guarded([&]() -> PyObject* {
        auto* object = reinterpret_cast<RecordObject<Record>*>(self);
        SharedBorrow borrow(object->borrow);
        if (!borrow.held()) return nullptr;
        return read(std::as_const(object->record));
    });
}

// A parameter declared as a class of record objects: the record, borrowed
// shared for the lifetime of this guard.  Check `held()`: a refused check
// or borrow leaves the TypeError (with `label`) or RuntimeError set.
template <typename Record>
class BorrowedRecord {
public:
    BorrowedRecord(PyObject* value, PyTypeObject* type, const char* parameter, const char* label) noexcept {
        if (!check_instance(value, type, parameter, label)) return;
        object_ = reinterpret_cast<RecordObject<Record>*>(value);
        borrow_.emplace(object_->borrow);
    }
    bool held() const noexcept { return borrow_.has_value() && borrow_->held(); }
    const Record& operator*() const noexcept { return object_->record; }

private:
    RecordObject<Record>* object_ = nullptr;
    std::optional<SharedBorrow> borrow_;
};

}  // namespace zentrope::py
