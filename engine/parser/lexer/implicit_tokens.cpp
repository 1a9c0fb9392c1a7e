// The rough tokens of the implicit-multiplication pass: the rules table, the
// three name tables, and how a token is read and given its kind.
#include <unicode/uchar.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <cstdint>
#include <unordered_map>

#include "functions/evaluate_function.hpp"
#include "functions/registry/function_registry.hpp"
#include "parser/lexer/implicit_multiplication.hpp"
#include "parser/lexer/lexer.hpp"
#include "parser/lexer/token_vocabulary.hpp"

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

// FNV-1a over the characters: the names are short, and the library's byte
// hash costs more than the look-up it serves.
struct NameHash {
    std::size_t operator()(std::u32string_view name) const noexcept {
        std::uint64_t h = 0xCBF29CE484222325ull;
        for (char32_t c : name) h = (h ^ c) * 0x100000001B3ull;
        return static_cast<std::size_t>(h);
    }
};

using NameTable = std::unordered_map<std::u32string_view, Kind, NameHash>;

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

// A backslash followed by letters, and the set braces "\{" and "\}".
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
        // Prefixes: a factor may stand before them, their operand follows
        // without a "*".  Big operators, nabla and the commands that take
        // brace groups (fractions, binomials, fonts and accents).
        add_names(t, Kind::Function,
                  {U"\\int",  U"\\oint",  U"\\sum",     U"\\prod",    U"\\lim",       U"\\nabla",   U"\\Gamma",
                   U"\\frac", U"\\binom", U"\\choose",  U"\\text",    U"\\mathcal",   U"\\mathbb",  U"\\mathbf",
                   U"\\hat",  U"\\vec",   U"\\bar",     U"\\tilde",   U"\\dot",       U"\\ddot",    U"\\overline",
                   U"\\underline"});
        // Every operator, relation, arrow and logic command the lexer knows.
        add_names(t, Kind::Operator,
                  {U"\\cdot",   U"\\times",      U"\\div",       U"\\pm",        U"\\mp",       U"\\leq",
                   U"\\geq",    U"\\neq",        U"\\equiv",     U"\\approx",    U"\\ast",      U"\\star",
                   U"\\circ",   U"\\bullet",     U"\\otimes",    U"\\oslash",    U"\\odot",     U"\\wedge",
                   U"\\vee",    U"\\cap",        U"\\cup",       U"\\bmod",      U"\\pmod",     U"\\sim",
                   U"\\propto", U"\\to",         U"\\rightarrow", U"\\leftarrow", U"\\leftrightarrow",
                   U"\\Leftarrow", U"\\Rightarrow", U"\\Leftrightarrow", U"\\implies", U"\\iff",  U"\\lnot",
                   U"\\land",   U"\\lor",        U"\\in",        U"\\notin",     U"\\subset",   U"\\subseteq",
                   U"\\supset", U"\\supseteq",   U"\\forall",    U"\\exists",    U"\\nexists"});
        // "\left" opens a bracket pair and "\right" leads its closing
        // bracket; "\{" and "\}" enclose a set.
        add_names(t, Kind::LeftParen, {U"\\left", U"\\{"});
        add_names(t, Kind::RightParen, {U"\\}"});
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
// The Greek characters that the grammar reads as a function before "(":
// φ euler_phi, μ mobius, τ ramanujan_tau, λ reduced_totient, π prime_pi,
// ν primenu, δ dirac_delta.
constexpr std::u32string_view kGreekCallCharacters = U"φμτλπνδ";
// Symbols that lead their operand like a function: big operators, nabla and
// the roots.
constexpr std::u32string_view kPrefixCharacters = U"∫∮∑∏∇√∛∜";
// Superscripts close a power, as ")" closes a group: "x²y" is x²·y.  The
// angle brackets enclose an operand.
constexpr std::u32string_view kClosingCharacters = U"⁰¹²³⁴⁵⁶⁷⁸⁹ⁿⁱ⟩";
// Constants written as symbols rather than letters.
constexpr std::u32string_view kConstantCharacters = U"∞∅";

// Capitals that start an extended name when "_" follows ("J_0", "T_n").
constexpr std::u32string_view kSubscriptLetters = U"BCEFHIJKLPQSTY";

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_ascii_letter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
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

bool next_is_parenthesis(std::span<const char32_t> chars, std::size_t from) {
    const std::size_t next = run_end(chars, from, is_implicit_whitespace);
    return next < chars.size() && chars[next] == U'(';
}

// "(" or the "[" of a Wolfram-language call.
bool next_opens_arguments(std::span<const char32_t> chars, std::size_t from) {
    const std::size_t next = run_end(chars, from, is_implicit_whitespace);
    return next < chars.size() && (chars[next] == U'(' || chars[next] == U'[');
}

// Digits and points ("3.14", also "1.2.3"), then a decimal exponent when
// one follows ("6.626e-34", "1E5"): the same number the lexer reads.  An "e"
// without digits after it is no exponent ("2e" is 2 times e).
std::size_t number_end(std::span<const char32_t> chars, std::size_t position) {
    const std::size_t end = run_end(chars, position, [](char32_t d) { return is_ascii_digit(d) || d == U'.'; });
    if (end == chars.size() || (chars[end] != U'e' && chars[end] != U'E')) return end;
    std::size_t digits = end + 1;
    if (digits < chars.size() && (chars[digits] == U'+' || chars[digits] == U'-')) ++digits;
    const std::size_t exponent_end = run_end(chars, digits, is_ascii_digit);
    return exponent_end > digits ? exponent_end : end;
}

