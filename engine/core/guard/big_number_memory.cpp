#include "core/guard/big_number_memory.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>

#include "core/guard/abandonable_gmp_call.hpp"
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
// A call that can be abandoned (abandonable_gmp_call.hpp) has its blocks
// noted instead, and is abandoned when one cannot be had: it never touches
// the reserve, which is the calling thread's.
void* gmp_allocate(std::size_t size) {
    void* block = std::malloc(size);
    if (detail::in_abandonable_call()) return detail::noted_block(block, size, 0);
    if (block) return block;
    return allocate_after_failure([&] { return std::malloc(size); });
}

void* watched_reallocate(void* block, std::size_t size) {
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    return detail::noted_block(std::realloc(block, size), size, address);
}

void* gmp_reallocate(void* block, std::size_t, std::size_t size) {
    if (detail::in_abandonable_call()) return watched_reallocate(block, size);
    // A failed realloc leaves the old block as it was, so it can be retried.
    if (void* moved = std::realloc(block, size)) return moved;
    return allocate_after_failure([&] { return std::realloc(block, size); });
}

void gmp_free(void* block, std::size_t) {
    if (detail::in_abandonable_call()) detail::forget_block(block);
    std::free(block);
}

}  // namespace

void install_big_number_allocator() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        mp_set_memory_functions(gmp_allocate, gmp_reallocate, gmp_free);
        arm_reserve();
    });
}

namespace {

double n_log_n(double n) { return n * std::log2(std::max(n, 1024.0)); }
double n_log2_n(double n) { return n_log_n(n) * std::log2(std::max(n, 1024.0)); }

// Seconds per n·log2(n) (or n·log2(n)^2) bits, measured on random operands
// of 2^22 to 2^26 bits (the larger sizes cost a little more per bit).
constexpr double kSumSecondsPerBit = 1e-10;  // page faults of the fresh result included
constexpr double kProductSeconds = 1.2e-10;
constexpr double kQuotientSeconds = 4.5e-10;
constexpr double kRootSeconds = 3.5e-10;
constexpr double kPowerSeconds = 3.3e-10;  // a product tree (factorial) costs twice a power
constexpr double kGcdSeconds = 2.6e-10;    // per n·log2(n)^2 of the smaller operand
constexpr double kDecimalTextSeconds = 6.5e-11;
constexpr double kDecimalReadSeconds = 2.7e-11;

std::string time_text(double seconds) {
    char text[64];
    if (seconds < 90)
        std::snprintf(text, sizeof text, "%.0f s", std::max(seconds, 1.0));
    else if (seconds < 5400)
        std::snprintf(text, sizeof text, "%.0f minutes", seconds / 60);
    else if (seconds < 48 * 3600.0)
        std::snprintf(text, sizeof text, "%.0f hours", seconds / 3600);
    else
        std::snprintf(text, sizeof text, "%.0f days", seconds / 86400);
    return text;
}

std::string work_text(const BigWorkSize& size) {
    const auto [work, a_bits, b_bits] = size;
    const std::string sizes = count_text(a_bits) + " and " + count_text(b_bits) + " bits";
    switch (work) {
        case BigWork::Sum: return "a sum of numbers of " + sizes;
        case BigWork::Product: return "a product of numbers of " + sizes;
        case BigWork::Quotient: return "a quotient of numbers of " + sizes;
        case BigWork::Gcd: return "a gcd of numbers of " + sizes;
        case BigWork::Root: return "a root of a number of " + count_text(a_bits) + " bits";
        case BigWork::Power: return "a big number of " + count_text(a_bits) + " bits";
        case BigWork::DecimalText:
        case BigWork::DecimalRead:
            return "the decimal text of a number of " + count_text(std::ceil(a_bits * 0.30103)) + " digits";
        case BigWork::Any: return "big-number arithmetic on numbers of " + sizes;
    }
    return "big-number arithmetic";
}

// Refuses work estimated beyond any use, and, for a call made in place,
// work that would keep Ctrl-C waiting too long; returns the estimate.
double checked_time(const BigWorkSize& size, bool in_place) {
    const double seconds = estimated_seconds(size.work, size.a_bits, size.b_bits);
    if (seconds > beyond_use_seconds())
        throw Refused(work_text(size) + " is refused: it would take about " + time_text(seconds) +
                      ", beyond any use of one operation (the bound is " + time_text(beyond_use_seconds()) + ")");
    if (in_place && seconds > longest_uninterrupted_seconds())
        throw Refused(work_text(size) + " is refused here: it would take about " + time_text(seconds) +
                      " in one step that Ctrl-C cannot stop (the bound is " +
                      time_text(longest_uninterrupted_seconds()) + ")");
    return seconds;
}

// The bits of the numbers an operation holds at its peak, working space
// included.  Decimal text needs twice the space of an operation on the
// number (measured about 9 times the number).
double working_bits(const BigWorkSize& size) {
    const bool decimal = size.work == BigWork::DecimalText || size.work == BigWork::DecimalRead;
    return (decimal ? 2 : 1) * kGmpWorkspaceFactor * (size.a_bits + size.b_bits);
}

}  // namespace

