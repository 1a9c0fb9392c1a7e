#include "core/polynomial/roots/polynomial_roots.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/notation.hpp"
#include "core/polynomial/poly/integer_form.hpp"
#include "core/polynomial/poly/rational_polynomial.hpp"
#include "core/polynomial/poly/squarefree.hpp"
#include "core/polynomial/roots/partial_factorization.hpp"
#include "core/polynomial/roots/rational_roots.hpp"

namespace zentrope {
namespace {

using Complex = std::complex<double>;

using notation::fraction;
using notation::integer;
using notation::plus;
using notation::times;
Expression power(const Expression& base, long numerator, long denominator) {
    return Expression::pow(base, fraction(mpq_class(numerator, denominator)));
}
double approximate(const mpq_class& q) { return nearest_double(q); }
mpq_class ratio(const mpz_class& n, const mpz_class& d) {
    mpq_class q(n, d);
    q.canonicalize();
    return q;
}

std::int64_t degree(const poly::BigDensePoly& p) { return static_cast<std::int64_t>(p.size()) - 1; }

// ---- Radicals ----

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
    if (r.inside == 1 || sgn(r.outside) == 0) return fraction(r.outside);
    return times(fraction(r.outside), power(integer(r.inside), 1, static_cast<long>(n)));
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
    if (is_rational(x)) return fraction(x.a);
    return plus(fraction(x.a), times(fraction(x.b), power(integer(x.s), 1, 2)));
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
    const Expression offset = times(fraction(mpq_class(1, 2)), square_root(sign_of_d > 0 ? D : -D));
    const double d = std::sqrt(std::fabs(approximate(D))) / 2;
    const Expression minus_offset = times(Expression::integer(-1), offset);
    if (sign_of_d > 0)
        return {real_root(plus(center, offset), c + d),
                real_root(plus(center, minus_offset), c - d)};
    return {complex_root(center, offset, {c, d}), complex_root(center, minus_offset, {c, -d})};
}

// ---- The formulas ----

std::vector<mpq_class> monic(const poly::BigDensePoly& P) {
    std::vector<mpq_class> out;
    for (const mpz_class& c : P) out.push_back(ratio(c, P.back()));
    return out;
}

PolynomialRoot shifted(const PolynomialRoot& root, const mpq_class& shift) {
    const double d = approximate(shift);
    if (root.value.is(ExprKind::Complex)) {
        const ComplexData& z = root.value.as_complex();
        return {Expression::complex(plus(z.real, fraction(shift)), z.imag), root.approximation + d};
    }
    return {plus(root.value, fraction(shift)), root.approximation + d};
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
        if (sgn(p) == 0) return {real_root(fraction(shift), approximate(shift))};
        const mpq_class simple = 3 * q / p + shift, twice = -3 * q / (2 * p) + shift;
        return {real_root(fraction(simple), approximate(simple)), real_root(fraction(twice), approximate(twice))};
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
        const Expression w = times(fraction(mpq_class(s * p / 3)), inverse_cube_root);
        const double dw = approximate(mpq_class(p / 3)) / du;
        const Expression t1 = plus(u, times(Expression::integer(-1), w));
        const Expression half = times(fraction(mpq_class(-1, 2)), t1);
        const Expression half_root_3 =
            times(fraction(mpq_class(1, 2)), power(Expression::integer(3), 1, 2));
        const Expression im = times(half_root_3, plus(u, w));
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
            const Expression pi = Expression::constant(MathConstant::Pi);
            const Expression angle = plus(times(fraction(mpq_class(1, 3)), theta),
                                                    times(fraction(mpq_class(-2 * k, 3)), pi));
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
            roots.push_back(complex_root(times(Expression::integer(re), A),
                                         times(Expression::integer(im), B), {re * dA, im * dB}));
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
        poly::BigDensePoly resolvent = primitive_integer_polynomial({4 * p * r - q * q, -8 * r, -4 * p, mpq_class(8)});
        std::vector<RationalRoot> found = take_rational_roots(resolvent);
        auto usable =
            std::find_if(found.rbegin(), found.rend(), [&](const RationalRoot& x) { return 2 * x.value - p > 0; });
        if (usable == found.rend()) return std::nullopt;
        const mpq_class& k = usable->value;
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
std::optional<std::vector<PolynomialRoot>> formula_roots(const poly::BigDensePoly& P) {
    const std::vector<mpq_class> m = monic(P);
    switch (degree(P)) {
        case 1: {
            const mpq_class root = -m[0];
            return std::vector<PolynomialRoot>{real_root(fraction(root), approximate(root))};
        }
        case 2: return exact_quadratic_roots(1, m[1], m[0]);
        case 3: return cubic_roots(m);
        case 4: return quartic_roots(m);
        default: return std::nullopt;
    }
}

// ---- Multiplicities of the roots by formula ----

void unknown_multiplicities(std::vector<PolynomialRoot>& roots) {
    for (PolynomialRoot& root : roots) root.multiplicity = 0;
}

// The roots of the monic x² + b·x + c in double precision.
std::vector<Complex> approximate_quadratic_roots(const RationalPolynomial& monic_quadratic) {
    const double b = approximate(monic_quadratic.coefficient(1)), c = approximate(monic_quadratic.coefficient(0));
    const Complex root = std::sqrt(Complex(b * b - 4 * c, 0.0));
    return {(-b + root) / 2.0, (-b - root) / 2.0};
}

// Sets the multiplicity in `other` (without rational roots) of each root of
// its square-free part.  By the square-free decomposition other = s_1·s_2²·…:
// where one s_k alone is not 1, each root has multiplicity k.  Otherwise the
// s_k are quadratics (the square-free part has degree 4 at most and no
// linear factor), and each root goes to the one with the nearest root.
void assign_multiplicities(std::vector<PolynomialRoot>& roots, const poly::BigDensePoly& other) {
    const std::vector<RationalPolynomial> parts =
        squarefree_decomposition(RationalPolynomial(std::vector<mpq_class>(other.begin(), other.end())));
    std::vector<std::uint64_t> exponents;
    for (std::size_t k = 0; k < parts.size(); ++k)
        if (parts[k].degree() >= 1) exponents.push_back(k + 1);
    if (exponents.size() == 1) {
        for (PolynomialRoot& root : roots) root.multiplicity = exponents[0];
        return;
    }
    std::vector<std::pair<Complex, std::uint64_t>> nearby;  // a root of s_k, k
    for (std::uint64_t k : exponents) {
        if (parts[k - 1].degree() != 2) return unknown_multiplicities(roots);
        for (Complex z : approximate_quadratic_roots(parts[k - 1])) nearby.emplace_back(z, k);
    }
    if (nearby.empty()) return unknown_multiplicities(roots);
    std::vector<std::size_t> matched(parts.size() + 1, 0);
    for (PolynomialRoot& root : roots) {
        auto nearest = std::min_element(nearby.begin(), nearby.end(), [&](const auto& a, const auto& b) {
            return std::abs(a.first - root.approximation) < std::abs(b.first - root.approximation);
        });
        root.multiplicity = nearest->second;
        ++matched[nearest->second];
    }
    for (std::uint64_t k : exponents)
        if (matched[k] != 2) return unknown_multiplicities(roots);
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
    poly::BigDensePoly P = primitive_integer_polynomial(coefficients);
    for (const RationalRoot& r : take_rational_roots(P))
        result.roots.push_back({fraction(r.value), {approximate(r.value), 0.0}, r.multiplicity});
    result.rational_count = result.roots.size();
    // Repeated factors without rational roots ((x² + 1)²) are solved once.
    poly::BigDensePoly S = squarefree_part(P);
    if (degree(S) >= 1 && degree(S) <= formula_degree) {
        if (std::optional<std::vector<PolynomialRoot>> rest = formula_roots(S)) {
            if (degree(S) < degree(P)) assign_multiplicities(*rest, P);
            for (PolynomialRoot& root : *rest) result.roots.push_back(std::move(root));
            S = {1};
        }
    }
    result.other_factor = std::move(P);
    result.rest = std::move(S);
    return result;
}

}  // namespace zentrope
