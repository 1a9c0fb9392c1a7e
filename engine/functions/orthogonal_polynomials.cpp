// The orthogonal polynomials, built exactly by their three-term recurrences
// on coefficient lists and then written out as canonical expressions.
//
// Working on coefficients (instead of simplifying expressions at every step)
// gives the expanded polynomial directly and costs O(n^2) exact operations.
// A float argument is evaluated by the same recurrence in floating point,
// which is stable where the expanded form would cancel catastrophically
// (P_50(0.9) through its monomials loses every digit).
#include "functions/orthogonal_polynomials.hpp"

#include <vector>

#include "core/expression/notation.hpp"
#include "functions/function_values.hpp"

namespace zentrope::functions {
namespace {

using Coefficients = std::vector<mpq_class>;  // index i: the coefficient of x^i

// One family: the starting polynomials and the recurrence
// p_{k+1} = (a_k x + b_k) p_k - c_k p_{k-1}.
struct Recurrence {
    Coefficients p0, p1;
    mpq_class (*a)(unsigned long k);
    mpq_class (*b)(unsigned long k);
    mpq_class (*c)(unsigned long k);
};

mpq_class fraction(long numerator, unsigned long denominator) {
    mpq_class q{mpz_class(numerator), mpz_class(denominator)};
    q.canonicalize();
    return q;
}

Recurrence recurrence(OrthogonalFamily family) {
    switch (family) {
        case OrthogonalFamily::Legendre:  // (k+1) P_{k+1} = (2k+1) x P_k - k P_{k-1}
            return {{1}, {0, 1},
                    [](unsigned long k) { return fraction(static_cast<long>(2 * k + 1), k + 1); },
                    [](unsigned long) { return mpq_class(0); },
                    [](unsigned long k) { return fraction(static_cast<long>(k), k + 1); }};
        case OrthogonalFamily::Hermite:  // H_{k+1} = 2x H_k - 2k H_{k-1}
            return {{1}, {0, 2}, [](unsigned long) { return mpq_class(2); },
                    [](unsigned long) { return mpq_class(0); },
                    [](unsigned long k) { return mpq_class(2 * k); }};
        case OrthogonalFamily::Laguerre:  // (k+1) L_{k+1} = (2k+1-x) L_k - k L_{k-1}
            return {{1}, {1, -1}, [](unsigned long k) { return fraction(-1, k + 1); },
                    [](unsigned long k) { return fraction(static_cast<long>(2 * k + 1), k + 1); },
                    [](unsigned long k) { return fraction(static_cast<long>(k), k + 1); }};
        case OrthogonalFamily::ChebyshevT:  // T_{k+1} = 2x T_k - T_{k-1}
            return {{1}, {0, 1}, [](unsigned long) { return mpq_class(2); },
                    [](unsigned long) { return mpq_class(0); }, [](unsigned long) { return mpq_class(1); }};
        case OrthogonalFamily::ChebyshevU:  // U_{k+1} = 2x U_k - U_{k-1}
            return {{1}, {0, 2}, [](unsigned long) { return mpq_class(2); },
                    [](unsigned long) { return mpq_class(0); }, [](unsigned long) { return mpq_class(1); }};
    }
    return {};
}

Coefficients coefficients(OrthogonalFamily family, std::uint64_t n) {
    Recurrence r = recurrence(family);
    if (n == 0) return r.p0;
    Coefficients previous = r.p0, current = r.p1;
    for (unsigned long k = 1; k < n; ++k) {
        mpq_class a = r.a(k), b = r.b(k), c = r.c(k);
        Coefficients next(current.size() + 1);
        for (std::size_t i = 0; i < current.size(); ++i) {
            next[i + 1] += a * current[i];
            next[i] += b * current[i];
        }
        for (std::size_t i = 0; i < previous.size(); ++i) next[i] -= c * previous[i];
        previous = std::move(current);
        current = std::move(next);
    }
    return current;
}

// The recurrence's small fractions, rounded once.
long double to_long_double(const mpq_class& q) {
    return static_cast<long double>(q.get_num().get_d()) / static_cast<long double>(q.get_den().get_d());
}

// sum c_i · a^i through the canonical constructors, as substituting a for x
// in the polynomial rebuilds it.
Expression polynomial_at(const Coefficients& p, const Expression& a) {
    ExprList terms;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (sgn(p[i]) == 0) continue;
        Expression power = Expression::pow(a, Expression::integer(static_cast<std::int64_t>(i)));
        terms.push_back(Expression::mul({notation::fraction(p[i]), power}));
    }
    return Expression::add(std::move(terms));
}

// The degree argument: a non-negative Integer, or a BigInteger within the cap.
std::optional<std::uint64_t> degree_of(const Expression& degree) {
    const Number* n = number_of(degree);
    if (!n) return std::nullopt;
    std::optional<std::uint64_t> value;
    if (n->is_integer() && n->as_integer() >= 0) value = static_cast<std::uint64_t>(n->as_integer());
    if (n->is_big_integer() && sgn(n->as_big_integer()) >= 0 && mpz_fits_ulong_p(n->as_big_integer().get_mpz_t()))
        value = n->as_big_integer().get_ui();
    if (!value || *value > kMaxOrthogonalDegree) return std::nullopt;
    return value;
}

}  // namespace

double orthogonal_polynomial_value(OrthogonalFamily family, std::uint64_t n, double x) {
    Recurrence r = recurrence(family);
    auto value_at = [&](const Coefficients& p) {
        long double sum = 0;
        for (std::size_t i = p.size(); i-- > 0;) sum = sum * x + to_long_double(p[i]);
        return sum;
    };
    long double previous = value_at(r.p0), current = value_at(r.p1);
    if (n == 0) return static_cast<double>(previous);
    for (unsigned long k = 1; k < n; ++k) {
        long double next = (to_long_double(r.a(k)) * x + to_long_double(r.b(k))) * current -
                           to_long_double(r.c(k)) * previous;
        previous = current;
        current = next;
    }
    return static_cast<double>(current);
}

Expression orthogonal_polynomial(OrthogonalFamily family, std::uint64_t n) {
    return polynomial_at(coefficients(family, n), Expression::symbol("x"));
}

std::optional<Expression> evaluate_orthogonal_polynomial(OrthogonalFamily family, const Expression& degree,
                                                         const Expression& a) {
    std::optional<std::uint64_t> n = degree_of(degree);
    if (!n) return std::nullopt;
    if (a.is_symbol() && a.as_symbol().text() == "x") return orthogonal_polynomial(family, *n);
    if (auto v = float_of(a)) {
        // A polynomial at a finite point is finite: where the double
        // overflows, the call stays.  (A value of 0 is a root.)
        const double value = orthogonal_polynomial_value(family, *n, *v);
        if (std::isfinite(*v) && !std::isfinite(value)) return std::nullopt;
        return float_result(value);
    }
    return polynomial_at(coefficients(family, *n), a).simplify();
}

}  // namespace zentrope::functions
