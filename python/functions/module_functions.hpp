#pragma once
// The entry points of the module's functions; module.cpp registers them.

#include "kit/python.hpp"

namespace zentrope::py {

// `parse` is PyExpression.parse (expression/text.cpp).
// symbols.cpp
PyObject* symbols_function(PyObject* module, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* symbol_function(PyObject* module, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// printing.cpp
PyObject* init_printing_function(PyObject* module, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* pprint_function(PyObject* module, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace zentrope::py
