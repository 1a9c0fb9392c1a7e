// Patterns from a PyExpression: matches (at the root only) and replace
// (throughout the tree).

#include "expression/expression_methods.hpp"
#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"
#include "kit/errors.hpp"
#include "kit/owned_ref.hpp"
#include "kit/values.hpp"
#include "pattern/matching/engine/matching.hpp"
#include "pattern/matching/engine/replacement.hpp"
#include "patterns/py_pattern.hpp"

namespace zentrope::py {
namespace {

constexpr Parameters<1> kMatches{"matches", {"pattern"}};
constexpr Parameters<2> kReplace{"replace", {"pattern", "replacement"}};

// A new dict from each wildcard name to a PyExpression of its value.
PyObject* bindings_dict(const PatternBindings& bindings) {
    // The dict is built under an OwnedRef, so a failed key, value or insert returns nullptr before
    // release() is reached.
    OwnedRef dict = OwnedRef::steal(PyDict_New());
    if (!dict) return nullptr;
    for (const auto& [name, value] : bindings) {
        OwnedRef key = OwnedRef::steal(new_str(name));
        if (!key) return nullptr;
        OwnedRef item = OwnedRef::steal(wrap_expression(value));
        // PyDict_SetItem takes its own references, so key and item stay owned by their OwnedRefs.
        // A name seen twice keeps its last value.
        if (!item || PyDict_SetItem(dict.get(), key.get(), item.get()) < 0) return nullptr;
    }
    return dict.release();
}

}  // namespace

PyObject* expression_matches(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kMatches, args, nargs, kwnames);
        if (!bound) return nullptr;
        BorrowedExpression receiver(self);
        if (!receiver.held()) return nullptr;
        BorrowedPattern pattern((*bound)[0], "pattern");
        if (!pattern.held()) return nullptr;
        PatternBindings bindings;
        // A failed match gives None, while a match that binds no wildcard gives an empty dict, so
        // the two cases stay distinct.
        if (!match_pattern(*receiver, *pattern, bindings)) return Py_NewRef(Py_None);
        return bindings_dict(bindings);
    });
}

PyObject* expression_replace(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(kReplace, args, nargs, kwnames);
        if (!bound) return nullptr;
        BorrowedExpression receiver(self);
        if (!receiver.held()) return nullptr;
        BorrowedPattern pattern((*bound)[0], "pattern");
        if (!pattern.held()) return nullptr;
        BorrowedPattern replacement((*bound)[1], "replacement");
        if (!replacement.held()) return nullptr;
        // Replacement covers the whole tree. An UnboundWildcard alternative becomes a ValueError;
        // otherwise the Expression is moved out and wrapped.
        ReplacementResult result = replace_all(*receiver, *pattern, *replacement);
        if (auto* error = std::get_if<UnboundWildcard>(&result)) {
            // The name may hold any text, a NUL included.
            OwnedRef message = OwnedRef::steal(new_str(error->message()));
            // If new_str fails, no ValueError is set here and nullptr is returned as is.
            if (message) PyErr_SetObject(PyExc_ValueError, message.get());
            return nullptr;
        }
        return wrap_expression(std::get<Expression>(std::move(result)));
    });
}

}  // namespace zentrope::py
