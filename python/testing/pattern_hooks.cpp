// Test-only builders of the composite patterns, which no public call
// makes: sums, products, powers and calls of patterns, so the Python tests
// can reach commutative matching through matches and replace.

#include "testing/test_hooks.hpp"

#ifdef ZENTROPE_TEST_HOOKS

#include <vector>

#include "kit/arguments.hpp"
#include "kit/errors.hpp"
#include "patterns/py_pattern.hpp"

namespace zentrope::py {
namespace {

// The patterns of the positional arguments from `first` on.
std::optional<std::vector<Pattern>> pattern_items(PyObject* args, Py_ssize_t first) {
    // Reads every argument from index first to the end; the first item that is not held as a
    // pattern stops the loop and gives nullopt, with no partial list returned.
    std::vector<Pattern> items;
    for (Py_ssize_t i = first; i < PyTuple_GET_SIZE(args); ++i) {
        BorrowedPattern item(PyTuple_GET_ITEM(args, i), "patterns");
        if (!item.held()) return std::nullopt;
        items.push_back(*item);
    }
    return items;
}

// One body serves both sum and product: the builder is a template argument, so _pattern_add and
// _pattern_mul differ only in it. No argument count is checked, so zero patterns reach the builder
// as an empty list.
template <Pattern (*Build)(std::vector<Pattern>)>
PyObject* operands_pattern(PyObject*, PyObject* args) {
    return guarded([&]() -> PyObject* {
        std::optional<std::vector<Pattern>> items = pattern_items(args, 0);
        return items ? wrap_pattern(Build(std::move(*items))) : nullptr;
    });
}

PyObject* power_pattern(PyObject*, PyObject* args) {
    return guarded([&]() -> PyObject* {
        std::optional<std::vector<Pattern>> parts = pattern_items(args, 0);
        if (!parts) return nullptr;
        // Checked after the items are read, so a non-pattern argument fails on that before the
        // count is looked at; e.g. three patterns raise TypeError here.
        if (parts->size() != 2) {
            PyErr_SetString(PyExc_TypeError, "_pattern_pow takes a base and an exponent");
            return nullptr;
        }
        return wrap_pattern(Pattern::pow((*parts)[0], (*parts)[1]));
    });
}

PyObject* function_pattern(PyObject*, PyObject* args) {
    return guarded([&]() -> PyObject* {
        // At least a name is needed; no argument patterns is accepted and builds a call with an
        // empty argument list.
        if (PyTuple_GET_SIZE(args) < 1) {
            PyErr_SetString(PyExc_TypeError, "_pattern_function takes a name and argument patterns");
            return nullptr;
        }
        std::optional<std::string_view> name = text_argument(PyTuple_GET_ITEM(args, 0), "name");
        if (!name) return nullptr;
        // Argument patterns start at index 1, after the name.
        std::optional<std::vector<Pattern>> items = pattern_items(args, 1);
        return items ? wrap_pattern(Pattern::function(std::string(*name), std::move(*items))) : nullptr;
    });
}

PyMethodDef pattern_hooks[] = {
    {"_pattern_add", operands_pattern<Pattern::add>, METH_VARARGS,
     "Test only: _pattern_add(*patterns), the pattern of a sum."},
    {"_pattern_mul", operands_pattern<Pattern::mul>, METH_VARARGS,
     "Test only: _pattern_mul(*patterns), the pattern of a product."},
    {"_pattern_pow", power_pattern, METH_VARARGS, "Test only: _pattern_pow(base, exponent)."},
    {"_pattern_function", function_pattern, METH_VARARGS, "Test only: _pattern_function(name, *arg_patterns)."},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

bool add_pattern_test_hooks(PyObject* module) { return PyModule_AddFunctions(module, pattern_hooks) == 0; }

}  // namespace zentrope::py

#endif
