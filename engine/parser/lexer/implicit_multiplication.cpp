#include "parser/lexer/implicit_multiplication.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zentrope::parsing {

using Kind = ImplicitTokenKind;

// Rows: the current token; columns: the next one.  A "*" goes after a number,
// identifier, constant, Greek letter, ")" or unknown command when an
// identifier, constant, Greek letter, function, "(" or unknown command follows.
const std::array<std::array<std::uint8_t, kImplicitTokenKindCount>, kImplicitTokenKindCount>
    IMPLICIT_MULTIPLICATION_RULES = {{
        //  Num Id Const Greek Func LPar RPar Op Cmd Other
        {{0, 1, 1, 1, 1, 1, 0, 0, 1, 0}},  // Number
        {{0, 1, 1, 1, 1, 1, 0, 0, 1, 0}},  // Identifier
        {{0, 1, 1, 1, 1, 1, 0, 0, 1, 0}},  // Constant
        {{0, 1, 1, 1, 1, 1, 0, 0, 1, 0}},  // GreekLetter
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // Function
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // LeftParen
        {{0, 1, 1, 1, 1, 1, 0, 0, 1, 0}},  // RightParen
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // Operator
        {{0, 1, 1, 1, 1, 1, 0, 0, 1, 0}},  // LatexCommand
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // Other
    }};

