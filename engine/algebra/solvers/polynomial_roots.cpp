#include "algebra/solvers/polynomial_roots.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "algebra/solvers/rational_roots.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/polynomial/finite_field/finite_field_poly.hpp"
#include "core/polynomial/poly/rational_polynomial.hpp"
#include "functions/number_theory_eval/prime_factorization.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/helpers/exact_numbers.hpp"

namespace zentrope {
namespace {

using IntegerPolynomial = std::vector<mpz_class>;  // ascending, no trailing zeros
using Complex = std::complex<double>;

Expression exact(const mpq_class& q) { return Expression::number(exact_number(q)); }
Expression plus(const Expression& a, const Expression& b) { return simplify_addition({a, b}); }
Expression times(const Expression& a, const Expression& b) { return simplify_multiplication({a, b}); }
Expression power(const Expression& base, long numerator, long denominator) {
    return simplify_power(base, exact(mpq_class(numerator, denominator)));
}
double approximate(const mpq_class& q) { return nearest_double(q); }
mpq_class ratio(const mpz_class& n, const mpz_class& d) {
    mpq_class q(n, d);
    q.canonicalize();
    return q;
}

// ---- Factoring integers as far as it is cheap ----

struct PartialFactorization {
    std::vector<std::pair<mpz_class, unsigned>> primes;
    mpz_class unfactored = 1;  // a composite without small factors, beyond 64 bits
};

constexpr unsigned long kTrialDivisionLimit = 4096;
// Beyond this size a cofactor is not tested for primality (the test alone
// would take seconds); it stays unfactored.
constexpr std::size_t kPrimalityTestBits = 4096;

// n > 0: trial division by small numbers, Pollard's rho for a 64-bit
// cofactor, a probable prime (of moderate size) taken as a prime.
PartialFactorization factor_partially(mpz_class n) {
    PartialFactorization f;
    for (unsigned long d = 2; d <= kTrialDivisionLimit && n > 1; d += d == 2 ? 1 : 2) {
        unsigned e = 0;
        while (mpz_divisible_ui_p(n.get_mpz_t(), d)) {
            mpz_divexact_ui(n.get_mpz_t(), n.get_mpz_t(), d);
            ++e;
        }
        if (e > 0) f.primes.emplace_back(mpz_class(d), e);
    }
    if (n == 1) return f;
    if (n.fits_ulong_p()) {
        for (const PrimePower& p : prime_factorization(n.get_ui())) f.primes.emplace_back(mpz_class(p.prime), p.exponent);
    } else if (mpz_sizeinbase(n.get_mpz_t(), 2) <= kPrimalityTestBits && mpz_probab_prime_p(n.get_mpz_t(), 30) > 0) {
        f.primes.emplace_back(n, 1);
    } else {
        f.unfactored = n;
    }
    return f;
}

// The positive divisors of |n| (n not 0), ascending; nothing when |n| cannot
// be factored cheaply or has more than `limit` divisors.
std::optional<std::vector<mpz_class>> divisors(const mpz_class& n, std::size_t limit) {
    PartialFactorization f = factor_partially(abs(n));
    if (f.unfactored != 1) return std::nullopt;
    std::vector<mpz_class> out{1};
    for (const auto& [prime, exponent] : f.primes) {
        if (out.size() * (exponent + 1) > limit) return std::nullopt;
        const std::size_t count = out.size();
        mpz_class factor = 1;
        for (unsigned e = 1; e <= exponent; ++e) {
            factor *= prime;
            for (std::size_t i = 0; i < count; ++i) out.push_back(out[i] * factor);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// q^(1/n) for q >= 0 as outside · inside^(1/n), inside free of n-th powers
// as far as it was factored.
struct RadicalParts {
    mpq_class outside;
    mpz_class inside;
};

RadicalParts radical_parts(const mpq_class& q, unsigned n) {
    if (sgn(q) == 0) return {0, 1};
    // (a/b)^(1/n) = (a·b^(n-1))^(1/n) / b.
    mpz_class radicand = q.get_num();
    for (unsigned i = 1; i < n; ++i) radicand *= q.get_den();
    PartialFactorization f = factor_partially(radicand);
    mpz_class outside = 1, inside = 1;
    for (const auto& [prime, exponent] : f.primes) {
        for (unsigned i = 0; i < exponent / n; ++i) outside *= prime;
        for (unsigned i = 0; i < exponent % n; ++i) inside *= prime;
    }
    mpz_class root;
    if (mpz_root(root.get_mpz_t(), f.unfactored.get_mpz_t(), n) != 0)
        outside *= root;
    else
        inside *= f.unfactored;
    return {ratio(outside, q.get_den()), inside};
}

Expression radical(const RadicalParts& r, unsigned n) {
    if (r.inside == 1 || sgn(r.outside) == 0) return exact(r.outside);
    return times(exact(r.outside), power(Expression::number(integer_number(r.inside)), 1, static_cast<long>(n)));
}

// The real cube root of any rational.
Expression real_cube_root(const mpq_class& q) {
    Expression root = radical(radical_parts(abs(q), 3), 3);
    return sgn(q) < 0 ? times(Expression::integer(-1), root) : root;
}

// ---- Numbers a + b·√s ----

// a + b·√s with s > 1 free of squares as far as known, or b = 0 and s = 1.
struct Surd {
    mpq_class a;
    mpq_class b = 0;
    mpz_class s = 1;
};

Surd rational_surd(const mpq_class& a) { return {a, 0, 1}; }

// √q as a surd: b·√s with b rational.
Surd square_root_surd(const mpq_class& q) {
    RadicalParts r = radical_parts(q, 2);
    if (r.inside == 1) return rational_surd(r.outside);
    return {0, r.outside, r.inside};
}

Surd operator+(const Surd& x, const Surd& y) { return {x.a + y.a, x.b + y.b, x.b != 0 ? x.s : y.s}; }
Surd operator-(const Surd& x) { return {-x.a, -x.b, x.s}; }
Surd scaled(const Surd& x, const mpq_class& c) { return {x.a * c, x.b * c, x.s}; }

bool is_rational(const Surd& x) { return sgn(x.b) == 0; }

// The exact sign: a and b√s compared through their squares.
int sign(const Surd& x) {
    const int sa = sgn(x.a), sb = sgn(x.b);
    if (sb == 0) return sa;
    if (sa == 0 || sa == sb) return sb;
    const int c = cmp(mpq_class(x.a * x.a), mpq_class(x.b * x.b * x.s));
    return c > 0 ? sa : c < 0 ? sb : 0;
}

double approximate(const Surd& x) { return approximate(x.a) + approximate(x.b) * std::sqrt(x.s.get_d()); }

Expression expression(const Surd& x) {
    if (is_rational(x)) return exact(x.a);
    return plus(exact(x.a), times(exact(x.b), power(Expression::number(integer_number(x.s)), 1, 2)));
}

// Whether q >= 0 is the square of a rational, and which.
std::optional<mpq_class> rational_square_root(const mpq_class& q) {
    if (sgn(q) < 0 || !mpz_perfect_square_p(q.get_num_mpz_t()) || !mpz_perfect_square_p(q.get_den_mpz_t()))
        return std::nullopt;
    mpz_class n, d;
    mpz_sqrt(n.get_mpz_t(), q.get_num_mpz_t());
    mpz_sqrt(d.get_mpz_t(), q.get_den_mpz_t());
    return ratio(n, d);
}

// √x for a surd x >= 0, denested when a² − b²s is a rational square t²:
// √(a + b√s) = √((a + t)/2) + sign(b)·√((a − t)/2).
Expression square_root(const Surd& x) {
    if (is_rational(x)) return exact_square_root(x.a);
    if (auto t = rational_square_root(mpq_class(x.a * x.a - x.b * x.b * x.s))) {
        Expression first = exact_square_root(mpq_class((x.a + *t) / 2));
        Expression second = exact_square_root(mpq_class((x.a - *t) / 2));
        return plus(first, times(Expression::integer(sgn(x.b)), second));
    }
    return power(expression(x), 1, 2);
}

PolynomialRoot real_root(Expression value, double approximation) { return {std::move(value), {approximation, 0.0}}; }

PolynomialRoot complex_root(const Expression& re, const Expression& im, Complex approximation) {
    return {Expression::complex(re, im), approximation};
}

// The roots of y² + B·y + C with B and C in one field Q(√s): (-B ± √D)/2,
// the + root first.
std::vector<PolynomialRoot> monic_quadratic_roots(const Surd& B, const Surd& C) {
    const mpz_class s = B.b != 0 ? B.s : C.s;
    const Surd D{B.a * B.a + B.b * B.b * s - 4 * C.a, 2 * B.a * B.b - 4 * C.b, s};
    const Surd half = scaled(-B, mpq_class(1, 2));
    const Expression center = expression(half);
    const double c = approximate(half);
    const int sign_of_d = sign(D);
    if (sign_of_d == 0) return {real_root(center, c)};
    const Expression offset = times(exact(mpq_class(1, 2)), square_root(sign_of_d > 0 ? D : -D));
    const double d = std::sqrt(std::fabs(approximate(D))) / 2;
    const Expression minus_offset = times(Expression::integer(-1), offset);
    if (sign_of_d > 0) return {real_root(plus(center, offset), c + d), real_root(plus(center, minus_offset), c - d)};
    return {complex_root(center, offset, {c, d}), complex_root(center, minus_offset, {c, -d})};
}

// ---- Integer polynomials ----

void drop_trailing_zeros(IntegerPolynomial& p) {
    while (!p.empty() && sgn(p.back()) == 0) p.pop_back();
}

std::int64_t degree(const IntegerPolynomial& p) { return static_cast<std::int64_t>(p.size()) - 1; }

// The coefficients times the least common multiple of their denominators,
// divided by their content, the leading one positive.
IntegerPolynomial primitive_integer_polynomial(const std::vector<mpq_class>& p) {
    mpz_class denominator = 1;
    for (const mpq_class& c : p) {
        ensure_room_for(denominator, c);
        mpz_lcm(denominator.get_mpz_t(), denominator.get_mpz_t(), c.get_den_mpz_t());
    }
    IntegerPolynomial integers;
    mpz_class content = 0;
    for (const mpq_class& c : p) {
        ensure_room_for(denominator, c);
        integers.push_back(c.get_num() * (denominator / c.get_den()));
        mpz_gcd(content.get_mpz_t(), content.get_mpz_t(), integers.back().get_mpz_t());
    }
    drop_trailing_zeros(integers);
    if (integers.empty()) return integers;
    if (sgn(integers.back()) < 0) content = -content;
    for (mpz_class& c : integers) mpz_divexact(c.get_mpz_t(), c.get_mpz_t(), content.get_mpz_t());
    return integers;
}

// q^n·P(p/q) = Σ c_i·p^i·q^(n-i) = 0, by Horner in integers.
bool vanishes_at(const IntegerPolynomial& P, const mpq_class& r) {
    mpz_class value = 0, q_power = 1;
    for (auto c = P.rbegin(); c != P.rend(); ++c) {
        ensure_room_for_bits(kGmpWorkspaceFactor * (bits_of(value) + bits_of(*c) + 2 * bits_of(q_power) + bits_of(r)));
        value = value * r.get_num() + *c * q_power;
        q_power *= r.get_den();
    }
    return sgn(value) == 0;
}

// P / (q·x − p) for a root p/q of P: exact over the integers (Gauss).
IntegerPolynomial divided_by_root(const IntegerPolynomial& P, const mpq_class& r) {
    const std::size_t n = P.size() - 1;
    IntegerPolynomial S(n);
    mpz_class carry = 0;  // s_k, from the top
    for (std::size_t k = n; k >= 1; --k) {
        ensure_room_for_bits(kGmpWorkspaceFactor * (bits_of(P[k]) + bits_of(r) + bits_of(carry)));
        mpz_class s = P[k] + r.get_num() * carry;
        mpz_divexact(s.get_mpz_t(), s.get_mpz_t(), r.get_den_mpz_t());
        S[k - 1] = s;
        carry = s;
    }
    return S;
}

// A cheap test that rules out most candidates: P(r) modulo the prime
// 2^61 − 1 (r's denominator invertible there).  False means no root.
class ModularFilter {
public:
    explicit ModularFilter(const IntegerPolynomial& P) {
        for (const mpz_class& c : P) residues_.push_back(reduce(c));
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
double root_bound(const IntegerPolynomial& P) {
    double largest = 0;
    for (std::size_t i = 0; i + 1 < P.size(); ++i)
        largest = std::max(largest, std::fabs(approximate(ratio(P[i], P.back()))));
    return 1 + largest;
}

// The candidates ±p/q within the bound, ascending; `complete` false when the
// divisors of an end coefficient were out of reach or too many, and only
// part of the candidates are listed.
RationalRootCandidates candidates_for(const IntegerPolynomial& P) {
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

// Whether P is certainly square-free: modulo a prime that does not divide
// its leading coefficient, P and P′ have no common factor.  (A repeated
// factor over Q stays one modulo every prime.)
bool squarefree_modulo_prime(const IntegerPolynomial& P) {
    constexpr std::uint64_t kPrime = (std::uint64_t{1} << 61) - 1;
    const mpz_class modulus(kPrime);
    auto residue = [&](const mpz_class& c) {
        mpz_class r;
        mpz_fdiv_r(r.get_mpz_t(), c.get_mpz_t(), modulus.get_mpz_t());
        return static_cast<std::uint64_t>(mpz_get_ui(r.get_mpz_t()));
    };
    std::vector<std::uint64_t> values, derivative;
    for (std::size_t i = 0; i < P.size(); ++i) {
        values.push_back(residue(P[i]));
        if (i > 0) derivative.push_back(residue(P[i] * static_cast<unsigned long>(i)));
    }
    if (values.back() == 0) return false;
    FieldResult<FiniteFieldPoly> g = FiniteFieldPoly::from_values(std::move(values), kPrime)
                                         .gcd(FiniteFieldPoly::from_values(std::move(derivative), kPrime));
    const FiniteFieldPoly* common = std::get_if<FiniteFieldPoly>(&g);
    return common && common->degree() == std::optional<std::size_t>(0);
}

// P / gcd(P, P′): the same roots, each simple.
IntegerPolynomial squarefree_part(const IntegerPolynomial& P) {
    if (degree(P) < 2 || squarefree_modulo_prime(P)) return P;
    const RationalPolynomial p(std::vector<mpq_class>(P.begin(), P.end()));
    const RationalPolynomial g = gcd(p, p.derivative());
    if (g.degree() < 1) return P;
    return primitive_integer_polynomial(divide(p, g).quotient.coefficients());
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

mpz_class value_modulo(const IntegerPolynomial& P, const mpz_class& x, const mpz_class& m) {
    mpz_class value = 0;
    for (auto c = P.rbegin(); c != P.rend(); ++c) {
        value = value * x + *c;
        mpz_mod(value.get_mpz_t(), value.get_mpz_t(), m.get_mpz_t());
    }
    return value;
}

// p/q with p ≡ q·r (mod m), |p| <= n and 0 < q <= d, when there is one.
std::optional<mpq_class> reconstruct(const mpz_class& r, const mpz_class& m, const mpz_class& n, const mpz_class& d) {
    mpz_class r0 = m, r1 = r, t0 = 0, t1 = 1;
    while (r1 > n) {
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
std::optional<std::vector<mpq_class>> modular_rational_roots(const IntegerPolynomial& P) {
    mpz_class ell = (mpz_class(1) << 61) - 1;
    for (int attempt = 0; attempt < 8; ++attempt, mpz_nextprime(ell.get_mpz_t(), ell.get_mpz_t())) {
        const std::uint64_t prime = ell.get_ui();
        std::vector<std::uint64_t> values, derivative;
        for (std::size_t i = 0; i < P.size(); ++i) {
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
        IntegerPolynomial dP;
        for (std::size_t i = 1; i < P.size(); ++i) dP.push_back(P[i] * static_cast<unsigned long>(i));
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

// The rational roots of P, each once, ascending, divided out of P: from the
// candidates where they can all be listed, else from the modular roots.
std::vector<mpq_class> take_rational_roots(IntegerPolynomial& P) {
    std::vector<mpq_class> roots;
    if (degree(P) >= 1 && sgn(P.front()) == 0) {
        roots.emplace_back(0);
        while (sgn(P.front()) == 0) P.erase(P.begin());
    }
    if (degree(P) < 1) return roots;
    RationalRootCandidates candidates = candidates_for(P);
    if (!candidates.complete) {
        if (auto found = modular_rational_roots(squarefree_part(P))) candidates.values = std::move(*found);
    }
    std::optional<ModularFilter> filter(P);
    for (const mpq_class& r : candidates.values) {
        if (degree(P) < 1) break;
        if (!filter->may_vanish_at(r) || !vanishes_at(P, r)) continue;
        roots.push_back(r);
        do P = divided_by_root(P, r);
        while (degree(P) >= 1 && vanishes_at(P, r));
        filter.emplace(P);
    }
    std::sort(roots.begin(), roots.end());
    return roots;
}

// ---- The formulas ----

std::vector<mpq_class> monic(const IntegerPolynomial& P) {
    std::vector<mpq_class> out;
    for (const mpz_class& c : P) out.push_back(ratio(c, P.back()));
    return out;
}

PolynomialRoot shifted(const PolynomialRoot& root, const mpq_class& shift) {
    const double d = approximate(shift);
    if (root.value.is(ExprKind::Complex)) {
        const ComplexData& z = root.value.as_complex();
        return {Expression::complex(plus(z.real, exact(shift)), z.imag), root.approximation + d};
    }
    return {plus(root.value, exact(shift)), root.approximation + d};
}

// x³ + a·x² + b·x + c = 0 through t = x + a/3: t³ + p·t + q = 0.
std::vector<PolynomialRoot> cubic_roots(const std::vector<mpq_class>& m) {
    const mpq_class &a = m[2], &b = m[1], &c = m[0];
    const mpq_class shift = -a / 3;
    const mpq_class p = b - a * a / 3;
    const mpq_class q = 2 * a * a * a / 27 - a * b / 3 + c;
    const mpq_class D = q * q / 4 + p * p * p / 27;
    std::vector<PolynomialRoot> roots;
    if (sgn(D) == 0) {
        // A repeated root: all roots rational.
        if (sgn(p) == 0) return {real_root(exact(shift), approximate(shift))};
        const mpq_class simple = 3 * q / p + shift, twice = -3 * q / (2 * p) + shift;
        return {real_root(exact(simple), approximate(simple)), real_root(exact(twice), approximate(twice))};
    }
    if (sgn(D) > 0) {
        // Cardano: t = u − p/(3u) with u³ = −q/2 + √D, written so that the
        // cube root is taken of a positive number: u = s·R^(1/3), R = |q|/2 + √D.
        const Surd root_d = square_root_surd(D);
        const Surd R = rational_surd(abs(q) / 2) + root_d;
        const int s = sgn(q) > 0 ? -1 : 1;
        const Expression cube_root = is_rational(R) ? real_cube_root(R.a) : power(expression(R), 1, 3);
        const Expression u = times(Expression::integer(s), cube_root);
        const double du = s * std::cbrt(approximate(R));
        // p/(3u) = s·(p/3)·R^(−1/3).
        const Expression inverse_cube_root =
            is_rational(R) ? real_cube_root(mpq_class(1 / R.a)) : power(expression(R), -1, 3);
        const Expression w = times(exact(mpq_class(s * p / 3)), inverse_cube_root);
        const double dw = approximate(mpq_class(p / 3)) / du;
        const Expression t1 = plus(u, times(Expression::integer(-1), w));
        const Expression half = times(exact(mpq_class(-1, 2)), t1);
        const Expression im = times(times(exact(mpq_class(1, 2)), power(Expression::integer(3), 1, 2)), plus(u, w));
        const double dt = du - dw, dim = std::sqrt(3.0) / 2 * (du + dw);
        roots.push_back(real_root(t1, dt));
        roots.push_back(complex_root(half, im, {-dt / 2, dim}));
        roots.push_back(complex_root(half, times(Expression::integer(-1), im), {-dt / 2, -dim}));
    } else {
        // Three real roots: t_k = 2√(−p/3)·cos(θ/3 − 2πk/3), cos θ = (3q/(2p))·√(−3/p).
        const Surd root = square_root_surd(mpq_class(-p / 3));
        const Expression amplitude = times(Expression::integer(2), expression(root));
        const Surd argument = scaled(square_root_surd(mpq_class(-3 / p)), mpq_class(3 * q / (2 * p)));
        const Expression theta = Expression::function("arccos", {expression(argument)});
        const double dtheta = std::acos(std::clamp(approximate(argument), -1.0, 1.0));
        const double damplitude = 2 * approximate(root);
        for (int k = 0; k < 3; ++k) {
            const Expression angle = plus(times(exact(mpq_class(1, 3)), theta),
                                          times(exact(mpq_class(-2 * k, 3)), Expression::constant(MathConstant::Pi)));
            const Expression value = times(amplitude, Expression::function("cos", {angle}).simplify());
            roots.push_back(real_root(value, damplitude * std::cos(dtheta / 3 - 2 * std::numbers::pi * k / 3)));
        }
        std::sort(roots.begin(), roots.end(),
                  [](const PolynomialRoot& x, const PolynomialRoot& y) { return x.approximation.real() < y.approximation.real(); });
    }
    for (PolynomialRoot& r : roots) r = shifted(r, shift);
    return roots;
}

// y = ±√z for the roots z of z² + p·z + r (the biquadratic y⁴ + p·y² + r).
std::vector<PolynomialRoot> biquadratic_roots(const mpq_class& p, const mpq_class& r) {
    std::vector<PolynomialRoot> roots;
    const mpq_class delta = p * p - 4 * r;
    auto both_signs = [&](const Surd& z) {
        // ±√z, or ±i·√(−z) for z < 0.
        if (sign(z) == 0) {
            roots.push_back(real_root(Expression::integer(0), 0.0));
            return;
        }
        const bool real = sign(z) > 0;
        const Expression root = square_root(real ? z : -z);
        const double d = std::sqrt(std::fabs(approximate(z)));
        const Expression negated = times(Expression::integer(-1), root);
        if (real) {
            roots.push_back(real_root(root, d));
            roots.push_back(real_root(negated, -d));
        } else {
            roots.push_back(complex_root(Expression::integer(0), root, {0, d}));
            roots.push_back(complex_root(Expression::integer(0), negated, {0, -d}));
        }
    };
    if (sgn(delta) >= 0) {
        const Surd root_delta = scaled(square_root_surd(delta), mpq_class(1, 2));
        const Surd center = rational_surd(-p / 2);
        both_signs(center + root_delta);
        both_signs(center + -root_delta);
        return roots;
    }
    // z = −p/2 ± i·√(−δ)/2 with |z| = √r: √z = A ± i·B with
    // A = √((√r − p/2)/2), B = √((√r + p/2)/2).
    const Surd modulus = scaled(square_root_surd(r), mpq_class(1, 2));
    const Surd A2 = modulus + rational_surd(-p / 4), B2 = modulus + rational_surd(p / 4);
    const Expression A = square_root(A2), B = square_root(B2);
    const double dA = std::sqrt(approximate(A2)), dB = std::sqrt(approximate(B2));
    for (int re : {1, -1})
        for (int im : {1, -1})
            roots.push_back(complex_root(times(Expression::integer(re), A), times(Expression::integer(im), B),
                                         {re * dA, im * dB}));
    return roots;
}

// x⁴ + a·x³ + b·x² + c·x + d = 0 through y = x + a/4: y⁴ + p·y² + q·y + r = 0.
// Ferrari: for a root m of 8m³ − 4p·m² − 8r·m + 4pr − q² with 2m − p > 0
// the quartic is (y² + S·y + m − q/(2S))·(y² − S·y + m + q/(2S)), S = √(2m − p).
std::optional<std::vector<PolynomialRoot>> quartic_roots(const std::vector<mpq_class>& m) {
    const mpq_class &a = m[3], &b = m[2], &c = m[1], &d = m[0];
    const mpq_class shift = -a / 4;
    const mpq_class p = b - 3 * a * a / 8;
    const mpq_class q = c - a * b / 2 + a * a * a / 8;
    const mpq_class r = d - a * c / 4 + a * a * b / 16 - 3 * a * a * a * a / 256;
    std::vector<PolynomialRoot> roots;
    if (sgn(q) == 0) {
        roots = biquadratic_roots(p, r);
    } else {
        IntegerPolynomial resolvent = primitive_integer_polynomial({4 * p * r - q * q, -8 * r, -4 * p, mpq_class(8)});
        std::vector<mpq_class> found = take_rational_roots(resolvent);
        auto usable = std::find_if(found.rbegin(), found.rend(), [&](const mpq_class& x) { return 2 * x - p > 0; });
        if (usable == found.rend()) return std::nullopt;
        const mpq_class& k = *usable;
        const mpq_class square = 2 * k - p;
        const Surd S = square_root_surd(square);
        const Surd q_over_2s = scaled(S, mpq_class(q / (2 * square)));  // q/(2S) = q·S/(2S²)
        for (int sign_of_s : {1, -1}) {
            const Surd B = scaled(S, sign_of_s);
            const Surd C = rational_surd(k) + scaled(q_over_2s, -sign_of_s);
            for (PolynomialRoot& root : monic_quadratic_roots(B, C)) roots.push_back(std::move(root));
        }
    }
    for (PolynomialRoot& root : roots) root = shifted(root, shift);
    return roots;
}

// The roots of the rest by formula, or nothing.
std::optional<std::vector<PolynomialRoot>> formula_roots(const IntegerPolynomial& P) {
    const std::vector<mpq_class> m = monic(P);
    switch (degree(P)) {
        case 1: {
            const mpq_class root = -m[0];
            return std::vector<PolynomialRoot>{real_root(exact(root), approximate(root))};
        }
        case 2: return exact_quadratic_roots(1, m[1], m[0]);
        case 3: return cubic_roots(m);
        case 4: return quartic_roots(m);
        default: return std::nullopt;
    }
}

}  // namespace

Expression exact_square_root(const mpq_class& q) { return radical(radical_parts(q, 2), 2); }

std::vector<PolynomialRoot> exact_quadratic_roots(const mpq_class& a, const mpq_class& b, const mpq_class& c) {
    std::vector<PolynomialRoot> roots = monic_quadratic_roots(rational_surd(b / a), rational_surd(c / a));
    // (−b + √D)/(2a) is the smaller root of the monic form when a < 0.
    if (sgn(a) < 0 && roots.size() == 2) std::swap(roots[0], roots[1]);
    return roots;
}

PolynomialRoots polynomial_roots(const std::vector<mpq_class>& coefficients, int formula_degree) {
    PolynomialRoots result;
    IntegerPolynomial P = primitive_integer_polynomial(coefficients);
    for (const mpq_class& r : take_rational_roots(P)) result.roots.push_back(real_root(exact(r), approximate(r)));
    // Repeated factors without rational roots ((x² + 1)²) count once.
    P = squarefree_part(P);
    if (degree(P) >= 1 && degree(P) <= formula_degree) {
        if (std::optional<std::vector<PolynomialRoot>> rest = formula_roots(P)) {
            for (PolynomialRoot& root : *rest) result.roots.push_back(std::move(root));
            P = {1};
        }
    }
    result.rest = std::move(P);
    return result;
}

}  // namespace zentrope
