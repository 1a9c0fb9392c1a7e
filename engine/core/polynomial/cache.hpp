#pragma once
// Degrees through a per-thread cache (POLYNOMIAL_CACHE).
//
// Entries are keyed by the content of an expression, so structurally equal
// expressions share one entry wherever they are stored; within an entry,
// degrees are kept per variable (name and symbol type).  Only degrees are
// cached, never "no degree".  When the cache is full, the quarter of its
// entries least recently used is dropped before the next insertion.  Use
// stamps come from one process-wide counter, so they are unique across
// threads and increase in the order they were taken.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "core/expression/expression.hpp"

namespace zentrope {

struct DegreeCacheEntry {
    std::unordered_map<Symbol, std::int64_t, SymbolHash> degrees;
    std::uint64_t last_access = 0;
    // The content the key stands for: a hash collision is recognised and
    // never answered from another expression's entry.
    Expression expression;
};

class PolynomialCache {
public:
    static constexpr std::size_t kLimit = 1024;

    // polynomial_degree(e, variable), served from the cache when present.
    std::optional<std::int64_t> degree(const Expression& e, const Symbol& variable);

    std::size_t size() const { return entries_.size(); }
    // Whether an entry holds the content of `e` (for tests).
    bool holds(const Expression& e) const;

private:
    void evict_least_recently_used();

    std::unordered_map<std::uint64_t, DegreeCacheEntry> entries_;
};

// The degree of `e` in `variable` through the current thread's cache, which
// is created on the thread's first call and lives as long as the thread.
std::optional<std::int64_t> degree_cached(const Expression& e, const Symbol& variable);

// The next use stamp from the process-wide clock.
std::uint64_t take_polynomial_cache_stamp();

}  // namespace zentrope
