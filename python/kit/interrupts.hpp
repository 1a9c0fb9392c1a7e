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

}  // namespace zentrope::py
