// The module functions `symbol` and `symbols`: scalar symbols from names.

#include <unistd.h>

#include <variant>

#include "expression/py_expression.hpp"
#include "functions/module_functions.hpp"
#include "functions/symbol_names.hpp"
#include "kit/arguments.hpp"
#include "kit/errors.hpp"
#include "kit/owned_ref.hpp"

namespace zentrope::py {
namespace {

constexpr Parameters<1> kSymbols{"symbols", {"names"}};
constexpr Parameters<1> kSymbol{"symbol", {"name"}};

// Interned names are never freed, so a range has to be refused before its
// first name is made, not when memory runs out halfway.  A symbol costs
// about this much: its object, its node, its interned name and cache entry.
constexpr std::uint64_t kBytesPerSymbol = 256;

std::uint64_t physical_memory_bytes() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return UINT64_MAX;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

bool fits_in_memory(std::uint64_t count) {
    return count <= physical_memory_bytes() / kBytesPerSymbol &&
           count <= static_cast<std::uint64_t>(PY_SSIZE_T_MAX) / sizeof(PyObject*);
}

// Fills a new list of `count` symbols, the name of the i-th given by `name_of(i)`.
template <typename NameOf>
PyObject* symbol_list(std::uint64_t count, NameOf name_of) {
    OwnedRef list = OwnedRef::steal(PyList_New(static_cast<Py_ssize_t>(count)));
    if (!list) return nullptr;
    for (std::uint64_t i = 0; i < count; ++i) {
        PyObject* symbol = wrap_expression(Expression::symbol(name_of(i)));
        if (!symbol) return nullptr;
        PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), symbol);
    }
    return list.release();
}

PyObject* range_symbols(const SymbolRange& range) {
    std::uint64_t count = range.count();
    if (!fits_in_memory(count)) {
        PyErr_Format(PyExc_MemoryError, "Range of %llu symbols is too large to build",
                     static_cast<unsigned long long>(count));
        return nullptr;
    }
    return symbol_list(count, [&](std::uint64_t i) { return range.name(i); });
}

PyObject* listed_symbols(const SymbolNameList& names) {
    return symbol_list(names.size(), [&](std::uint64_t i) { return names[i]; });
}

}  // namespace

PyObject* symbols_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kSymbols, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<std::string_view> text = text_argument((*bound)[0], "names");
        if (!text) return nullptr;
        auto names = read_symbol_names(*text);
        if (auto* bad = std::get_if<BadSymbolNames>(&names)) {
            PyErr_SetString(PyExc_ValueError, bad->message);
            return nullptr;
        }
        if (auto* range = std::get_if<SymbolRange>(&names)) return range_symbols(*range);
        return listed_symbols(std::get<SymbolNameList>(names));
    });
}

PyObject* symbol_function(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kSymbol, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<std::string_view> name = text_argument((*bound)[0], "name");
        if (!name) return nullptr;
        return wrap_expression(Expression::symbol(*name));
    });
}

}  // namespace zentrope::py
