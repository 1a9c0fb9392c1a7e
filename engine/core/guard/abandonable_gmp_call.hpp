#pragma once
// One GMP call that gives up, instead of ending the process, when memory
// runs out inside it.
//
// GMP cannot fail an allocation (big_number_memory.hpp): on the calling
// thread the checks before an operation and the reserve behind it make
// sure it never has to.  A long call on the big-number worker
// (core/integer/stoppable_big_integers.hpp) cannot count on either: once
// its caller is stopped it runs on alone, while the program goes on and
// may take every byte the call was counting on.  So a call run through
// run_abandonably() is watched by GMP's allocation functions on its
// thread: every block allocated for it is noted, and when malloc fails
// for it, control jumps out of GMP back to run_abandonably(), which frees
// every block still noted and reports the size that could not be had.
//
// The jump crosses only GMP's C frames, which hold nothing but the blocks
// noted, and the call's own frames, which must hold nothing that needs
// destroying: `call` runs GMP functions on raw pointers and numbers made
// before it, and no C++ object with a destructor lives in its frames.
// Numbers the call writes must hold no block when it starts (a default
// mpz_class does not), so that every block they end with is one it made;
// after an abandoned call those blocks are freed and the numbers must be
// set up afresh (mpz_init) before anything reads or frees them.
//
// What the jump relies on of GMP:
// - GMP 6.2 or later (the build checks it), where mpz_init allocates
//   nothing: a number made before the call holds no block of it, and one
//   set up afresh after the jump allocates nothing either;
// - GMP's temporary allocation reentrant, its configure's default
//   (--enable-alloca=reentrant): its temporaries live on the stack or in
//   blocks of the allocation functions, which the watch notes and the jump
//   frees, and no state of a call outlives it (the "notreentrant" build
//   keeps them on a global stack that a jump would leave half used).

#include <cstddef>
#include <cstdint>

namespace zentrope {

// Runs call(context); 0 when it ran to its end, else the bytes of the
// allocation that failed inside it, every block it had allocated freed.
// Not nested: `call` does not run another abandonable call.
std::size_t run_abandonably(void (*call)(void*), void* context) noexcept;

namespace detail {

// Whether this thread runs an abandonable call: read by GMP's allocation
// functions (big_number_memory.cpp) on every allocation of every thread.
// Initial-exec, like the stop polling state: read with one instruction,
// also from the dynamically loaded module.
[[gnu::tls_model("initial-exec")]] extern constinit thread_local bool in_watched_call;
inline bool in_abandonable_call() noexcept { return in_watched_call; }
// For GMP's allocation functions, on the thread that allocates.
// `block` (from malloc or realloc, or null when they failed) for `bytes`
// of the watched call: noted and returned, or, when null or when it
// cannot be noted, the call is abandoned.  `replaced` is the address of
// the block a realloc moved (0 for malloc), noted no longer.
void* noted_block(void* block, std::size_t bytes, std::uintptr_t replaced) noexcept;
// A block the watched call frees.
void forget_block(void* block) noexcept;

}  // namespace detail

}  // namespace zentrope
