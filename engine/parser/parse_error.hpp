#pragma once
// The parser's error value.  Parser::parse reports every failure, lexical or
// grammatical, as SyntaxError; the other variants are part of the type and its
// display text for code that reports parse problems of its own.

#include <cstdint>
#include <string>
#include <utility>

namespace zentrope {

class ParseError {
public:
    // In this order.
    enum class Kind : std::uint8_t {
        InvalidSyntax,
        UnknownFunction,
        UnbalancedParentheses,
        InvalidNumber,
        EmptyInput,
        UnsupportedOperation,
        SyntaxError,
    };

    static ParseError invalid_syntax(std::string text) { return {Kind::InvalidSyntax, std::move(text)}; }
    static ParseError unknown_function(std::string text) { return {Kind::UnknownFunction, std::move(text)}; }
    static ParseError unbalanced_parentheses() { return {Kind::UnbalancedParentheses, {}}; }
    static ParseError invalid_number(std::string text) { return {Kind::InvalidNumber, std::move(text)}; }
    static ParseError empty_input() { return {Kind::EmptyInput, {}}; }
    static ParseError unsupported_operation(std::string text) { return {Kind::UnsupportedOperation, std::move(text)}; }
    static ParseError syntax_error(std::string text) { return {Kind::SyntaxError, std::move(text)}; }

    Kind kind() const { return kind_; }
    // The payload text (empty for the variants without one).
    const std::string& text() const { return text_; }
    // The display text, e.g. "Syntax error: " followed by the payload.
    std::string message() const;

    friend bool operator==(const ParseError&, const ParseError&) = default;

private:
    ParseError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    Kind kind_;
    std::string text_;
};

}  // namespace zentrope
