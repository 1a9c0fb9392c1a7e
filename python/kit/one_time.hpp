#pragma once
// Waiting for a process-wide table that the engine builds once, on first use.
//
// Until the table is built, asking for it may block: this thread builds it,
// or waits for the thread that does.  A thread must never block while it
// holds the interpreter lock, or the builder could be stuck waiting for the
// lock, so the lock is released for that wait and taken back afterwards.
// Once the table is built, nothing is released.  Without the lock, the
// build must not check for signals, so it runs without a stop request.

#include "core/guard/stop_request.hpp"
#include "kit/python.hpp"

namespace zentrope::py {

template <typename IsBuilt, typename Build>
void build_once_without_interpreter_lock(IsBuilt is_built, Build build) {
    if (is_built()) return;
    struct Reacquire {
        PyThreadState* state;
        ~Reacquire() { PyEval_RestoreThread(state); }
    } reacquire{PyEval_SaveThread()};
    StopRequestScope unstoppable(nullptr);
    build();
}

}  // namespace zentrope::py
