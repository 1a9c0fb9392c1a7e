#pragma once
// PyPattern: the Python object that owns one Pattern.  Python builds only
// wildcards and exact patterns (the static factories); the object never
// changes after it is made.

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
class BorrowedPattern : public BorrowedRecord<Pattern> {
public:
    BorrowedPattern(PyObject* value, const char* parameter) noexcept
        : BorrowedRecord(value, pattern_class(), parameter, "PyPattern") {}
};

}  // namespace zentrope::py
