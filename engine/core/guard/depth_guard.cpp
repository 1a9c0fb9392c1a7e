#include "core/guard/depth_guard.hpp"

#include <pthread.h>

namespace zentrope {
namespace {

// Headroom kept free below the guard: enough for the deepest non-recursive
// work a walk does between two checks, and for unwinding.
constexpr std::uintptr_t kReservedBytes = 256 * 1024;
// When the stack bounds cannot be read, assume this much is usable below the
// point of first use (the smallest default thread stack in common use).
constexpr std::uintptr_t kFallbackStackBytes = 1024 * 1024;

std::uintptr_t compute_stack_floor() {
    auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* base = nullptr;
        std::size_t size = 0;
        int rc = pthread_attr_getstack(&attr, &base, &size);
        pthread_attr_destroy(&attr);
        if (rc == 0 && base != nullptr && size > kReservedBytes) {
            auto low = reinterpret_cast<std::uintptr_t>(base);
            if (low < here && here - low > kReservedBytes) return low + kReservedBytes;
        }
    }
    return here > kFallbackStackBytes ? here - kFallbackStackBytes + kReservedBytes : 0;
}

}  // namespace

namespace detail {

std::uintptr_t stack_floor() {
    thread_local std::uintptr_t floor = compute_stack_floor();
    return floor;
}

void throw_depth_limit() { throw DepthLimitExceeded(); }

}  // namespace detail
}  // namespace zentrope
