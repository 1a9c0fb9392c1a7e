// The module functions `symbol` and `symbols`: scalar symbols from names.

#include <string>
#include <variant>

#include "core/guard/refusal.hpp"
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
// about 290 bytes (measured): its object, its node, its interned name and
// cache entry, its place in the list.
constexpr double kBytesPerSymbol = 320;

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
    // Also refuses any count a Python list cannot hold: that many symbols
    // would pass the largest possible allocation.
    ensure_room_for_bytes(static_cast<double>(count) * kBytesPerSymbol, [&] {
        return "Range of " + std::to_string(count) + " symbols is too large to build: it";
    });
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
