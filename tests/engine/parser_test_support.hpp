#pragma once
// What a parse gives, as one comparable text: the structural text of the
// expression, or the error message.

#include <string>
#include <string_view>

#include "core/expression/structural_text.hpp"
#include "parser/parser.hpp"
#include "test_support.hpp"

namespace zentrope::testing {

inline std::string describe(const ParseResult& result) {
    if (const auto* e = std::get_if<Expression>(&result)) return structural_text(*e);
    return std::get<ParseError>(result).message();
}

inline std::string parse_text(std::string_view text, bool implicit) {
    return describe(Parser::parse(text, ParserConfig{implicit}));
}

}  // namespace zentrope::testing
