/*
 * Builds the reciprocal that Divisor reduces with, and on it modular exponentiation, inverses and
 * deterministic primality.
 */
#include "core/integer/modular_arithmetic.hpp"

#include <bit>

namespace zentrope::modular {

Divisor::Divisor(u64 p) : p_(p), shift_(static_cast<unsigned>(std::countl_zero(p))), d_(p << shift_) {
    // (~d_ * 2^64 + 2^64 - 1) / d_ equals floor((2^128 - 1) / d_) - 2^64, which fits 64 bits
    // because d_ has its top bit set.
    reciprocal_ = static_cast<u64>(((static_cast<u128>(~d_) << 64) | ~u64{0}) / d_);
}

u64 pow(u64 base, u64 exponent, const Divisor& divisor) {
    // Reducing 1 gives 0 when p is 1; an exponent of 0 returns this value.
    u64 result = divisor.reduce(u64{1});
    base = divisor.reduce(base);
    while (exponent > 0) {
        if (exponent & 1) result = divisor.mul(result, base);
        base = divisor.mul(base, base);
        exponent >>= 1;
    }
    return result;
}

namespace {

// Extended Euclid on (p, e) keeping only the cofactors of e: r0 = s0 * e and
// r1 = s1 * e (mod p).  The cofactors stay within p in magnitude, so
// `Signed` only needs to hold +-p.
template <typename Signed>
std::optional<u64> inverse_by_euclid(u64 e, u64 p) {
    u64 r0 = p, r1 = e;
    Signed s0 = 0, s1 = 1;
    while (r1 != 0) {
        u64 q = r0 / r1;
        u64 r2 = r0 - q * r1;
        Signed s2 = s0 - static_cast<Signed>(q) * s1;
        r0 = r1, r1 = r2, s0 = s1, s1 = s2;
    }
    // A last nonzero remainder other than 1 is the gcd, so no inverse exists.
    if (r0 != 1) return std::nullopt;
    // s0 lies in (-p, p), so adding p moves a negative cofactor into [0, p).
    return s0 < 0 ? static_cast<u64>(s0 + static_cast<Signed>(p)) : static_cast<u64>(s0);
}

}  // namespace

std::optional<u64> inverse(u64 e, u64 p) {
    // The cofactors reach plus or minus p, which fits in int64_t only for p below 2^63.
    if (p < (u64{1} << 63)) return inverse_by_euclid<std::int64_t>(e, p);
    return inverse_by_euclid<__int128>(e, p);
}

bool is_prime(u64 n) {
    if (n < 2) return false;
    for (u64 small : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37}) {
        // A multiple of a listed prime is composite unless it is that prime.
        if (n % small == 0) return n == small;
    }
    Divisor divisor(n);
    // Writes n - 1 as odd * 2^twos.
    u64 odd = n - 1;
    int twos = std::countr_zero(odd);
    odd >>= twos;
    for (u64 base : {2, 325, 9375, 28178, 450775, 9780504, 1795265022}) {
        u64 x = pow(base, odd, divisor);
        // x == 0 means n divides the base, which proves nothing, so that base is skipped.
        if (x == 0 || x == 1 || x == n - 1) continue;
        bool composite = true;
        // Squares at most twos - 1 times looking for n - 1; never reaching it proves n composite.
        for (int i = 1; i < twos && composite; ++i) {
            x = divisor.mul(x, x);
            composite = x != n - 1;
        }
        if (composite) return false;
    }
    return true;
}

}  // namespace zentrope::modular
