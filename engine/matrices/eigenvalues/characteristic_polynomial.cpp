#include <algorithm>
#include <cmath>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/notation.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/stop_request.hpp"
#include "core/matrix/elimination_bound.hpp"
#include "core/matrix/numeric_matrix.hpp"
#include "core/polynomial/poly/rational_polynomial.hpp"
#include "core/polynomial/poly/squarefree.hpp"
#include "core/polynomial/roots/certified_roots.hpp"
#include "core/polynomial/roots/polynomial_roots.hpp"
#include "matrices/eigenvalues/eigen.hpp"
#include "matrices/eigenvalues/numeric_eigenvalues.hpp"
#include "matrices/unified/dense_builder.hpp"
#include "matrices/unified/exact_matrix.hpp"

namespace zentrope {
namespace {

// Berkowitz: the coefficients of det(λI − A), descending, from the leading
// principal submatrices one size at a time.  Only ring operations are used.
// After the submatrix of size k + 1, `after_step(k, p)` sees its
// coefficients p (which refer to everything built that is kept).
template <typename T, typename Entry, typename Add, typename Mul, typename Neg, typename AfterStep>
std::vector<T> berkowitz(std::uint64_t n, Entry entry, T zero, T one, Add add, Mul mul, Neg neg,
                         AfterStep after_step) {
    std::vector<T> p{one};
    for (std::uint64_t k = 0; k < n; ++k) {
        // t = [1, −a_kk, −r·c, −r·M·c, …] with r, c the new row and column.
        std::vector<T> t{one, neg(entry(k, k))};
        std::vector<T> v;
        for (std::uint64_t i = 0; i < k; ++i) v.push_back(entry(i, k));
        for (std::uint64_t power = 0; power < k; ++power) {
            poll_stop_request(k);
            T dot = zero;
            for (std::uint64_t i = 0; i < k; ++i) dot = add(dot, mul(entry(k, i), v[i]));
            t.push_back(neg(dot));
            if (power + 1 == k) break;
            std::vector<T> next;
            for (std::uint64_t i = 0; i < k; ++i) {
                poll_stop_request(k);
                T sum = zero;
                for (std::uint64_t j = 0; j < k; ++j) sum = add(sum, mul(entry(i, j), v[j]));
                next.push_back(sum);
            }
            v = std::move(next);
        }
        std::vector<T> q;
        for (std::uint64_t i = 0; i < k + 2; ++i) {
            poll_stop_request(k);
            T sum = zero;
            for (std::uint64_t j = 0; j <= std::min<std::uint64_t>(i, k); ++j) sum = add(sum, mul(t[i - j], p[j]));
            q.push_back(sum);
        }
        p = std::move(q);
        after_step(k, p);
    }
    std::reverse(p.begin(), p.end());
    return p;
}

// The roots of p in doubles, proven to their last place (certified_roots),
// refined from the eigenvalues of its companion matrix.
std::vector<std::complex<double>> approximate_roots(const std::vector<mpz_class>& p) {
    const std::uint64_t d = p.size() - 1;
    NumericMatrix companion = NumericMatrix::zeros(d, d);
    for (std::uint64_t i = 1; i < d; ++i) companion(i, i - 1) = 1.0;
    for (std::uint64_t i = 0; i < d; ++i) companion(i, d - 1) = -nearest_double_of_quotient(p[i], p.back());
    return certified_roots(p, numeric_eigenvalues(companion).value_or(std::vector<std::complex<double>>{}));
}

Expression float_root(std::complex<double> z) {
    if (z.imag() == 0.0) return Expression::float_value(z.real());
    return Expression::complex(Expression::float_value(z.real()), Expression::float_value(z.imag()));
}

// The distinct roots of a square-free polynomial: exact when rational or the
// roots of a quadratic, floating point otherwise.
std::vector<PolynomialRoot> squarefree_roots(const std::vector<mpq_class>& p) {
    PolynomialRoots found = polynomial_roots(p, 2);
    if (!found.complete())
        for (const auto& z : approximate_roots(found.rest)) found.roots.push_back({float_root(z), z});
    return std::move(found.roots);
}

// With B = d·A for the common denominator d, Berkowitz runs in integers
// (no fraction reduction per step), and det(λI − A) = d^−n·det(dλI − B)
// gives coefficient k of A as coefficient k of B over d^(n−k).
std::vector<mpq_class> rational_characteristic_coefficients(const RationalMatrix& a) {
    const std::uint64_t n = a.rows;
    mpz_class d = 1;
    for (const mpq_class& x : a.data) {
        poll_stop_request();
        ensure_room_for(d, x);
        mpz_lcm(d.get_mpz_t(), d.get_mpz_t(), x.get_den_mpz_t());
    }
    std::vector<mpz_class> b;
    b.reserve(a.data.size());
    for (const mpq_class& x : a.data) {
        poll_stop_request();
        ensure_room_for(x, d);
        b.push_back(x.get_num() * (d / x.get_den()));
    }
    std::vector<mpz_class> c = berkowitz<mpz_class>(
        n, [&](std::uint64_t i, std::uint64_t j) { return b[i * n + j]; }, mpz_class(0), mpz_class(1),
        [](const mpz_class& x, const mpz_class& y) {
            ensure_room_for(x, y);
            return mpz_class(x + y);
        },
        [](const mpz_class& x, const mpz_class& y) {
            ensure_room_for(x, y);
            return mpz_class(x * y);
        },
        [](const mpz_class& x) { return mpz_class(-x); }, [](std::uint64_t, const std::vector<mpz_class>&) {});
    std::vector<mpq_class> out(n + 1);
    mpz_class scale = 1;  // d^(n−k), from k = n down
    for (std::uint64_t k = n + 1; k-- > 0;) {
        // The reduction is a gcd of both.
        poll_stop_request_for_bits(bits_of(c[k]) + bits_of(scale));
        ensure_room_for_bits(kGmpWorkspaceFactor * (bits_of(c[k]) + bits_of(scale) + bits_of(d)));
        out[k] = mpq_class(c[k], scale);
        out[k].canonicalize();
        scale *= d;
    }
    return out;
}

// The products and sums Berkowitz's step k makes: k dot products of k
// terms, k − 1 products of the submatrix by a vector, and the k + 2
// coefficients of the convolution, of min(i, k) + 1 terms each.
double berkowitz_updates(std::uint64_t k) {
    const auto size = static_cast<double>(k);
    return size * size + (k > 0 ? (size - 1) * size * size : 0.0) + (size + 1) * (size + 2) / 2 + size + 1;
}

// The coefficients of a matrix with symbols, simplified, their memory
// bounded as they grow (see EliminationBound).
std::vector<Expression> symbolic_characteristic_coefficients(const Matrix& m, std::uint64_t n,
                                                             std::string_view work) {
    auto add = [](const Expression& a, const Expression& b) { return Expression::add({a, b}); };
    auto mul = [](const Expression& a, const Expression& b) { return Expression::mul({a, b}); };
    auto neg = [](const Expression& a) { return Expression::mul({Expression::integer(-1), a}); };
    auto entries_of = [](const std::vector<Expression>& p) {
        return [&p](auto&& visit) {
            for (const Expression& c : p) visit(c);
        };
    };
    std::vector<double> updates(n);
    for (std::uint64_t k = 0; k < n; ++k) updates[k] = berkowitz_updates(k);
    EliminationBound bound(matrix_work(work, n), "pivot steps", std::move(updates));
    return bound.run([&] {
        std::vector<Expression> c = berkowitz<Expression>(
            n, [&](std::uint64_t i, std::uint64_t j) { return m.get_element(i, j); }, Expression::integer(0),
            Expression::integer(1), add, mul, neg,
            [&](std::uint64_t k, const std::vector<Expression>& p) { bound.after_step(k, entries_of(p)); });
        for (Expression& e : c) e = e.simplify();
        bound.finish(entries_of(c));
        return c;
    });
}

}  // namespace

ExprList characteristic_coefficients(const Matrix& m, std::string_view work) {
    const std::uint64_t n = m.dimensions().first;
    checked_entry_count(n, n, work);
    if (auto exact = to_rational_matrix(m)) {
        ExprList out;
        for (const mpq_class& x : rational_characteristic_coefficients(*exact)) out.push_back(notation::fraction(x));
        return out;
    }
    return symbolic_characteristic_coefficients(m, n, work);
}

ExprList exact_polynomial_roots(std::vector<mpq_class> p) {
    // Each square-free factor is solved once, so a repeated root comes back
    // as the same expression as often as its multiplicity: equal eigenvalues
    // compare equal.
    std::vector<PolynomialRoot> roots;
    const std::vector<RationalPolynomial> factors = squarefree_decomposition(RationalPolynomial(std::move(p)));
    for (std::size_t i = 0; i < factors.size(); ++i) {
        if (factors[i].degree() < 1) continue;
        for (const PolynomialRoot& root : squarefree_roots(factors[i].coefficients()))
            for (std::size_t k = 0; k <= i; ++k) roots.push_back(root);
    }
    std::stable_sort(roots.begin(), roots.end(), [](const PolynomialRoot& x, const PolynomialRoot& y) {
        return x.approximation.real() != y.approximation.real() ? x.approximation.real() > y.approximation.real()
                                                                : x.approximation.imag() > y.approximation.imag();
    });
    ExprList out;
    for (PolynomialRoot& r : roots) out.push_back(std::move(r.value));
    return out;
}

CharacteristicPolynomial CharacteristicPolynomial::multiply_linear_factor(const Expression& a, const Expression& b) const {
    if (coefficients.empty()) return {{}, variable};
    ExprList r(coefficients.size() + 1, Expression::integer(0));
    for (std::size_t i = 0; i < coefficients.size(); ++i) {
        r[i] = Expression::add({r[i], Expression::mul({coefficients[i], a}).simplify()}).simplify();
        r[i + 1] = Expression::add({r[i + 1], Expression::mul({coefficients[i], b}).simplify()}).simplify();
    }
    return {std::move(r), variable};
}

Expression CharacteristicPolynomial::to_expression() const {
    ExprList terms;
    const Expression x = Expression::symbol(variable);
    for (std::size_t i = 0; i < coefficients.size(); ++i) {
        const Expression& c = coefficients[i];
        if (c.is_zero()) continue;
        if (i == 0)
            terms.push_back(c);
        else if (i == 1)
            terms.push_back(Expression::mul({c, x}));
        else
            terms.push_back(Expression::mul({c, Expression::pow(x, Expression::integer(static_cast<std::int64_t>(i)))}));
    }
    if (terms.empty()) return Expression::integer(0);
    if (terms.size() == 1) return terms.front();
    return Expression::add(std::move(terms)).simplify();
}

}  // namespace zentrope
