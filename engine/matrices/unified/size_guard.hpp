#pragma once
// Matrices can be described far larger than memory: identity_matrix(10**18)
// is one number.  Whatever turns such a description into entries asks here
// first, so an impossible size raises MemoryError before anything is
// allocated, and rows × cols is never computed with overflow.

#include <cstddef>
#include <cstdint>
#include <new>

namespace zentrope {

// The most entries one matrix operation materialises (2^26, 512 MiB of
// handles alone); beyond it the work could not finish in memory anyway.
inline constexpr std::uint64_t kMaxMatrixEntries = std::uint64_t{1} << 26;

// rows × cols; throws std::bad_alloc when the product overflows or exceeds
// kMaxMatrixEntries.
inline std::size_t checked_entry_count(std::uint64_t rows, std::uint64_t cols) {
    if (cols != 0 && rows > kMaxMatrixEntries / cols) throw std::bad_alloc();
    if (rows * cols > kMaxMatrixEntries) throw std::bad_alloc();
    return static_cast<std::size_t>(rows * cols);
}

// A count of n items (a diagonal, a list of eigenvalues).
inline std::size_t checked_count(std::uint64_t n) { return checked_entry_count(n, 1); }

}  // namespace zentrope
