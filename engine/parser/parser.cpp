#include "parser/parser.hpp"

#include <string>

#include "core/guard/refusal.hpp"
#include "parser/grammar/parse_machine.hpp"
#include "parser/lexer/implicit_multiplication.hpp"
#include "parser/lexer/lexer.hpp"

namespace zentrope {

namespace {

// The most memory a parse takes per byte of input (measured: about 110 for
// implicit products and chains of signs, 40 to 65 for sums, products, powers
// and calls of symbols): the rewritten text, the tokens, the machine's
// stacks, and the expression it builds.
constexpr double kParseBytesPerInputByte = 128;

// A long run of digits is one token, read into one number: the copies of
// its text and the conversion's working space take about 6 bytes per digit
// at the peak (measured on a literal of 10^7 digits, and on names ending in
// such a run).
constexpr double kParseBytesPerLongRunDigit = 8;
constexpr std::size_t kLongRun = 1024;

// The memory a parse of `input` takes at most.
double parse_bytes(std::string_view input) {
    const double all_alike = static_cast<double>(input.size()) * kParseBytesPerInputByte;
    if (all_alike < kAskedBytes) return all_alike;  // not asked for: no need to look closer
    std::size_t long_run_digits = 0;
    for (std::size_t i = 0; i < input.size();) {
        const std::size_t start = i;
        while (i < input.size() && parsing::is_digit(input[i])) ++i;
        if (i - start >= kLongRun) long_run_digits += i - start;
        if (i == start) ++i;
    }
    return static_cast<double>(input.size() - long_run_digits) * kParseBytesPerInputByte +
           static_cast<double>(long_run_digits) * kParseBytesPerLongRunDigit;
}

}  // namespace

ParseResult Parser::parse(std::string_view input, ParserConfig config) {
    // A huge text is refused before any of it is read, when memory is short.
    ensure_room_for_bytes(parse_bytes(input),
                          [&] { return "parse of a text of " + std::to_string(input.size()) + " bytes"; });
    // Offsets in errors refer to this text, so it lives for the whole call.
    const std::string rewritten =
        config.enable_implicit_multiplication ? parsing::insert_implicit_multiplication(input) : std::string();
    const std::string_view text = config.enable_implicit_multiplication ? std::string_view(rewritten) : input;

    parsing::Lexer lexer = parsing::build_lexer(text);
    parsing::MachineResult result = parsing::drive_parser(lexer);
    if (auto* expression = std::get_if<Expression>(&result)) {
        // A long sum or product grows with its operand list left to make on
        // first use (core/expression/operand_log.hpp); a parse hands out the
        // finished tree, so that it pays for all of its work at once.
        if (expression->is_add() || expression->is_mul()) (void)expression->operands();
        return std::move(*expression);
    }
    const auto& error = std::get<parsing::ParseMachineError>(result);
    std::string message(kParseMachineLabel);
    message += parsing::structural_text(error);
    return ParseError::syntax_error(std::move(message));
}

}  // namespace zentrope
