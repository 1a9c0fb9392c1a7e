#include "core/guard/big_number_memory.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>

#include "core/guard/memory_headroom.hpp"
#include "core/guard/refusal.hpp"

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
namespace {

[[noreturn]] void refuse_long_operation(const std::string& work, const std::string& bound) {
    throw Refused(work + " is refused: " + bound +
                  ", so that one step ends within about a second and Ctrl-C is not kept waiting");
}

}  // namespace

void ensure_room_slowly(double bits) {
    if (big_number_reserve_spent.load())
        throw Refused("big-number arithmetic needing about " + byte_text(bits / 8) +
                      " is refused: memory ran out inside an earlier big-number operation and is not free again yet");
    if (bits > kMaxBits)
        throw Refused("big-number arithmetic needing about " + byte_text(bits / 8) +
                      " is refused: GMP's numbers are bounded at " + byte_text(kMaxBits / 8));
    if (bits < kUnaskedBits) return;
    const auto room = static_cast<double>(memory_headroom());
    if (bits / 8 > room)
        throw Refused("big-number arithmetic needs about " + byte_text(bits / 8) +
                      " with its working space, more than the " + byte_text(room) +
                      " this process can still allocate");
}

void check_operands_slowly(double a_bits, double b_bits) {
    if (a_bits + b_bits > kMaxOperationBits || std::min(a_bits, b_bits) > kMaxSmallerOperandBits)
        refuse_long_operation("big-number arithmetic on numbers of " + count_text(a_bits) + " and " +
                                  count_text(b_bits) + " bits",
                              "one operation is bounded at " + count_text(kMaxOperationBits) + " bits in all and " +
                                  count_text(kMaxSmallerOperandBits) + " bits for the smaller number");
    ensure_room_slowly(kGmpWorkspaceFactor * (a_bits + b_bits));
}

void check_result_slowly(double bits) {
    if (bits > kMaxOperationBits)
        refuse_long_operation("a big number of " + count_text(bits) + " bits",
                              "one number is bounded at " + count_text(kMaxOperationBits) + " bits");
    ensure_room_slowly(kGmpWorkspaceFactor * bits);
}

void check_decimal_slowly(double digits) {
    if (digits > kMaxDecimalDigits)
        refuse_long_operation("the decimal text of a number of " + count_text(digits) + " digits",
                              "decimal text is bounded at " + count_text(kMaxDecimalDigits) + " digits");
    ensure_room_slowly(2 * kGmpWorkspaceFactor * 3.33 * digits);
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
