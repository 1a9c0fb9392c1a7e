// PyPattern: a wildcard or an exact expression, made by the two static
// factories.  The class has no constructor and Python's default equality,
// hash and repr.

#include "patterns/py_pattern.hpp"

#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"
#include "kit/class_cell.hpp"
#include "kit/errors.hpp"

namespace zentrope::py {
namespace {

// Static methods in the fastcall form: positional values arrive in args, keyword names in kwnames,
// and the unused first parameter receives null.
constexpr int kStaticFastKeywords = METH_FASTCALL | METH_KEYWORDS | METH_STATIC;

// The one parameter of each factory; the factories read its bound value from slot 0.
constexpr Parameters<1> kWildcard{"wildcard", {"name"}};
constexpr Parameters<1> kExact{"exact", {"expr"}};

// Each step that fails returns nullptr and leaves its helper's exception set. The text view is
// copied into a std::string so the pattern owns its name rather than viewing the argument's
// storage.
PyObject* pattern_wildcard(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kWildcard, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<std::string_view> name = text_argument((*bound)[0], "name");
        if (!name) return nullptr;
        return wrap_pattern(Pattern::wildcard(std::string(*name)));
    });
}

// The argument must convert to an Expression, and that value is moved into the exact pattern
// rather than copied.
PyObject* pattern_exact(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kExact, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<Expression> expression = expression_argument((*bound)[0], "expr");
        if (!expression) return nullptr;
        return wrap_pattern(Pattern::exact(std::move(*expression)));
    });
}

// Each docstring begins with a "name(args)\n--\n\n" line, which CPython exposes as the text
// signature; the all-null entry ends the table.
PyMethodDef pattern_methods[] = {
    {"wildcard", as_method(pattern_wildcard), kStaticFastKeywords,
     "wildcard(name)\n--\n\nCreate a wildcard pattern that matches any expression\n\n"
     "A wildcard pattern matches the whole expression:\n"
     "    >>> symbol(\"x\").matches(PyPattern.wildcard(\"a\"))\n"
     "    {'a': PyExpression(x)}"},
    {"exact", as_method(pattern_exact), kStaticFastKeywords,
     "exact(expr)\n--\n\nCreate an exact pattern that matches a specific expression\n\n"
     "Example:\n"
     "    >>> x = symbol(\"x\")\n"
     "    >>> x.matches(PyPattern.exact(x))\n"
     "    {}"},
    {nullptr, nullptr, 0, nullptr},
};

// There is no Py_tp_new slot, and the disallow-instantiation flag below blocks calling the class,
// so instances come only from wrap_pattern, which the factories call.
PyType_Slot pattern_slots[] = {
    {Py_tp_doc, const_cast<char*>("A pattern for PyExpression.matches() and replace()\n\n"
                                  "PyPattern.wildcard(name) matches any expression and binds it to name;\n"
                                  "PyPattern.exact(expr) matches expr alone.  Calling the class raises\n"
                                  "TypeError.")},
    {Py_tp_dealloc, reinterpret_cast<void*>(record_object_dealloc<Pattern>)},
    {Py_tp_methods, pattern_methods},
    {0, nullptr},
};

// Instances are RecordObject<Pattern> records, matching the record_object_dealloc<Pattern> slot;
// the immutable-type flag refuses attribute assignment on the class itself.
PyType_Spec pattern_spec = {
    "builtins.PyPattern",
    sizeof(RecordObject<Pattern>),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION | Py_TPFLAGS_IMMUTABLETYPE,
    pattern_slots,
};

ClassCell pattern_cell(pattern_spec);

}  // namespace

PyTypeObject* pattern_class() { return pattern_cell.get(); }

// Uses the cell's existing class rather than creating it; the factories reach this only as methods
// of the already created class.
PyObject* wrap_pattern(Pattern pattern) { return new_record_object(pattern_cell.existing(), std::move(pattern)); }

}  // namespace zentrope::py
