#pragma once
// The one place where failures of engine code become Python exceptions.
//
// Expected failures of the engine are values, turned into exceptions by the
// caller.  What remains are C++ exceptions that may strike anywhere: running
// out of memory, running out of stack on a deep tree (DepthLimitExceeded) and
// any other exception an engine routine lets escape.  Every entry point runs
// its body through `guarded`, so none of them ever crosses into the
// interpreter, which would end the process.

#include <string_view>
#include <utility>

#include "core/guard/big_number_memory.hpp"
#include "kit/interrupts.hpp"
#include "kit/python.hpp"

namespace zentrope::py {

// Sets the Python exception for the C++ exception being handled:
// std::bad_alloc -> MemoryError (after unwinding, so the memory reserve of
// big numbers is armed again; a Refused gives its message, which names the
// work refused, its size and the bound), DepthLimitExceeded -> RecursionError,
// StopRequested -> the exception the signal check raised (KeyboardInterrupt
// for Ctrl-C), anything else -> RuntimeError with its message.  Call only
// from a catch.
void set_error_from_current_exception() noexcept;

// Raises `type` with exactly `message` (UTF-8, NUL bytes included).
void set_error(PyObject* type, std::string_view message) noexcept;

// Runs `body`; when it throws, sets the matching Python exception and
// returns `on_failure` instead.  While it runs, the engine's polls check for
// pending signals, so Ctrl-C stops any computation the body starts; and
// big-number work resumes here after a call that spent the memory reserve.
template <typename Result, typename Body>
Result guarded(Result on_failure, Body&& body) noexcept {
    StopRequestScope stop_on_signal(signal_check());
    try {
        rearm_big_number_reserve();
        return std::forward<Body>(body)();
    } catch (...) {
        set_error_from_current_exception();
        return on_failure;
    }
}

// The common case: an entry point returning a new reference or nullptr.
template <typename Body>
PyObject* guarded(Body&& body) noexcept {
    return guarded(static_cast<PyObject*>(nullptr), std::forward<Body>(body));
}

}  // namespace zentrope::py
