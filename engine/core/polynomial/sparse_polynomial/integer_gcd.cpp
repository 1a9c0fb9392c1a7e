// The exact gcd of integer polynomials.
//
// 1. Integer contents and monomial contents (the least power of each
//    variable) come out first: the gcd of the monomials is part of the
//    answer, and what is left is smaller and of lower degree.
// 2. A heuristic by integer evaluation (GCDHEU, on unbounded integers)
//    proposes a common divisor h, verified by exact division.
// 3. The cofactors a/h and b/h are then shown to share no factor of positive
//    degree: for each variable, their images modulo a prime with every other
//    variable set to a number keep their degrees and have a constant gcd.
//    A common factor of positive degree would survive into such images, so
//    this is a proof, not a guess.
// 4. Where the proof does not go through (the heuristic gave up or missed a
//    factor, or an evaluation point was unlucky), the modular gcd
//    (modular_gcd.hpp) finds what is left of the cofactors' gcd, in time
//    polynomial in their sizes.
//
// The heuristic recurses over the variables in order: at level k a
// polynomial is free of the variables before k, x_k is its main variable
// and its coefficients are polynomials in the variables after k
// (recursive_view).
#include "core/polynomial/sparse_polynomial/integer_gcd.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "core/guard/big_number_memory.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/guard/stop_request.hpp"
#include "core/polynomial/sparse_polynomial/division.hpp"
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"
#include "core/polynomial/sparse_polynomial/modular_gcd.hpp"
#include "core/polynomial/sparse_polynomial/recursive_view.hpp"

