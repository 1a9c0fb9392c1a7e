// PolyZp queries, text, equality and hash.  Nothing here fails once the
// receiver is borrowed.

#include <string>

#include "core/guard/polled_pieces.hpp"
#include "core/guard/refusal.hpp"
#include "expression/siphash.hpp"
#include "kit/arguments.hpp"
#include "kit/comparison.hpp"
#include "kit/errors.hpp"
#include "kit/owned_ref.hpp"
#include "polyzp/calls.hpp"
#include "polyzp/polyzp_methods.hpp"
#include "polyzp/py_polyzp.hpp"

namespace zentrope::py {
namespace {

// Each table gives on_receiver_with_integer the method name and its single parameter name for
// binding the one integer argument.
constexpr Parameters<1> kCoeff{"coeff", {"i"}};
constexpr Parameters<1> kEvaluate{"evaluate", {"x"}};

// Maps an absent value to None and a present one to a Python int; degree and leading_coeff use it
// so that a polynomial reporting no value gives None rather than a number.
PyObject* optional_int(const std::optional<std::uint64_t>& value) {
    if (!value) Py_RETURN_NONE;
    return PyLong_FromUnsignedLongLong(*value);
}

// Writes the least significant byte first, whatever the host byte order; for example 0x0102
// becomes the eight bytes 02 01 00 00 00 00 00 00.
void append_le64(std::string& bytes, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Returns NotImplemented unless both operands are PolyZp, so Python can try the reflected
// operation instead; a refused borrow on either side returns nullptr with the error already set.
PyObject* equal(PyObject* a, PyObject* b) {
    if (!is_polyzp(a) || !is_polyzp(b)) Py_RETURN_NOTIMPLEMENTED;
    BorrowedPoly left(a);
    if (!left.held()) return nullptr;
    BorrowedPoly right(b);
    if (!right.held()) return nullptr;
    return PyBool_FromLong(*left == *right);
}

}  // namespace

PyObject* polyzp_degree(PyObject* self, void*) {
    return on_receiver(self, [](const FiniteFieldPoly& p) { return optional_int(p.degree()); });
}
PyObject* polyzp_modulus(PyObject* self, void*) {
    return on_receiver(self, [](const FiniteFieldPoly& p) { return PyLong_FromUnsignedLongLong(p.modulus); });
}
PyObject* polyzp_is_zero(PyObject* self, PyObject*) {
    return on_receiver(self, [](const FiniteFieldPoly& p) { return PyBool_FromLong(p.is_zero()); });
}
PyObject* polyzp_is_constant(PyObject* self, PyObject*) {
    return on_receiver(self, [](const FiniteFieldPoly& p) { return PyBool_FromLong(p.is_constant()); });
}
PyObject* polyzp_leading_coeff(PyObject* self, PyObject*) {
    return on_receiver(self, [](const FiniteFieldPoly& p) { return optional_int(p.leading_coeff()); });
}

// The room check runs before PyList_New, so the size estimate is weighed before any list is
// allocated; 1000 coefficients count as 44000 bytes.
PyObject* polyzp_coefficients(PyObject* self, PyObject*) {
    return on_receiver(self, [](const FiniteFieldPoly& p) -> PyObject* {
        // A list slot and an int object per coefficient.
        constexpr double kBytesPerItem = 8 + 36;
        ensure_room_for_bytes(kBytesPerItem * static_cast<double>(p.coefficients.size()), [&] {
            return "list of " + std::to_string(p.coefficients.size()) + " coefficients";
        });
        OwnedRef list = OwnedRef::steal(PyList_New(static_cast<Py_ssize_t>(p.coefficients.size())));
        if (!list) return nullptr;
        // The stop request is polled once per item so a long conversion can be interrupted; on a
        // failed item the OwnedRef drops the list together with the items already stored in it.
        for (std::size_t i = 0; i < p.coefficients.size(); ++i) {
            poll_stop_request();
            PyObject* item = PyLong_FromUnsignedLongLong(p.coefficients[i]);
            if (!item) return nullptr;
            PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), item);
        }
        // release passes the single reference to the caller, and the OwnedRef no longer drops it.
        return list.release();
    });
}

PyObject* polyzp_coeff(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return on_receiver_with_integer(kCoeff, self, args, nargs, kwnames, [](const FiniteFieldPoly& p, std::uint64_t i) {
        return PyLong_FromUnsignedLongLong(p.coeff(i));
    });
}

PyObject* polyzp_evaluate(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return on_receiver_with_integer(kEvaluate, self, args, nargs, kwnames,
                                    [](const FiniteFieldPoly& p, std::uint64_t x) {
                                        return PyLong_FromUnsignedLongLong(p.evaluate(x));
                                    });
}

// str() and repr() alike: terms from the highest degree down; the modulus
// is not shown.
PyObject* polyzp_str(PyObject* self) {
    return on_receiver(self, [](const FiniteFieldPoly& p) {
        std::string text = p.fmt();
        return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
    });
}

// Only == and != are answered; the ordering operators return NotImplemented, so Python raises
// TypeError unless the other operand handles them.
PyObject* polyzp_richcompare(PyObject* self, PyObject* other, int op) {
    return guarded([&]() -> PyObject* {
        switch (op) {
            case Py_EQ: return equal(self, other);
            case Py_NE: return negated_equality(self, other);
            default: Py_RETURN_NOTIMPLEMENTED;  // polynomials have no order
        }
    });
}

// SipHash-1-3 with both keys 0 over the number of coefficients, the
// coefficients and the modulus, each as 8 bytes little-endian; fixed in
// every process, and equal for equal polynomials.
Py_hash_t polyzp_hash(PyObject* self) {
    return guarded(Py_hash_t{-1}, [&]() -> Py_hash_t {
        BorrowedPoly poly(self);
        if (!poly.held()) return -1;
        const std::vector<std::uint64_t>& coefficients = poly->coefficients;
        // The hashed bytes are the length word, the coefficients and the modulus, so n
        // coefficients need n + 2 words of 8 bytes; 3 coefficients give 40 bytes.
        ensure_room_for_bytes(8.0 * static_cast<double>(coefficients.size() + 2), [&] {
            return "hash of a polynomial of " + std::to_string(coefficients.size()) + " coefficients";
        });
        std::string bytes;
        bytes.reserve(8 * (coefficients.size() + 2));
        append_le64(bytes, coefficients.size());
        // Each call covers the half-open range [begin, end), and the bytes are appended as the
        // pieces arrive.
        in_polled_pieces(coefficients.size(), [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) append_le64(bytes, coefficients[i]);
        });
        append_le64(bytes, poly->modulus);
        // The unsigned digest is reinterpreted as the signed Py_hash_t.
        auto hash = static_cast<Py_hash_t>(siphash13(0, 0, bytes));
        return hash == -1 ? -2 : hash;  // -1 signals an error to the interpreter
    });
}

}  // namespace zentrope::py
