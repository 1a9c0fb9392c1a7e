#pragma once
// Matrices can be described far larger than memory: identity_matrix(10**18)
// is one number.  Whatever turns such a description into entries asks here
// first, so an impossible size raises MemoryError before anything is
// allocated, and rows × cols is never computed with overflow.

#include <cstddef>
#include <cstdint>
#include <new>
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

// Elimination over expressions (the LU factors, inverse and characteristic
// polynomial of a matrix with symbols; the determinant is bounded by the
// text of its result instead) makes the entries
// about four times larger with every row that brings a symbol in: beyond
// this many such rows it cannot finish, so it is refused before it starts.
inline constexpr std::uint64_t kMaxSymbolicEliminationRows = 16;

// Throws std::bad_alloc when more than kMaxSymbolicEliminationRows of the n
// rows read through `entry(i, j)` hold an entry that is not a number.
template <typename Entry>
void check_symbolic_elimination(std::uint64_t n, Entry entry) {
    std::uint64_t symbolic_rows = 0;
    for (std::uint64_t i = 0; i < n; ++i)
        for (std::uint64_t j = 0; j < n; ++j)
            if (!entry(i, j).is_number()) {
                if (++symbolic_rows > kMaxSymbolicEliminationRows) throw std::bad_alloc();
                break;
            }
}

}  // namespace zentrope
