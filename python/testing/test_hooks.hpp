#pragma once
// Test-only entry points.  A build with the engine tests (ZENTROPE_BUILD_TESTS)
// compiles them into the module as private functions (a leading underscore,
// not listed in __all__), so the Python tests can reach engine results that
// no public method produces yet.  Every other build adds nothing.

#include "kit/python.hpp"

namespace zentrope::py {

// Adds the hooks to a fresh module; false with the exception set on failure.
bool add_test_hooks(PyObject* module);

#ifdef ZENTROPE_TEST_HOOKS
// pattern_hooks.cpp: builders of the composite patterns.
bool add_pattern_test_hooks(PyObject* module);
// solver_hooks.cpp: the equation classifier and the solver routes.
bool add_solver_test_hooks(PyObject* module);
// node_hooks.cpp: builders of calculus nodes and piecewise values.
bool add_node_test_hooks(PyObject* module);
// groebner_hooks.cpp: the statistics of a Buchberger run.
bool add_groebner_test_hooks(PyObject* module);
// series_hooks.cpp: the Taylor series by differentiation alone.
bool add_series_test_hooks(PyObject* module);
// text_hooks.cpp: a node of every kind, the text measures, the plain display.
bool add_text_test_hooks(PyObject* module);
#endif

}  // namespace zentrope::py
