#pragma once
// PyGroebnerBasis: a polynomial ideal given by PyExpression generators over
// named variables and a monomial ordering; computes its Gröbner basis, tests
// membership and inter-reduces.  compute and reduce change the object and
// borrow it exclusively; the other methods borrow it shared.

#include "kit/python.hpp"

namespace zentrope::py {

// The class object, created on first use; nullptr with an exception set
// when creation fails.
PyTypeObject* groebner_basis_class();

}  // namespace zentrope::py
