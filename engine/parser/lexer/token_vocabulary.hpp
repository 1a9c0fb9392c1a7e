#pragma once
// The lexer's whole vocabulary: 502 token patterns and the names of the 501
// terminals they stand for.  Pattern 3 (whitespace) is skipped and stands for
// no terminal; every other pattern k stands for terminal k (k < 3) or k - 1.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zentrope::parsing {

inline constexpr std::size_t kTerminalCount = 501;
inline constexpr std::size_t kPatternCount = 502;

// Pattern indices of the four leading patterns and of the first fixed text.
inline constexpr std::size_t kIntegerPattern = 0;
inline constexpr std::size_t kFloatPattern = 1;
inline constexpr std::size_t kIdentifierPattern = 2;
inline constexpr std::size_t kWhitespacePattern = 3;
inline constexpr std::size_t kFirstFixedPattern = 4;
inline constexpr std::size_t kFixedTextCount = kPatternCount - kFirstFixedPattern;

enum class PatternKind : std::uint8_t { Regular, Whitespace, Fixed };

struct TokenPattern {
    // The regular pattern, or the fixed text itself.
    std::string_view text;
    PatternKind kind;
    bool skip;
};

extern const std::array<std::string_view, kTerminalCount> TERMINAL_NAMES;
extern const std::array<TokenPattern, kPatternCount> TOKEN_PATTERNS;

// The fixed texts in pattern order (pattern kFirstFixedPattern + i is entry i),
// which is strictly ascending byte order.
extern const std::array<std::string_view, kFixedTextCount> FIXED_TOKEN_TEXTS;

// The terminal a pattern stands for; none for the whitespace pattern.
constexpr std::optional<std::size_t> terminal_of_pattern(std::size_t pattern) {
    if (pattern < kWhitespacePattern) return pattern;
    if (pattern == kWhitespacePattern) return std::nullopt;
    return pattern - 1;
}

// The terminal with this name, if there is one (linear search; for tests and
// diagnostics, not for the hot path).
std::optional<std::size_t> terminal_named(std::string_view name);

}  // namespace zentrope::parsing