double estimated_seconds(BigWork work, double a_bits, double b_bits) {
    const double total = a_bits + b_bits;
    switch (work) {
        case BigWork::Sum: return kSumSecondsPerBit * total;
        case BigWork::Product: return kProductSeconds * n_log_n(total);
        case BigWork::Quotient: return kQuotientSeconds * n_log_n(total);
        case BigWork::Root: return kRootSeconds * n_log_n(a_bits);
        case BigWork::Power: return kPowerSeconds * n_log_n(a_bits);
        case BigWork::Gcd:
        case BigWork::Any:
            // The first division brings the larger operand down to the
            // smaller; the rest is a gcd of numbers of the smaller size.
            return kQuotientSeconds * n_log_n(total) + kGcdSeconds * n_log2_n(std::min(a_bits, b_bits));
        case BigWork::DecimalText: return kDecimalTextSeconds * n_log2_n(a_bits);
        case BigWork::DecimalRead: return kDecimalReadSeconds * n_log2_n(a_bits);
    }
    return 0;
}

double beyond_use_seconds() {
    static const double seconds = estimated_seconds(BigWork::Product, double(std::uint64_t{1} << 36));
    return seconds;
}

double longest_uninterrupted_seconds() {
    static const double seconds = estimated_seconds(BigWork::Product, double(std::uint64_t{1} << 30));
    return seconds;
}

namespace detail {

void ensure_room_slowly(double bits) {
    if (big_number_reserve_spent.load())
        throw Refused("big-number arithmetic needing about " + byte_text(bits / 8) +
                      " is refused: memory ran out inside an earlier big-number operation and is not free again yet");
    if (bits > kMaxBits)
        throw Refused("big-number arithmetic needing about " + byte_text(bits / 8) +
                      " is refused: GMP's numbers are bounded at " + byte_text(kMaxBits / 8));
    if (bits < kUnaskedBits) return;
    const auto room = static_cast<double>(memory_headroom_for_block(bits / 8));
    if (bits / 8 > room) {
        auto [need_text, room_text] = byte_texts_apart(bits / 8, room);
        throw Refused("big-number arithmetic needs about " + need_text + " with its working space, more than the " +
                      room_text + " this process can still allocate");
    }
}

double check_work_slowly(const BigWorkSize& size, bool in_place) {
    const double seconds = checked_time(size, in_place);
    ensure_room_slowly(working_bits(size));
    return seconds;
}

void refuse_after_running_out(const BigWorkSize& size, double bytes) {
    throw Refused(work_text(size) + " ran out of memory: " + byte_text(bytes) +
                  " more could not be allocated inside it (it was estimated at about " +
                  byte_text(working_bits(size) / 8) + " with its working space)");
}

void rearm_big_number_reserve() {
    if (arm_reserve()) big_number_reserve_spent.store(false);
}

}  // namespace detail

bool room_for_bits(double bits) {
    if (bits > kMaxBits) return false;
    return bits < kUnaskedBits || bits / 8 <= static_cast<double>(memory_headroom_for_block(bits / 8));
}

bool result_within_reach(double bits, BigWork work) {
    // A number is of use only as far as it can be written out too: its
    // decimal text costs more than most ways of making it.
    return estimated_seconds(work, bits) <= beyond_use_seconds() &&
           estimated_seconds(BigWork::DecimalText, bits) <= beyond_use_seconds() &&
           room_for_bits(kGmpWorkspaceFactor * bits);
}

}  // namespace zentrope
