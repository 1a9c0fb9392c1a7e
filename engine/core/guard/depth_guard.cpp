#include "core/guard/depth_guard.hpp"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

namespace zentrope {
namespace {

constexpr std::uintptr_t KiB = 1024;

// The reserve kept free below the floor must hold everything that runs below
// the last check of a walk: the frames down to the next check, leaf work and
// the unwinding of DepthLimitExceeded.  The largest item is GMP, which keeps
// its temporaries on the stack: an operation on numbers of 10^4 to 10^7
// digits takes 30 to 90 KiB (bench/stack_bench measures it).  A quarter of
// the stack, but at least 32 KiB and at most 128 KiB, covers that on stacks
// of 512 KiB and more, and leaves small stacks most of their room.
constexpr std::uintptr_t kMinReserve = 32 * KiB;
constexpr std::uintptr_t kMaxReserve = 128 * KiB;

// A stack that grows on demand (the main thread's) cannot grow within this
// distance of the mapping below it (Linux keeps a guard gap there).
constexpr std::uintptr_t kGrowthGap = 1024 * KiB;

// When the bounds cannot be read, the walk may use this much below the
// frame of first use: the smallest default thread stack in common use.
constexpr std::uintptr_t kUnknownStackBytes = 128 * KiB;

struct StackRange {
    std::uintptr_t low;   // lowest usable address (above any guard page)
    std::uintptr_t high;  // one past the highest
};

std::optional<StackRange> thread_stack_range() {
#if defined(__APPLE__)
    pthread_t self = pthread_self();
    auto high = reinterpret_cast<std::uintptr_t>(pthread_get_stackaddr_np(self));
    std::uintptr_t size = pthread_get_stacksize_np(self);
    if (high == 0 || size == 0 || size > high) return std::nullopt;
    return StackRange{high - size, high};
#else
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return std::nullopt;
    void* base = nullptr;
    std::size_t size = 0;
    const int rc = pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
    if (rc != 0 || base == nullptr || size == 0) return std::nullopt;
    auto low = reinterpret_cast<std::uintptr_t>(base);
    StackRange range{low, low + size};
#if defined(__linux__)
    // The main thread's stack is reported up to the next mapping below it,
    // which it can never reach.
    if (getpid() == gettid() && size > 2 * kGrowthGap) range.low += kGrowthGap;
#endif
    return range;
#endif
}

std::uintptr_t reserve_for(std::uintptr_t stack_bytes) {
    return std::clamp(stack_bytes / 4, kMinReserve, kMaxReserve);
}

std::uintptr_t compute_stack_floor() {
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    std::optional<StackRange> range = thread_stack_range();
    // A frame outside the reported range runs on a stack the thread library
    // does not know (a user-space fiber); treat it as one of unknown size.
    if (!range || here <= range->low || here > range->high) {
        const std::uintptr_t top = here;
        range = StackRange{top > kUnknownStackBytes ? top - kUnknownStackBytes : 0, top};
    }
    return range->low + reserve_for(range->high - range->low);
}

}  // namespace

namespace detail {

[[gnu::tls_model("initial-exec")]] constinit thread_local std::uintptr_t known_stack_floor = 0;

std::uintptr_t first_stack_floor() {
    known_stack_floor = compute_stack_floor();
    return known_stack_floor;
}

void throw_depth_limit() { throw DepthLimitExceeded(); }

}  // namespace detail
}  // namespace zentrope
