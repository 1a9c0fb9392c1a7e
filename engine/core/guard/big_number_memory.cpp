#include "core/guard/big_number_memory.hpp"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

#include "core/guard/memory_headroom.hpp"

namespace zentrope {

namespace detail {
std::atomic<bool> big_number_reserve_spent{false};
}  // namespace detail

namespace {

// Large enough for any one operation on numbers below kUnaskedBits, with
// room to spare for the few steps until the next check.
constexpr std::size_t kReserveBytes = std::size_t{32} << 20;

// GMP keeps sizes in ints of limbs; one operation's numbers stay far below.
constexpr double kMaxBits = double(std::uint64_t{1} << 38);

// Mapped but never touched: it costs address space and commit charge (what
// RLIMIT_AS, RLIMIT_DATA and strict overcommit count), not physical memory.
std::atomic<void*> reserve{nullptr};

bool arm_reserve() {
    if (reserve.load()) return true;
    void* block = ::mmap(nullptr, kReserveBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return false;
    void* none = nullptr;
    if (!reserve.compare_exchange_strong(none, block)) ::munmap(block, kReserveBytes);
    return true;
}

void give_back_reserve() {
    if (void* block = reserve.exchange(nullptr)) ::munmap(block, kReserveBytes);
}

// The one end we cannot avoid: GMP needs memory that neither malloc nor the
// reserve can give.  The checks before each large operation keep this out
// of reach; should it happen anyway, say why before the process ends.
[[noreturn]] void out_of_memory_inside_gmp() {
    std::fputs("zentrope: out of memory inside big-number arithmetic, its reserve spent\n", stderr);
    std::abort();
}

// malloc failed: record it, give the reserve back to the system, retry.
template <typename Allocate>
void* allocate_after_failure(Allocate allocate) {
    detail::big_number_reserve_spent.store(true);
    give_back_reserve();
    if (void* block = allocate()) return block;
    out_of_memory_inside_gmp();
}

// GMP's allocation functions.  Plain malloc, realloc and free, as GMP's own
// are, so a block allocated before installation is freed correctly after it.
void* gmp_allocate(std::size_t size) {
    if (void* block = std::malloc(size)) return block;
    return allocate_after_failure([&] { return std::malloc(size); });
}

void* gmp_reallocate(void* block, std::size_t, std::size_t size) {
    // A failed realloc leaves the old block as it was, so it can be retried.
    if (void* moved = std::realloc(block, size)) return moved;
    return allocate_after_failure([&] { return std::realloc(block, size); });
}

void gmp_free(void* block, std::size_t) { std::free(block); }

}  // namespace

void install_big_number_allocator() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        mp_set_memory_functions(gmp_allocate, gmp_reallocate, gmp_free);
        arm_reserve();
    });
}

namespace detail {

void ensure_room_slowly(double bits) {
    if (big_number_reserve_spent.load() || bits > kMaxBits) throw std::bad_alloc();
    if (bits >= kUnaskedBits && bits / 8 > static_cast<double>(memory_headroom())) throw std::bad_alloc();
}

void rearm_big_number_reserve() {
    if (arm_reserve()) big_number_reserve_spent.store(false);
}

}  // namespace detail

bool room_for_bits(double bits) {
    if (bits > kMaxBits) return false;
    return bits < kUnaskedBits || bits / 8 <= static_cast<double>(memory_headroom());
}

}  // namespace zentrope
