#pragma once
// PyPDESolver: a PDE solved by the solver the registry picks for its type,
// and the heat, wave and Laplace series called directly.  The object holds
// no data of its own; every call builds what it needs and drops it.

#include "kit/python.hpp"

namespace zentrope::py {

// The class object, created on first use; nullptr with an exception set when
// creation fails.
PyTypeObject* pde_solver_class();

}  // namespace zentrope::py
