/*
 * Declares the C entry points that CPython calls for PyExpression's methods and slots, each in the
 * calling convention its parameter list implies. Those taking (self, args, nargs, kwnames) are
 * METH_FASTCALL | METH_KEYWORDS methods; those taking (self, PyObject*) are METH_NOARGS methods
 * whose second argument is unused; those with an unnamed first parameter are static constructors
 * that cannot read it. As the definitions in derivatives.cpp, evaluation.cpp and limits.cpp show,
 * each returns a new reference, or nullptr with a Python exception set. The method table stores
 * these pointers, so each declaration has to match its definition exactly.
 */
#pragma once
// The entry points of PyExpression's methods and operator slots, grouped by
// the file that implements them.  py_expression.cpp puts them into the class.

#include "kit/python.hpp"

namespace zentrope::py {

// ---- constructors.cpp: static constructors ----
PyObject* expression_integer(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// The first parameter is unnamed because these constructors have no receiver; they build a new
// expression from their arguments alone.
PyObject* expression_symbol(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_equation(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_rational(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_float(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_complex(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// Constant constructors take no arguments at all; both parameters exist only to fit the
// METH_NOARGS signature.
PyObject* expression_pi(PyObject*, PyObject*);
PyObject* expression_e(PyObject*, PyObject*);
PyObject* expression_i(PyObject*, PyObject*);
PyObject* expression_golden_ratio(PyObject*, PyObject*);
PyObject* expression_euler_gamma(PyObject*, PyObject*);

// ---- arithmetic.cpp: arithmetic methods, simplify, number slots ----
PyObject* expression_add(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// The named arithmetic methods take keyword-capable arguments, unlike the operator slots below,
// which CPython calls with fixed operands.
PyObject* expression_multiply(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_pow(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_subtract(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_divide(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// negate and simplify act on the receiver alone, so they use the no-argument signature.
PyObject* expression_negate(PyObject* self, PyObject*);
PyObject* expression_simplify(PyObject* self, PyObject*);
// Binary number slots get both operands as plain objects: for 2 + e CPython passes the int as a
// and the PyExpression as b, so either side may be the expression.
PyObject* expression_slot_add(PyObject* a, PyObject* b);
PyObject* expression_slot_subtract(PyObject* a, PyObject* b);
PyObject* expression_slot_multiply(PyObject* a, PyObject* b);
PyObject* expression_slot_true_divide(PyObject* a, PyObject* b);
// The third operand carries pow's modulus; for the ** operator CPython passes Py_None there.
PyObject* expression_slot_power(PyObject* a, PyObject* b, PyObject* modulus);
// A unary slot, called by CPython for -e with only the operand.
PyObject* expression_slot_negative(PyObject* self);

// ---- evaluation.cpp: substitution and evaluation ----
PyObject* expression_substitute(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// Evaluates with no settings; its errors become ValueError carrying only the engine's message.
PyObject* expression_evaluate(PyObject* self, PyObject*);
// Takes one argument, context, which must be an EvalContext instance or the call fails with
// TypeError.
PyObject* expression_evaluate_with_context(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                           PyObject* kwnames);

// ---- solving.cpp: equations solved with their explanation ----
PyObject* expression_solve_with_steps(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// ---- derivatives.cpp: derivatives ----
PyObject* expression_derivative(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// Parameters (variable, order), where order must fit an unsigned 32-bit value.
PyObject* expression_nth_derivative(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// variables is a list applied in order, each entry differentiated in turn.
PyObject* expression_partial_derivative(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// Returns a Python bool instead of an expression.
PyObject* expression_is_differentiable(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

// ---- limits.cpp: limits ----
PyObject* expression_limit(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// limit takes (variable, value), value being any object that converts to an expression; this one
// takes only the variable.
PyObject* expression_limit_at_infinity(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

// ---- series.cpp: Taylor series, sums and products ----
PyObject* expression_taylor_series(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// Finite and infinite sums and products are declared in pairs; each takes its arguments through
// the keyword-capable convention.
PyObject* expression_finite_sum(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_infinite_sum(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_finite_product(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_infinite_product(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

// ---- symbolic_integration.cpp: antiderivatives and definite integrals ----
PyObject* expression_integrate(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// Antiderivative and definite integral are declared apart from the numerical methods below, which
// live in numerical_integration.cpp.
PyObject* expression_integrate_definite(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                        PyObject* kwnames);

// ---- numerical_integration.cpp: numerical integration ----
PyObject* expression_integrate_simpson(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// Three numerical integration schemes, each a separate method with its own parameter list.
PyObject* expression_integrate_gaussian(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_integrate_romberg(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

// ---- complex_methods.cpp: complex-number methods ----
PyObject* expression_complex_conjugate(PyObject* self, PyObject*);
// These four read only the receiver, so they take no arguments.
PyObject* expression_complex_modulus(PyObject* self, PyObject*);
PyObject* expression_complex_argument(PyObject* self, PyObject*);
PyObject* expression_to_polar_form(PyObject* self, PyObject*);
// The complex arithmetic methods take their other operand as an argument instead of going through
// an operator slot.
PyObject* expression_complex_add(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_complex_subtract(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_complex_multiply(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_complex_divide(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// Three complex-number predicates that read only the receiver.
PyObject* expression_is_real(PyObject* self, PyObject*);
PyObject* expression_is_imaginary(PyObject* self, PyObject*);
PyObject* expression_is_pure_imaginary(PyObject* self, PyObject*);

// ---- pattern_methods.cpp: pattern matching and replacement ----
PyObject* expression_matches(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// matches and replace both take arguments and use the keyword-capable convention.
PyObject* expression_replace(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

// ---- explanations.cpp: explained operations ----
PyObject* expression_explain_simplification(PyObject* self, PyObject*);
// Keyword-capable, with one parameter named variable.
PyObject* expression_derivative_with_steps(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                           PyObject* kwnames);

// ---- comparison.cpp: equality and hashing ----
PyObject* expression_richcompare(PyObject* self, PyObject* other, int op);
// In CPython a hash of -1 signals an error, and expressions that compare equal through
// expression_richcompare must hash equal.
Py_hash_t expression_hash(PyObject* self);

// ---- text.cpp: parsing and rendering ----
PyObject* expression_parse(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// Static like parse: no receiver, the text to parse comes in through the arguments.
PyObject* expression_parse_with_config(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_to_latex(PyObject* self, PyObject*);
PyObject* expression_to_simple(PyObject* self, PyObject*);
PyObject* expression_to_wolfram(PyObject* self, PyObject*);
// Reads only the receiver, so it takes the no-argument signature.
PyObject* expression_repr_latex(PyObject* self, PyObject*);
// str and repr are plain tp_str and tp_repr slots taking only the object, not method-table
// entries.
PyObject* expression_str(PyObject* self);
PyObject* expression_repr(PyObject* self);

// ---- matrix_methods.cpp: matrix constructors and methods ----
PyObject* expression_matrix(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
// Matrix constructors are static and take their sizes or rows as arguments.
PyObject* expression_identity_matrix(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_zero_matrix(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_determinant(PyObject* self, PyObject*);
PyObject* expression_inverse(PyObject* self, PyObject*);
PyObject* expression_transpose(PyObject* self, PyObject*);
PyObject* expression_eigenvalues(PyObject* self, PyObject*);
PyObject* expression_characteristic_polynomial(PyObject* self, PyObject*);
PyObject* expression_trace(PyObject* self, PyObject*);
PyObject* expression_determinant_via_eigenvalues(PyObject* self, PyObject*);
PyObject* expression_is_diagonalizable(PyObject* self, PyObject*);
// The only matrix method besides the constructors that takes arguments; the rest read only the
// receiver.
PyObject* expression_matrix_power(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* expression_matrix_exponential(PyObject* self, PyObject*);
PyObject* expression_lu_decomposition(PyObject* self, PyObject*);
PyObject* expression_qr_decomposition(PyObject* self, PyObject*);
PyObject* expression_cholesky_decomposition(PyObject* self, PyObject*);
PyObject* expression_svd(PyObject* self, PyObject*);
PyObject* expression_rank(PyObject* self, PyObject*);
PyObject* expression_is_positive_definite(PyObject* self, PyObject*);
PyObject* expression_condition_number(PyObject* self, PyObject*);

}  // namespace zentrope::py
