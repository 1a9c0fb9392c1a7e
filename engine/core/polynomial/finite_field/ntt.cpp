#include "core/polynomial/finite_field/ntt.hpp"

#include <algorithm>
#include <bit>

#include "core/guard/polled_pieces.hpp"
#include "core/integer/modular_arithmetic.hpp"

namespace zentrope::ntt {

namespace {

// Blocks of up to this many values (128 KiB) finish all their levels while
// they stay in the core's cache.
constexpr std::size_t kCacheBlock = std::size_t{1} << 14;
// Bytes of tables one thread keeps; a single larger table is built, used
// and freed.
constexpr std::size_t kCacheBytes = std::size_t{128} << 20;

void poll_for_values(std::size_t values) { poll_stop_request(1 + values / kValuesPerPollUnit); }

// x mod 2p for x < 4p, branch-free (the data decide the branch, so a
// predicted one would miss half the time): below 2p the difference wraps
// round to a larger value.
inline u64 reduce_twice(u64 x, u64 twice_p) { return std::min(x, x - twice_p); }

// ---- Butterflies on values in [0, 2p). ----

// The level of neighbouring pairs, whose only root is 1 (both directions).
void unit_level(u64* x, std::size_t n, u64 twice_p) {
    for (std::size_t s = 0; s < n; s += 2) {
        u64 u = x[s], v = x[s + 1];
        x[s] = reduce_twice(u + v, twice_p);
        x[s + 1] = reduce_twice(u - v + twice_p, twice_p);
    }
}

// Butterflies k0 <= k < k1 of one decimation-in-frequency block, whose
// halves start at lo and hi.  The arithmetic is a copy: stores to the
// values cannot alias it.
inline void dif_butterflies(u64* lo, u64* hi, const u64* w, std::size_t k0, std::size_t k1, const Montgomery mont,
                            u64 twice_p) {
    for (std::size_t k = k0; k < k1; ++k) {
        u64 u = lo[k], v = hi[k];
        lo[k] = reduce_twice(u + v, twice_p);
        hi[k] = mont.mul_lazy(u - v + twice_p, w[k]);
    }
}

// The same in decimation in time, with the inverse roots -w_2m^(m-k) read
// backwards from w (k >= 1).
inline void dit_butterflies(u64* lo, u64* hi, const u64* w, std::size_t k0, std::size_t k1, const Montgomery mont,
                            u64 twice_p) {
    const u64 p = mont.modulus;
    for (std::size_t k = k0; k < k1; ++k) {
        u64 u = lo[k];
        u64 v = mont.mul_lazy(hi[k], p - w[-static_cast<std::ptrdiff_t>(k)]);
        lo[k] = reduce_twice(u + v, twice_p);
        hi[k] = reduce_twice(u - v + twice_p, twice_p);
    }
}

// The butterfly of k = 0 in decimation in time, whose root is 1.
inline void dit_first_butterfly(u64* lo, u64* hi, u64 twice_p) {
    u64 u = lo[0], v = hi[0];
    lo[0] = reduce_twice(u + v, twice_p);
    hi[0] = reduce_twice(u - v + twice_p, twice_p);
}

// One decimation-in-frequency level: pairs m apart in blocks of 2m.
void dif_level(u64* x, std::size_t n, std::size_t m, const NttTables& t) {
    const Montgomery mont = t.arithmetic;  // a copy: stores to x cannot alias it
    const u64 twice_p = 2 * mont.modulus;
    if (m == 1) return unit_level(x, n, twice_p);
    const u64* w = t.roots.data() + m;
    for (std::size_t s = 0; s < n; s += 2 * m) {
        u64* lo = x + s;
        u64* hi = lo + m;
        for (std::size_t k = 0; k < m; ++k) {
            u64 u = lo[k], v = hi[k];
            lo[k] = reduce_twice(u + v, twice_p);
            hi[k] = mont.mul_lazy(u - v + twice_p, w[k]);
        }
    }
}

// One decimation-in-time level with the inverse roots -w_2m^(m-k).
void dit_level(u64* x, std::size_t n, std::size_t m, const NttTables& t) {
    const Montgomery mont = t.arithmetic;
    const u64 twice_p = 2 * mont.modulus;
    if (m == 1) return unit_level(x, n, twice_p);
    const u64* w = t.roots.data() + 2 * m;  // w[-j] = w_2m^(m-j)
    for (std::size_t s = 0; s < n; s += 2 * m) {
        dit_first_butterfly(x + s, x + s + m, twice_p);
        dit_butterflies(x + s, x + s + m, w, 1, m, mont, twice_p);
    }
}

// The outermost level of a block larger than the cache, n / 2 butterflies
// in one pass, polled piece by piece.
void dif_outer_level(u64* x, std::size_t n, const NttTables& t) {
    const Montgomery mont = t.arithmetic;
    const u64 twice_p = 2 * mont.modulus;
    const std::size_t m = n / 2;
    const u64* w = t.roots.data() + m;
    for (std::size_t k0 = 0; k0 < m; k0 += kCacheBlock) {
        poll_for_values(kCacheBlock);
        dif_butterflies(x, x + m, w, k0, std::min(m, k0 + kCacheBlock), mont, twice_p);
    }
}

void dit_outer_level(u64* x, std::size_t n, const NttTables& t) {
    const Montgomery mont = t.arithmetic;
    const u64 twice_p = 2 * mont.modulus;
    const std::size_t m = n / 2;
    const u64* w = t.roots.data() + 2 * m;
    dit_first_butterfly(x, x + m, twice_p);
    for (std::size_t k0 = 1; k0 < m; k0 += kCacheBlock) {
        poll_for_values(kCacheBlock);
        dit_butterflies(x, x + m, w, k0, std::min(m, k0 + kCacheBlock), mont, twice_p);
    }
}

u64 primitive_power_of_two_root(u64 p, const modular::Divisor& divisor) {
    // z^odd for a quadratic non-residue z has order exactly 2^k, where
    // p - 1 = odd * 2^k.
    u64 odd = (p - 1) >> std::countr_zero(p - 1);
    for (u64 z = 2;; ++z) {
        if (modular::pow(z, (p - 1) / 2, divisor) == p - 1) return modular::pow(z, odd, divisor);
    }
}

std::shared_ptr<const NttTables> build_tables(u64 p, std::size_t size) {
    auto tables = std::make_shared<NttTables>(NttTables{Montgomery(p), size, polled_zeros<u64>(size)});
    const Montgomery& mont = tables->arithmetic;
    modular::Divisor divisor(p);
    u64 root = primitive_power_of_two_root(p, divisor);
    // Square down from order 2^k to order `size`.
    for (int order = std::countr_zero(p - 1); (std::size_t{1} << order) > size; --order) root = divisor.mul(root, root);
    std::vector<u64>& roots = tables->roots;
    const std::size_t half = size / 2;
    roots[half] = mont.r;
    u64 step = mont.to_form(root);
    in_polled_pieces(half, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = std::max<std::size_t>(begin, 1); k < end; ++k)
            roots[half + k] = mont.mul(roots[half + k - 1], step);
    });
    // w_2m^k = w_4m^2k: each lower level samples the one above it.
    for (std::size_t m = half / 2; m >= 1; m /= 2) {
        in_polled_pieces(m, [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k) roots[m + k] = roots[2 * m + 2 * k];
        });
    }
    return tables;
}

