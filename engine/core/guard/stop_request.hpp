#pragma once
// How a long computation learns that its caller wants it to stop.
//
// The engine never looks at Python; a computation that may run for a long
// time polls a StopRequest now and then (once per unit of its own work) and,
// when it answers true, stops and reports that it was stopped.  The Python
// edge fills it with a check for pending signals, so Ctrl-C gets through.
// An empty StopRequest never asks to stop.

#include <functional>

namespace zentrope {

using StopRequest = std::function<bool()>;

inline bool stop_requested(const StopRequest& request) { return request && request(); }

}  // namespace zentrope
