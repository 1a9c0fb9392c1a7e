// The univariate gcd: of integers, or of integer polynomials in one
// variable by a primitive pseudo-remainder sequence.
#include <numeric>

#include "core/expression/exact_numbers.hpp"
#include "core/guard/stop_request.hpp"
#include "core/integer/int64_arithmetic.hpp"
#include "core/integer/stoppable_big_integers.hpp"
#include "core/polynomial/poly/coefficient_arithmetic.hpp"
#include "core/polynomial/poly/dense.hpp"

namespace zentrope {
namespace {

using poly::detail::is_zero;

// gcd of the coefficients, positive; nothing when |INT64_MIN| is needed.
std::optional<std::int64_t> content(const poly::DensePoly& p) {
    // The magnitude is taken unsigned so that INT64_MIN's 2^63 fits. Zero entries are skipped, a
    // zero front starts c at 0 (which gcd(0, x) = x absorbs), and the loop stops once c reaches 1;
    // p must be nonempty.
    std::uint64_t c = unsigned_magnitude(p.front());
    for (std::size_t i = 1; i < p.size() && c != 1; ++i)
        if (p[i] != 0) c = std::gcd(c, unsigned_magnitude(p[i]));
    // Only possible when every nonzero coefficient is a multiple of 2^63, such as {INT64_MIN}.
    if (c > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(c);
}
// The exact version never gives nothing; memory is checked before each gcd.
std::optional<mpz_class> content(const poly::BigDensePoly& p) {
    mpz_class c = abs(p.front());
    for (std::size_t i = 1; i < p.size() && c != 1; ++i) {
        if (sgn(p[i]) == 0) continue;
        ensure_room_for(c, p[i]);
        c = gcd(c, p[i]);
    }
    return c;
}

template <typename C>
std::optional<std::vector<C>> primitive_part(const std::vector<C>& p) {
    // The zero polynomial and content 1 return p unchanged. Otherwise every coefficient is divided
    // exactly with its sign kept, so {4, -6, 2} becomes {2, -3, 1}.
    if (p.empty()) return p;
    auto c = content(p);
    if (!c) return std::nullopt;
    if (*c == 1) return p;
    std::vector<C> out(p.size());
    // c is positive, so the one refused division, by -1, never arises.
    for (std::size_t i = 0; i < p.size(); ++i) poly::detail::divide(p[i], *c, out[i]);
    return out;
}

// The pseudo-remainder of p by s (p no shorter than s): before each digit
// every coefficient is multiplied by s's leading coefficient, so the digit
// divides exactly.
template <typename C>
std::optional<std::vector<C>> pseudo_remainder(const std::vector<C>& p, const std::vector<C>& s) {
    // r keeps length n, and each step zeroes r[i+m-1], so the caller trims the top. For p = x^2 +
    // 1 and s = 2x + 1, step i = 1 gives {2, -1, 0} and i = 0 gives {5, 0, 0}, which is 4·(p mod
    // s) = 5.
    const std::size_t n = p.size(), m = s.size();
    const C& lead = s.back();
    std::vector<C> r = p;
    for (std::size_t i = n - m + 1; i-- > 0;) {
        poll_stop_request(n);
        // Scaling all of r by lead first makes the next digit an exact quotient; this scaling is
        // where 64 bits can run out.
        for (C& coefficient : r)
            if (!poly::detail::multiply(coefficient, lead, coefficient)) return std::nullopt;
        C digit;
        if (!poly::detail::divide(r[i + m - 1], lead, digit)) return std::nullopt;
        for (std::size_t j = 0; j < m; ++j) {
            C product;
            if (!poly::detail::multiply(digit, s[j], product) || !poly::detail::subtract(r[i + j], product, r[i + j]))
                return std::nullopt;
        }
    }
    return r;
}

// The primitive gcd with positive leading coefficient; nothing when a
// 64-bit coefficient overflows.
template <typename C>
std::optional<std::vector<C>> dense_gcd(const std::vector<C>& a, const std::vector<C>& b) {
    std::optional<std::vector<C>> g;
    // gcd(0, 0) is taken as 1 here; with one side zero, the result is the other side's primitive
    // part.
    if (a.empty() && b.empty()) return std::vector<C>{C(1)};
    if (a.empty() || b.empty()) {
        g = primitive_part(a.empty() ? b : a);
    } else {
        auto p = primitive_part(a), s = primitive_part(b);
        if (!p || !s) return std::nullopt;
        while (true) {
            if (s->empty()) {
                g = std::move(p);
                break;
            }
            // When p is shorter than s, r is p itself, so the next round swaps them.
            std::optional<std::vector<C>> r = p->size() >= s->size() ? pseudo_remainder(*p, *s) : p;
            if (!r) return std::nullopt;
            poly::detail::drop_trailing_zeros(*r);
            if (r->empty()) {
                g = std::move(s);
                break;
            }
            p = std::move(s);
            // Each remainder is made primitive to keep coefficients from growing through the
            // sequence.
            s = primitive_part(*r);
            if (!s) return std::nullopt;
        }
    }
    if (!g) return std::nullopt;
    // The sign is normalised so the leading coefficient is positive; negating INT64_MIN fails.
    if (!g->empty() && g->back() < 0) {
        for (C& coefficient : *g)
            if (!poly::detail::negate(coefficient, coefficient)) return std::nullopt;
    }
    return g;
}

// The primitive gcd of two integer polynomials in the one symbol they
// hold: in 64-bit coefficients while they suffice, else exactly.
std::optional<Expression> dense_rule(const Expression& a, const Expression& b) {
    poly::SymbolSet symbols;
    poly::collect_symbols(a, symbols);
    poly::collect_symbols(b, symbols);
    // Both operands together must hold exactly one symbol, so a constant with a polynomial passes
    // but two variables do not.
    if (symbols.size() != 1) return std::nullopt;
    const Symbol v = *symbols.begin();
    auto dense_a = poly::to_dense_coefficients(a, v);
    auto dense_b = poly::to_dense_coefficients(b, v);
    // The widened retry cannot fail: with mpz coefficients, content, pseudo_remainder and negate
    // never report failure, so the dereference holds.
    if (dense_a && dense_b && poly::is_polynomial_in(a, v) && poly::is_polynomial_in(b, v)) {
        if (auto small = dense_gcd(*dense_a, *dense_b)) return poly::from_dense_coefficients(*small, v);
        return poly::from_dense_coefficients(*dense_gcd(poly::detail::widen(*dense_a), poly::detail::widen(*dense_b)), v);
    }
    // Reached when a 64-bit conversion or shape check is refused, such as for a coefficient beyond
    // 64 bits. A degree above kMaxDenseDegree still gives nothing.
    auto big_a = poly::to_big_dense_coefficients(a, v);
    auto big_b = poly::to_big_dense_coefficients(b, v);
    if (!big_a || !big_b) return std::nullopt;
    return poly::from_dense_coefficients(*dense_gcd(*big_a, *big_b), v);
}

}  // namespace

std::optional<Expression> univariate_gcd(const Expression& a, const Expression& b) {
    auto exact_integer = [](const Expression& e) { return e.is_number() && is_exact_integer(e.as_number()); };
    if (exact_integer(a) && exact_integer(b)) {
        // Non-negative, also for gcd(0, -4) and gcd(-4, -4).
        const mpz_class m = integer_value(a.as_number()), n = integer_value(b.as_number());
        return Expression::number(integer_number(big::gcd(m, n)));
    }
    if (a == b) return a;
    if (is_exactly_zero(a)) return b;
    if (is_exactly_zero(b)) return a;
    // Two numbers that are not both exact integers, such as Floats or rationals, give nothing.
    if (a.is_number() && b.is_number()) return std::nullopt;
    return dense_rule(a, b);
}

}  // namespace zentrope
