#include "parser/lexer/lexer.hpp"

#include <algorithm>
#include <array>

#include "core/guard/stop_request.hpp"
#include "parser/lexer/token_vocabulary.hpp"

namespace zentrope::parsing {

namespace {

struct Match {
    std::size_t pattern;
    std::size_t length;
};

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_identifier_char(char c) { return is_ascii_letter(c) || is_digit(c) || c == '_'; }

std::size_t digit_run(std::string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && is_digit(text[end])) ++end;
    return end;
}

// The end of a decimal exponent ("e-34", "E5") starting at `from`, or `from`
// itself when none starts there.
std::size_t exponent_end(std::string_view text, std::size_t from) {
    if (from >= text.size() || (text[from] != 'e' && text[from] != 'E')) return from;
    std::size_t digits = from + 1;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) ++digits;
    const std::size_t end = digit_run(text, digits);
    return end > digits ? end : from;
}

// The longest match of the three regular patterns; at most one of them can
// start at a given character, except INTEGER and FLOAT, where the longer wins.
Match longest_regular_match(std::string_view rest) {
    if (rest.empty()) return {0, 0};
    if (is_digit(rest[0])) {
        const std::size_t integer_end = digit_run(rest, 0);
        std::size_t end = integer_end;
        if (end < rest.size() && rest[end] == '.') {
            const std::size_t fraction_end = digit_run(rest, end + 1);
            if (fraction_end > end + 1) end = fraction_end;
        }
        end = exponent_end(rest, end);
        return {end > integer_end ? kFloatPattern : kIntegerPattern, end};
    }
    if (is_ascii_letter(rest[0])) {
        std::size_t end = 1;
        while (end < rest.size() && is_identifier_char(rest[end])) ++end;
        return {kIdentifierPattern, end};
    }
    return {0, 0};
}

// The longest fixed text that begins `rest`.  The texts are sorted by bytes,
// so the texts sharing a prefix form one range, and the text equal to that
// prefix, if any, comes first in it: narrowing the range byte by byte walks
// the texts as a trie.
// The range of texts of at least one byte that begin with each byte: the
// first step of the walk below, looked up instead of searched.
using TextIterator = decltype(FIXED_TOKEN_TEXTS)::const_iterator;
struct TextRange {
    TextIterator lo;
    TextIterator hi;
};

const std::array<TextRange, 256>& ranges_by_first_byte() {
    static const std::array<TextRange, 256> ranges = [] {
        const auto& texts = FIXED_TOKEN_TEXTS;
        auto lo = std::partition_point(texts.begin(), texts.end(), [](std::string_view t) { return t.empty(); });
        std::array<TextRange, 256> table;
        for (unsigned byte = 0; byte < 256; ++byte) {
            auto starts_below = [&](std::string_view t) { return static_cast<unsigned char>(t[0]) < byte; };
            auto starts_with = [&](std::string_view t) { return static_cast<unsigned char>(t[0]) == byte; };
            auto first = std::partition_point(lo, texts.end(), starts_below);
            table[byte] = {first, std::partition_point(first, texts.end(), starts_with)};
        }
        return table;
    }();
    return ranges;
}

std::optional<Match> longest_fixed_match(std::string_view rest) {
    const auto& texts = FIXED_TOKEN_TEXTS;
    std::optional<Match> best;
    if (!texts.empty() && texts.front().empty()) best = Match{kFirstFixedPattern, 0};
    if (rest.empty()) return best;
    auto [lo, hi] = ranges_by_first_byte()[static_cast<unsigned char>(rest[0])];
    for (std::size_t depth = 1; lo != hi; ++depth) {
        if (lo->size() == depth) {
            best = Match{kFirstFixedPattern + static_cast<std::size_t>(lo - texts.begin()), depth};
            ++lo;
        }
        if (depth == rest.size()) break;
        const auto byte = static_cast<unsigned char>(rest[depth]);
        auto byte_at = [depth](std::string_view text) { return static_cast<unsigned char>(text[depth]); };
        lo = std::partition_point(lo, hi, [&](std::string_view text) { return byte_at(text) < byte; });
        hi = std::partition_point(lo, hi, [&](std::string_view text) { return byte_at(text) == byte; });
    }
    return best;
}

// Byte length of the character with the Unicode White_Space property at the
// start of `rest`, or 0.
std::size_t whitespace_char_length(std::string_view rest) {
    auto byte = [&](std::size_t i) { return i < rest.size() ? static_cast<unsigned char>(rest[i]) : 0u; };
    const unsigned b0 = byte(0);
    if ((b0 >= 0x09 && b0 <= 0x0D) || b0 == 0x20) return 1;
    if (b0 == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;  // U+0085, U+00A0
    if (b0 == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) return 3;    // U+1680
    if (b0 == 0xE2 && byte(1) == 0x80) {
        const unsigned b2 = byte(2);
        if ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF) return 3;  // U+2000-200A, 2028, 2029, 202F
    }
    if (b0 == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) return 3;  // U+205F
    if (b0 == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) return 3;  // U+3000
    return 0;
}

std::size_t whitespace_run_length(std::string_view rest) {
    std::size_t length = 0;
    while (std::size_t n = whitespace_char_length(rest.substr(length))) length += n;
    return length;
}

}  // namespace

LexStep Lexer::next() {
    while (!failed_) {
        poll_stop_request();
        if (position_ == text_.size()) return EndOfInput{};
        const std::string_view rest = text_.substr(position_);
        // Every fixed text has a higher pattern index than the regular
        // patterns, so it wins a tie of equal length.
        const Match regular = longest_regular_match(rest);
        const std::optional<Match> fixed = longest_fixed_match(rest);
        const Match* winner = nullptr;
        if (fixed && fixed->length >= regular.length)
            winner = &*fixed;
        else if (regular.length > 0)
            winner = &regular;
        if (winner) {
            const Token token{position_, winner->pattern, rest.substr(0, winner->length), position_ + winner->length};
            position_ = token.end;
            return token;
        }
        const std::size_t skipped = whitespace_run_length(rest);
        if (skipped == 0) failed_ = true;
        position_ += skipped;
    }
    return LexFailure{position_};
}

}  // namespace zentrope::parsing
