#pragma once
// The lexer: cuts the text into tokens by the longest match over all 502
// patterns of TOKEN_PATTERNS, the highest pattern index winning ties.  It is
// a lazy source: the parse machine asks for one token at a time, so an
// unmatched character is only reported once everything before it was read.

#include <cstddef>
#include <string_view>
#include <variant>

namespace zentrope::parsing {

// An ASCII decimal digit, of which numbers and long runs of digits are made.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One token: byte offsets into the lexed text, the index of the pattern that
// matched and the matched text (a slice of the lexed text, never a copy).
struct Token {
    std::size_t start;
    std::size_t pattern;
    std::string_view text;
    std::size_t end;
};

struct EndOfInput {};

// No pattern matches a single character at this byte offset.
struct LexFailure {
    std::size_t offset;
};

using LexStep = std::variant<Token, EndOfInput, LexFailure>;

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    // The next token, skipping whitespace; after a failure every later call
    // reports the same failure.
    LexStep next();

private:
    std::string_view text_;
    std::size_t position_ = 0;
    bool failed_ = false;
};

// A lexer over the text.  The patterns are constant tables, so building one
// costs nothing and cannot fail.
inline Lexer build_lexer(std::string_view text) { return Lexer(text); }

}  // namespace zentrope::parsing
