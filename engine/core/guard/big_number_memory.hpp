#pragma once
// Big numbers: the memory and the time one operation on them needs.
//
// GMP cannot fail an allocation: its allocation functions must return
// memory.  A null pointer would be written through, and an exception
// thrown through its C code would skip the freeing of its temporaries and
// could leave a number half-updated.  So the memory of a big-number
// operation is made sure of before GMP runs it: every operation whose
// result or working space may be large is preceded by one of the checks
// below, which throws Refused (a std::bad_alloc) from our own C++ code
// (MemoryError at the Python edge) when the operation would not fit in what
// the process can still allocate (memory_headroom), or when its estimated
// time is beyond any use.  Nothing has been changed at that point, so
// unwinding leaves every existing value intact.
//
// Nor can one GMP call be interrupted.  The operations of
// core/integer/stoppable_big_integers.hpp run a long call on a worker while
// the caller keeps polling for Ctrl-C; a call made in place, after the
// checks below, is also bounded by the time Ctrl-C may be kept waiting.
//
// Behind the checks stands a reserve.  GMP allocates through our functions
// (install_big_number_allocator): plain malloc, and when malloc fails
// anyway (an estimate fell short, or numbers below the size that asks the
// system added up) they give the reserve back to the system, retry, and
// record the failure.  GMP gets its memory and finishes its operation; the
// next check throws.  The Python edge arms the reserve again afterwards.
// See docs/big-numbers-and-memory.md.

#include <gmpxx.h>

#include <atomic>
#include <cstdint>