namespace zentrope {
namespace {

using Poly = SparsePolynomial;

Poly one(std::size_t n) { return integer_constant(n, 1); }
Poly with_positive_lead(Poly p) { return leading_sign(p) < 0 ? p.neg() : p; }

// ---- The heuristic ----

// Every level retries up to six points, so failures deep down multiply;
// this bounds the whole search, after which the exact steps take over.
constexpr int kMaxHeuristicCalls = 64;
// Evaluation points grow with the coefficients and the degrees; past these
// sizes the modular gcd is the cheaper way, by a factor that grows with
// them: a point of kMaxPointBits, and values at the last level of
// kMinImageBits, or kImageBitsPerTerm per term of the larger operand (the
// modular gcd's work grows with the terms, the heuristic's far less).
constexpr std::size_t kMaxPointBits = std::size_t{1} << 16;
constexpr double kMinImageBits = double(std::size_t{1} << 17);
constexpr double kImageBitsPerTerm = 256;

// The polynomial whose value at x_level = 2^bits is g (free of x_level):
// every coefficient read as balanced digits of `bits` bits, digit k the
// coefficient of x_level^k.
Poly interpolated(const Poly& g, mp_bitcnt_t bits, std::size_t level) {
    const std::size_t n = g.variable_count();
    mpz_class half;
    mpz_setbit(half.get_mpz_t(), bits - 1);
    std::vector<std::uint64_t> exponents;
    std::vector<mpz_class> digits;
    for (std::size_t i = 0; i < g.term_count(); ++i) {
        mpz_class rest = integer_coefficient(g, i);
        ExponentView e = g.exponents(i);
        for (std::uint64_t k = 0; sgn(rest) != 0; ++k) {
            poll_stop_request();
            mpz_class digit;
            mpz_fdiv_r_2exp(digit.get_mpz_t(), rest.get_mpz_t(), bits);
            if (digit > half) mpz_submul_ui(digit.get_mpz_t(), half.get_mpz_t(), 2);
            rest -= digit;
            mpz_fdiv_q_2exp(rest.get_mpz_t(), rest.get_mpz_t(), bits);  // exact
            if (sgn(digit) == 0) continue;
            exponents.insert(exponents.end(), e.begin(), e.end());
            exponents[exponents.size() - n + level] = k;
            digits.push_back(std::move(digit));
        }
    }
    return from_integer_terms(n, std::move(exponents), std::move(digits));
}

// The exponent of the least power of two that is at least n (n ≥ 2).
mp_bitcnt_t power_of_two_at_least(const mpz_class& n) {
    const mpz_class below = n - 1;
    return mpz_sizeinbase(below.get_mpz_t(), 2);
}

// A common divisor with the two quotients it leaves.
struct Divisor {
    Poly gcd;
    Poly cofactor_a;
    Poly cofactor_b;
};

// h with a/h and b/h when h divides both.
std::optional<Divisor> dividing_both(Poly h, const Poly& a, const Poly& b) {
    std::optional<Poly> qa = divide_exact(a, h);
    if (!qa) return std::nullopt;
    std::optional<Poly> qb = divide_exact(b, h);
    if (!qb) return std::nullopt;
    return Divisor{std::move(h), std::move(*qa), std::move(*qb)};
}

std::optional<Divisor> primitive_heuristic_gcd(const Poly& a, const Poly& b, std::size_t level, int& calls);

mpz_class common_integer_content(const Poly& a, const Poly& b) {
    mpz_class c;
    mpz_gcd(c.get_mpz_t(), integer_content(a).get_mpz_t(), integer_content(b).get_mpz_t());
    return c;
}

// The gcd of two nonzero constants and their quotients by it, which are
// exact by construction (no test of divisibility, the costly part on
// the huge values of the last level).
Divisor integer_gcd_of_constants(const Poly& a, const Poly& b) {
    const std::size_t n = a.variable_count();
    const mpz_class va = integer_coefficient(a, 0), vb = integer_coefficient(b, 0);
    ensure_room_for(va, vb);
    mpz_class g, qa, qb;
    mpz_gcd(g.get_mpz_t(), va.get_mpz_t(), vb.get_mpz_t());
    mpz_divexact(qa.get_mpz_t(), va.get_mpz_t(), g.get_mpz_t());
    mpz_divexact(qb.get_mpz_t(), vb.get_mpz_t(), g.get_mpz_t());
    return {integer_constant(n, g), integer_constant(n, qa), integer_constant(n, qb)};
}

// A common divisor of a and b found through their values at large integer
// points (the gcd of the images, rebuilt from its digits), verified by
// division, with the quotients that verify it; nothing when no point gives
// one.  Their common integer content is part of it, so that the images' gcd
// carries what the outer level needs (x·(1 + y) has the image ξ·(1 + y)).
std::optional<Divisor> heuristic_gcd(const Poly& a, const Poly& b, std::size_t level, int& calls) {
    if (++calls > kMaxHeuristicCalls || a.is_zero() || b.is_zero()) return std::nullopt;
    // A variable that neither holds needs no point: its level would only
    // make the next point as large as these values.
    while (level < a.variable_count() && degree_in(a, level) == 0 && degree_in(b, level) == 0) ++level;
    if (level == a.variable_count()) return integer_gcd_of_constants(a, b);
    const mpz_class content = common_integer_content(a, b);
    std::optional<Divisor> found =
        primitive_heuristic_gcd(divided_by_integer(a, content), divided_by_integer(b, content), level, calls);
    if (found) found->gcd = scaled(found->gcd, content);
    return found;
}

// Whether the points stay below kMaxPointBits all the way down, and the
// values at the last level within their bound: each level's point is about
// twice the largest coefficient of the level above, whose values at it grow
// by the degree times the point's size.  Where they would not, the search
// is not started at all.
bool heuristic_is_affordable(const Poly& a, const Poly& b, std::size_t level) {
    double bits = static_cast<double>(std::min(mpz_sizeinbase(max_norm(a).get_mpz_t(), 2),
                                               mpz_sizeinbase(max_norm(b).get_mpz_t(), 2)));
    const double terms = static_cast<double>(std::max(a.term_count(), b.term_count()));
    for (std::size_t i = level; i < a.variable_count(); ++i) {
        if (degree_in(a, i) == 0 && degree_in(b, i) == 0) continue;  // no point there
        const double point_bits = bits + 6;
        if (point_bits > static_cast<double>(kMaxPointBits)) return false;
        const auto degree = static_cast<double>(std::min(degree_in(a, i), degree_in(b, i)));
        bits += std::log2(terms + 1) + degree * point_bits;
    }
    return bits <= std::max(kMinImageBits, kImageBitsPerTerm * terms);
}

std::optional<Divisor> primitive_heuristic_gcd(const Poly& a, const Poly& b, std::size_t level, int& calls) {
    check_stack_depth();
    const mpz_class na = max_norm(a), nb = max_norm(b);
    // The leading coefficient in lex order, read down to a number.
    const mpz_class la = abs(integer_coefficient(a, 0)), lb = abs(integer_coefficient(b, 0));
    const mpz_class least =
        std::max(mpz_class(2 * std::min(na, nb) + 29), mpz_class(2 * std::min(na / la, nb / lb) + 2));
    // Points are powers of two, the first at least `least`: evaluating is
    // then shifting, and reading digits is reading bits.
    mp_bitcnt_t bits = power_of_two_at_least(least);
    for (int attempt = 0; attempt < 6 && bits <= kMaxPointBits; ++attempt) {
        mpz_class xi;
        mpz_setbit(xi.get_mpz_t(), bits);
        Poly ea = evaluated_at(a, level, xi), eb = evaluated_at(b, level, xi);
        if (!ea.is_zero() && !eb.is_zero()) {
            if (std::optional<Divisor> image = heuristic_gcd(ea, eb, level + 1, calls)) {
                if (auto found = dividing_both(primitive_form(interpolated(image->gcd, bits, level)), a, b))
                    return found;
                // The gcd is also the quotient of an operand by its cofactor.
                if (std::optional<Poly> g = divide_exact(a, interpolated(image->cofactor_a, bits, level)))
                    if (auto found = dividing_both(primitive_form(*g), a, b)) return found;
                if (std::optional<Poly> g = divide_exact(b, interpolated(image->cofactor_b, bits, level)))
                    if (auto found = dividing_both(primitive_form(*g), a, b)) return found;
            }
        }
        // The next point grows by about the fourth root of this one.
        mpz_class root;
        mpz_sqrt(root.get_mpz_t(), xi.get_mpz_t());
        mpz_sqrt(root.get_mpz_t(), root.get_mpz_t());
        bits = power_of_two_at_least(xi * 73794 * root / 27011);
    }
    return std::nullopt;
}

// ---- The proof that nothing is left ----

constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;

// A fixed, well-spread value for variable j in attempt k at the main index i.
std::uint64_t point_value(std::size_t i, int k, std::size_t j) {
    std::uint64_t z = (i * 0x9e3779b97f4a7c15ULL) ^ (static_cast<std::uint64_t>(k) << 32) ^ (j + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return 1 + (z ^ (z >> 31)) % (kPrime - 1);
}

// Whether the gcd of a and b is proven constant: for every variable from
// `level` on in which both have positive degree, some image keeps both
// degrees and has a constant gcd.
bool provably_coprime(const Poly& a, const Poly& b, std::size_t level) {
    const std::size_t n = a.variable_count();
    for (std::size_t i = level; i < n; ++i) {
        const std::uint64_t da = degree_in(a, i), db = degree_in(b, i);
        if (da == 0 || db == 0) continue;
        bool proven = false;
        for (int attempt = 0; attempt < 3 && !proven; ++attempt) {
            std::vector<std::uint64_t> point(n);
            for (std::size_t j = level; j < n; ++j) point[j] = point_value(i - level, attempt, j - level);
            FiniteFieldPoly ia = image_modulo(a, i, da, point, kPrime), ib = image_modulo(b, i, db, point, kPrime);
            if (ia.degree() != da || ib.degree() != db) continue;  // a leading coefficient vanished there
            FieldResult<FiniteFieldPoly> g = ia.gcd(ib);
            const FiniteFieldPoly* common = std::get_if<FiniteFieldPoly>(&g);
            if (!common) continue;
            if (!common->is_constant()) return false;  // most likely a real common factor
            proven = true;
        }
        if (!proven) return false;
    }
    return true;
}

// ---- Monomial contents ----

// The least exponent of each variable over the terms of p (nonzero).
Monomial least_exponents(const Poly& p) {
    ExponentView first = p.exponents(0);
    Monomial least(first.begin(), first.end());
    for (std::size_t i = 1; i < p.term_count(); ++i) {
        ExponentView e = p.exponents(i);
        for (std::size_t v = 0; v < least.size(); ++v) least[v] = std::min(least[v], e[v]);
    }
    return least;
}

bool is_unit_monomial(const Monomial& m) {
    return std::all_of(m.begin(), m.end(), [](std::uint64_t e) { return e == 0; });
}

Poly without_monomial(const Poly& p, const Monomial& m) {
    return is_unit_monomial(m) ? p : divided_by_monomial(p, m);
}

Poly times_monomial(const Poly& p, const Monomial& m) {
    if (is_unit_monomial(m)) return p;
    return integer_product(p, Poly::from_sorted_integer_terms(p.variable_count(), m, {mpz_class(1)}));
}

// ---- The gcd ----

Poly gcd_of(const Poly& a, const Poly& b) {
    check_stack_depth();
    const std::size_t n = a.variable_count();
    if (a.is_zero()) return with_positive_lead(b);
    if (b.is_zero()) return with_positive_lead(a);
    const mpz_class common = common_integer_content(a, b);
    const Monomial monomial_a = least_exponents(a), monomial_b = least_exponents(b);
    Monomial monomial(n);
    for (std::size_t v = 0; v < n; ++v) monomial[v] = std::min(monomial_a[v], monomial_b[v]);
    const Poly pa = without_monomial(divided_by_integer(a, integer_content(a)), monomial_a);
    const Poly pb = without_monomial(divided_by_integer(b, integer_content(b)), monomial_b);
    Poly h = one(n);
    if (!is_constant(pa) && !is_constant(pb)) {
        int calls = 0;
        std::optional<Divisor> found;
        if (heuristic_is_affordable(pa, pb, 0)) found = heuristic_gcd(pa, pb, 0, calls);
        if (!found) found = Divisor{one(n), pa, pb};
        h = std::move(found->gcd);
        if (!provably_coprime(found->cofactor_a, found->cofactor_b, 0))
            h = integer_product(h, modular_gcd(found->cofactor_a, found->cofactor_b));
    }
    return with_positive_lead(scaled(times_monomial(h, monomial), common));
}

}  // namespace

Poly integer_gcd(const Poly& a, const Poly& b) { return gcd_of(a, b); }

}  // namespace zentrope