struct CacheEntry {
    u64 prime;
    std::shared_ptr<const NttTables> tables;
    std::uint64_t last_use;
};

struct TableCache {
    std::vector<CacheEntry> entries;
    std::uint64_t clock = 0;
    std::size_t builds = 0;

    std::size_t bytes() const {
        std::size_t total = 0;
        for (const CacheEntry& e : entries) total += e.tables->roots.size() * sizeof(u64);
        return total;
    }
    void evict_until_room_for(std::size_t incoming) {
        while (!entries.empty() && bytes() + incoming > kCacheBytes) {
            auto oldest = std::min_element(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
                return a.last_use < b.last_use;
            });
            entries.erase(oldest);
        }
    }
};

thread_local TableCache ntt_table_cache;

}  // namespace

Montgomery::Montgomery(u64 p) : modulus(p) {
    // p * p = 1 mod 8 for odd p, so p is its own inverse to 3 bits; each
    // Newton step x <- x * (2 - p * x) doubles that: 6, 12, 24, 48, 96.
    u64 inverse = p;
    for (int i = 0; i < 5; ++i) inverse *= 2 - p * inverse;
    p_inverse = inverse;
    modular::Divisor divisor(p);
    r = divisor.reduce(u64{1}, u64{0});
    r_squared = divisor.mul(r, r);
}

