#pragma once
// The implicit-multiplication pass: rewrites "2x", "xy", "2(x+1)" or
// "sin(x)cos(y)" into "2*x", "x*y", "2*(x+1)" and "sin(x)*cos(y)" before
// lexing.  It reads the text as rough tokens of its own (not the lexer's),
// classifies each into one of ten kinds with three name tables, and inserts
// "*" between two tokens when IMPLICIT_MULTIPLICATION_RULES says so for their
// kinds.  It only ever inserts "*": every input byte is copied, in order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zentrope::parsing {

// The order indexes IMPLICIT_MULTIPLICATION_RULES.
enum class ImplicitTokenKind : std::uint8_t {
    Number,
    Identifier,
    Constant,
    GreekLetter,
    Function,
    LeftParen,
    RightParen,
    Operator,
    LatexCommand,  // a backslash command or named character found in no table
    Other,
};

inline constexpr std::size_t kImplicitTokenKindCount = 10;

// [kind of the current token][kind of the next token]: 1 inserts "*".
extern const std::array<std::array<std::uint8_t, kImplicitTokenKindCount>, kImplicitTokenKindCount>
    IMPLICIT_MULTIPLICATION_RULES;

// One rough token: the characters [start, end) of the decoded text.
struct ImplicitToken {
    ImplicitTokenKind kind;
    std::size_t end;
};

// The text to lex: a copy of the input with "*" inserted where two adjacent
// tokens multiply; the input unchanged when the pre-scan finds nothing to do.
std::string insert_implicit_multiplication(std::string_view input);

// The byte pre-scan: true when some pair of adjacent bytes may need a "*".
bool needs_implicit_multiplication(std::string_view input);

// The token that starts at `position` (which must be before the end).
ImplicitToken next_implicit_token(std::span<const char32_t> chars, std::size_t position);

// True when `command` is one of the short Greek commands that read as a
// function call, and the next character after `after_command` that is not
// whitespace is "(".
bool is_greek_command_call(std::span<const char32_t> chars, std::size_t after_command, std::u32string_view command);

// True when a run of letters is read as single-letter factors ("xy" is x*y).
bool splits_into_letters(std::u32string_view run);

}  // namespace zentrope::parsing
