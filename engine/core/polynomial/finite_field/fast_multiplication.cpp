// FiniteFieldPoly::mul_fast: schoolbook for short operands, otherwise
// number-theoretic transforms.  A modulus that is itself a transform prime
// for the product's length is transformed directly; every other modulus and
// length goes through the exact integer product, recovered by the Chinese
// remainder theorem from transforms modulo two or three 62-bit primes, and
// then reduced.  Every path gives exactly the schoolbook product.

#include <bit>
#include <cstddef>
#include <string>

#include "core/guard/polled_pieces.hpp"
#include "core/guard/refusal.hpp"
#include "core/integer/modular_arithmetic.hpp"
#include "core/polynomial/finite_field/coefficient_helpers.hpp"
#include "core/polynomial/finite_field/finite_field_poly.hpp"
#include "core/polynomial/finite_field/ntt.hpp"

namespace zentrope {

using modular::u128;
using modular::u64;

namespace {

// Both operands need more coefficients than this for a transform.
constexpr std::size_t kSchoolbookLength = 32;

// Primes c * 2^k + 1 below 2^62 with k >= 40: their transforms serve every
// length that fits in memory, and three of them exceed any coefficient of
// an exact product (at most min(la, lb) * (p - 1)^2 < 2^58 * 2^128).
constexpr u64 kCrtPrimes[3] = {4611546380450660353ULL, 4611613450659954689ULL, 4611549678985543681ULL};

// Whether two primes hold every exact coefficient: their product exceeds
// 2^123, so min(la, lb) * (p - 1)^2 must stay below that.
bool two_primes_suffice(u64 p, std::size_t shorter) {
    unsigned bits = 2 * static_cast<unsigned>(std::bit_width(p - 1)) + static_cast<unsigned>(std::bit_width(shorter));
    return bits <= 123;
}

std::vector<u64> residues_modulo(u64 prime, std::span<const u64> a, std::span<const u64> b) {
    std::size_t n = std::bit_ceil(a.size() + b.size() - 1);
    return ntt::convolve(a, b, *ntt::tables_for(prime, n));
}

// Garner's reconstruction of x from x mod q0 and x mod q1, reduced modulo p.
void combine_two(std::vector<u64>& out, const std::vector<u64>& r0, const std::vector<u64>& r1,
                 const modular::Divisor& p) {
    const u64 q0 = kCrtPrimes[0], q1 = kCrtPrimes[1];
    ntt::Montgomery m1(q1);
    const u64 q0_inverse = m1.to_form(*modular::inverse(q0 % q1, q1));
    in_polled_pieces(out.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            u64 a = r0[i] >= q1 ? r0[i] - q1 : r0[i];
            u64 t = m1.mul(modular::sub(r1[i], a, q1), q0_inverse);  // x = r0 + q0 * t
            out[i] = p.reduce(r0[i] + static_cast<u128>(q0) * t);
        }
    });
}

// The same from three residues: x = r0 + q0 * (t1 + q1 * t2) with t1 < q1
// and t2 < q2.
void combine_three(std::vector<u64>& out, const std::vector<u64>& r0, const std::vector<u64>& r1,
                   const std::vector<u64>& r2, const modular::Divisor& p) {
    const u64 q0 = kCrtPrimes[0], q1 = kCrtPrimes[1], q2 = kCrtPrimes[2];
    ntt::Montgomery m1(q1), m2(q2);
    const u64 q0_inverse_1 = m1.to_form(*modular::inverse(q0 % q1, q1));
    const u64 q0_form_2 = m2.to_form(q0 % q2);
    const u64 q0q1_inverse_2 = m2.to_form(*modular::inverse(m2.mul(m2.to_form(q0 % q2), q1 % q2), q2));
    const u64 q0_mod_p = p.reduce(q0);
    in_polled_pieces(out.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            u64 a1 = r0[i] >= q1 ? r0[i] - q1 : r0[i];
            u64 t1 = m1.mul(modular::sub(r1[i], a1, q1), q0_inverse_1);
            // (r0 + q0 * t1) mod q2
            u64 a2 = r0[i] >= q2 ? r0[i] - q2 : r0[i];
            u64 b2 = t1 >= q2 ? t1 - q2 : t1;
            u64 y = modular::add(a2, m2.mul(b2, q0_form_2), q2);
            u64 t2 = m2.mul(modular::sub(r2[i], y, q2), q0q1_inverse_2);
            u64 s = p.reduce(t1 + static_cast<u128>(q1) * t2);
            out[i] = modular::add(p.reduce(r0[i]), p.mul(q0_mod_p, s), p.modulus());
        }
    });
}

// The words a transform product holds at its peak: the tables of the
// transform length n, the two transformed operands, and for a product
// through the Chinese remainder theorem the exact product's residues kept
// from the primes before, and the result.
double transform_words(std::size_t la, std::size_t lb, u64 p) {
    const std::size_t length = la + lb - 1;
    const auto n = static_cast<double>(std::bit_ceil(length));
    if (ntt::serves(p, length)) return 3 * n;
    const double primes = two_primes_suffice(p, std::min(la, lb)) ? 2 : 3;
    return static_cast<double>(length) + (primes + 2) * n;
}

std::vector<u64> crt_product(std::span<const u64> a, std::span<const u64> b, u64 p) {
    modular::Divisor divisor(p);
    std::vector<u64> product = polled_zeros<u64>(a.size() + b.size() - 1);
    std::vector<u64> r0 = residues_modulo(kCrtPrimes[0], a, b);
    std::vector<u64> r1 = residues_modulo(kCrtPrimes[1], a, b);
    if (two_primes_suffice(p, std::min(a.size(), b.size()))) {
        combine_two(product, r0, r1, divisor);
    } else {
        combine_three(product, r0, r1, residues_modulo(kCrtPrimes[2], a, b), divisor);
    }
    return product;
}

}  // namespace

FiniteFieldPoly FiniteFieldPoly::mul_fast(const FiniteFieldPoly& other) const {
    if (coefficients.empty() || other.coefficients.empty()) return zero(modulus);
    const std::size_t la = coefficients.size(), lb = other.coefficients.size();
    if (la <= kSchoolbookLength || lb <= kSchoolbookLength) return mul(other);
    // The other operand's residues, when copied, are part of the peak too.
    const double copied = other.modulus > modulus ? static_cast<double>(lb) : 0;
    ensure_room_for_bytes(sizeof(u64) * (transform_words(la, lb, modulus) + copied), [&] {
        return "NTT product of " + std::to_string(la) + " by " + std::to_string(lb) + " coefficients";
    });
    finite_field::Residues b(other, modulus);
    std::span<const u64> a = coefficients;
    std::vector<u64> product = ntt::serves(modulus, a.size() + b.size() - 1)
                                   ? residues_modulo(modulus, a, b.view())
                                   : crt_product(a, b.view(), modulus);
    finite_field::trim(product);
    return FiniteFieldPoly{std::move(product), modulus};
}

}  // namespace zentrope
