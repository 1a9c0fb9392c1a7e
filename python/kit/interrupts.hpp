#pragma once
// Long engine computations poll a StopRequest; from Python it asks whether a
// signal is pending.  PyErr_CheckSignals runs the Python handlers of pending
// signals (Ctrl-C raises KeyboardInterrupt); when one raises, the request
// answers true and the exception stays set for the entry point to return.

#include "core/guard/stop_request.hpp"
#include "kit/python.hpp"

namespace zentrope::py {

inline StopRequest pending_signal_request() {
    return [] { return PyErr_CheckSignals() != 0; };
}

// The one request every entry point installs for the engine's polls
// (`guarded` does it): a thread without the interpreter lock must not ask
// it, so work done with the lock released runs under a scope of its own.
inline const StopRequest* signal_check() {
    static const StopRequest check = pending_signal_request();
    return &check;
}

}  // namespace zentrope::py
