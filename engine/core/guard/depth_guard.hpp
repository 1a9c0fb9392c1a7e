#pragma once
// One guard for every recursive walk over an expression tree.  Trees can be
// arbitrarily deep (the parser builds them without recursing), so a walk that
// recurses checks the remaining stack before each level and stops with
// DepthLimitExceeded instead of overflowing.  The Python layer raises
// RecursionError for it.  See docs/deep-trees.md.

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace zentrope {

class DepthLimitExceeded : public std::runtime_error {
public:
    DepthLimitExceeded() : std::runtime_error("Expression is nested too deeply to process") {}
};

namespace detail {
// Lowest stack address this thread may recurse down to (computed once per thread).
std::uintptr_t stack_floor();
[[noreturn]] void throw_depth_limit();
}  // namespace detail

// Throws DepthLimitExceeded when less than the reserved headroom is left on
// this thread's stack.  Cheap: one comparison against a per-thread value.
inline void check_stack_depth() {
    // The frame address is always on the real stack, also under sanitizers
    // that move locals to a fake stack.
    if (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < detail::stack_floor())
        detail::throw_depth_limit();
}

}  // namespace zentrope
