#pragma once
// Letting go of the interpreter lock while this thread waits on something
// that never needs Python: a lock another thread holds during a one-time
// build.  Other Python threads run meanwhile.

#include "kit/python.hpp"

namespace zentrope::py {

// Releases the interpreter lock for its lifetime and takes it back when it
// ends, also when an exception passes.
class InterpreterLockReleased {
public:
    InterpreterLockReleased() noexcept : thread_(PyEval_SaveThread()) {}
    ~InterpreterLockReleased() { PyEval_RestoreThread(thread_); }
    InterpreterLockReleased(const InterpreterLockReleased&) = delete;
    InterpreterLockReleased& operator=(const InterpreterLockReleased&) = delete;

private:
    PyThreadState* thread_;
};

// Makes sure a process-wide table built once on first use is ready: when
// `is_ready` says it is not, runs `prepare` (which builds it, or waits for
// the thread building it) with the interpreter lock released.  `prepare` must
// not touch Python.
template <typename IsReady, typename Prepare>
void prepare_without_interpreter_lock(IsReady&& is_ready, Prepare&& prepare) {
    if (is_ready()) return;
    InterpreterLockReleased released;
    prepare();
}

}  // namespace zentrope::py
