#pragma once
// Coefficient arithmetic for the dense algorithms, written once for both
// coefficient types.  On 64-bit coefficients every operation reports
// overflow (false) instead of wrapping; the caller then redoes the whole
// computation on exact big integers, where nothing fails but memory
// (std::bad_alloc, checked before each operation).

#include <cstdint>
#include <limits>
#include <vector>

#include <gmpxx.h>

#include "core/guard/big_number_memory.hpp"

namespace zentrope::poly::detail {

inline bool multiply(std::int64_t a, std::int64_t b, std::int64_t& out) { return !__builtin_mul_overflow(a, b, &out); }
inline bool subtract(std::int64_t a, std::int64_t b, std::int64_t& out) { return !__builtin_sub_overflow(a, b, &out); }
// Truncating quotient; the one unrepresentable case is INT64_MIN / -1.
inline bool divide(std::int64_t a, std::int64_t b, std::int64_t& out) {
    if (b == -1 && a == std::numeric_limits<std::int64_t>::min()) return false;
    out = a / b;
    return true;
}
inline bool negate(std::int64_t a, std::int64_t& out) { return subtract(0, a, out); }

inline bool multiply(const mpz_class& a, const mpz_class& b, mpz_class& out) {
    ensure_room_for(a, b, BigWork::Product);
    out = a * b;
    return true;
}
inline bool subtract(const mpz_class& a, const mpz_class& b, mpz_class& out) {
    ensure_room_for(a, b, BigWork::Sum);
    out = a - b;
    return true;
}
inline bool divide(const mpz_class& a, const mpz_class& b, mpz_class& out) {
    ensure_room_for(a, b, BigWork::Quotient);
    mpz_tdiv_q(out.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return true;
}
inline bool negate(const mpz_class& a, mpz_class& out) {
    out = -a;
    return true;
}

inline bool is_zero(std::int64_t a) { return a == 0; }
inline bool is_zero(const mpz_class& a) { return sgn(a) == 0; }

template <typename C>
void drop_trailing_zeros(std::vector<C>& p) {
    while (!p.empty() && is_zero(p.back())) p.pop_back();
}

inline std::vector<mpz_class> widen(const std::vector<std::int64_t>& p) {
    std::vector<mpz_class> wide;
    wide.reserve(p.size());
    for (std::int64_t c : p) wide.emplace_back(static_cast<long>(c));
    return wide;
}

}  // namespace zentrope::poly::detail