namespace zentrope {

// Makes GMP allocate through the functions described above and arms the
// reserve.  Call once, before the first big number is made.
void install_big_number_allocator();

// ---- Time ----

// The kinds of big-number work whose time is estimated from operand sizes.
enum class BigWork {
    Sum,          // sums, differences, comparisons, copies, shifts: linear
    Product,      // a product of the two operands
    Quotient,     // a quotient or remainder of the first operand by the second, also exact division
    Gcd,          // a greatest common divisor (also the one that reduces a fraction)
    Root,         // an integer square or higher root
    Power,        // a power, factorial or product tree: the result's bits are given
    DecimalText,  // writing decimal text
    DecimalRead,  // reading decimal text
    Any,          // not told: the dearest of sum, product, quotient and gcd
};

// Seconds on one core of an ordinary machine, upper estimates measured on
// random operands of `a_bits` and `b_bits` bits (for Power, DecimalText and
// DecimalRead: the result or the number, b_bits unused).
double estimated_seconds(BigWork work, double a_bits, double b_bits = 0);

// Work beyond any use: longer than a product of 2^36 bits (8 GiB, 20
// billion digits; about 4 minutes).  Refused at once, or (powers,
// factorials) left unevaluated.
double beyond_use_seconds();
// What one GMP call made in place may take: a product of 2^30 bits (about
// 3 s).  Longer calls go to the stoppable operations or are refused.
double longest_uninterrupted_seconds();
// Estimates below this are run in place by the stoppable operations too.
inline constexpr double kStoppableSeconds = 0.05;

// One operation as its estimates read it: the bits of its operands (for
// Power the bits of its result, for decimal text those of the number).
struct BigWorkSize {
    BigWork work;
    double a_bits;
    double b_bits = 0;
};

namespace detail {
// Set when an allocation inside GMP needed the reserve; cleared when the
// reserve is armed again.
extern std::atomic<bool> big_number_reserve_spent;
void ensure_room_slowly(double bits);
// Throws Refused when the operation does not fit in what the process can
// still allocate or takes longer than any use, or, made `in_place` (one
// GMP call Ctrl-C must wait for), longer than
// longest_uninterrupted_seconds(); else returns its estimated seconds.
double check_work_slowly(const BigWorkSize& size, bool in_place);
// Throws the Refused of an operation abandoned when `bytes` could not be
// allocated inside it (abandonable_gmp_call.hpp).
[[noreturn]] void refuse_after_running_out(const BigWorkSize& size, double bytes);
void rearm_big_number_reserve();
}  // namespace detail

// GMP's working space for one operation, as a multiple of the size of its
// operands and result (measured: a product takes about 4 times its
// result, a quotient or gcd about 6 times its operands, reading or writing
// decimal text about 9 times the number).
inline constexpr double kGmpWorkspaceFactor = 5;

// Operations on numbers below this many bits (working space included) do
// not ask the system: the reserve covers them, and none of them is long
// (a gcd of numbers of 2^19 bits takes a few hundredths of a second).
inline constexpr double kUnaskedBits = 8.0 * (std::uint64_t{4} << 20);

// Throws Refused (a std::bad_alloc) unless new numbers of `bits` bits in
// all, working space included, fit in what the process can still allocate,
// or when the reserve has been spent since the Python edge last armed it.
inline void ensure_room_for_bits(double bits) {
    if (bits < kUnaskedBits && !detail::big_number_reserve_spent.load(std::memory_order_relaxed)) return;
    detail::ensure_room_slowly(bits);
}

inline double bits_of(const mpz_class& v) { return static_cast<double>(mpz_size(v.get_mpz_t())) * GMP_NUMB_BITS; }
inline double bits_of(const mpq_class& v) { return bits_of(v.get_num()) + bits_of(v.get_den()); }

// Before one GMP call made in place on a and b whose result is no larger
// than both together: a sum, difference, product, quotient, remainder or
// gcd of integers or rationals (whose sums and products are cross products
// of their parts).  Refuses what does not fit in memory, what takes longer
// than any use, and what keeps Ctrl-C waiting longer than
// longest_uninterrupted_seconds(); `work` names the operation where the
// caller knows it (a product may be far larger than a gcd).
template <typename A, typename B>
void ensure_room_for(const A& a, const B& b, BigWork work = BigWork::Any) {
    const double a_bits = bits_of(a), b_bits = bits_of(b);
    if (kGmpWorkspaceFactor * (a_bits + b_bits) < kUnaskedBits &&
        !detail::big_number_reserve_spent.load(std::memory_order_relaxed))
        return;
    detail::check_work_slowly({work, a_bits, b_bits}, true);
}

// Whether a result of `bits` bits made by `work` is within reach: it fits,
// with its working space, in what the process can still allocate, and
// neither making it nor writing its decimal text takes longer than any use
// (about 4.5·10^9 bits, 1.4 billion digits).  For sizes predicted before any
// work is done (powers, factorials), so that a result out of reach stays
// unevaluated at once.
bool result_within_reach(double bits, BigWork work = BigWork::Power);

// Whether numbers of `bits` bits in all (working space included) could be
// made at all: within what one GMP number can hold and what the process can
// still allocate.
bool room_for_bits(double bits);

// A copy of a number that may be big, its memory asked for first where the
// reserve would not cover it (Refused when it is not there).  Memory may
// have been taken since the number was made (a big result comes back from
// the worker while the program fills memory): a copy made unasked would
// then need more than the reserve holds, which ends the process.  A value
// the caller gives up is moved instead.
template <typename BigNumber>
BigNumber checked_copy(const BigNumber& value) {
    ensure_room_for_bits(bits_of(value));
    return value;
}

// One GMP call made in place whose result has about `result_bits` bits,
// from smaller operands: a shift, a copy, a small power.
inline void ensure_room_for_result(double result_bits) {
    if (kGmpWorkspaceFactor * result_bits < kUnaskedBits &&
        !detail::big_number_reserve_spent.load(std::memory_order_relaxed))
        return;
    detail::check_work_slowly({BigWork::Power, result_bits}, true);
}

// Called by the Python edge before each call: after the reserve was spent,
// arms it again (when the memory is there), so that big-number work can
// resume.  Until then every check throws.
inline void rearm_big_number_reserve() {
    if (detail::big_number_reserve_spent.load(std::memory_order_relaxed)) detail::rearm_big_number_reserve();
}

}  // namespace zentrope
