/*
 * Each declaration follows a CPython calling convention: fastcall with kwnames for methods and
 * functions that take arguments, (self, unused) for argument-free methods, (self, closure) for
 * property getters, and the plain slot signatures. The definitions are stored in method, property
 * and slot tables, so each signature must stay the one its table entry expects.
 */
#pragma once
// The entry points of PolyZp's methods, properties and slots and of the
// finite-field module functions, grouped by the file that implements them.
// py_polyzp.cpp puts them into the class, module.cpp registers the functions.

#include "kit/python.hpp"

namespace zentrope::py {

// ---- construction.cpp ----
PyObject* polyzp_new(PyTypeObject* type, PyObject* args, PyObject* kwargs);
// Static constructors: the unnamed first parameter receives null under METH_STATIC.
PyObject* polyzp_zero(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* polyzp_constant(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* polyzp_x(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* poly_zp_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

// ---- queries.cpp: properties, queries, text, equality and hash ----
PyObject* polyzp_degree(PyObject* self, void*);
// Property getters; the shown property table gives each a null closure.
PyObject* polyzp_modulus(PyObject* self, void*);
// METH_NOARGS methods: CPython passes null as the second argument.
PyObject* polyzp_is_zero(PyObject* self, PyObject*);
PyObject* polyzp_is_constant(PyObject* self, PyObject*);
PyObject* polyzp_coefficients(PyObject* self, PyObject*);
PyObject* polyzp_coeff(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* polyzp_leading_coeff(PyObject* self, PyObject*);
PyObject* polyzp_evaluate(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* polyzp_str(PyObject* self);
PyObject* polyzp_richcompare(PyObject* self, PyObject* other, int op);
// Returns Py_hash_t; in CPython a result of -1 signals an error.
Py_hash_t polyzp_hash(PyObject* self);

// ---- arithmetic.cpp: arithmetic methods, operator slots, module functions ----
PyObject* polyzp_add(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* polyzp_sub(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* polyzp_mul(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* polyzp_mul_fast(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* polyzp_div_rem(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* polyzp_gcd(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* polyzp_extended_gcd(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* polyzp_make_monic(PyObject* self, PyObject*);
PyObject* polyzp_scale(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* polyzp_neg(PyObject* self, PyObject*);
PyObject* polyzp_shift(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// Number slots receive both operands, and either may be a non-PolyZp when Python calls the
// reflected form.
PyObject* polyzp_slot_add(PyObject* a, PyObject* b);
PyObject* polyzp_slot_subtract(PyObject* a, PyObject* b);
PyObject* polyzp_slot_multiply(PyObject* a, PyObject* b);
PyObject* polyzp_slot_floor_divide(PyObject* a, PyObject* b);
PyObject* polyzp_slot_remainder(PyObject* a, PyObject* b);
PyObject* polyzp_slot_negative(PyObject* self);
// Module functions; the first parameter is the module object and goes unused.
PyObject* poly_gcd_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* poly_mul_fast_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace zentrope::py
