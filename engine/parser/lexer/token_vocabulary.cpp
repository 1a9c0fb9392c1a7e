/*
 * Builds the lexer's constant tables from token_vocabulary.def by including it several times, each
 * time with REGULAR_TOKEN and FIXED_TOKEN defined to keep a different field. Names, fixed texts
 * and regular patterns all stay in .def order. TOKEN_PATTERNS puts the regular patterns first,
 * then the whitespace pattern, then the fixed texts from kFirstFixedPattern on. Compile-time
 * checks guard the entry count and the byte order of the fixed texts that longest_fixed_match
 * depends on.
 */
#include "parser/lexer/token_vocabulary.hpp"

#include <algorithm>

namespace zentrope::parsing {

namespace {

// Both macros keep the name, so a terminal's number is its entry's position in the .def file.
constexpr std::array<std::string_view, kTerminalCount> kTerminalNames = {
#define REGULAR_TOKEN(name, pattern) #name,
#define FIXED_TOKEN(name, text) #name,
#include "parser/lexer/token_vocabulary.def"
#undef REGULAR_TOKEN
#undef FIXED_TOKEN
};

// REGULAR_TOKEN expands to nothing here, so index i is the i-th fixed entry, whatever regular
// entries lie between.
constexpr std::array<std::string_view, kFixedTextCount> kFixedTexts = {
#define REGULAR_TOKEN(name, pattern)
#define FIXED_TOKEN(name, text) text,
#include "parser/lexer/token_vocabulary.def"
#undef REGULAR_TOKEN
#undef FIXED_TOKEN
};

// The regular patterns are the ones before the whitespace pattern.
constexpr std::array<std::string_view, kWhitespacePattern> kRegularPatterns = {
#define REGULAR_TOKEN(name, pattern) pattern,
#define FIXED_TOKEN(name, text)
#include "parser/lexer/token_vocabulary.def"
#undef REGULAR_TOKEN
#undef FIXED_TOKEN
};

// Each entry adds "+1" to the 0, so this counts every entry of either kind.
constexpr std::size_t kVocabularyEntries = 0
#define REGULAR_TOKEN(name, pattern) +1
#define FIXED_TOKEN(name, text) +1
#include "parser/lexer/token_vocabulary.def"
#undef REGULAR_TOKEN
#undef FIXED_TOKEN
    ;
static_assert(kVocabularyEntries == kTerminalCount, "one vocabulary entry per terminal");

// The lexer's longest-match search relies on this order, and the order fixes
// every terminal number, so it is checked when compiling.
constexpr bool strictly_ascending_bytes(const std::array<std::string_view, kFixedTextCount>& texts) {
    for (std::size_t i = 1; i < texts.size(); ++i) {
        const std::string_view a = texts[i - 1], b = texts[i];
        // A text compares below any longer text it begins, so "<" must come before "<=". Equal
        // neighbours fail, so a duplicate text stops the build.
        const bool less = std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
        if (!less) return false;
    }
    return true;
}
static_assert(strictly_ascending_bytes(kFixedTexts), "fixed token texts must be in ascending byte order");

constexpr std::array<TokenPattern, kPatternCount> make_token_patterns() {
    std::array<TokenPattern, kPatternCount> patterns{};
    for (std::size_t i = 0; i < kWhitespacePattern; ++i)
        patterns[i] = {kRegularPatterns[i], PatternKind::Regular, false};
    patterns[kWhitespacePattern] = {"\\s*", PatternKind::Whitespace, true};
    for (std::size_t i = 0; i < kFixedTextCount; ++i)
        patterns[kFirstFixedPattern + i] = {kFixedTexts[i], PatternKind::Fixed, false};
    return patterns;
}

}  // namespace

const std::array<std::string_view, kTerminalCount> TERMINAL_NAMES = kTerminalNames;
const std::array<TokenPattern, kPatternCount> TOKEN_PATTERNS = make_token_patterns();
const std::array<std::string_view, kFixedTextCount> FIXED_TOKEN_TEXTS = kFixedTexts;

std::optional<std::size_t> terminal_named(std::string_view name) {
    // A linear search, returning the first entry with that name or nullopt when none has it.
    auto it = std::find(TERMINAL_NAMES.begin(), TERMINAL_NAMES.end(), name);
    if (it == TERMINAL_NAMES.end()) return std::nullopt;
    return static_cast<std::size_t>(it - TERMINAL_NAMES.begin());
}

}  // namespace zentrope::parsing
