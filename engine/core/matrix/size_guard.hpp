#pragma once
// Matrices can be described far larger than memory: identity_matrix(10**18)
// is one number.  Whatever turns such a description into entries asks here
// first, so an impossible size raises MemoryError before anything is
// allocated, and rows × cols is never computed with overflow.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/guard/refusal.hpp"

namespace zentrope {

// The most entries one matrix operation materialises (2^26, 512 MiB of
// handles alone); beyond it the work could not finish in memory anyway.
inline constexpr std::uint64_t kMaxMatrixEntries = std::uint64_t{1} << 26;

// Throws Refused "<work> needs <size>, more than the bound of 67108864 for
// one matrix operation".
[[noreturn]] inline void refuse_matrix_size(std::string_view work, const std::string& size) {
    throw Refused(std::string(work) + " needs " + size + ", more than the bound of " +
                  std::to_string(kMaxMatrixEntries) + " for one matrix operation");
}

// rows × cols; throws Refused naming `work` when the product overflows or
// exceeds kMaxMatrixEntries.
inline std::size_t checked_entry_count(std::uint64_t rows, std::uint64_t cols,
                                       std::string_view work = "a matrix operation") {
    if ((cols != 0 && rows > kMaxMatrixEntries / cols) || rows * cols > kMaxMatrixEntries)
        refuse_matrix_size(work, std::to_string(rows) + " × " + std::to_string(cols) + " entries");
    return static_cast<std::size_t>(rows * cols);
}

// A count of n items (a diagonal, a list of eigenvalues).
inline std::size_t checked_count(std::uint64_t n, std::string_view work = "a matrix operation") {
    if (n > kMaxMatrixEntries) refuse_matrix_size(work, std::to_string(n) + " entries");
    return static_cast<std::size_t>(n);
}

}  // namespace zentrope
