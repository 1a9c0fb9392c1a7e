#pragma once
// The calling conventions shared by PolyZp's methods: the receiver alone,
// or the receiver with one unsigned 64-bit argument.  Each runs inside the
// guarded edge, borrows the receiver shared and hands its payload to `body`,
// which returns the result object (or nullptr with an exception set).

#include <optional>

#include "kit/arguments.hpp"
#include "kit/errors.hpp"
#include "polyzp/py_polyzp.hpp"

namespace zentrope::py {

template <typename Body>
PyObject* on_receiver(PyObject* self, Body&& body) {
    return guarded([&]() -> PyObject* {
        BorrowedPoly poly(self);
        if (!poly.held()) return nullptr;
        return body(*poly);
    });
}

template <typename Body>
PyObject* on_receiver_with_integer(const Parameters<1>& parameters, PyObject* self, PyObject* const* args,
                                   Py_ssize_t nargs, PyObject* kwnames, Body&& body) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(parameters, args, nargs, kwnames);
        if (!bound) return nullptr;
        std::optional<std::uint64_t> value = uint64_argument((*bound)[0], parameters.names[0]);
        if (!value) return nullptr;
        BorrowedPoly poly(self);
        if (!poly.held()) return nullptr;
        return body(*poly, *value);
    });
}

}  // namespace zentrope::py
