// Square-free polynomials over Q split into linear factors and quadratics
// without real roots.
#include "core/polynomial/roots/rational_factors.hpp"

#include <algorithm>

#include "core/polynomial/poly/integer_form.hpp"
#include "core/polynomial/roots/rational_roots.hpp"

namespace zentrope {
namespace {

mpq_class ratio(const mpz_class& numerator, const mpz_class& denominator) {
    mpq_class q(numerator, denominator);
    q.canonicalize();
    return q;
}

std::optional<std::int64_t> small(const mpz_class& z) {
    if (!z.fits_slong_p()) return std::nullopt;
    return static_cast<std::int64_t>(z.get_si());
}

// The rational roots of a square-free polynomial of positive degree, each
// once; nothing when its end coefficients leave 64 bits or have too many
// divisor pairs to list them all (the bounds of the candidate list: a
// factoring of the denominator declines there rather than search further).
std::optional<std::vector<mpq_class>> listed_rational_roots(const RationalPolynomial& p) {
    poly::BigDensePoly P = primitive_integer_polynomial(p.coefficients());
    // The end coefficients with their signs as written.
    const int sign = sgn(p.leading());
    std::size_t first = 0;
    while (first < P.size() && sgn(P[first]) == 0) ++first;  // square-free: 0 is a simple root
    if (P.size() - first >= 2) {
        std::optional<std::int64_t> constant = small(sign * P[first]);
        std::optional<std::int64_t> leading = small(sign * P.back());
        if (!constant || !leading || !rational_root_candidates(*constant, *leading).complete) return std::nullopt;
    }
    std::vector<mpq_class> roots;
    for (const RationalRoot& root : take_rational_roots(P)) roots.push_back(root.value);
    // The root 0 first, then the others ascending: the order the partial
    // fractions (and so the antiderivative's terms) have always been built in.
    std::stable_partition(roots.begin(), roots.end(), [](const mpq_class& r) { return sgn(r) == 0; });
    return roots;
}

mpq_class discriminant(const mpq_class& b, const mpq_class& c) { return b * b - 4 * c; }

// x^2 + b·x + c without real roots, or nothing.
std::optional<QuadraticFactor> irreducible_quadratic(const RationalPolynomial& monic, std::uint64_t multiplicity) {
    const mpq_class b = monic.coefficient(1), c = monic.coefficient(0);
    if (sgn(discriminant(b, c)) >= 0) return std::nullopt;
    return QuadraticFactor{b, c, multiplicity};
}

bool is_perfect_square(const mpz_class& z, mpz_class& root) {
    if (sgn(z) < 0 || !mpz_perfect_square_p(z.get_mpz_t())) return false;
    mpz_sqrt(root.get_mpz_t(), z.get_mpz_t());
    return true;
}

// A monic quartic without rational roots as the product of two monic
// quadratics over Q, when it is one.  With x = y/t the quartic becomes the
// monic integer y^4 + A·y^3 + B·y^2 + C·y + D, whose monic factors over Q
// have integer coefficients: y^2 + p·y + q and y^2 + r·y + s with q·s = D.
std::optional<std::pair<RationalPolynomial, RationalPolynomial>> split_quartic(const RationalPolynomial& quartic) {
    mpz_class t = 1;
    for (const mpq_class& c : quartic.coefficients()) mpz_lcm(t.get_mpz_t(), t.get_mpz_t(), c.get_den_mpz_t());
    std::vector<mpz_class> g(5);
    mpz_class t_power = 1;
    for (int i = 4; i >= 0; --i) {
        const mpq_class scaled = quartic.coefficient(static_cast<std::size_t>(i)) * mpq_class(t_power);
        g[static_cast<std::size_t>(i)] = scaled.get_num();  // whole: t is a multiple of every denominator
        t_power *= t;
    }
    const mpz_class &A = g[3], &B = g[2], &C = g[1], &D = g[0];
    std::optional<std::int64_t> d = small(D);
    if (!d || *d == 0) return std::nullopt;
    // y^2 + p·y + q  →  x^2 + (p/t)·x + q/t^2.
    auto in_x = [&](const mpz_class& p, const mpz_class& q) {
        return RationalPolynomial({ratio(q, t * t), ratio(p, t), mpq_class(1)});
    };
    for (std::uint64_t divisor : integer_divisors(*d)) {
        for (int sign : {1, -1}) {
            const mpz_class q = sign * mpz_class(static_cast<unsigned long>(divisor));
            const mpz_class s = D / q;
            mpz_class p, r;
            if (q != s) {
                // p + r = A and p·s + q·r = C.
                const mpz_class numerator = C - q * A, denominator = s - q;
                if (numerator % denominator != 0) continue;
                p = numerator / denominator;
                r = A - p;
            } else {
                // p + r = A, p·r = B − 2q, and C = q·A.
                mpz_class root;
                if (C != q * A || !is_perfect_square(A * A - 4 * (B - 2 * q), root) || (A + root) % 2 != 0) continue;
                p = (A + root) / 2;
                r = A - p;
            }
            if (q + s + p * r != B) continue;
            return std::make_pair(in_x(p, q), in_x(r, s));
        }
    }
    return std::nullopt;
}

}  // namespace

// The irreducible factors of a monic square-free polynomial, each with the
// given multiplicity, appended; false when one is not linear or a quadratic
// without real roots.
bool factor_squarefree(const RationalPolynomial& s, std::uint64_t multiplicity, std::vector<RationalFactor>& out) {
    std::optional<std::vector<mpq_class>> roots = listed_rational_roots(s);
    if (!roots) return false;
    RationalPolynomial rest = s;
    for (const mpq_class& r : *roots) {
        rest = divide(rest, RationalPolynomial({-r, mpq_class(1)})).quotient;
        out.push_back(LinearFactor{r, multiplicity});
    }
    rest = rest.monic();
    if (rest.degree() == 0) return true;
    std::vector<RationalPolynomial> quadratics;
    if (rest.degree() == 2) {
        quadratics.push_back(rest);
    } else if (rest.degree() == 4) {
        auto halves = split_quartic(rest);
        if (!halves) return false;
        quadratics = {halves->first, halves->second};
    } else {
        return false;
    }
    for (const RationalPolynomial& quadratic : quadratics) {
        std::optional<QuadraticFactor> factor = irreducible_quadratic(quadratic, multiplicity);
        if (!factor) return false;
        out.push_back(*factor);
    }
    return true;
}

}  // namespace zentrope
