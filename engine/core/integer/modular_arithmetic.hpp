#pragma once
// Exact arithmetic on residues modulo any p from 1 to 2^64 - 1.
//
// Sums and differences never leave 64 bits (they compare before adding);
// products are formed in 128 bits and reduced by `Divisor`, which divides by
// a fixed p through a precomputed reciprocal (Möller and Granlund, "Improved
// division by invariant integers") instead of the hardware divider.

#include <cstdint>
#include <optional>

namespace zentrope::modular {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// (a + b) mod p for a, b < p.
inline u64 add(u64 a, u64 b, u64 p) { return a >= p - b ? a - (p - b) : a + b; }
// (a - b) mod p for a, b < p.
inline u64 sub(u64 a, u64 b, u64 p) { return a >= b ? a - b : a + (p - b); }

// Reduction modulo one fixed p >= 1.
class Divisor {
public:
    explicit Divisor(u64 p);

    u64 modulus() const { return p_; }
    // x mod p for any 64-bit x.
    u64 reduce(u64 x) const { return x < p_ ? x : reduce(0, x); }
    // (hi * 2^64 + lo) mod p for any 128-bit value: one step of division
    // by the normalised divisor when hi < p, two otherwise.
    u64 reduce(u64 hi, u64 lo) const {
        if (shift_ == 0) return remainder_normalised(hi >= d_ ? hi - d_ : hi, lo);
        u64 middle = (hi << shift_) | (lo >> (64 - shift_));
        if (hi < p_) return remainder_normalised(middle, lo << shift_) >> shift_;
        u64 r = remainder_normalised(hi >> (64 - shift_), middle);
        return remainder_normalised(r, lo << shift_) >> shift_;
    }
    u64 reduce(u128 x) const { return reduce(static_cast<u64>(x >> 64), static_cast<u64>(x)); }
    // x mod p for x < p * 2^64: a single division step, no branches.
    u64 reduce_below(u128 x) const { return reduce_scaled(x << shift_); }
    // Hot loops can scale their operands instead of the sum: with
    // x = y * 2^scale() < p * 2^(64 + scale()), this is y mod p.
    unsigned scale() const { return shift_; }
    u64 reduce_scaled(u128 x) const {
        return remainder_normalised(static_cast<u64>(x >> 64), static_cast<u64>(x)) >> shift_;
    }
    // (a * b) mod p for a < p and any b.
    u64 mul(u64 a, u64 b) const {
        u128 t = static_cast<u128>(a << shift_) * b;
        return remainder_normalised(static_cast<u64>(t >> 64), static_cast<u64>(t)) >> shift_;
    }

private:
    // Remainder of hi * 2^64 + lo by the normalised divisor, for hi < d_.
    u64 remainder_normalised(u64 hi, u64 lo) const {
        u128 q = static_cast<u128>(reciprocal_) * hi + ((static_cast<u128>(hi) << 64) | lo);
        u64 q1 = static_cast<u64>(q >> 64) + 1;
        u64 r = lo - q1 * d_;
        // The estimate q1 is one too large about half the time: add d back
        // under a mask rather than a branch that would mispredict.
        r += d_ & (u64{0} - static_cast<u64>(r > static_cast<u64>(q)));
        if (r >= d_) r -= d_;  // rare
        return r;
    }

    u64 p_;
    unsigned shift_;   // leading zero bits of p
    u64 d_;            // p << shift_, top bit set
    u64 reciprocal_;   // floor((2^128 - 1) / d_) - 2^64
};

// base^exponent mod p.
u64 pow(u64 base, u64 exponent, const Divisor& divisor);

// The inverse of e modulo p by the extended Euclidean algorithm, for
// 0 < e < p; absent when gcd(e, p) != 1.
std::optional<u64> inverse(u64 e, u64 p);

// Deterministic primality for every 64-bit n (Miller-Rabin with a base set
// known to decide all of them).
bool is_prime(u64 n);

}  // namespace zentrope::modular