bool serves(u64 p, std::size_t n) {
    if (p >= (u64{1} << 62) || p % 2 == 0 || n == 0) return false;
    if (std::countr_zero(p - 1) < std::countr_zero(std::bit_ceil(n))) return false;
    // Only primes have tables: a cached one spares the primality test.
    const auto& entries = ntt_table_cache.entries;
    if (std::any_of(entries.begin(), entries.end(), [&](const CacheEntry& e) { return e.prime == p; })) return true;
    return modular::is_prime(p);
}

std::shared_ptr<const NttTables> tables_for(u64 p, std::size_t n) {
    TableCache& cache = ntt_table_cache;
    n = std::max<std::size_t>(n, 2);
    ++cache.clock;
    auto found = std::find_if(cache.entries.begin(), cache.entries.end(),
                              [&](const CacheEntry& e) { return e.prime == p; });
    if (found != cache.entries.end() && found->tables->size >= n) {
        found->last_use = cache.clock;
        return found->tables;
    }
    if (found != cache.entries.end()) cache.entries.erase(found);
    std::shared_ptr<const NttTables> tables = build_tables(p, n);
    ++cache.builds;
    std::size_t bytes = tables->roots.size() * sizeof(u64);
    if (bytes <= kCacheBytes) {
        cache.evict_until_room_for(bytes);
        cache.entries.push_back(CacheEntry{p, tables, cache.clock});
    }
    return tables;
}

std::size_t tables_built() { return ntt_table_cache.builds; }

void forward_transform(u64* values, std::size_t n, const NttTables& tables) {
    if (n <= kCacheBlock) {
        poll_for_values(n * static_cast<std::size_t>(std::bit_width(n)));
        for (std::size_t m = n / 2; m >= 1; m /= 2) dif_level(values, n, m, tables);
        return;
    }
    dif_outer_level(values, n, tables);
    forward_transform(values, n / 2, tables);
    forward_transform(values + n / 2, n / 2, tables);
}

void inverse_transform(u64* values, std::size_t n, const NttTables& tables) {
    if (n <= kCacheBlock) {
        poll_for_values(n * static_cast<std::size_t>(std::bit_width(n)));
        for (std::size_t m = 1; m < n; m *= 2) dit_level(values, n, m, tables);
        return;
    }
    inverse_transform(values, n / 2, tables);
    inverse_transform(values + n / 2, n / 2, tables);
    dit_outer_level(values, n, tables);
}

std::vector<u64> convolve(std::span<const u64> a, std::span<const u64> b, const NttTables& tables) {
    const Montgomery& mont = tables.arithmetic;
    const std::size_t length = a.size() + b.size() - 1;
    const std::size_t n = std::bit_ceil(length);
    // mul_lazy(v, r) is v mod p, lazily: any 64-bit value enters [0, 2p).
    std::vector<u64> fa = polled_zeros<u64>(n), fb = polled_zeros<u64>(n);
    in_polled_pieces(a.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) fa[i] = mont.mul_lazy(a[i], mont.r);
    });
    in_polled_pieces(b.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) fb[i] = mont.mul_lazy(b[i], mont.r);
    });
    forward_transform(fa.data(), n, tables);
    forward_transform(fb.data(), n, tables);
    // Pointwise products, divided by n on the way: A*B/R, then times n^-1 * R.
    modular::Divisor divisor(mont.modulus);
    u64 n_inverse = *modular::inverse(divisor.reduce(static_cast<u64>(n)), mont.modulus);
    u64 scale = mont.mul(mont.to_form(n_inverse), mont.r_squared);
    in_polled_pieces(n, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) fa[i] = mont.mul_lazy(mont.mul_lazy(fa[i], fb[i]), scale);
    });
    fb = {};
    inverse_transform(fa.data(), n, tables);
    fa.resize(length);
    const u64 p = mont.modulus;
    in_polled_pieces(length, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) fa[i] = fa[i] >= p ? fa[i] - p : fa[i];
    });
    return fa;
}

}  // namespace zentrope::ntt
