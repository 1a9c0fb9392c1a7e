/*
 * Turns the text given to symbols into a numbered range or a list of names. A text with any colon
 * is a range: exactly one colon, an unsigned end after it, and before it a prefix followed by an
 * optional unsigned start, so "x1:4" gives prefix x, start 1 and end 4. Otherwise the text is
 * split on commas when it holds any comma and on spaces when not. Each piece is trimmed of Unicode
 * white space and dropped when empty. The list holds views into the input, which must outlive it.
 */
#include "functions/symbol_names.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>
#include <optional>

namespace zentrope::py {
namespace {

// An unsigned 64-bit decimal: an optional "+" and one or more ASCII digits,
// nothing else.
std::optional<std::uint64_t> read_unsigned(std::string_view text) {
    // Only one leading plus is dropped, so "++4" is refused; from_chars also refuses a minus,
    // leading white space, trailing characters as in "4a", and values past 2^64 - 1.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool is_numeric(UChar32 c) {
    switch (u_charType(c)) {
        case U_DECIMAL_DIGIT_NUMBER:
        case U_LETTER_NUMBER:
        case U_OTHER_NUMBER:
            return true;
        default:
            return false;
    }
}

// Byte offset of the first numeric character (Unicode Nd, Nl or No), or
// the text's length when there is none.
std::size_t first_numeric_offset(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t offset = 0;
    while (offset < length) {
        int32_t here = offset;
        UChar32 c;
        // U8_NEXT moves offset past the character and gives a negative c for an ill-formed
        // sequence, which is skipped; `here` keeps the character's first byte, so for "αβ2" the
        // result is 4.
        U8_NEXT(bytes, offset, length, c);
        if (c >= 0 && is_numeric(c)) return static_cast<std::size_t>(here);
    }
    return text.size();
}

// A negative code point, from ill-formed UTF-8, is not white space, so trimming stops there.
bool is_white_space(UChar32 c) { return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

// The text without Unicode white space at either end.
std::string_view trim(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t begin = 0, end = static_cast<int32_t>(text.size());
    while (begin < end) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, end, c);
        if (!is_white_space(c)) break;
        begin = next;
    }
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        // Steps back one character at a time but never before begin, so a text of only white space
        // ends up empty.
        U8_PREV(bytes, begin, previous, c);
        if (!is_white_space(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

std::variant<SymbolRange, SymbolNameList, BadSymbolNames> read_range(std::string_view text) {
    std::size_t colon = text.find(':');
    if (text.find(':', colon + 1) != std::string_view::npos)
        return BadSymbolNames{"Range syntax must be 'prefix:count' (e.g., 'x1:4')"};
    std::optional<std::uint64_t> end = read_unsigned(text.substr(colon + 1));
    if (!end) return BadSymbolNames{"Range end must be an integer"};
    std::string_view head = text.substr(0, colon);
    std::size_t split = first_numeric_offset(head);
    // A start that does not read as a number ("1a", a non-ASCII numeral,
    // nothing at all) counts from 0.
    std::uint64_t start = read_unsigned(head.substr(split)).value_or(0);
    // A start past the end is kept: "x5:2" gives an empty range, not an error.
    return SymbolRange{std::string(head.substr(0, split)), start, *end};
}

std::variant<SymbolRange, SymbolNameList, BadSymbolNames> read_separated(std::string_view text) {
    // The separator is chosen once for the whole text: in "a b, c" the names are "a b" and "c".
    const char separator = text.find(',') != std::string_view::npos ? ',' : ' ';
    SymbolNameList names;
    std::size_t begin = 0;
    while (true) {
        std::size_t end = text.find(separator, begin);
        std::string_view piece = trim(text.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (!piece.empty()) names.push_back(piece);
        if (end == std::string_view::npos) break;
        begin = end + 1;
    }
    if (names.empty()) return BadSymbolNames{"No symbol names provided"};
    return names;
}

}  // namespace

std::variant<SymbolRange, SymbolNameList, BadSymbolNames> read_symbol_names(std::string_view text) {
    if (text.find(':') != std::string_view::npos) return read_range(text);
    return read_separated(text);
}

}  // namespace zentrope::py
