/*
 * Turns a ParseError into display text: a fixed label per kind, with the payload appended for the
 * five kinds that carry one.
 */
#include "parser/parse_error.hpp"

namespace zentrope {

std::string ParseError::message() const {
    switch (kind_) {
        case Kind::InvalidSyntax:
            return "Invalid syntax: " + text_;
        case Kind::UnknownFunction:
            return "Unknown function: " + text_;
        case Kind::UnbalancedParentheses:
            return "Unbalanced parentheses";
        case Kind::InvalidNumber:
            return "Invalid number: " + text_;
        case Kind::EmptyInput:
            return "Empty input";
        case Kind::UnsupportedOperation:
            return "Unsupported operation: " + text_;
        case Kind::SyntaxError:
            return "Syntax error: " + text_;
    }
    // Reached only for a value outside the listed kinds; the payload is then shown bare.
    return text_;
}

}  // namespace zentrope
