#pragma once
// PyODESolver: numerical integration of dy/dx = f(x, y), with f given as a
// PyExpression in two named variables, by the Euler, fourth-order
// Runge-Kutta and adaptive Runge-Kutta-Fehlberg steppers.  The object holds
// no data of its own.

#include "kit/python.hpp"

namespace zentrope::py {

// The class object, created on first use; nullptr with an exception set when
// creation fails.
PyTypeObject* ode_solver_class();

}  // namespace zentrope::py
