#include "core/polynomial/roots/rational_roots.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "core/expression/exact_numbers.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/stop_request.hpp"
#include "core/integer/prime_factorization.hpp"
#include "core/polynomial/finite_field/finite_field_poly.hpp"
#include "core/polynomial/poly/squarefree.hpp"
#include "core/polynomial/roots/partial_factorization.hpp"

namespace zentrope {
namespace {

mpz_class to_mpz(std::uint64_t u) {
    mpz_class z;
    mpz_import(z.get_mpz_t(), 1, 1, sizeof u, 0, 0, &u);
    return z;
}

std::int64_t degree(const poly::BigDensePoly& p) { return static_cast<std::int64_t>(p.size()) - 1; }

mpq_class ratio(const mpz_class& n, const mpz_class& d) {
    mpq_class q(n, d);
    q.canonicalize();
    return q;
}

double approximate(const mpq_class& q) { return nearest_double(q); }

// P / (q·x − p) for a root p/q of P: exact over the integers (Gauss).
poly::BigDensePoly divided_by_root(const poly::BigDensePoly& P, const mpq_class& r) {
    const std::size_t n = P.size() - 1;
    poly::BigDensePoly S(n);
    mpz_class carry = 0;  // s_k, from the top
    for (std::size_t k = n; k >= 1; --k) {
        const double bits = bits_of(P[k]) + bits_of(r) + bits_of(carry);
        poll_stop_request_for_bits(bits);
        ensure_room_for_bits(kGmpWorkspaceFactor * bits);
        mpz_class s = P[k] + r.get_num() * carry;
        mpz_divexact(s.get_mpz_t(), s.get_mpz_t(), r.get_den_mpz_t());
        S[k - 1] = s;
        carry = s;
    }
    return S;
}

// q^n·P(p/q) = Σ c_i·p^i·q^(n-i) = 0, by Horner in integers.
bool vanishes_at(const poly::BigDensePoly& P, const mpq_class& r) {
    mpz_class value = 0, q_power = 1;
    for (auto c = P.rbegin(); c != P.rend(); ++c) {
        const double bits = bits_of(value) + bits_of(*c) + 2 * bits_of(q_power) + bits_of(r);
        poll_stop_request_for_bits(bits);
        ensure_room_for_bits(kGmpWorkspaceFactor * bits);
        value = value * r.get_num() + *c * q_power;
        q_power *= r.get_den();
    }
    return sgn(value) == 0;
}

// A cheap test that rules out most candidates: P(r) modulo the prime
// 2^61 − 1 (r's denominator invertible there).  False means no root.
class ModularFilter {
public:
    explicit ModularFilter(const poly::BigDensePoly& P) {
        for (const mpz_class& c : P) {
            poll_stop_request_for_bits(bits_of(c));
            residues_.push_back(reduce(c));
        }
    }
    bool may_vanish_at(const mpq_class& r) const {
        mpz_class inverse;
        if (mpz_invert(inverse.get_mpz_t(), r.get_den_mpz_t(), modulus().get_mpz_t()) == 0) return true;
        const std::uint64_t x = mul(reduce(r.get_num()), reduce(inverse));
        std::uint64_t value = 0;
        for (auto c = residues_.rbegin(); c != residues_.rend(); ++c) value = add(mul(value, x), *c);
        return value == 0;
    }

private:
    static constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;
    static const mpz_class& modulus() {
        static const mpz_class m = (mpz_class(1) << 61) - 1;
        return m;
    }
    static std::uint64_t reduce(const mpz_class& c) {
        mpz_class r;
        mpz_fdiv_r(r.get_mpz_t(), c.get_mpz_t(), modulus().get_mpz_t());
        return static_cast<std::uint64_t>(mpz_get_ui(r.get_mpz_t()));
    }
    static std::uint64_t mul(std::uint64_t a, std::uint64_t b) {
        const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
        std::uint64_t folded = static_cast<std::uint64_t>(p & kPrime) + static_cast<std::uint64_t>(p >> 61);
        return folded >= kPrime ? folded - kPrime : folded;
    }
    static std::uint64_t add(std::uint64_t a, std::uint64_t b) {
        const std::uint64_t s = a + b;
        return s >= kPrime ? s - kPrime : s;
    }
    std::vector<std::uint64_t> residues_;
};

// Every root lies within 1 + max |c_i / c_n| (Cauchy); infinity when that
// bound is no double.
double root_bound(const poly::BigDensePoly& P) {
    double largest = 0;
    for (std::size_t i = 0; i + 1 < P.size(); ++i) {
        poll_stop_request_for_bits(bits_of(P[i]) + bits_of(P.back()));
        largest = std::max(largest, std::fabs(approximate(ratio(P[i], P.back()))));
    }
    return 1 + largest;
}

// The candidates ±p/q within the bound, ascending; `complete` false when the
// divisors of an end coefficient were out of reach or too many, and only
// part of the candidates are listed.
RationalRootCandidates candidates_for(const poly::BigDensePoly& P) {
    RationalRootCandidates out;
    std::optional<std::vector<mpz_class>> numerators = divisors(P.front(), kMaxRationalRootPairs);
    if (!numerators) {
        out.complete = false;
        return out;
    }
    std::vector<mpz_class> denominators{1};
    if (auto all = divisors(P.back(), kMaxRationalRootPairs)) {
        denominators = std::move(*all);
    } else {
        out.complete = false;
    }
    const double bound = root_bound(P);
    std::size_t pairs = 0;
    for (const mpz_class& q : denominators) {
        if (pairs + numerators->size() > kMaxRationalRootPairs) {
            out.complete = false;
            break;
        }
        pairs += numerators->size();
        for (const mpz_class& p : *numerators) {
            poll_stop_request_for_bits(bits_of(p) + bits_of(q));
            const mpq_class value = ratio(p, q);
            if (approximate(value) > bound) break;  // the numerators ascend
            out.values.push_back(value);
            out.values.push_back(-value);
        }
    }
    std::sort(out.values.begin(), out.values.end());
    out.values.erase(std::unique(out.values.begin(), out.values.end()), out.values.end());
    return out;
}

// ---- Rational roots by modular roots ----
//
// Where the candidates cannot all be listed (end coefficients with too many
// divisors, or too large to factor), a rational root p/q (q divides the
// leading coefficient) is found from its image modulo a prime ℓ that does not
// divide the leading coefficient: the roots of P modulo ℓ are those of
// gcd(x^ℓ − x, P) (split into linear factors by Cantor and Zassenhaus), each
// is lifted by Newton's iteration modulo ℓ^(2^k) beyond 2·|p|·q, and the
// fraction is read back by rational reconstruction, then tested exactly.
// Nothing is missed: every rational root has such an image.

using FieldPoly = FiniteFieldPoly;

std::optional<FieldPoly> remainder(const FieldPoly& a, const FieldPoly& m) {
    auto division = a.div_rem(m);
    if (auto* qr = std::get_if<std::pair<FieldPoly, FieldPoly>>(&division)) return std::move(qr->second);
    return std::nullopt;
}

// base^e modulo m.
std::optional<FieldPoly> power_modulo(FieldPoly base, mpz_class e, const FieldPoly& m) {
    FieldPoly result = FieldPoly::constant(1, m.modulus);
    std::optional<FieldPoly> b = remainder(base, m);
    if (!b) return std::nullopt;
    while (sgn(e) > 0) {
        if (mpz_odd_p(e.get_mpz_t())) {
            std::optional<FieldPoly> next = remainder(result.mul(*b), m);
            if (!next) return std::nullopt;
            result = std::move(*next);
        }
        e >>= 1;
        if (sgn(e) > 0) {
            std::optional<FieldPoly> squared = remainder(b->mul(*b), m);
            if (!squared) return std::nullopt;
            b = std::move(squared);
        }
    }
    return result;
}

std::optional<FieldPoly> monic_gcd(const FieldPoly& a, const FieldPoly& b) {
    auto g = a.gcd(b);
    if (auto* value = std::get_if<FieldPoly>(&g)) return std::move(*value);
    return std::nullopt;
}

// The roots of a monic square-free f that splits into linear factors.
bool split_into_roots(const FieldPoly& f, std::vector<std::uint64_t>& roots) {
    const std::size_t d = f.degree().value_or(0);
    if (d == 0) return true;
    const std::uint64_t ell = f.modulus;
    if (d == 1) {
        roots.push_back(f.coeff(0) == 0 ? 0 : ell - f.coeff(0));
        return true;
    }
    const mpz_class half = (mpz_class(static_cast<unsigned long>(ell)) - 1) / 2;
    for (std::uint64_t a = 1; a < 64; ++a) {
        std::optional<FieldPoly> t = power_modulo(FieldPoly::from_values({a, 1}, ell), half, f);
        if (!t) return false;
        std::optional<FieldPoly> h = monic_gcd(t->sub(FieldPoly::constant(1, ell)), f);
        if (!h) return false;
        const std::size_t k = h->degree().value_or(0);
        if (h->is_zero() || k == 0 || k == d) continue;
        auto division = f.div_rem(*h);
        auto* qr = std::get_if<std::pair<FieldPoly, FieldPoly>>(&division);
        return qr && split_into_roots(*h, roots) && split_into_roots(qr->first, roots);
    }
    return false;
}

mpz_class value_modulo(const poly::BigDensePoly& P, const mpz_class& x, const mpz_class& m) {
    mpz_class value = 0;
    for (auto c = P.rbegin(); c != P.rend(); ++c) {
        poll_stop_request_for_bits(bits_of(value) + bits_of(x) + bits_of(*c) + bits_of(m));
        value = value * x + *c;
        mpz_mod(value.get_mpz_t(), value.get_mpz_t(), m.get_mpz_t());
    }
    return value;
}

// p/q with p ≡ q·r (mod m), |p| <= n and 0 < q <= d, when there is one.
std::optional<mpq_class> reconstruct(const mpz_class& r, const mpz_class& m, const mpz_class& n, const mpz_class& d) {
    mpz_class r0 = m, r1 = r, t0 = 0, t1 = 1;
    while (r1 > n) {
        poll_stop_request_for_bits(bits_of(r0) + bits_of(t1));
        const mpz_class quotient = r0 / r1;
        mpz_class r2 = r0 - quotient * r1, t2 = t0 - quotient * t1;
        r0 = std::move(r1);
        r1 = std::move(r2);
        t0 = std::move(t1);
        t1 = std::move(t2);
    }
    if (sgn(t1) == 0 || abs(t1) > d) return std::nullopt;
    return ratio(sgn(t1) < 0 ? mpz_class(-r1) : r1, abs(t1));
}

// The rational roots of a square-free P with P(0) ≠ 0; nothing when no
// suitable prime was found among the first few tried.
std::optional<std::vector<mpq_class>> modular_rational_roots(const poly::BigDensePoly& P) {
    mpz_class ell = (mpz_class(1) << 61) - 1;
    for (int attempt = 0; attempt < 8; ++attempt, mpz_nextprime(ell.get_mpz_t(), ell.get_mpz_t())) {
        const std::uint64_t prime = ell.get_ui();
        std::vector<std::uint64_t> values, derivative;
        for (std::size_t i = 0; i < P.size(); ++i) {
            poll_stop_request_for_bits(bits_of(P[i]));
            mpz_class r;
            mpz_fdiv_r(r.get_mpz_t(), P[i].get_mpz_t(), ell.get_mpz_t());
            values.push_back(r.get_ui());
        }
        if (values.back() == 0) continue;
        FieldPoly f = FieldPoly::from_values(values, prime);
        for (std::size_t i = 1; i < values.size(); ++i)
            derivative.push_back(static_cast<std::uint64_t>((static_cast<unsigned __int128>(values[i]) * i) % prime));
        std::optional<FieldPoly> common = monic_gcd(f, FieldPoly::from_values(derivative, prime));
        if (!common || common->degree() != std::optional<std::size_t>(0)) continue;  // not square-free modulo ℓ
        auto made_monic = f.make_monic();
        FieldPoly* monic_f = std::get_if<FieldPoly>(&made_monic);
        if (!monic_f) continue;
        std::optional<FieldPoly> x_to_ell = power_modulo(FieldPoly::x(prime), ell, *monic_f);
        if (!x_to_ell) continue;
        std::optional<FieldPoly> linear_part = monic_gcd(x_to_ell->sub(FieldPoly::x(prime)), *monic_f);
        std::vector<std::uint64_t> images;
        if (!linear_part || !split_into_roots(*linear_part, images)) continue;
        // Lift each image beyond 2·|P(0)|·|lc| and read the fraction back.
        const mpz_class n = abs(P.front()), d = abs(P.back());
        const mpz_class bound = 2 * n * d;
        poly::BigDensePoly dP;
        for (std::size_t i = 1; i < P.size(); ++i) {
            poll_stop_request_for_bits(bits_of(P[i]));
            dP.push_back(P[i] * static_cast<unsigned long>(i));
        }
        std::vector<mpq_class> roots;
        for (std::uint64_t image : images) {
            mpz_class r(static_cast<unsigned long>(image)), m = ell;
            while (m <= bound) {
                ensure_room_for_result(4 * bits_of(m));
                m *= m;
                mpz_class inverse, slope = value_modulo(dP, r, m);
                if (mpz_invert(inverse.get_mpz_t(), slope.get_mpz_t(), m.get_mpz_t()) == 0) break;
                r -= value_modulo(P, r, m) * inverse;
                mpz_mod(r.get_mpz_t(), r.get_mpz_t(), m.get_mpz_t());
            }
            if (std::optional<mpq_class> root = reconstruct(r, m, n, d); root && vanishes_at(P, *root))
                roots.push_back(*root);
        }
        return roots;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::uint64_t> integer_divisors(std::int64_t n) {
    // |n| without overflow (2^63 for the least 64-bit integer).
    std::uint64_t magnitude = n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    return positive_divisors(magnitude);
}

RationalRootCandidates rational_root_candidates(std::int64_t constant, std::int64_t leading) {
    RationalRootCandidates candidates;
    std::vector<std::uint64_t> numerators = integer_divisors(constant);
    std::vector<std::uint64_t> denominators = integer_divisors(leading);
    if (numerators.size() * denominators.size() > kMaxRationalRootPairs) {
        denominators = {1};
        candidates.complete = false;
    }
    candidates.values.reserve(2 * numerators.size() * denominators.size());
    for (std::uint64_t p : numerators) {
        for (std::uint64_t q : denominators) {
            mpq_class value(to_mpz(p), to_mpz(q));
            value.canonicalize();
            candidates.values.push_back(value);
            candidates.values.push_back(-value);
        }
    }
    std::sort(candidates.values.begin(), candidates.values.end());
    candidates.values.erase(std::unique(candidates.values.begin(), candidates.values.end()), candidates.values.end());
    return candidates;
}

bool vanishes_at(const poly::DensePoly& polynomial, const mpq_class& r) {
    // q^n·P(p/q) = Σ c_i p^i q^(n-i), evaluated by Horner in integers.
    const mpz_class& p = r.get_num();
    const mpz_class& q = r.get_den();
    mpz_class value = 0, q_power = 1;
    for (auto c = polynomial.rbegin(); c != polynomial.rend(); ++c) {
        value = value * p + mpz_class(static_cast<long>(*c)) * q_power;
        q_power *= q;
    }
    return sgn(value) == 0;
}

// The rational roots of P, each once with its multiplicity, ascending,
// divided out of P: from the candidates where they can all be listed, else
// from the modular roots.
std::vector<RationalRoot> take_rational_roots(poly::BigDensePoly& P) {
    std::vector<RationalRoot> roots;
    if (degree(P) >= 1 && sgn(P.front()) == 0) {
        const auto zeros = std::find_if(P.begin(), P.end(), [](const mpz_class& c) { return sgn(c) != 0; });
        roots.push_back({0, static_cast<std::uint64_t>(zeros - P.begin())});
        P.erase(P.begin(), zeros);
    }
    if (degree(P) < 1) return roots;
    RationalRootCandidates candidates = candidates_for(P);
    if (!candidates.complete) {
        if (auto found = modular_rational_roots(squarefree_part(P))) candidates.values = std::move(*found);
    }
    std::optional<ModularFilter> filter(P);
    for (const mpq_class& r : candidates.values) {
        if (degree(P) < 1) break;
        poll_stop_request();
        if (!filter->may_vanish_at(r) || !vanishes_at(P, r)) continue;
        RationalRoot& root = roots.emplace_back(RationalRoot{r, 0});
        do {
            P = divided_by_root(P, r);
            ++root.multiplicity;
        } while (degree(P) >= 1 && vanishes_at(P, r));
        filter.emplace(P);
    }
    std::sort(roots.begin(), roots.end(),
              [](const RationalRoot& a, const RationalRoot& b) { return a.value < b.value; });
    return roots;
}

}  // namespace zentrope
