/*
 * Binds the arguments of a call to named parameters and converts the bound objects to C++ values;
 * every failure returns empty or false with a Python exception set. bind_call_arguments repacks a
 * tuple and dict call into the fast-call layout and passes it to bind_arguments. bind_arguments
 * fills each parameter slot by position first, then by keyword, and calls set_surplus_keyword only
 * when some keyword was never claimed. The converters report wrong types through
 * set_argument_type_error and add the parameter name to TypeErrors raised by the interpreter's own
 * conversions through prefix_pending_type_error.
 */
#include "kit/arguments.hpp"

#include <string>
#include <vector>

#include "core/guard/refusal.hpp"

#include "kit/owned_ref.hpp"

namespace zentrope::py {
namespace {

// The value passed by keyword `name`, or nullptr.
PyObject* find_keyword(PyObject* kwnames, PyObject* const* kwvalues, const char* name) {
    // Callers reach this only when keywords are present, so kwnames is a tuple here; kwvalues[i]
    // is the value of kwnames[i], and the first matching name wins.
    Py_ssize_t count = PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t i = 0; i < count; ++i) {
        if (PyUnicode_CompareWithASCIIString(PyTuple_GET_ITEM(kwnames, i), name) == 0) return kwvalues[i];
    }
    return nullptr;
}

bool is_parameter(PyObject* keyword, const char* const* names, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (PyUnicode_CompareWithASCIIString(keyword, names[i]) == 0) return true;
    }
    return false;
}

// With count 2, required 1 and 3 given: "f() takes at most 2 positional arguments (3 given)".
void set_too_many_positional(const char* function, std::size_t count, std::size_t required, Py_ssize_t given) {
    if (count == 0) {
        PyErr_Format(PyExc_TypeError, "%s() takes no positional arguments", function);
        return;
    }
    PyErr_Format(PyExc_TypeError, "%s() takes %s %zu positional argument%s (%zd given)", function,
                 required < count ? "at most" : "exactly", count, count == 1 ? "" : "s", given);
}

// A keyword was left over: either it repeats a positional argument or it
// names no parameter.  Same checks, same order as the interpreter.
void set_surplus_keyword(const char* function, const char* const* names, std::size_t count, Py_ssize_t nargs,
                         PyObject* kwnames, PyObject* const* kwvalues) {
    // A keyword naming a slot already filled by position was never claimed by bind_arguments,
    // because a positional value skips the keyword search.
    for (Py_ssize_t i = 0; i < nargs && static_cast<std::size_t>(i) < count; ++i) {
        if (find_keyword(kwnames, kwvalues, names[i])) {
            PyErr_Format(PyExc_TypeError, "argument for %s() given by name ('%s') and position (%zd)", function,
                         names[i], i + 1);
            return;
        }
    }
    // Second check: a keyword that matches no parameter name at all.
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(kwnames); ++i) {
        PyObject* keyword = PyTuple_GET_ITEM(kwnames, i);
        if (!is_parameter(keyword, names, count)) {
            PyErr_Format(PyExc_TypeError, "'%U' is an invalid keyword argument for %s()", keyword, function);
            return;
        }
    }
    // Unreachable for distinct keywords; kept so an error is always set.
    PyErr_Format(PyExc_TypeError, "%s() got unexpected keyword arguments", function);
}

}  // namespace

namespace detail {

bool bind_arguments(const char* function, const char* const* names, std::size_t count, std::size_t required,
                    PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, PyObject** out) {
    if (static_cast<std::size_t>(nargs) > count) {
        set_too_many_positional(function, count, required, nargs);
        return false;
    }
    // Counts keywords not yet claimed; once it reaches zero, later parameters skip the search.
    Py_ssize_t keywords_left = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    // In the fast-call layout the keyword values follow the positional ones, in the order of
    // kwnames.
    PyObject* const* kwvalues = args + nargs;
    for (std::size_t i = 0; i < count; ++i) {
        PyObject* value = nullptr;
        if (static_cast<Py_ssize_t>(i) < nargs) {
            value = args[i];
        } else if (keywords_left > 0) {
            value = find_keyword(kwnames, kwvalues, names[i]);
            // A keyword name given twice is claimed only once, so the count stays above zero and
            // the call fails as surplus.
            if (value) --keywords_left;
        }
        // A defaulted parameter left out gets nullptr. With required 1 and no arguments the
        // message is "f() missing required argument 'x' (pos 1)".
        if (!value && i < required) {
            PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s' (pos %zu)", function, names[i],
                         i + 1);
            return false;
        }
        out[i] = value;
    }
    if (keywords_left > 0) {
        set_surplus_keyword(function, names, count, nargs, kwnames, kwvalues);
        return false;
    }
    return true;
}

