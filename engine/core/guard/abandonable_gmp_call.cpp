#include "core/guard/abandonable_gmp_call.hpp"

#include <setjmp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace zentrope {
namespace {

// The blocks one call has allocated and not yet freed: a dozen or so at
// any time (measured on factorials, powers, gcds and decimal text of
// millions of digits), so a list searched from its end serves.  Its own
// memory comes from malloc too, and failing to grow it abandons the call
// like any other allocation that fails.
struct Watch {
    sigjmp_buf jump{};
    void** blocks = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;
    std::size_t failed_bytes = 0;
};

// Static, not a local of run_abandonably(): what the call changes in it
// must still be there after the jump back.
constinit thread_local Watch watch_of_thread;

[[noreturn]] void abandon(Watch& watch, std::size_t bytes) {
    watch.failed_bytes = std::max<std::size_t>(bytes, 1);
    siglongjmp(watch.jump, 1);
}

bool note(Watch& watch, void* block) {
    if (watch.count == watch.capacity) {
        const std::size_t capacity = std::max<std::size_t>(64, 2 * watch.capacity);
        void* grown = std::realloc(watch.blocks, capacity * sizeof(void*));
        if (!grown) return false;
        watch.blocks = static_cast<void**>(grown);
        watch.capacity = capacity;
    }
    watch.blocks[watch.count++] = block;
    return true;
}

void forget(Watch& watch, std::uintptr_t address) {
    for (std::size_t i = watch.count; i-- > 0;) {
        if (reinterpret_cast<std::uintptr_t>(watch.blocks[i]) == address) {
            watch.blocks[i] = watch.blocks[--watch.count];
            return;
        }
    }
}

}  // namespace

std::size_t run_abandonably(void (*call)(void*), void* context) noexcept {
    Watch& watch = watch_of_thread;
    detail::in_watched_call = true;
    if (sigsetjmp(watch.jump, 0) == 0) {
        call(context);
    } else {
        for (std::size_t i = 0; i < watch.count; ++i) std::free(watch.blocks[i]);
    }
    detail::in_watched_call = false;
    std::free(watch.blocks);
    const std::size_t failed_bytes = watch.failed_bytes;
    watch = Watch();
    return failed_bytes;
}

namespace detail {

[[gnu::tls_model("initial-exec")]] constinit thread_local bool in_watched_call = false;

void* noted_block(void* block, std::size_t bytes, std::uintptr_t replaced) noexcept {
    Watch& watch = watch_of_thread;
    if (!block) abandon(watch, bytes);  // a failed realloc left the block it had as it was, noted
    if (replaced) forget(watch, replaced);
    if (!note(watch, block)) {
        std::free(block);
        abandon(watch, bytes);
    }
    return block;
}

void forget_block(void* block) noexcept { forget(watch_of_thread, reinterpret_cast<std::uintptr_t>(block)); }

}  // namespace detail
}  // namespace zentrope
