#pragma once
// The output notations, and the two fixed limits that keep a rendering of
// an expression bounded: the text formatters (LaTeX, simple text, Wolfram
// language) report an error beyond them, and the plain display falls back
// to the structural text of a matrix with more entries than they write.

#include <cstdint>

namespace zentrope {

enum class OutputFormat : std::uint8_t { LaTeX, Wolfram, Simple, Human, Json, Markdown };

// A node deeper than this below the root is not formatted (the root is at 0).
inline constexpr std::uint64_t kFormattingDepthLimit = 1000;
// A sum, product or argument list longer than this is not formatted, nor a
// matrix with more entries.
inline constexpr std::uint64_t kFormattingTermLimit = 10000;

// What a matrix of this shape counts against the term limit: its entries,
// rows times columns, known before any is read (an identity of size 10^6 is
// a small value with 10^12 entries to write).  A row without entries counts
// as one, since it is still written; the count saturates at the largest
// 64-bit value.
inline std::uint64_t matrix_places(std::uint64_t rows, std::uint64_t cols) {
    std::uint64_t count = 0;
    if (__builtin_mul_overflow(rows, cols == 0 ? 1 : cols, &count)) return UINT64_MAX;
    return count;
}

}  // namespace zentrope
