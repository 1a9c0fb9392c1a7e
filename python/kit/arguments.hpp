#pragma once
// Argument binding for fast-call entry points (METH_FASTCALL | METH_KEYWORDS).
//
// Every function and method takes its arguments by position or by keyword
// under the parameter names of its text signature.  Binding errors use the
// interpreter's own wording for built-in functions; a value of the wrong type
// is reported as "argument '<name>': <reason>".

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/owned_ref.hpp"
#include "kit/python.hpp"

namespace zentrope::py {

// The parameters of one callable: the name shown in messages and the
// parameter names, of which the first `required` have no default.
template <std::size_t N>
struct Parameters {
    const char* function;
    std::array<const char*, N> names;
    std::size_t required = N;
};

// One borrowed object per parameter, nullptr for a defaulted parameter the
// caller left out.
template <std::size_t N>
using BoundArguments = std::array<PyObject*, N>;

namespace detail {
bool bind_arguments(const char* function, const char* const* names, std::size_t count, std::size_t required,
                    PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, PyObject** out);
bool bind_call_arguments(const char* function, const char* const* names, std::size_t count, std::size_t required,
                         PyObject* args, PyObject* kwargs, PyObject** out);
}  // namespace detail

// Binds positional and keyword arguments to parameters.  Absent with a
// TypeError set for a missing, surplus, duplicated or unknown argument.
template <std::size_t N>
std::optional<BoundArguments<N>> bind_arguments(const Parameters<N>& parameters, PyObject* const* args,
                                                Py_ssize_t nargs, PyObject* kwnames) {
    BoundArguments<N> bound{};
    if (!detail::bind_arguments(parameters.function, parameters.names.data(), N, parameters.required, args, nargs,
                                kwnames, bound.data()))
        return std::nullopt;
    return bound;
}

// The same for a call that arrives as a tuple and a keyword dict (the
// constructor slot of a class).  The bound objects are borrowed from `args`
// and `kwargs`.
template <std::size_t N>
std::optional<BoundArguments<N>> bind_arguments(const Parameters<N>& parameters, PyObject* args, PyObject* kwargs) {
    BoundArguments<N> bound{};
    if (!detail::bind_call_arguments(parameters.function, parameters.names.data(), N, parameters.required, args,
                                     kwargs, bound.data()))
        return std::nullopt;
    return bound;
}

// ---- Declared parameter types.  Each returns the value, or nothing with the
// Python exception set. ----

// A str, as UTF-8 text borrowed from the object.  Refuses other types with
// the label "PyString"; a str without a UTF-8 form raises the interpreter's
// encoding error unchanged.
std::optional<std::string_view> text_argument(PyObject* value, const char* parameter);
// Exactly a bool (label "PyBool").
std::optional<bool> bool_argument(PyObject* value, const char* parameter);
// The same for a parameter with a default: the default when left out.
std::optional<std::string_view> text_argument_or(PyObject* value, const char* parameter, std::string_view fallback);
std::optional<bool> bool_argument_or(PyObject* value, const char* parameter, bool fallback);
// A signed 64-bit integer through the integer protocol (int, bool,
// __index__).  Out of range is the interpreter's OverflowError, unprefixed.
std::optional<std::int64_t> int64_argument(PyObject* value, const char* parameter);
// An unsigned 64-bit integer through the integer protocol.  A negative or
// too large value raises OverflowError "out of range integral type
// conversion attempted".
std::optional<std::uint64_t> uint64_argument(PyObject* value, const char* parameter);
// A count or size: an unsigned 64-bit integer as above, except that a
// negative value raises OverflowError "<parameter> must not be negative,
// got <value>".
std::optional<std::uint64_t> count_argument(PyObject* value, const char* parameter);
// An unsigned 32-bit integer through the integer protocol.  A value that
// fits 64 signed bits but not this range raises OverflowError "out of range
// integral type conversion attempted"; a larger one the interpreter's own.
std::optional<std::uint32_t> uint32_argument(PyObject* value, const char* parameter);
// A double: a float as it is, anything else through the float protocol.
std::optional<double> double_argument(PyObject* value, const char* parameter);
// An instance of `type`, refused with the class name as label.
bool check_instance(PyObject* value, PyTypeObject* type, const char* parameter, const char* label);

// Any sequence but a str (refused with the label "Sequence"), each item
// converted by convert(item, parameter) -> std::optional<T>; nothing, with
// the exception set, at the first failure.  The items are first taken into
// a tuple (sequence_items), which refuses a __len__ too large for memory
// with MemoryError.
template <typename T, typename Convert>
std::optional<std::vector<T>> sequence_argument(PyObject* value, const char* parameter, Convert convert);

// The items of a sequence (not a str: callers check that) as a new tuple,
// which stays put while conversions run Python code.  A length that would
// not fit in memory, with `item_bytes` more per item for what the caller
// converts it to, is refused first: MemoryError naming the parameter, the
// length and the memory it needs (Refused, thrown).  nullptr with the
// exception set when the sequence itself raises.
OwnedRef sequence_items(PyObject* value, const char* parameter, std::size_t item_bytes);

// TypeError "argument '<parameter>': '<type>' object cannot be converted to '<label>'".
void set_argument_type_error(PyObject* value, const char* parameter, const char* label);

// The __name__ of an object's type ("int", "NoneType", "PyExpression").
std::string_view type_name(PyObject* value);

// Casts a fast-call entry point to the generic method-table pointer type.
template <typename Function>
PyCFunction as_method(Function* function) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

template <typename T, typename Convert>
std::optional<std::vector<T>> sequence_argument(PyObject* value, const char* parameter, Convert convert) {
    if (PyUnicode_Check(value) || !PySequence_Check(value)) {
        set_argument_type_error(value, parameter, "Sequence");
        return std::nullopt;
    }
    OwnedRef tuple = sequence_items(value, parameter, sizeof(T));
    if (!tuple) return std::nullopt;
    const Py_ssize_t count = PyTuple_GET_SIZE(tuple.get());
    std::vector<T> items;
    items.reserve(static_cast<std::size_t>(count));
    for (Py_ssize_t i = 0; i < count; ++i) {
        std::optional<T> converted = convert(PyTuple_GET_ITEM(tuple.get(), i), parameter);
        if (!converted) return std::nullopt;
        items.push_back(std::move(*converted));
    }
    return items;
}

}  // namespace zentrope::py
