// Creating PolyZp objects: the constructor, its module-function twin
// poly_zp, and the static constructors.  A modulus of 0 is refused before
// any object exists.

#include <optional>
#include <vector>

#include "kit/arguments.hpp"
#include "kit/errors.hpp"
#include "kit/owned_ref.hpp"
#include "polyzp/polyzp_methods.hpp"
#include "polyzp/py_polyzp.hpp"

namespace zentrope::py {
namespace {

// Separate parameter sets so the constructor and poly_zp each bind under their own function name.
constexpr Parameters<2> kPolyZp{"PolyZp", {"coeffs", "modulus"}};
constexpr Parameters<2> kPolyZpFunction{"poly_zp", {"coeffs", "modulus"}};
constexpr Parameters<1> kZero{"zero", {"modulus"}};
constexpr Parameters<2> kConstant{"constant", {"c", "modulus"}};
constexpr Parameters<1> kX{"x", {"modulus"}};

// `coeffs`: any sequence but a str, each item a signed 64-bit integer.
std::optional<std::vector<std::int64_t>> coefficient_list(PyObject* value) {
    // A str passes PySequence_Check, so it is refused explicitly: PolyZp("12", 7) raises TypeError
    // naming Sequence instead of reading characters.
    if (PyUnicode_Check(value) || !PySequence_Check(value)) {
        set_argument_type_error(value, "coeffs", "Sequence");
        return std::nullopt;
    }
    // A tuple snapshot: an item's __index__ may run Python code that changes
    // the caller's list while it is being read.
    OwnedRef items = sequence_items(value, "coeffs", sizeof(std::int64_t));
    if (!items) return std::nullopt;
    Py_ssize_t count = PyTuple_GET_SIZE(items.get());
    // Sized from the snapshot, so an empty sequence yields an empty vector; the first item that is
    // not a signed 64-bit integer aborts the whole list.
    std::vector<std::int64_t> values(static_cast<std::size_t>(count));
    for (Py_ssize_t i = 0; i < count; ++i) {
        std::optional<std::int64_t> c = int64_argument(PyTuple_GET_ITEM(items.get(), i), "coeffs");
        if (!c) return std::nullopt;
        values[static_cast<std::size_t>(i)] = *c;
    }
    return values;
}

// The modulus of a new polynomial: an unsigned 64-bit integer other than 0.
std::optional<std::uint64_t> modulus_argument(PyObject* value) {
    // A value that is not an unsigned 64-bit integer fails in uint64_argument; 0 passes it and is
    // refused here with ValueError carrying the finite-field engine's division-by-zero text.
    std::optional<std::uint64_t> modulus = uint64_argument(value, "modulus");
    if (modulus && *modulus == 0) {
        PyErr_SetString(PyExc_ValueError, FiniteFieldError(FiniteFieldError::DivisionByZero{}).fmt().c_str());
        return std::nullopt;
    }
    return modulus;
}

// Takes the binding result as given so both constructors can pass it straight in. coeffs is
// converted before modulus, so PolyZp("a", 0) reports the coeffs TypeError; from_signed then
// receives the signed values and the nonzero modulus.
PyObject* from_coefficients(const std::optional<BoundArguments<2>>& bound) {
    if (!bound) return nullptr;
    std::optional<std::vector<std::int64_t>> values = coefficient_list((*bound)[0]);
    if (!values) return nullptr;
    std::optional<std::uint64_t> modulus = modulus_argument((*bound)[1]);
    if (!modulus) return nullptr;
    return wrap_polyzp(FiniteFieldPoly::from_signed(*values, *modulus));
}

}  // namespace

// tp_new in the tuple-and-dict convention; the type argument can be ignored because the class spec
// lacks the base-type flag, so PolyZp has no subclasses.
PyObject* polyzp_new(PyTypeObject*, PyObject* args, PyObject* kwargs) {
    return guarded([&] { return from_coefficients(bind_arguments(kPolyZp, args, kwargs)); });
}

// The same construction as the constructor, through the fastcall convention.
PyObject* poly_zp_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&] { return from_coefficients(bind_arguments(kPolyZpFunction, args, nargs, kwnames)); });
}

PyObject* polyzp_zero(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kZero, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<std::uint64_t> modulus = modulus_argument((*bound)[0]);
        if (!modulus) return nullptr;
        return wrap_polyzp(FiniteFieldPoly::zero(*modulus));
    });
}

// c must be an unsigned 64-bit integer, so a negative c is refused, unlike negative coefficients
// in the constructor; c is checked before modulus.
PyObject* polyzp_constant(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kConstant, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<std::uint64_t> c = uint64_argument((*bound)[0], "c");
        if (!c) return nullptr;
        std::optional<std::uint64_t> modulus = modulus_argument((*bound)[1]);
        if (!modulus) return nullptr;
        return wrap_polyzp(FiniteFieldPoly::constant(*c, *modulus));
    });
}

PyObject* polyzp_x(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kX, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<std::uint64_t> modulus = modulus_argument((*bound)[0]);
        if (!modulus) return nullptr;
        return wrap_polyzp(FiniteFieldPoly::x(*modulus));
    });
}

}  // namespace zentrope::py
