#pragma once
// PyPattern: the Python object that owns one Pattern.  Python builds only
// wildcards and exact patterns (the static factories); the object never
// changes after it is made.

#include <optional>

#include "kit/borrow.hpp"
#include "kit/python.hpp"
#include "kit/record_object.hpp"
#include "pattern/matching/engine/pattern.hpp"

namespace zentrope::py {

// The class object, created on first use; nullptr with an exception set
// when creation fails.
PyTypeObject* pattern_class();

// A new PyPattern owning `pattern`; nullptr with the exception set on failure.
PyObject* wrap_pattern(Pattern pattern);

// A parameter declared as PyPattern: its pattern, borrowed shared for the
// lifetime of this guard.  Check `held()`: a refused check or borrow leaves
// the TypeError (label "PyPattern") or RuntimeError set.
class BorrowedPattern {
public:
    BorrowedPattern(PyObject* value, const char* parameter) noexcept;
    bool held() const noexcept { return borrow_.has_value() && borrow_->held(); }
    const Pattern& operator*() const noexcept { return object_->record; }

private:
    RecordObject<Pattern>* object_ = nullptr;
    std::optional<SharedBorrow> borrow_;
};

}  // namespace zentrope::py
