#pragma once
// How `symbols` reads its text: a numbered range ("x1:4") or names
// separated by commas or spaces.  Pure text work; the symbols themselves
// are made by the caller.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zentrope::py {

// prefix + i for every i in [start, end).
struct SymbolRange {
    std::string prefix;
    std::uint64_t start = 0;
    std::uint64_t end = 0;

    std::uint64_t count() const { return start < end ? end - start : 0; }
    std::string name(std::uint64_t index) const { return prefix + std::to_string(start + index); }
};

// Separate names, borrowed from the text that was read.
using SymbolNameList = std::vector<std::string_view>;

// A text that names no symbols; `message` is the ValueError's text.
struct BadSymbolNames {
    const char* message;
};

std::variant<SymbolRange, SymbolNameList, BadSymbolNames> read_symbol_names(std::string_view text);

}  // namespace zentrope::py
