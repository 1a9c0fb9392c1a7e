/*
 * Remembers the polynomial degree of expressions per variable, keyed by the structure hash and
 * confirmed by comparing the stored expression. Every hit and insertion takes a stamp from one
 * shared counter. When the table is full, the quarter with the oldest stamps is dropped before the
 * insertion. Each thread reaches its own cache through degree_cached, so no cache is shared
 * between threads.
 */
#include "core/polynomial/cache.hpp"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "core/polynomial/properties.hpp"

namespace zentrope {
namespace {

// Relaxed is enough: stamps only need to be distinct and increasing, not to order other memory.
std::atomic<std::uint64_t> POLYNOMIAL_CACHE_CLOCK{0};

// The structure hash is computed when a node is built, so the key of a
// lookup costs nothing; equal content gives equal keys.
std::uint64_t content_key(const Expression& e) { return e.structure_hash(); }

}  // namespace

std::uint64_t take_polynomial_cache_stamp() { return POLYNOMIAL_CACHE_CLOCK.fetch_add(1, std::memory_order_relaxed); }

bool PolynomialCache::holds(const Expression& e) const {
    auto found = entries_.find(content_key(e));
    // Equal keys alone could be a hash collision, so the stored expression must match too.
    return found != entries_.end() && same_structural_text(found->second.expression, e);
}

std::optional<std::int64_t> PolynomialCache::degree(const Expression& e, const Symbol& variable) {
    const std::uint64_t key = content_key(e);
    if (auto found = entries_.find(key); found != entries_.end()) {
        DegreeCacheEntry& entry = found->second;
        // Another expression with the same key: answer without the cache.
        if (!same_structural_text(entry.expression, e)) return polynomial_degree(e, variable);
        // The stamp is refreshed even when this variable's degree is not yet stored.
        entry.last_access = take_polynomial_cache_stamp();
        if (auto known = entry.degrees.find(variable); known != entry.degrees.end()) return known->second;
    }
    std::optional<std::int64_t> d = polynomial_degree(e, variable);
    // A missing degree is never stored, so it is recomputed on every call.
    if (!d) return std::nullopt;
    if (entries_.size() >= kLimit) evict_least_recently_used();
    // Looked up again because the eviction just above may have erased this key's entry.
    auto slot = entries_.find(key);
    if (slot == entries_.end())
        slot = entries_.emplace(key, DegreeCacheEntry{{}, take_polynomial_cache_stamp(), e}).first;
    slot->second.degrees[variable] = *d;
    return d;
}

void PolynomialCache::evict_least_recently_used() {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> by_stamp;  // (last_access, key)
    by_stamp.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) by_stamp.emplace_back(entry.last_access, key);
    // At most a quarter of the limit is dropped, or every entry when there are fewer.
    const std::size_t dropped = std::min(by_stamp.size(), kLimit / 4);
    // Pairs sort by stamp first; stamps come from fetch_add, so the oldest entries lead.
    std::partial_sort(by_stamp.begin(), by_stamp.begin() + static_cast<std::ptrdiff_t>(dropped), by_stamp.end());
    for (std::size_t i = 0; i < dropped; ++i) entries_.erase(by_stamp[i].second);
}

std::optional<std::int64_t> degree_cached(const Expression& e, const Symbol& variable) {
    // One cache per thread, so the cache itself needs no lock.
    thread_local PolynomialCache POLYNOMIAL_CACHE;
    return POLYNOMIAL_CACHE.degree(e, variable);
}

}  // namespace zentrope
