#pragma once
// Parser::parse: the one way from text to an Expression.  Plain, LaTeX and
// Wolfram-language notation share one grammar; an optional pass first makes
// implicit products ("2x", "sin(x)cos(y)") explicit.  Every failure, lexical
// or grammatical, is a ParseError::SyntaxError whose text is kParseMachineLabel
// followed by the parse machine's structural error text.

#include <string_view>
#include <variant>

#include "core/expression/expression.hpp"
#include "parser/parse_error.hpp"

namespace zentrope {

struct ParserConfig {
    // Insert "*" between adjacent factors before lexing ("2x" is 2*x).
    bool enable_implicit_multiplication = true;
};

using ParseResult = std::variant<Expression, ParseError>;

// Opens the text of every SyntaxError, ahead of the machine's structural text.
inline constexpr std::string_view kParseMachineLabel = "LR parser: ";

class Parser {
public:
    // Stateless: no state is kept between calls.  Byte offsets in an error
    // count the text actually parsed, after any "*" was inserted.
    static ParseResult parse(std::string_view input, ParserConfig config);
};

}  // namespace zentrope
