#pragma once
// The implicit-multiplication pass: rewrites "2x", "xy", "2(x+1)" or
// "sin(x)cos(y)" into "2*x", "x*y", "2*(x+1)" and "sin(x)*cos(y)" before
// lexing.  It reads the text as rough tokens of its own (not the lexer's),
// classifies each into one of ten kinds with three name tables, refines the
// kind by the token's place in the text (which bracket a "}" or "|" closes,
// whether a script belongs to a big operator, whether a "d" is an integral's
// differential), and inserts "*" between two tokens when
// IMPLICIT_MULTIPLICATION_RULES says so for their kinds.  It only ever
// inserts "*": every input byte is copied, in order.
//
// The pass never breaks a construct that the grammar reads without it:
// brackets, operator commands, big operators with their scripts, subscripts,
// method names and call heads keep their form.  Juxtaposed operands, also
// when whitespace separates them ("2 x", "(x + y) z"), become products.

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
    Function,      // also every prefix: big operators, nabla, roots, accents
    LeftParen,     // "(", "\{", "\left", an opening "|"
    RightParen,    // ")", "]", "\}", the "}" of a closed group, a closing "|", "²"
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

// How a run of letters is read: split into single-letter factors where
// splits_into_letters says so, or kept whole (a name in "\text{...}", a
// subscript, a method name).
enum class LetterRuns : std::uint8_t { Split, Whole };

// The text to lex: a copy of the input with "*" inserted where two adjacent
// tokens multiply; the input unchanged when the pre-scan finds nothing to do.
std::string insert_implicit_multiplication(std::string_view input);

// The pass itself, without the pre-scan: the same result, always computed.
std::string rewrite_implicit_products(std::string_view input);

// The byte pre-scan: false only when the pass would insert nothing, so it
// never changes the result.  True when a byte that may end an operand is
// followed, possibly after ASCII whitespace, by one that may start one.
bool needs_implicit_multiplication(std::string_view input);

// The token that starts at `position` (which must be before the end).
ImplicitToken next_implicit_token(std::span<const char32_t> chars, std::size_t position,
                                  LetterRuns runs = LetterRuns::Split);

// True when `command` is one of the short Greek commands that read as a
// function call, and the next character after `after_command` that is not
// whitespace is "(".
bool is_greek_command_call(std::span<const char32_t> chars, std::size_t after_command, std::u32string_view command);

// True when a run of letters is read as single-letter factors ("xy" is x*y).
bool splits_into_letters(std::u32string_view run);

// Character classes shared by the token reader and the pass.
bool is_implicit_whitespace(char32_t c);
bool is_implicit_alphabetic(char32_t c);

}  // namespace zentrope::parsing
