#pragma once
// One guard for every recursive walk over an expression tree.  Trees can be
// arbitrarily deep (the parser builds them without recursing), so a walk that
// recurses checks the remaining stack before each level and stops with
// DepthLimitExceeded instead of overflowing.  The Python layer raises
// RecursionError for it.  The guard reads the real bounds of whichever thread
// it runs on, so it holds on small thread stacks too.  See docs/deep-trees.md.

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "core/guard/stop_request.hpp"

namespace zentrope {

class DepthLimitExceeded : public std::runtime_error {
public:
    DepthLimitExceeded() : std::runtime_error("Expression is nested too deeply to process") {}
};

namespace detail {
// Lowest stack address this thread may recurse down to: the low end of its
// stack plus a reserve for the work below the last check (computed once per
// thread, on its first check).  Initial-exec, like the stop polling state:
// read with one instruction, also from the dynamically loaded module.
[[gnu::tls_model("initial-exec")]] extern constinit thread_local std::uintptr_t known_stack_floor;
std::uintptr_t first_stack_floor();
inline std::uintptr_t stack_floor() { return known_stack_floor ? known_stack_floor : first_stack_floor(); }
[[noreturn]] void throw_depth_limit();
}  // namespace detail

// Call once at the top of each recursive step.  Throws DepthLimitExceeded when
// the frame has reached the floor.  Cheap: one comparison against a
// per-thread value.  Each step is also a unit of work that polls the
// thread's stop request, so every guarded walk stops on request.
inline void check_stack_depth() {
    // The frame address is always on the real stack, also under sanitizers
    // that move locals to a fake stack.
    if (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < detail::stack_floor())
        detail::throw_depth_limit();
    // After the depth test: the request may run the caller's code (a Python
    // signal handler), which needs the reserve below the floor.
    poll_stop_request();
}

}  // namespace zentrope
