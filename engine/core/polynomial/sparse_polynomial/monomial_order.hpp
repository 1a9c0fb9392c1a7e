#pragma once
// The three monomial orders and their comparison of exponent vectors.
//
// Lex compares entries from the first variable on.  Grlex compares total
// degrees first and falls back to Lex.  Grevlex compares total degrees
// first; on a tie the vector with the smaller entry at the last differing
// position is the greater.  Total degrees are sums modulo 2^64, as the
// entries' own type gives them.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace zentrope {

enum class MonomialOrder : std::uint8_t { Lex, Grlex, Grevlex };

// "lex", "grlex" or "grevlex" exactly (case-sensitive, no trimming).
std::optional<MonomialOrder> monomial_order_from_name(std::string_view name);

namespace detail {

template <typename Entry>
Entry total_degree(std::span<const Entry> exponents) {
    std::uint64_t sum = 0;  // wraps modulo 2^64, also for signed entries
    for (Entry e : exponents) sum += static_cast<std::uint64_t>(e);
    return static_cast<Entry>(sum);
}

template <typename Entry>
std::strong_ordering compare_lex(std::span<const Entry> a, std::span<const Entry> b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return a[i] <=> b[i];
    }
    return std::strong_ordering::equal;
}

template <typename Entry>
std::strong_ordering compare_reverse_lex(std::span<const Entry> a, std::span<const Entry> b) {
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i]) return b[i] <=> a[i];  // the smaller entry is the greater
    }
    return std::strong_ordering::equal;
}

}  // namespace detail

// Compares two exponent vectors of equal length in place.  Entries are
// unsigned for the exponents of polynomials and signed for the exponent
// vectors of term expressions (which may hold negative powers).
template <typename Entry>
    requires std::is_same_v<Entry, std::uint64_t> || std::is_same_v<Entry, std::int64_t>
std::strong_ordering compare_exponents(MonomialOrder order, std::span<const Entry> a, std::span<const Entry> b) {
    if (order != MonomialOrder::Lex) {
        std::strong_ordering by_degree = detail::total_degree(a) <=> detail::total_degree(b);
        if (by_degree != std::strong_ordering::equal) return by_degree;
        if (order == MonomialOrder::Grevlex) return detail::compare_reverse_lex(a, b);
    }
    return detail::compare_lex(a, b);
}

// Whether the monomial `divisor` divides `monomial`: no entry exceeds the
// entry of `monomial` at the same position.
template <typename Entry>
    requires std::is_same_v<Entry, std::uint64_t> || std::is_same_v<Entry, std::int64_t>
bool divides(std::span<const Entry> divisor, std::span<const Entry> monomial) {
    for (std::size_t i = 0; i < divisor.size(); ++i) {
        if (divisor[i] > monomial[i]) return false;
    }
    return true;
}

}  // namespace zentrope
