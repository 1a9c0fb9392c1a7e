#pragma once
// What the generated machine shares with the code around it during one
// parse: the token source, the lookahead as the lexer delivered it (for error
// texts), and the outcome.

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/expression/expression.hpp"
#include "parser/grammar/expr_slot.hpp"
#include "parser/grammar/parse_machine.hpp"
#include "parser/lexer/lexer.hpp"

namespace zentrope::parsing {

struct ParseSession {
    // Ready for a parse of `source`'s tokens.
    void start(Lexer& source) {
        clear();
        lexer = &source;
    }
    // Nothing left of the last parse.
    void clear() {
        lexer = nullptr;
        lookahead.reset();
        last_location = 0;
        result.reset();
        error.reset();
    }

    Lexer* lexer = nullptr;
    // The last token handed to the machine, and the end of it.
    std::optional<Token> lookahead;
    std::size_t last_location = 0;

    std::optional<Expression> result;
    std::optional<ParseMachineError> error;
};

}  // namespace zentrope::parsing