ImplicitToken backslash_token(std::span<const char32_t> chars, std::size_t position) {
    if (position + 1 < chars.size() && chars[position + 1] == U'[') {
        std::size_t end = position + 2;
        while (end < chars.size() && chars[end] != U']') ++end;
        if (end < chars.size()) ++end;  // include the "]"
        const auto kind = look_up(wolfram_named_characters(), slice(chars, position, end));
        return {kind.value_or(Kind::LatexCommand), end};
    }
    std::size_t end = run_end(chars, position + 1, is_implicit_alphabetic);
    if (end == position + 1 && end < chars.size() && (chars[end] == U'{' || chars[end] == U'}')) ++end;
    const std::u32string_view command = slice(chars, position, end);
    const auto kind = look_up(latex_commands(), command);
    if (!kind) return {Kind::LatexCommand, end};
    if (is_greek_command_call(chars, end, command)) return {Kind::Function, end};
    return {*kind, end};
}

bool continues_extended_name(char32_t c) { return is_implicit_alphabetic(c) || is_numeric(c) || c == U'_'; }

bool continues_identifier(char32_t c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == U'_'; }

// A name that the lexer reads as one identifier, so that "name(args)" is a
// call of the grammar ("gamma" is a constant of its own, never a call head).
bool lexes_as_identifier(std::string_view name) {
    static const std::size_t identifier = *terminal_named("IDENTIFIER");
    Lexer lexer(name);
    const LexStep step = lexer.next();
    const Token* token = std::get_if<Token>(&step);
    return token && token->end == name.size() && terminal_of_pattern(token->pattern) == identifier;
}

// A function the library evaluates or knows the rules of, called by name:
// "erf(x)", "bessel_j(1, x)" and "erf[x]" (as Wolfram-language text writes
// it) stay calls instead of becoming products of letters, as "sin(x)" does.
std::optional<std::size_t> library_call_head_end(std::span<const char32_t> chars, std::size_t position) {
    if (!is_ascii_letter(chars[position])) return std::nullopt;
    const std::size_t end = run_end(chars, position, continues_identifier);
    if (!next_opens_arguments(chars, end)) return std::nullopt;
    std::string name(chars.begin() + static_cast<std::ptrdiff_t>(position),
                     chars.begin() + static_cast<std::ptrdiff_t>(end));
    if (!has_function_values(name) && !FunctionRegistry::get(name)) return std::nullopt;
    if (!lexes_as_identifier(name)) return std::nullopt;
    return end;
}

ImplicitToken letter_token(std::span<const char32_t> chars, std::size_t position, LetterRuns runs) {
    if (runs == LetterRuns::Split)
        if (auto end = library_call_head_end(chars, position)) return {Kind::Function, *end};
    std::size_t end = run_end(chars, position, is_implicit_alphabetic);
    if (end == position + 1 && end < chars.size() && chars[end] == U'_' &&
        kSubscriptLetters.find(chars[position]) != std::u32string_view::npos)
        end = run_end(chars, end + 1, continues_extended_name);
    const std::u32string_view name = slice(chars, position, end);
    if (auto kind = look_up(known_identifiers(), name)) return {*kind, end};
    if (auto kind = look_up(wolfram_named_characters(), name)) return {*kind, end};
    if (name.size() == 1 && kGreekCallCharacters.find(name[0]) != std::u32string_view::npos &&
        next_is_parenthesis(chars, end))
        return {Kind::Function, end};
    if (runs == LetterRuns::Split && splits_into_letters(name)) return {Kind::Identifier, position + 1};
    return {Kind::Identifier, end};
}

}  // namespace

// In ASCII, White_Space is the tab to carriage-return range and the space,
// and Alphabetic is the Latin letters: no table look-up for those.
bool is_implicit_whitespace(char32_t c) {
    if (c < 0x80) return c == U' ' || (c >= U'\t' && c <= U'\r');
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

// The superscript letters "ⁿ" and "ⁱ" are exponents, not letters of a name.
bool is_implicit_alphabetic(char32_t c) {
    if (c < 0x80) return is_ascii_letter(c);
    if (c == U'ⁿ' || c == U'ⁱ') return false;
    return u_isUAlphabetic(static_cast<UChar32>(c));
}

bool is_greek_command_call(std::span<const char32_t> chars, std::size_t after_command, std::u32string_view command) {
    if (std::find(std::begin(kGreekCallCommands), std::end(kGreekCallCommands), command) ==
        std::end(kGreekCallCommands))
        return false;
    return next_is_parenthesis(chars, after_command);
}

bool splits_into_letters(std::u32string_view run) {
    if (run.size() < 2 || run.size() > 4) return false;
    if (!std::all_of(run.begin(), run.end(), [](char32_t c) { return c >= U'a' && c <= U'z'; })) return false;
    return !known_identifiers().contains(run);
}

ImplicitToken next_implicit_token(std::span<const char32_t> chars, std::size_t position, LetterRuns runs) {
    const char32_t c = chars[position];
    if (is_ascii_digit(c)) return {Kind::Number, number_end(chars, position)};
    if (is_operator_char(c)) return {Kind::Operator, position + 1};
    if (c == U'(') return {Kind::LeftParen, position + 1};
    if (c == U')') return {Kind::RightParen, position + 1};
    if (c == U'\\') return backslash_token(chars, position);
    if (is_implicit_alphabetic(c)) return letter_token(chars, position, runs);
    if (kPrefixCharacters.find(c) != std::u32string_view::npos) return {Kind::Function, position + 1};
    if (kClosingCharacters.find(c) != std::u32string_view::npos) return {Kind::RightParen, position + 1};
    if (kConstantCharacters.find(c) != std::u32string_view::npos) return {Kind::Constant, position + 1};
    if (c == U'⟨') return {Kind::LeftParen, position + 1};
    return {Kind::Other, position + 1};
}

}  // namespace zentrope::parsing