namespace {

using NameTable = std::unordered_map<std::u32string_view, Kind>;

void add_names(NameTable& table, Kind kind, std::initializer_list<std::u32string_view> names) {
    for (std::u32string_view name : names) table.emplace(name, kind);
}

// Runs of letters.
const NameTable& known_identifiers() {
    static const NameTable table = [] {
        NameTable t;
        add_names(t, Kind::Constant, {U"pi", U"e", U"i", U"infinity", U"phi"});
        add_names(t, Kind::GreekLetter,
                  {U"alpha", U"beta", U"gamma", U"delta", U"epsilon", U"theta", U"lambda", U"mu", U"sigma", U"omega"});
        add_names(t, Kind::Function,
                  {U"sin",    U"cos",    U"tan",    U"ln",     U"log",    U"sqrt",   U"exp",    U"abs",  U"floor",
                   U"ceil",   U"round",  U"max",    U"min",    U"gcd",    U"lcm",    U"sec",    U"csc",  U"cot",
                   U"sinh",   U"cosh",   U"tanh",   U"sech",   U"csch",   U"coth",   U"arcsin", U"arccos",
                   U"arctan", U"arcsec", U"arccsc", U"arccot", U"asin",   U"acos",   U"atan",   U"log10",
                   U"log2",   U"sign",   U"factorial", U"real", U"imag",  U"conj",   U"arg",    U"mean",
                   U"median", U"var",    U"std"});
        return t;
    }();
    return table;
}

// A backslash followed by letters.
const NameTable& latex_commands() {
    static const NameTable table = [] {
        NameTable t;
        add_names(t, Kind::Constant, {U"\\pi", U"\\phi", U"\\varphi", U"\\infty", U"\\EulerGamma", U"\\gamma"});
        add_names(t, Kind::GreekLetter,
                  {U"\\alpha", U"\\beta", U"\\delta", U"\\epsilon", U"\\zeta",   U"\\eta",   U"\\theta",
                   U"\\iota",  U"\\kappa", U"\\lambda", U"\\mu",     U"\\nu",     U"\\xi",    U"\\omicron",
                   U"\\rho",   U"\\sigma", U"\\tau",    U"\\upsilon", U"\\chi",   U"\\psi",   U"\\omega"});
        add_names(t, Kind::Function,
                  {U"\\sin", U"\\cos", U"\\tan", U"\\ln",  U"\\log", U"\\sqrt", U"\\arcsin", U"\\arccos",
                   U"\\arctan", U"\\sinh", U"\\cosh", U"\\tanh", U"\\sec", U"\\csc", U"\\cot", U"\\det",
                   U"\\max", U"\\min", U"\\sup", U"\\inf", U"\\gcd", U"\\lcm"});
        add_names(t, Kind::Operator,
                  {U"\\cdot", U"\\times", U"\\div", U"\\pm", U"\\mp", U"\\leq", U"\\geq", U"\\neq", U"\\equiv",
                   U"\\approx"});
        // "\left" opens a bracket pair and "\right" leads its closing
        // bracket: read as brackets, "\left(x\right)" stays as written, as
        // the grammar needs, and "2\left(x\right)" still becomes a product.
        add_names(t, Kind::LeftParen, {U"\\left"});
        add_names(t, Kind::Other, {U"\\right"});
        return t;
    }();
    return table;
}

// Named characters "\[...]", and (after the known identifiers) runs of letters.
const NameTable& wolfram_named_characters() {
    static const NameTable table = [] {
        NameTable t;
        add_names(t, Kind::Constant, {U"\\[Pi]", U"\\[E]", U"\\[I]", U"\\[Infinity]", U"\\[EulerGamma]"});
        add_names(t, Kind::GreekLetter,
                  {U"\\[Alpha]", U"\\[Beta]",  U"\\[Delta]", U"\\[Epsilon]", U"\\[Zeta]",    U"\\[Eta]",
                   U"\\[Theta]", U"\\[Iota]",  U"\\[Kappa]", U"\\[Lambda]",  U"\\[Mu]",      U"\\[Nu]",
                   U"\\[Xi]",    U"\\[Omicron]", U"\\[Rho]", U"\\[Sigma]",   U"\\[Tau]",     U"\\[Upsilon]",
                   U"\\[Chi]",   U"\\[Psi]",   U"\\[Omega]"});
        add_names(t, Kind::Function,
                  {U"Sin",       U"Cos",       U"Tan",        U"Sec",        U"Csc",
                   U"Cot",       U"Sinh",      U"Cosh",       U"Tanh",       U"Sech",
                   U"Csch",      U"Coth",      U"ArcSin",     U"ArcCos",     U"ArcTan",
                   U"ArcSec",    U"ArcCsc",    U"ArcCot",     U"Log",        U"Ln",
                   U"Log10",     U"Log2",      U"Exp",        U"Sqrt",       U"Abs",
                   U"Sign",      U"Max",       U"Min",        U"Floor",      U"Ceiling",
                   U"Round",     U"Re",        U"Im",         U"Conjugate",  U"Arg",
                   U"Gamma",     U"BesselJ",   U"BesselY",    U"BesselI",    U"BesselK",
                   U"LegendreP", U"LegendreQ", U"HermiteH",   U"LaguerreL",  U"ChebyshevT",
                   U"ChebyshevU", U"GCD",      U"LCM",        U"Factorial",  U"Binomial",
                   U"EulerPhi",  U"PrimePi",   U"MoebiusMu",  U"PolynomialGCD", U"Resultant",
                   U"Discriminant", U"CyclotomicPolynomial", U"MinimalPolynomial", U"GroebnerBasis", U"Mean",
                   U"Median",    U"Variance",  U"StandardDeviation"});
        return t;
    }();
    return table;
}

std::optional<Kind> look_up(const NameTable& table, std::u32string_view name) {
    auto it = table.find(name);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// The short Greek commands that read as a function when "(" follows.
constexpr std::u32string_view kGreekCallCommands[] = {U"\\mu",  U"\\nu",   U"\\pi",    U"\\phi",   U"\\tau",
                                                       U"\\psi", U"\\eta",  U"\\chi",   U"\\rho",   U"\\zeta",
                                                       U"\\delta", U"\\sigma", U"\\omega", U"\\lambda"};

// Capitals that start an extended name when "_" follows ("J_0", "T_n").
constexpr std::u32string_view kSubscriptLetters = U"BCEFHIJKLPQSTY";
// Capitals whose extended name takes no "*" before "(" ("J_0(x)" is a call).
constexpr std::u32string_view kSubscriptCallLetters = U"HIJKLPQY";

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_ascii_letter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
bool is_whitespace(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }
bool is_alphabetic(char32_t c) { return is_ascii_letter(c) || u_isUAlphabetic(static_cast<UChar32>(c)); }
bool is_numeric(char32_t c) {
    if (is_ascii_digit(c)) return true;
    const auto category = u_charType(static_cast<UChar32>(c));
    return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}
bool is_operator_char(char32_t c) { return std::u32string_view(U"!*+,-/;<=>^|").find(c) != std::u32string_view::npos; }

std::size_t run_end(std::span<const char32_t> chars, std::size_t from, bool (*belongs)(char32_t)) {
    while (from < chars.size() && belongs(chars[from])) ++from;
    return from;
}

std::u32string_view slice(std::span<const char32_t> chars, std::size_t start, std::size_t end) {
    return std::u32string_view(chars.data() + start, end - start);
}

std::size_t first_non_whitespace(std::span<const char32_t> chars, std::size_t from) {
    return run_end(chars, from, is_whitespace);
}

ImplicitToken backslash_token(std::span<const char32_t> chars, std::size_t position) {
    if (position + 1 < chars.size() && chars[position + 1] == U'[') {
        std::size_t end = position + 2;
        while (end < chars.size() && chars[end] != U']') ++end;
        if (end < chars.size()) ++end;  // include the "]"
        const auto kind = look_up(wolfram_named_characters(), slice(chars, position, end));
        return {kind.value_or(Kind::LatexCommand), end};
    }
    const std::size_t end = run_end(chars, position + 1, is_alphabetic);
    const std::u32string_view command = slice(chars, position, end);
    const auto kind = look_up(latex_commands(), command);
    if (!kind) return {Kind::LatexCommand, end};
    if (is_greek_command_call(chars, end, command)) return {Kind::Function, end};
    return {*kind, end};
}

bool continues_extended_name(char32_t c) { return is_alphabetic(c) || is_numeric(c) || c == U'_'; }

ImplicitToken letter_token(std::span<const char32_t> chars, std::size_t position) {
    std::size_t end = run_end(chars, position, is_alphabetic);
    if (end == position + 1 && end < chars.size() && chars[end] == U'_' &&
        kSubscriptLetters.find(chars[position]) != std::u32string_view::npos)
        end = run_end(chars, end + 1, continues_extended_name);
    const std::u32string_view name = slice(chars, position, end);
    if (auto kind = look_up(known_identifiers(), name)) return {*kind, end};
    if (auto kind = look_up(wolfram_named_characters(), name)) return {*kind, end};
    if (splits_into_letters(name)) return {Kind::Identifier, position + 1};
    return {Kind::Identifier, end};
}

// "J_0(x)" and friends stay calls: no "*" between the name and "(".
bool is_subscripted_call_head(std::u32string_view token, char32_t next) {
    return next == U'(' && token.size() >= 2 && token.find(U'_') == 1 &&
           kSubscriptCallLetters.find(token[0]) != std::u32string_view::npos;
}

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

bool is_byte_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_byte_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_trigger_pair(unsigned char a, unsigned char b) {
    if (is_byte_digit(a) && (is_byte_letter(b) || b == '\\')) return true;
    if (is_byte_letter(a) && is_byte_letter(b)) return true;
    if (a == ')' && (b == '\\' || is_byte_digit(b) || is_byte_letter(b) || b == '(')) return true;
    if (b == '(' && (is_byte_digit(a) || is_byte_letter(a))) return true;
    if (a == '\\' && (is_byte_letter(b) || b == '[')) return true;
    return false;
}

}  // namespace

bool needs_implicit_multiplication(std::string_view input) {
    for (std::size_t i = 0; i + 1 < input.size(); ++i)
        if (is_trigger_pair(static_cast<unsigned char>(input[i]), static_cast<unsigned char>(input[i + 1])))
            return true;
    return false;
}

bool is_greek_command_call(std::span<const char32_t> chars, std::size_t after_command, std::u32string_view command) {
    if (std::find(std::begin(kGreekCallCommands), std::end(kGreekCallCommands), command) ==
        std::end(kGreekCallCommands))
        return false;
    const std::size_t next = first_non_whitespace(chars, after_command);
    return next < chars.size() && chars[next] == U'(';
}

bool splits_into_letters(std::u32string_view run) {
    if (known_identifiers().contains(run)) return false;
    if (run.size() < 2 || run.size() > 4) return false;
    return std::all_of(run.begin(), run.end(), [](char32_t c) { return c >= U'a' && c <= U'z'; });
}

ImplicitToken next_implicit_token(std::span<const char32_t> chars, std::size_t position) {
    const char32_t c = chars[position];
    if (is_ascii_digit(c))
        return {Kind::Number, run_end(chars, position, [](char32_t d) { return is_ascii_digit(d) || d == U'.'; })};
    if (is_operator_char(c)) return {Kind::Operator, position + 1};
    if (c == U'(') return {Kind::LeftParen, position + 1};
    if (c == U')') return {Kind::RightParen, position + 1};
    if (c == U'\\') return backslash_token(chars, position);
    if (is_alphabetic(c)) return letter_token(chars, position);
    return {Kind::Other, position + 1};
}

std::string insert_implicit_multiplication(std::string_view input) {
    if (!needs_implicit_multiplication(input)) return std::string(input);
    const DecodedText text = decode(input);
    const std::span<const char32_t> chars(text.chars);
    auto append_chars = [&](std::string& out, std::size_t start, std::size_t end) {
        out.append(input.substr(text.offsets[start], text.offsets[end] - text.offsets[start]));
    };

    std::string output;
    output.reserve(input.size() + input.size() / 4);
    std::size_t position = 0;
    while (position < chars.size()) {
        if (is_whitespace(chars[position])) {
            append_chars(output, position, position + 1);
            ++position;
            continue;
        }
        const std::size_t start = position;
        const ImplicitToken current = next_implicit_token(chars, start);
        append_chars(output, start, current.end);
        position = current.end;
        if (position == chars.size()) break;
        const std::size_t next_start = first_non_whitespace(chars, position);
        if (next_start == chars.size()) continue;
        if (is_subscripted_call_head(slice(chars, start, current.end), chars[next_start])) continue;
        const ImplicitTokenKind next_kind = next_implicit_token(chars, next_start).kind;
        if (IMPLICIT_MULTIPLICATION_RULES[static_cast<std::size_t>(current.kind)][static_cast<std::size_t>(next_kind)])
            output.push_back('*');
    }
    return output;
}

}  // namespace zentrope::parsing
