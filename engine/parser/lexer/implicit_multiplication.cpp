// Where the implicit-multiplication pass puts its "*": the byte pre-scan and
// the walk over the rough tokens, which refines each token's kind by its
// place in the text before the rules table decides.
#include "parser/lexer/implicit_multiplication.hpp"

#include <unicode/utf8.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace zentrope::parsing {

namespace {

using Kind = ImplicitTokenKind;

// ---- The byte pre-scan ----

bool is_byte_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_byte_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_byte_whitespace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The last byte of a token that may end an operand.  Bytes of non-ASCII
// characters count for both ends (letters, prefixes, Unicode whitespace).
bool may_end_operand(unsigned char c) {
    return is_byte_digit(c) || is_byte_letter(c) || c >= 0x80 || c == '.' || c == '_' || c == ')' || c == ']' ||
           c == '}' || c == '|' || c == '\\';
}

// The first byte of a token that may start an operand.
bool may_start_operand(unsigned char c) { return is_byte_letter(c) || c >= 0x80 || c == '\\' || c == '(' || c == '|'; }

// ---- Decoding ----

// The input as characters, with the byte offset where each one starts (and
// one past the end), so that output is copied from the input's own bytes.
struct DecodedText {
    std::vector<char32_t> chars;
    std::vector<std::size_t> offsets;
};

DecodedText decode(std::string_view input) {
    DecodedText decoded;
    decoded.chars.reserve(input.size());
    decoded.offsets.reserve(input.size() + 1);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
    const auto length = static_cast<std::int32_t>(input.size());
    std::int32_t i = 0;
    while (i < length) {
        decoded.offsets.push_back(static_cast<std::size_t>(i));
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // A malformed byte sequence is one character matching no rule.
        decoded.chars.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    decoded.offsets.push_back(input.size());
    return decoded;
}

// ---- Tokens in their place ----

bool ends_operand(Kind kind) {
    switch (kind) {
        case Kind::Number:
        case Kind::Identifier:
        case Kind::Constant:
        case Kind::GreekLetter:
        case Kind::RightParen:
        case Kind::LatexCommand: return true;
        default: return false;
    }
}

// What a token is to its neighbours once its place is known.
struct Placed {
    Kind kind = Kind::Other;
    // A "(" directly after it opens its argument list: no "*" goes between
    // ("J_0(x)", "\text{f}(x)", "A.det()").
    bool call_head = false;
    // Scripts after it ("^{-1}", "_{k=1}") belong to a prefix (a big
    // operator, nabla, a LaTeX function) and end no operand.
    bool prefix = false;
    // A subscript after it is the index of a special function ("J _ n(x)"):
    // the letters H, I, J, K, L, P, Q, Y.
    bool indexes_function = false;
    // It is such an index: a superscript after it continues it ("P _{n}^{m}(x)").
    bool function_index = false;
};

// A "^" or "_" just read, and the token it is attached to.
struct Script {
    char32_t marker;
    Placed owner;

    // Whether the script indexes a function: the subscript of a special
    // letter ("J _ n(x)"), any braced subscript of a name ("f _{n}(x)"), and
    // a superscript after such an index ("P _{n}^{m}(x)").
    bool indexes_function(bool braced) const {
        if (marker == U'^') return owner.function_index;
        return owner.indexes_function || owner.function_index || (braced && owner.kind == Kind::Identifier);
    }
};

// What the last token of a script is to what follows: nothing a factor can
// follow when the script belongs to a prefix, otherwise a closed operand,
// and a call head when the script indexes a function.
Placed end_of_script(const Script& script, Placed placed, bool braced) {
    if (script.owner.prefix) {
        if (ends_operand(placed.kind)) placed.kind = Kind::Other;
        placed.prefix = true;
    } else if (script.indexes_function(braced)) {
        placed.call_head = true;
        placed.function_index = true;
    }
    return placed;
}

// The commands whose brace group holds a name, whose letters are never split.
struct NameCommand {
    std::u32string_view name;
    bool takes_second_name;    // "\mathbb{b}{name}"
    bool call_after_name;      // "\text{f}(x)" is a call
};

constexpr NameCommand kNameCommands[] = {
    {U"\\text", false, true}, {U"\\mathcal", false, true}, {U"\\mathbb", true, true},
    {U"\\mathbf", false, false}, {U"\\hat", false, false},
};

const NameCommand* name_command(std::u32string_view text) {
    for (const NameCommand& command : kNameCommands)
        if (command.name == text) return &command;
    return nullptr;
}

constexpr std::u32string_view kIntegrals[] = {U"\\int", U"\\oint", U"∫", U"∮"};

bool is_integral(std::u32string_view text) {
    for (std::u32string_view integral : kIntegrals)
        if (integral == text) return true;
    return false;
}

// Letters whose subscripted name is a special function ("J_0(x)", "P _{n}(x)").
constexpr std::u32string_view kSubscriptCallLetters = U"HIJKLPQY";

bool is_subscript_call_letter(char32_t c) { return kSubscriptCallLetters.find(c) != std::u32string_view::npos; }

// The brackets open at some point of the text, innermost last.
enum class Opener : std::uint8_t { Text, Bracket, Bar, Brace, SetBrace, LeftRight };
constexpr std::size_t kOpenerCount = 6;

struct Frame {
    Opener opener;
    // What the closing token is to its neighbours.
    Placed closer{.kind = Kind::RightParen};
    // Letters inside are a name, never split.
    bool names = false;
    // The name command whose first group this is.
    const NameCommand* command = nullptr;
    // Integrals opened here whose differential "d" is still to come.
    int open_integrals = 0;
};

enum class Delimiter : std::uint8_t { None, Left, Right };

// One pass over the tokens: each is placed, then a "*" goes between it and
// the token before when the rules table says so for their kinds.
class ProductWalk {
public:
    ProductWalk(std::string_view input, const DecodedText& text) : input_(input), text_(text), chars_(text.chars) {
        open(Frame{.opener = Opener::Text});
    }

    std::string run() {
        output_.reserve(input_.size() + input_.size() / 4);
        std::size_t copied = 0;
        for (std::size_t start = skip_whitespace(0); start < chars_.size(); start = skip_whitespace(copied)) {
            const ImplicitToken token = next_implicit_token(chars_, start, letter_runs(start));
            const Placed current = place(start, token);
            if (previous_ && multiplies(*previous_, current, chars_[start])) output_ += '*';
            append(copied, token.end);
            copied = token.end;
            previous_ = current;
            previous_start_ = start;
            previous_end_ = token.end;
        }
        append(copied, chars_.size());
        return std::move(output_);
    }

private:
    std::string_view input_;
    const DecodedText& text_;
    std::span<const char32_t> chars_;
    std::string output_;
    std::vector<Frame> frames_;
    std::array<std::size_t, kOpenerCount> open_counts_{};
    std::optional<Placed> previous_;
    std::size_t previous_start_ = 0;
    std::size_t previous_end_ = 0;
    // Set by the token before the current one.
    std::optional<Script> script_;
    Delimiter delimiter_ = Delimiter::None;
    bool method_dot_ = false;
    const NameCommand* second_name_of_ = nullptr;

    std::size_t skip_whitespace(std::size_t from) const {
        while (from < chars_.size() && is_implicit_whitespace(chars_[from])) ++from;
        return from;
    }

    void append(std::size_t start, std::size_t end) {
        output_.append(input_.substr(text_.offsets[start], text_.offsets[end] - text_.offsets[start]));
    }

    std::u32string_view slice(std::size_t start, std::size_t end) const {
        return std::u32string_view(chars_.data() + start, end - start);
    }

    static bool multiplies(const Placed& previous, const Placed& current, char32_t current_first) {
        if (previous.call_head && current_first == U'(') return false;
        return IMPLICIT_MULTIPLICATION_RULES[static_cast<std::size_t>(previous.kind)]
                                            [static_cast<std::size_t>(current.kind)] != 0;
    }

    // Names, subscripts and method names are read whole.
    LetterRuns letter_runs(std::size_t start) const {
        const bool whole = frames_.back().names || (script_ && script_->marker == U'_') ||
                           (method_dot_ && start == previous_end_);
        return whole ? LetterRuns::Whole : LetterRuns::Split;
    }

    void open(Frame frame) {
        ++open_counts_[static_cast<std::size_t>(frame.opener)];
        frames_.push_back(frame);
    }

    // Closes the innermost frame opened by `opener`, and everything opened
    // inside it; returns it, or nothing when no such frame is open.  The
    // counts spare a vain search, so a closer costs amortised constant time.
    std::optional<Frame> close(Opener opener) {
        if (open_counts_[static_cast<std::size_t>(opener)] == 0) return std::nullopt;
        while (frames_.back().opener != opener) pop();
        Frame frame = frames_.back();
        pop();
        return frame;
    }

    void pop() {
        --open_counts_[static_cast<std::size_t>(frames_.back().opener)];
        frames_.pop_back();
    }

    // The bracket after "\left" or "\right": it opens or closes the pair.
    static Kind delimiter_kind(Delimiter delimiter, std::u32string_view text) {
        if (delimiter == Delimiter::Left) return Kind::LeftParen;
        for (std::u32string_view closer : {U")", U"]", U"}", U"|", U"\\}"})
            if (text == closer) return Kind::RightParen;
        return Kind::Other;
    }

    Placed place(std::size_t start, const ImplicitToken& token) {
        const std::u32string_view text = slice(start, token.end);
        const std::optional<Script> script = std::exchange(script_, std::nullopt);
        const bool method_name = std::exchange(method_dot_, false) && start == previous_end_;
        const NameCommand* second_name_of = std::exchange(second_name_of_, nullptr);

        if (const Delimiter delimiter = std::exchange(delimiter_, Delimiter::None); delimiter != Delimiter::None)
            return Placed{.kind = delimiter_kind(delimiter, text)};
        // A token of one character is told by that character, without
        // comparing texts.
        const char32_t single = text.size() == 1 ? text[0] : U'\0';
        if (single == U'{') return open_brace(script, second_name_of);
        if (single == U'}') return close_brace();
        if (single == U'(' || single == U'[') {
            open(Frame{.opener = Opener::Bracket});
            return Placed{.kind = token.kind};
        }
        if (single == U')' || single == U']') {
            close(Opener::Bracket);
            return Placed{.kind = Kind::RightParen};
        }
        if (single == U'|') return bar();
        if (text.size() > 1 && text[0] == U'\\') {
            if (text == U"\\{") {
                open(Frame{.opener = Opener::SetBrace});
                return Placed{.kind = Kind::LeftParen};
            }
            if (text == U"\\}") {
                close(Opener::SetBrace);
                return Placed{.kind = Kind::RightParen};
            }
            if (text == U"\\left") {
                open(Frame{.opener = Opener::LeftRight});
                delimiter_ = Delimiter::Left;
                return Placed{.kind = Kind::LeftParen};
            }
            if (text == U"\\right") {
                close(Opener::LeftRight);
                delimiter_ = Delimiter::Right;
                return Placed{.kind = Kind::Other};
            }
        }
        if (single == U'^' || single == U'_') {
            script_ = Script{single, previous_.value_or(Placed{})};
            return Placed{.kind = token.kind};
        }
        if (single == U'.' && previous_ && previous_->kind == Kind::Identifier && start == previous_end_)
            method_dot_ = true;
        if (token.kind == Kind::Identifier && single == U'd' && frames_.back().open_integrals > 0) {
            // The differential of an integral: "\int x d x" keeps its form.
            --frames_.back().open_integrals;
            return Placed{.kind = Kind::Operator};
        }
        Placed placed = operand(text, token.kind);
        if (method_name) placed.call_head = true;
        if (script) return end_of_script(*script, placed, false);
        return placed;
    }

    // A token that is neither a bracket nor a script marker.
    Placed operand(std::u32string_view text, Kind kind) {
        if (is_integral(text)) ++frames_.back().open_integrals;
        Placed placed{.kind = kind};
        // Commands and symbols that lead their operand; named functions such
        // as "sin" are no prefixes ("sin^2(x)" stays a product).
        placed.prefix = kind == Kind::Function && !is_implicit_alphabetic(text[0]);
        if (kind == Kind::Identifier && text.size() == 1 && is_subscript_call_letter(text[0]))
            placed.indexes_function = true;
        if (kind == Kind::Identifier && text.size() >= 2 && text[1] == U'_') extended_name(text, placed);
        return placed;
    }

    // "J_0" and "J_n" are call heads before "("; "J_" stands apart from its
    // index ("J_ n(x)"), which follows without a "*".
    void extended_name(std::u32string_view text, Placed& placed) {
        const bool special = is_subscript_call_letter(text[0]);
        if (text.size() > 2) {
            placed.call_head = special;
            return;
        }
        placed.kind = Kind::Function;
        script_ = Script{U'_', Placed{.kind = Kind::Identifier, .indexes_function = special}};
    }

    Placed open_brace(const std::optional<Script>& script, const NameCommand* second_name_of) {
        Frame frame{.opener = Opener::Brace};
        if (script) {
            frame.closer = end_of_script(*script, frame.closer, true);
        } else if (second_name_of) {
            frame.names = true;
        } else if (const NameCommand* command = previous_command()) {
            frame.names = true;
            frame.command = command;
            frame.closer.call_head = command->call_after_name;
        }
        open(frame);
        return Placed{.kind = Kind::Other};
    }

    const NameCommand* previous_command() const {
        if (!previous_ || previous_->kind != Kind::Function) return nullptr;
        return name_command(slice(previous_start_, previous_end_));
    }

    Placed close_brace() {
        const std::optional<Frame> frame = close(Opener::Brace);
        if (!frame) return Placed{.kind = Kind::RightParen};
        if (frame->command && frame->command->takes_second_name) second_name_of_ = frame->command;
        return frame->closer;
    }

    // A bar closes the innermost open bar when an operand or a factorial ends
    // before it ("|x|", "|x!|", "|x - |y||"), and opens one otherwise
    // ("|x||y|" is a product).
    Placed bar() {
        const bool after_operand =
            previous_ && (ends_operand(previous_->kind) || slice(previous_start_, previous_end_) == U"!");
        if (frames_.back().opener == Opener::Bar && after_operand) {
            pop();
            return Placed{.kind = Kind::RightParen};
        }
        open(Frame{.opener = Opener::Bar});
        return Placed{.kind = Kind::LeftParen};
    }
};

}  // namespace

bool needs_implicit_multiplication(std::string_view input) {
    std::optional<unsigned char> last;
    for (const char byte : input) {
        const auto c = static_cast<unsigned char>(byte);
        if (is_byte_whitespace(c)) continue;
        if (last && may_end_operand(*last) && may_start_operand(c)) return true;
        last = c;
    }
    return false;
}

std::string rewrite_implicit_products(std::string_view input) {
    const DecodedText text = decode(input);
    return ProductWalk(input, text).run();
}

std::string insert_implicit_multiplication(std::string_view input) {
    if (!needs_implicit_multiplication(input)) return std::string(input);
    return rewrite_implicit_products(input);
}

}  // namespace zentrope::parsing
