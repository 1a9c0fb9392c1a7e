#pragma once
// A matrix written as a list of its rows, as the simple text ("[[1, 2], [3, 4]]")
// and the Wolfram language ("{{1, 2}, {3, 4}}") both write it.

#include <cstdint>
#include <string>

#include "formatter/formatting_error.hpp"
#include "matrices/unified/matrix.hpp"

namespace zentrope {

// Appends `m` row by row between `open` and `close`, each entry written by
// `write_entry(entry)`, which returns false once an error is recorded.  The
// entries are counted before any is read, so a huge matrix fails at once.
template <typename WriteEntry>
bool write_matrix_rows(std::string& out, FormattingFailure& failure, const Matrix& m, char open, char close,
                       WriteEntry&& write_entry) {
    const auto [rows, cols] = m.dimensions();
    if (!failure.entries_within_limit(rows, cols)) return false;
    out += open;
    for (std::uint64_t i = 0; i < rows; ++i) {
        if (i) out += ", ";
        out += open;
        for (std::uint64_t j = 0; j < cols; ++j) {
            if (j) out += ", ";
            if (!write_entry(m.get_element(i, j))) return false;
        }
        out += close;
    }
    out += close;
    return true;
}

}  // namespace zentrope
