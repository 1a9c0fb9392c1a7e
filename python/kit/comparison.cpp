/*
 * Computes != by asking the interpreter for == and negating its truth; an error from either step
 * gives nullptr.
 */
#include "kit/comparison.hpp"

#include "kit/owned_ref.hpp"

namespace zentrope::py {

PyObject* negated_equality(PyObject* a, PyObject* b) {
    OwnedRef equality = OwnedRef::steal(PyObject_RichCompare(a, b, Py_EQ));
    if (!equality) return nullptr;
    int truth = PyObject_IsTrue(equality.get());
    if (truth < 0) return nullptr;
    return PyBool_FromLong(!truth);
}

}  // namespace zentrope::py
