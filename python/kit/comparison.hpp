#pragma once
// Comparison helpers shared by the classes that define only equality.

#include "kit/python.hpp"

namespace zentrope::py {

// != as the negation of the interpreter's full == (with its fallbacks), so
// an object is unequal to anything it is not equal to.  A new reference, or
// nullptr with the exception set.
PyObject* negated_equality(PyObject* a, PyObject* b);

}  // namespace zentrope::py
