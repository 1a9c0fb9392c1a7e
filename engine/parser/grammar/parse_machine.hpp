#pragma once
// The LALR(1) parse machine.  Bison generates the automaton from grammar.y
// (conflict-free, no default reductions except in the accepting state, so an
// error is found exactly where the tables say); the machine shifts the
// lexer's tokens and runs each production's reduce action, which builds the
// expression bottom-up through the simplifier.  A failure is one of three
// ParseMachineError values, with the terminals that could have come instead.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/expression/expression.hpp"
#include "parser/lexer/lexer.hpp"

namespace zentrope::parsing {

// No token pattern matches at this byte offset.
struct InvalidToken {
    std::size_t location;
};

// The text ended where the grammar needs more; `location` is the end of the
// last token (0 when there was none).
struct UnrecognizedEof {
    std::size_t location;
    std::vector<std::string_view> expected;
};

// A token that the current state does not accept, as the lexer delivered it
// (with its pattern index, not its terminal number).
struct UnrecognizedToken {
    std::size_t start;
    std::size_t pattern;
    std::string text;
    std::size_t end;
    std::vector<std::string_view> expected;
};

using ParseMachineError = std::variant<InvalidToken, UnrecognizedEof, UnrecognizedToken>;

// The one-line rendering, e.g. `UnrecognizedEof { location: 2, expected: ["RPAREN"] }`.
std::string structural_text(const ParseMachineError& error);

using MachineResult = std::variant<Expression, ParseMachineError>;

// Runs one parse over the lexer's tokens.  The stacks grow as needed, so depth
// is bounded by memory only.  DepthLimitExceeded from a reduce action
// propagates after the stacks are released.
MachineResult drive_parser(Lexer& lexer);

}  // namespace zentrope::parsing
