/*
 * Builds the PolyZp heap class from a method table, read-only properties, a slot table and a spec,
 * held by a ClassCell that creates the class on first use. wrap_polyzp allocates an instance and
 * placement-constructs its BorrowCounter and FiniteFieldPoly; polyzp_dealloc destroys both
 * explicitly, frees the memory and drops the instance's reference to its type. is_polyzp and
 * wrap_polyzp read the cell's existing class instead of creating it.
 */
#include "polyzp/py_polyzp.hpp"

#include "kit/arguments.hpp"
#include "kit/class_cell.hpp"
#include "polyzp/polyzp_methods.hpp"

namespace zentrope::py {
namespace {

// Flags for methods taking arguments; the three constructors add METH_STATIC so they are called on
// the class.
constexpr int kFastKeywords = METH_FASTCALL | METH_KEYWORDS;

// Fastcall entries pass through as_method because the table field has the plain PyCFunction type;
// METH_NOARGS entries are stored directly.
PyMethodDef polyzp_methods[] = {
    {"zero", as_method(polyzp_zero), kFastKeywords | METH_STATIC,
     "zero(modulus)\n--\n\nCreate zero polynomial"},
    {"constant", as_method(polyzp_constant), kFastKeywords | METH_STATIC,
     "constant(c, modulus)\n--\n\nCreate constant polynomial"},
    {"x", as_method(polyzp_x), kFastKeywords | METH_STATIC, "x(modulus)\n--\n\nCreate polynomial x"},
    {"is_zero", polyzp_is_zero, METH_NOARGS, "is_zero($self)\n--\n\nCheck if polynomial is zero"},
    {"is_constant", polyzp_is_constant, METH_NOARGS,
     "is_constant($self)\n--\n\nCheck if polynomial is a constant"},
    {"coefficients", polyzp_coefficients, METH_NOARGS, "coefficients($self)\n--\n\nGet coefficients as list"},
    {"coeff", as_method(polyzp_coeff), kFastKeywords,
     "coeff($self, i)\n--\n\nGet coefficient at index i (returns 0 if out of bounds)"},
    {"add", as_method(polyzp_add), kFastKeywords, "add($self, other)\n--\n\nAdd two polynomials"},
    {"sub", as_method(polyzp_sub), kFastKeywords, "sub($self, other)\n--\n\nSubtract two polynomials"},
    {"mul", as_method(polyzp_mul), kFastKeywords,
     "mul($self, other)\n--\n\nMultiply two polynomials (naive O(n^2) algorithm)"},
    {"mul_fast", as_method(polyzp_mul_fast), kFastKeywords,
     "mul_fast($self, other)\n--\n\nFast multiply using NTT when beneficial (auto-selects algorithm)"},
    {"div_rem", as_method(polyzp_div_rem), kFastKeywords,
     "div_rem($self, divisor)\n--\n\nDivide with remainder\n\nReturns: (quotient, remainder)"},
    {"gcd", as_method(polyzp_gcd), kFastKeywords, "gcd($self, other)\n--\n\nCompute GCD using Euclidean algorithm"},
    {"extended_gcd", as_method(polyzp_extended_gcd), kFastKeywords,
     "extended_gcd($self, other)\n--\n\nExtended Euclidean algorithm\n\n"
     "Returns: (gcd, s, t) such that gcd = s*self + t*other"},
    {"make_monic", polyzp_make_monic, METH_NOARGS,
     "make_monic($self)\n--\n\nMake polynomial monic (leading coefficient = 1)"},
    {"evaluate", as_method(polyzp_evaluate), kFastKeywords,
     "evaluate($self, x)\n--\n\nEvaluate polynomial at a point using Horner's method"},
    {"scale", as_method(polyzp_scale), kFastKeywords, "scale($self, c)\n--\n\nScale polynomial by a constant"},
    {"neg", polyzp_neg, METH_NOARGS, "neg($self)\n--\n\nNegate polynomial"},
    {"shift", as_method(polyzp_shift), kFastKeywords,
     "shift($self, n)\n--\n\nShift polynomial by n (multiply by x^n)"},
    {"leading_coeff", polyzp_leading_coeff, METH_NOARGS, "leading_coeff($self)\n--\n\nGet leading coefficient"},
    {nullptr, nullptr, 0, nullptr},
};

// Both properties have a null setter, so assigning p.degree or p.modulus raises AttributeError.
PyGetSetDef polyzp_properties[] = {
    {"degree", polyzp_degree, nullptr, "Get the degree of the polynomial (None for zero polynomial)", nullptr},
    {"modulus", polyzp_modulus, nullptr, "Get the modulus", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// tp_free only returns memory, so the two C++ members are destroyed first, in reverse of the order
// wrap_polyzp builds them. The type is read before freeing because self cannot be touched
// afterwards.
void polyzp_dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    auto* object = reinterpret_cast<PolyZpObject*>(self);
    object->poly.~FiniteFieldPoly();
    object->borrow.~BorrowCounter();
    type->tp_free(self);
    Py_DECREF(type);  // instances of heap types own a reference to their type
}

// repr and str share polyzp_str, and equality through richcompare is paired with a hash so
// instances can serve as dict keys.
PyType_Slot polyzp_slots[] = {
    {Py_tp_doc, const_cast<char*>("PolyZp(coeffs, modulus)\n--\n\n"
                                  "High-performance polynomial over finite field Z_p[x]\n\n"
                                  "coeffs: integer coefficients, lowest degree first (negative values are\n"
                                  "taken modulo p); modulus: prime modulus p.")},
    {Py_tp_new, reinterpret_cast<void*>(polyzp_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(polyzp_dealloc)},
    {Py_tp_methods, polyzp_methods},
    {Py_tp_getset, polyzp_properties},
    {Py_tp_str, reinterpret_cast<void*>(polyzp_str)},
    {Py_tp_repr, reinterpret_cast<void*>(polyzp_str)},
    {Py_tp_hash, reinterpret_cast<void*>(polyzp_hash)},
    {Py_tp_richcompare, reinterpret_cast<void*>(polyzp_richcompare)},
    {Py_nb_add, reinterpret_cast<void*>(polyzp_slot_add)},
    {Py_nb_subtract, reinterpret_cast<void*>(polyzp_slot_subtract)},
    {Py_nb_multiply, reinterpret_cast<void*>(polyzp_slot_multiply)},
    {Py_nb_floor_divide, reinterpret_cast<void*>(polyzp_slot_floor_divide)},
    {Py_nb_remainder, reinterpret_cast<void*>(polyzp_slot_remainder)},
    {Py_nb_negative, reinterpret_cast<void*>(polyzp_slot_negative)},
    {0, nullptr},
};

// Without Py_TPFLAGS_BASETYPE the class cannot be subclassed; the immutable flag refuses attribute
// assignment on the class.
PyType_Spec polyzp_spec = {
    "builtins.PolyZp",
    sizeof(PolyZpObject),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE,
    polyzp_slots,
};

ClassCell polyzp_cell(polyzp_spec);

}  // namespace

// The one entry point here that creates the class; the others use existing().
PyTypeObject* polyzp_class() { return polyzp_cell.get(); }

// False while the cell holds no class yet, since no instance can exist before then.
bool is_polyzp(PyObject* object) {
    PyTypeObject* type = polyzp_cell.existing();
    return type && PyObject_TypeCheck(object, type);
}

// tp_alloc zero-fills the object and, for a heap type, takes a reference to the type, which
// polyzp_dealloc drops. The members are then built in place in the raw storage, the counter before
// the polynomial.
PyObject* wrap_polyzp(FiniteFieldPoly poly) {
    PyTypeObject* type = polyzp_cell.existing();
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) return nullptr;
    auto* object = reinterpret_cast<PolyZpObject*>(self);
    new (&object->borrow) BorrowCounter();
    new (&object->poly) FiniteFieldPoly(std::move(poly));
    return self;
}

}  // namespace zentrope::py
