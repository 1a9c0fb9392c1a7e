#pragma once
// Number-theoretic transforms modulo primes p < 2^62 with 2^k | p - 1.
//
// Arithmetic is Montgomery's with R = 2^64: the root tables hold w * R mod p,
// so the Montgomery product of a plain value x with a table entry is the
// plain value x * w, and the data never changes form.  Values stay lazily
// reduced in [0, 2p) inside the transforms (4p < 2^64 keeps every
// intermediate in 64 bits).  The forward transform is decimation in
// frequency (natural order in, bit-reversed order out) and the inverse is
// decimation in time (bit-reversed in, natural out), so a convolution needs
// no bit-reversal pass.  Large transforms recurse until a block fits in
// cache, then finish it level by level.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zentrope::ntt {

using u64 = std::uint64_t;

// Montgomery arithmetic modulo an odd p < 2^62.
struct Montgomery {
    u64 modulus;
    u64 p_inverse;  // p^-1 mod 2^64
    u64 r;          // 2^64 mod p: the form of 1
    u64 r_squared;  // 2^128 mod p

    explicit Montgomery(u64 p);

    // a * b / 2^64 mod p, in (0, 2p), for a * b < p * 2^64.
    u64 mul_lazy(u64 a, u64 b) const {
        unsigned __int128 t = static_cast<unsigned __int128>(a) * b;
        u64 m = static_cast<u64>(t) * p_inverse;
        u64 mp_high = static_cast<u64>((static_cast<unsigned __int128>(m) * modulus) >> 64);
        return static_cast<u64>(t >> 64) - mp_high + modulus;
    }
    // The same, fully reduced into [0, p).
    u64 mul(u64 a, u64 b) const {
        u64 x = mul_lazy(a, b);
        return x >= modulus ? x - modulus : x;
    }
    u64 to_form(u64 a) const { return mul(a, r_squared); }
};

// The roots of unity of one prime for every transform length up to `size`:
// roots[m + k] = w_2m^k * R mod p for m = 1, 2, 4, ..., size / 2 and k < m,
// where w_2m is a primitive 2m-th root of unity (the same family for every
// length, so one table serves all lengths up to its size).  Inverse roots
// are read from the same table: w_2m^-k = -w_2m^(m-k).
struct NttTables {
    Montgomery arithmetic;
    std::size_t size;
    std::vector<u64> roots;
};

// Whether p admits transforms of length n here: an odd prime below 2^62
// whose p - 1 is divisible by n (a power of two).
bool serves(u64 p, std::size_t n);

// The tables of a prime that `serves` length n, from this thread's cache
// (built on a miss).  The cache holds a bounded number of bytes; the least
// recently used tables are dropped to stay under it and rebuilt when asked
// for again.
std::shared_ptr<const NttTables> tables_for(u64 p, std::size_t n);
// How many tables this thread has built so far.
std::size_t tables_built();

// In place: natural order in, bit-reversed order out; values in [0, 2p).
void forward_transform(u64* values, std::size_t n, const NttTables& tables);
// In place: bit-reversed order in, natural order out, not divided by n;
// values in [0, 2p).
void inverse_transform(u64* values, std::size_t n, const NttTables& tables);

// The product modulo p (from `tables`) of two non-empty lists of any 64-bit
// values, as len(a) + len(b) - 1 residues in [0, p).  The tables must serve
// the smallest power of two at least that long.
std::vector<u64> convolve(std::span<const u64> a, std::span<const u64> b, const NttTables& tables);

}  // namespace zentrope::ntt
