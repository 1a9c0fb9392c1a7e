#pragma once
// Big numbers and the memory they need.
//
// GMP cannot fail an allocation: its allocation functions must return
// memory.  A null pointer would be written through, and an exception
// thrown through its C code would skip the freeing of its temporaries and
// could leave a number half-updated.  So the memory of a big-number
// operation is made sure of before GMP runs it: every operation whose
// result or working space may be large is preceded by one of the checks
// below, which throws Refused (a std::bad_alloc) from our own C++ code
// (MemoryError at the Python edge) when the operation would not fit in what
// the process can still allocate (memory_headroom), or would take longer
// than one step may (the caps on one operation below).  Nothing has been
// changed at that point, so unwinding leaves every existing value intact.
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

namespace detail {
// Set when an allocation inside GMP needed the reserve; cleared when the
// reserve is armed again.
extern std::atomic<bool> big_number_reserve_spent;
void ensure_room_slowly(double bits);
void check_operands_slowly(double a_bits, double b_bits);
void check_result_slowly(double bits);
void check_decimal_slowly(double digits);
void rearm_big_number_reserve();
}  // namespace detail

// GMP's working space for one operation, as a multiple of the size of its
// operands and result (measured: a product takes about 4 times its
// result, a quotient or gcd about 6 times its operands, reading or writing
// decimal text about 9 times the number).
inline constexpr double kGmpWorkspaceFactor = 5;

// Operations on numbers below this many bits (working space included) do
// not ask the system: the reserve covers them.
inline constexpr double kUnaskedBits = 8.0 * (std::uint64_t{4} << 20);

// One GMP call cannot be interrupted: Ctrl-C is seen at the next poll after
// it.  So one operation is kept to about a second of work (measured on a
// loaded 8-core machine) and larger ones are refused before they start:
// - two numbers together, or one result, at most kMaxOperationBits (8 MiB,
//   about 20 million digits): a product takes 0.2 s, a quotient or square
//   root up to 1 s;
// - the smaller of two numbers at most kMaxSmallerOperandBits (1 MiB,
//   about 2.5 million digits): a gcd, also the one inside every rational
//   sum or product, takes about 1 s there and grows faster than a product;
// - decimal text (reading a literal, writing a number) at most
//   kMaxDecimalDigits: converting 10 million digits takes about 1 s.
// Every number made by a checked operation stays within these caps, so the
// operations on them stay short too.  Powers and factorials have their own,
// smaller cap (kMaxExactBits) beyond which they stay unevaluated.
inline constexpr double kMaxOperationBits = double(std::uint64_t{1} << 26);
inline constexpr double kMaxSmallerOperandBits = double(std::uint64_t{1} << 23);
inline constexpr double kMaxDecimalDigits = 1e7;
static_assert(kUnaskedBits / kGmpWorkspaceFactor < kMaxSmallerOperandBits * 2,
              "operations that do not ask must be within every cap");

// Throws Refused (a std::bad_alloc) unless new numbers of `bits` bits in
// all, working space included, fit in what the process can still allocate,
// or when the reserve has been spent since the Python edge last armed it.
inline void ensure_room_for_bits(double bits) {
    if (bits < kUnaskedBits && !detail::big_number_reserve_spent.load(std::memory_order_relaxed)) return;
    detail::ensure_room_slowly(bits);
}

inline double bits_of(const mpz_class& v) { return static_cast<double>(mpz_size(v.get_mpz_t())) * GMP_NUMB_BITS; }
inline double bits_of(const mpq_class& v) { return bits_of(v.get_num()) + bits_of(v.get_den()); }

// One operation on a and b whose result is no larger than both together: a
// sum, difference, product, quotient, remainder or gcd of integers or
// rationals (whose sums and products are cross products of their parts).
// Also refuses operands beyond the caps on one operation.
template <typename A, typename B>
void ensure_room_for(const A& a, const B& b) {
    const double a_bits = bits_of(a), b_bits = bits_of(b);
    if (kGmpWorkspaceFactor * (a_bits + b_bits) < kUnaskedBits &&
        !detail::big_number_reserve_spent.load(std::memory_order_relaxed))
        return;
    detail::check_operands_slowly(a_bits, b_bits);
}

// Whether numbers of `bits` bits in all (working space included) could be
// made at all: within what one GMP number can hold and what the process can
// still allocate.  For sizes predicted before any work is done, so that a
// result that cannot fit is refused up front, naming its size.
bool room_for_bits(double bits);

// An operation whose result has about `result_bits` bits, from smaller
// operands: a power, a factorial, a shift, a copy.
inline void ensure_room_for_result(double result_bits) {
    if (kGmpWorkspaceFactor * result_bits < kUnaskedBits &&
        !detail::big_number_reserve_spent.load(std::memory_order_relaxed))
        return;
    detail::check_result_slowly(result_bits);
}

// Reading or writing an integer of `digits` decimal digits.
inline void ensure_room_for_decimal(double digits) {
    if (2 * kGmpWorkspaceFactor * 3.33 * digits < kUnaskedBits &&
        !detail::big_number_reserve_spent.load(std::memory_order_relaxed))
        return;
    detail::check_decimal_slowly(digits);
}

// Called by the Python edge before each call: after the reserve was spent,
// arms it again (when the memory is there), so that big-number work can
// resume.  Until then every check throws.
inline void rearm_big_number_reserve() {
    if (detail::big_number_reserve_spent.load(std::memory_order_relaxed)) detail::rearm_big_number_reserve();
}

}  // namespace zentrope
