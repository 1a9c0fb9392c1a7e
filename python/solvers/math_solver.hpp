#pragma once
// PyMathSolver, the Python face of the solver facade, and PySolverResult,
// the solutions it found with a line saying what kind of answer it is.
// The module function solve (here) and PyExpression.solve_with_steps
// (expression/solving.cpp) run the same facade.

#include "kit/python.hpp"

namespace zentrope::py {

// The class objects, created on first use; nullptr with an exception set
// when creation fails.
PyTypeObject* math_solver_class();
PyTypeObject* solver_result_class();

// solve(equation, variable) -> list of the solutions (empty when there are
// none or when every value solves).
PyObject* solve_function(PyObject* module, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace zentrope::py