// The call is laid out as a fast call (positional values, then keyword
// values, with a tuple of the keyword names) and bound the same way.  The
// values stay owned by the caller's tuple and dict for the whole call.
bool bind_call_arguments(const char* function, const char* const* names, std::size_t count, std::size_t required,
                         PyObject* args, PyObject* kwargs, PyObject** out) {
    // kwargs is nullptr when the call had no keywords.
    Py_ssize_t nargs = PyTuple_GET_SIZE(args);
    Py_ssize_t nkwargs = kwargs ? PyDict_GET_SIZE(kwargs) : 0;
    std::vector<PyObject*> values(static_cast<std::size_t>(nargs + nkwargs));
    for (Py_ssize_t i = 0; i < nargs; ++i) values[static_cast<std::size_t>(i)] = PyTuple_GET_ITEM(args, i);
    OwnedRef kwnames;
    if (nkwargs > 0) {
        // The tuple owns its items, so each key gets a new reference; the values stay borrowed
        // from the dict.
        kwnames = OwnedRef::steal(PyTuple_New(nkwargs));
        if (!kwnames) return false;
        Py_ssize_t position = 0, i = 0;
        PyObject *key = nullptr, *value = nullptr;
        while (PyDict_Next(kwargs, &position, &key, &value)) {
            PyTuple_SET_ITEM(kwnames.get(), i, Py_NewRef(key));
            values[static_cast<std::size_t>(nargs + i)] = value;
            ++i;
        }
    }
    // kwnames.get() is nullptr when there were no keywords, which bind_arguments treats as none.
    // The temporary tuple is released on return, while the out slots point at objects owned by
    // args and kwargs.
    return bind_arguments(function, names, count, required, values.data(), nargs, kwnames.get(), out);
}

}  // namespace detail

// The view points into tp_name. For example, "zentrope.PyExpression" gives "PyExpression", and
// "int" has no dot, so it is returned whole.
std::string_view type_name(PyObject* value) {
    // tp_name is "module.Name" for classes defined outside builtins; the
    // part after the last dot is the __name__.
    std::string_view name = Py_TYPE(value)->tp_name;
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

OwnedRef sequence_items(PyObject* value, const char* parameter, std::size_t item_bytes) {
    // The interpreter would allocate the tuple for the claimed length at
    // once; a sequence without __len__ is read by iteration instead.
    const Py_ssize_t length = PySequence_Size(value);
    // A TypeError here means the object has no __len__, so the error is cleared and the tuple is
    // built by iteration; any other error propagates.
    if (length < 0) {
        if (!PyErr_ExceptionMatches(PyExc_TypeError)) return OwnedRef();
        PyErr_Clear();
    } else {
        // The byte count is computed in double so a huge claimed length cannot overflow. For
        // example, 1000 items of 8 extra bytes on a 64-bit build need 16000 bytes.
        ensure_room_for_bytes(static_cast<double>(length) * static_cast<double>(sizeof(PyObject*) + item_bytes), [&] {
            return "argument '" + std::string(parameter) + "': a sequence of " + std::to_string(length) + " items";
        });
    }
    return OwnedRef::steal(PySequence_Tuple(value));
}

// For example: "argument 'order': 'int' object cannot be converted to 'PyString'".
void set_argument_type_error(PyObject* value, const char* parameter, const char* label) {
    std::string_view type = type_name(value);
    PyErr_Format(PyExc_TypeError, "argument '%s': '%.*s' object cannot be converted to '%s'", parameter,
                 static_cast<int>(type.size()), type.data(), label);
}

namespace {

// Puts "argument '<parameter>': " before a pending TypeError raised by a
// conversion; any other pending error stays as it is.
void prefix_pending_type_error(const char* parameter) {
    // Only TypeErrors are rewritten; OverflowError and others keep their message.
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) return;
    // Taking the exception clears it, so the new TypeError below replaces it rather than chaining
    // to it.
    PyObject* raised = PyErr_GetRaisedException();
    OwnedRef exception = OwnedRef::steal(raised);
    OwnedRef message = OwnedRef::steal(PyObject_Str(exception.get()));
    if (!message) return;  // the error of str() itself is now pending
    PyErr_Format(PyExc_TypeError, "argument '%s': %U", parameter, message.get());
}

}  // namespace

