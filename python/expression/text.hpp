#pragma once
// Text in and out of expressions, shared by PyExpression and the module
// functions.

#include <optional>
#include <string>
#include <string_view>

#include "core/expression/expression.hpp"

namespace zentrope::py {

// Parser::parse of UTF-8 text; a ParseError raises ValueError
// "Parse error: " + its message.
std::optional<Expression> parse_or_value_error(std::string_view text, bool implicit_multiplication = true);

// The simple-text rendering with every option off; a formatting failure
// gives "Error: " + its message instead.  Never fails.
std::string to_simple_string(const Expression& expression);

}  // namespace zentrope::py
