#pragma once
// Symbols carry their name as one shared, immutable string per distinct text,
// so copying a symbol is an atomic increment and never a text copy.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zentrope {

using SharedName = std::shared_ptr<const std::string>;

enum class SymbolType : std::uint8_t { Scalar, Matrix, Operator, Quaternion };

struct Symbol {
    SharedName name;
    SymbolType symbol_type = SymbolType::Scalar;

    // A scalar symbol.  "x", "y" and "z" come from three process-wide strings
    // without touching the interning table; every other name is interned.
    // (Named with a trailing underscore because `new` is reserved in C++.)
    static Symbol new_(std::string_view name);
    // A symbol of any type whose name is always taken from the table.
    static Symbol typed(std::string_view name, SymbolType type);

    std::string_view text() const { return *name; }
    bool is_scalar() const { return symbol_type == SymbolType::Scalar; }
};

inline bool operator==(const Symbol& a, const Symbol& b) {
    return a.symbol_type == b.symbol_type && (a.name == b.name || *a.name == *b.name);
}

// The one shared string the process keeps for this text.
SharedName intern_symbol_name(std::string_view name);

// Number of names in the interning table (for tests and diagnostics).
std::size_t symbol_cache_size();
bool symbol_cache_contains(std::string_view name);

// Hashes texts so that maps keyed by std::string can be searched with a
// std::string_view (pair it with std::equal_to<>).
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct SymbolHash {
    std::size_t operator()(const Symbol& s) const noexcept {
        return std::hash<std::string_view>{}(*s.name) * 31u + static_cast<std::size_t>(s.symbol_type);
    }
};

}  // namespace zentrope