std::optional<std::string_view> text_argument(PyObject* value, const char* parameter) {
    // str subclasses are accepted.
    if (!PyUnicode_Check(value)) {
        set_argument_type_error(value, parameter, "PyString");
        return std::nullopt;
    }
    Py_ssize_t size = 0;
    // The text is the object's own UTF-8 form, valid while the object lives; size counts any
    // embedded NUL bytes.
    const char* text = PyUnicode_AsUTF8AndSize(value, &size);
    if (!text) return std::nullopt;
    return std::string_view(text, static_cast<std::size_t>(size));
}

std::optional<bool> bool_argument(PyObject* value, const char* parameter) {
    // Only True and False pass; the int 1 is refused.
    if (!PyBool_Check(value)) {
        set_argument_type_error(value, parameter, "PyBool");
        return std::nullopt;
    }
    return value == Py_True;
}

std::optional<std::string_view> text_argument_or(PyObject* value, const char* parameter, std::string_view fallback) {
    // nullptr is the slot binding leaves for a defaulted parameter the caller omitted.
    return value ? text_argument(value, parameter) : fallback;
}

std::optional<bool> bool_argument_or(PyObject* value, const char* parameter, bool fallback) {
    return value ? bool_argument(value, parameter) : fallback;
}

std::optional<std::int64_t> int64_argument(PyObject* value, const char* parameter) {
    // -1 is also a valid result, so only a pending error marks failure.
    long long result = PyLong_AsLongLong(value);
    if (result == -1 && PyErr_Occurred()) {
        prefix_pending_type_error(parameter);
        return std::nullopt;
    }
    return static_cast<std::int64_t>(result);
}

std::optional<std::uint64_t> uint64_argument(PyObject* value, const char* parameter) {
    // Converting through __index__ first makes a float fail with a prefixed TypeError instead of
    // converting.
    OwnedRef index = OwnedRef::steal(PyNumber_Index(value));
    if (!index) {
        prefix_pending_type_error(parameter);
        return std::nullopt;
    }
    unsigned long long result = PyLong_AsUnsignedLongLong(index.get());
    // A negative or too-large value gets the same OverflowError message.
    if (result == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        if (PyErr_ExceptionMatches(PyExc_OverflowError)) {
            PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
        }
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(result);
}

std::optional<std::uint64_t> count_argument(PyObject* value, const char* parameter) {
    OwnedRef index = OwnedRef::steal(PyNumber_Index(value));
    if (!index) {
        prefix_pending_type_error(parameter);
        return std::nullopt;
    }
    int overflow = 0;
    // The sign of overflow tells a huge negative value from a huge positive one.
    const long long small = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
    if (small == -1 && overflow == 0 && PyErr_Occurred()) return std::nullopt;
    // For example, -5 gives "n must not be negative, got -5"; a huge positive value passes on to
    // uint64_argument, which refuses anything above 2^64-1.
    if (overflow < 0 || (overflow == 0 && small < 0)) {
        PyErr_Format(PyExc_OverflowError, "%s must not be negative, got %R", parameter, index.get());
        return std::nullopt;
    }
    return uint64_argument(index.get(), parameter);
}

std::optional<std::uint32_t> uint32_argument(PyObject* value, const char* parameter) {
    std::optional<std::int64_t> wide = int64_argument(value, parameter);
    if (!wide) return std::nullopt;
    // For example, -1 and 2^32 both fail here, while 2^63 already fails in int64_argument with the
    // interpreter's own message.
    if (*wide < 0 || *wide > static_cast<std::int64_t>(UINT32_MAX)) {
        PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*wide);
}

std::optional<double> double_argument(PyObject* value, const char* parameter) {
    // Only an exact float takes the fast path; float subclasses and ints go through
    // PyFloat_AsDouble.
    if (PyFloat_CheckExact(value)) return PyFloat_AS_DOUBLE(value);
    double result = PyFloat_AsDouble(value);
    if (result == -1.0 && PyErr_Occurred()) {
        prefix_pending_type_error(parameter);
        return std::nullopt;
    }
    return result;
}

bool check_instance(PyObject* value, PyTypeObject* type, const char* parameter, const char* label) {
    // Subclasses of `type` are accepted.
    if (PyObject_TypeCheck(value, type)) return true;
    set_argument_type_error(value, parameter, label);
    return false;
}

}  // namespace zentrope::py
