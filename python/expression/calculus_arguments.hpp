#pragma once
// What the calculus methods of PyExpression share: binding the arguments
// around the borrowed receiver, and the variable names they take.

#include <optional>
#include <vector>

#include "expression/py_expression.hpp"
#include "kit/arguments.hpp"

namespace zentrope::py {

// A variable name: a str whose exact text names a scalar symbol (neither
// parsed nor trimmed).
std::optional<Symbol> variable_argument(PyObject* value, const char* parameter);
// Any sequence but a str, every item a variable name.
std::optional<std::vector<Symbol>> variable_list_argument(PyObject* value, const char* parameter);

// Binds the arguments, borrows the receiver shared and runs
// body(receiver's expression, bound arguments) at the guarded edge; the
// body converts the arguments in signature order.
template <std::size_t N, typename Body>
PyObject* with_receiver_and_arguments(const Parameters<N>& parameters, PyObject* self, PyObject* const* args,
                                      Py_ssize_t nargs, PyObject* kwnames, Body&& body) {
    return guarded([&]() -> PyObject* {
        auto bound = bind_arguments(parameters, args, nargs, kwnames);
        if (!bound) return nullptr;
        BorrowedExpression receiver(self);
        if (!receiver.held()) return nullptr;
        return body(*receiver, *bound);
    });
}

}  // namespace zentrope::py
