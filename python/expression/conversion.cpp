#include "expression/conversion.hpp"

#include <string_view>

#include "core/guard/big_number_memory.hpp"
#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"
#include "kit/owned_ref.hpp"

namespace zentrope::py {
namespace {

// After a protocol failed: clears the pending error when it only says that
// the object has no such form (TypeError, ValueError such as an encoding
// error, OverflowError), so that the next form is tried.  Anything else the
// caller's object raised (KeyboardInterrupt, MemoryError, SystemExit, an
// error of its own) is no conversion failure: it stays pending and ends the
// conversion.
void discard_conversion_failure() {
    if (PyErr_ExceptionMatches(PyExc_TypeError) || PyErr_ExceptionMatches(PyExc_ValueError) ||
        PyErr_ExceptionMatches(PyExc_OverflowError))
        PyErr_Clear();
}

// The exact value of a Python int beyond 64 bits.  Hexadecimal text is used
// because the interpreter converts to power-of-two bases in linear time and
// without its limit on decimal digits.
std::optional<mpz_class> big_integer_value(PyObject* integer) {
    OwnedRef hex = OwnedRef::steal(PyNumber_ToBase(integer, 16));
    if (!hex) return std::nullopt;
    const char* text = PyUnicode_AsUTF8(hex.get());
    if (!text) return std::nullopt;
    std::string_view digits = text;  // "0x1f" or "-0x1f"
    bool negative = digits.starts_with('-');
    if (negative) digits.remove_prefix(1);
    digits.remove_prefix(2);  // "0x"
    ensure_room_for_bits(kGmpWorkspaceFactor * 4.0 * static_cast<double>(digits.size()));  // linear work
    mpz_class value(std::string(digits), 16);
    if (negative) value = -value;
    return value;
}

// Step 2: the integer protocol.  Absent when the object has no integer form
// (no error pending) or when its protocol raised something else (pending).
std::optional<Expression> integer_form(PyObject* object) {
    if (!PyIndex_Check(object)) return std::nullopt;
    OwnedRef integer = OwnedRef::steal(PyNumber_Index(object));
    if (!integer) {
        discard_conversion_failure();
        return std::nullopt;
    }
    int overflow = 0;
    long long value = PyLong_AsLongLongAndOverflow(integer.get(), &overflow);
    if (value == -1 && PyErr_Occurred()) {
        discard_conversion_failure();
        return std::nullopt;
    }
    if (overflow == 0) return Expression::integer(value);
    // Beyond 64 bits the value stays exact instead of becoming a double.
    std::optional<mpz_class> big = big_integer_value(integer.get());
    if (!big) {
        discard_conversion_failure();
        return std::nullopt;
    }
    return Expression::number(Number::big_integer(std::move(*big)));
}

// Step 3: the float protocol, absent as above.
std::optional<Expression> float_form(PyObject* object) {
    if (PyFloat_CheckExact(object)) return Expression::float_value(PyFloat_AS_DOUBLE(object));
    double value = PyFloat_AsDouble(object);
    if (value == -1.0 && PyErr_Occurred()) {
        discard_conversion_failure();
        return std::nullopt;
    }
    return Expression::float_value(value);
}

// Step 4: a str names a symbol, absent as above.
std::optional<Expression> symbol_form(PyObject* object) {
    if (!PyUnicode_Check(object)) return std::nullopt;
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(object, &size);
    if (!text) {
        discard_conversion_failure();
        return std::nullopt;
    }
    return Expression::symbol(std::string_view(text, static_cast<std::size_t>(size)));
}

}  // namespace

std::optional<Expression> convert_to_expression(PyObject* object) {
    if (is_expression(object)) {
        BorrowedExpression borrowed(object);
        if (!borrowed.held()) return std::nullopt;
        return *borrowed;
    }
    if (auto integer = integer_form(object)) return integer;
    if (PyErr_Occurred()) return std::nullopt;
    if (auto number = float_form(object)) return number;
    if (PyErr_Occurred()) return std::nullopt;
    if (auto symbol = symbol_form(object)) return symbol;
    if (PyErr_Occurred()) return std::nullopt;
    std::string_view type = type_name(object);
    PyErr_Format(PyExc_TypeError, "Cannot convert %.*s to Expression", static_cast<int>(type.size()), type.data());
    return std::nullopt;
}

}  // namespace zentrope::py
