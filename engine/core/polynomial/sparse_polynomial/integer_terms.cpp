/*
 * Builds and transforms integer-coefficient sparse polynomials, where each coefficient is a stored
 * numerator times one shared content, as integer_coefficient shows. Every constructor here ends in
 * from_sorted_integer_terms, which needs its terms already in descending lex order.
 * from_integer_terms sorts and merges arbitrary terms first. The transforms either reuse the
 * existing order (rescaling, shifting every term by one monomial) or hand off to add_multiple and
 * multiply.
 */
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

#include "core/guard/big_number_memory.hpp"
#include "core/polynomial/sparse_polynomial/monomial_order.hpp"
#include "core/polynomial/sparse_polynomial/multiplication.hpp"

namespace zentrope {

// Precondition: exponents hold term_count blocks of variable_count values in descending lex order,
// with no repeated monomial.
SparsePolynomial SparsePolynomial::from_sorted_integer_terms(std::size_t variable_count,
                                                             std::vector<std::uint64_t> exponents,
                                                             std::vector<mpz_class> coefficients,
                                                             const mpq_class& scale) {
    SparsePolynomial p(variable_count);
    // No terms or a zero scale both give the zero polynomial, and its exponents and numerators
    // stay empty.
    if (coefficients.empty() || sgn(scale) == 0) return p;
    p.exponents_ = std::move(exponents);
    p.numerators_ = std::move(coefficients);
    p.make_primitive(scale);
    return p;
}

SparsePolynomial from_integer_terms(std::size_t n, std::vector<std::uint64_t> exponents,
                                    std::vector<mpz_class> coefficients, const mpq_class& scale) {
    // Term i's exponents are the block [i*n, (i+1)*n).
    auto term = [&](std::size_t i) { return ExponentView(exponents).subspan(i * n, n); };
    std::vector<std::size_t> order(coefficients.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorting indices, not blocks, keeps each exponent block in place. Equal monomials end up
    // adjacent and the lex-largest term comes first.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compare_exponents(MonomialOrder::Lex, term(a), term(b)) > 0;
    });
    std::vector<std::uint64_t> sorted_exponents;
    std::vector<mpz_class> sums;
    sorted_exponents.reserve(exponents.size());
    sums.reserve(coefficients.size());
    // The inner loop advances k past each run of equal monomials, so the outer loop has no
    // increment. Example with n = 1, exponents {1,3,1} and coefficients {2,5,-2}: the x^3 run
    // gives 5, and the x^1 run sums 2 + (-2) = 0 and is dropped, leaving 5x^3.
    for (std::size_t k = 0; k < order.size();) {
        ExponentView e = term(order[k]);
        // Each index is visited once, so moving the coefficient out is fine.
        mpz_class sum = std::move(coefficients[order[k]]);
        for (++k; k < order.size() && compare_exponents(MonomialOrder::Lex, term(order[k]), e) == 0; ++k) {
            ensure_room_for(sum, coefficients[order[k]]);
            sum += coefficients[order[k]];
        }
        if (sgn(sum) == 0) continue;
        sorted_exponents.insert(sorted_exponents.end(), e.begin(), e.end());
        sums.push_back(std::move(sum));
    }
    return SparsePolynomial::from_sorted_integer_terms(n, std::move(sorted_exponents), std::move(sums), scale);
}

SparsePolynomial integer_constant(std::size_t n, const mpz_class& value) {
    if (sgn(value) == 0) return SparsePolynomial(n);
    // The value goes in as the scale of one all-zero-exponent term with numerator 1.
    return SparsePolynomial::from_sorted_integer_terms(n, std::vector<std::uint64_t>(n, 0), {mpz_class(1)}, value);
}

bool has_integer_coefficients(const SparsePolynomial& p) { return p.content().get_den() == 1; }

bool is_constant(const SparsePolynomial& p) {
    if (p.term_count() > 1) return false;
    if (p.is_zero()) return true;
    ExponentView e = p.exponents(0);
    // With one term, constant means every exponent is zero.
    return std::all_of(e.begin(), e.end(), [](std::uint64_t k) { return k == 0; });
}

mpz_class integer_coefficient(const SparsePolynomial& p, std::size_t term) {
    ensure_room_for(p.numerator(term), p.content());
    // This uses only the content's numerator, so it gives the coefficient only when the content is
    // an integer.
    return p.numerator(term) * p.content().get_num();
}

int leading_sign(const SparsePolynomial& p) { return p.is_zero() ? 0 : sgn(p.numerator(0)); }

mpz_class integer_content(const SparsePolynomial& p) { return p.is_zero() ? mpz_class(0) : p.content().get_num(); }

mpz_class max_norm(const SparsePolynomial& p) {
    if (p.is_zero()) return 0;
    std::size_t highest = 0;
    // All terms share one content, so the largest numerator in absolute value marks the largest
    // coefficient, and only that one is multiplied out. Example: numerators 3 and -7 with content
    // 2 select term 1, giving 14.
    for (std::size_t i = 1; i < p.term_count(); ++i)
        if (mpz_cmpabs(p.numerator(i).get_mpz_t(), p.numerator(highest).get_mpz_t()) > 0) highest = i;
    return abs(integer_coefficient(p, highest));
}

namespace {

// p's terms as they stand, times scale.
SparsePolynomial rescaled(const SparsePolynomial& p, const mpq_class& scale) {
    // Terms are copied in their stored order, which is already sorted.
    std::vector<std::uint64_t> exponents;
    std::vector<mpz_class> numerators;
    exponents.reserve(p.term_count() * p.variable_count());
    numerators.reserve(p.term_count());
    for (std::size_t i = 0; i < p.term_count(); ++i) {
        ExponentView e = p.exponents(i);
        exponents.insert(exponents.end(), e.begin(), e.end());
        numerators.push_back(p.numerator(i));
    }
    return SparsePolynomial::from_sorted_integer_terms(p.variable_count(), std::move(exponents), std::move(numerators),
                                                       scale);
}

// Every term of p moved by one monomial (its exponent of variable v
// becomes new_exponent(e, v)), its numerator times `factor`, the content
// `content`: moving all terms by the same monomial keeps the lex order, so
// nothing is sorted.
template <typename NewExponent>
SparsePolynomial moved_terms(const SparsePolynomial& p, const mpz_class& factor, const mpq_class& content,
                             NewExponent new_exponent) {
    const std::size_t n = p.variable_count();
    std::vector<std::uint64_t> exponents;
    std::vector<mpz_class> numerators;
    exponents.reserve(p.term_count() * n);
    numerators.reserve(p.term_count());
    for (std::size_t i = 0; i < p.term_count(); ++i) {
        ExponentView e = p.exponents(i);
        for (std::size_t v = 0; v < n; ++v) exponents.push_back(new_exponent(e, v));
        // divided_by_monomial always passes 1, which skips the multiplication.
        if (factor == 1) {
            numerators.push_back(p.numerator(i));
        } else {
            ensure_room_for(p.numerator(i), factor);
            numerators.push_back(p.numerator(i) * factor);
        }
    }
    return SparsePolynomial::from_sorted_integer_terms(n, std::move(exponents), std::move(numerators), content);
}

}  // namespace

SparsePolynomial divided_by_monomial(const SparsePolynomial& p, ExponentView m) {
    // m must divide each term, since the unsigned subtraction cannot go below zero. The content is
    // kept as it is.
    return moved_terms(p, 1, p.content(), [&](ExponentView e, std::size_t v) { return e[v] - m[v]; });
}

SparsePolynomial scaled(const SparsePolynomial& p, const mpz_class& c) {
    // Only the content changes. For example, content 3 with c = 4 gives 12 over the same
    // numerators.
    if (c == 1 || p.is_zero()) return p;
    ensure_room_for(p.content(), c);
    return rescaled(p, p.content() * c);
}

SparsePolynomial divided_by_integer(const SparsePolynomial& p, const mpz_class& d) {
    if (d == 1 || p.is_zero()) return p;
    ensure_room_for(p.content(), d);
    return rescaled(p, p.content() / d);
}

SparsePolynomial primitive_form(const SparsePolynomial& p) {
    if (p.is_zero()) return p;
    // Only ±1 is passed as the scale, so p's content is dropped and the sign is flipped when the
    // leading numerator is negative.
    return rescaled(p, leading_sign(p) < 0 ? -1 : 1);
}

SparsePolynomial difference(const SparsePolynomial& a, const SparsePolynomial& b) {
    const Monomial unit(a.variable_count(), 0);
    // This computes a + (-1)·1·b.
    return std::get<SparsePolynomial>(a.add_multiple(b, -1, unit));  // a zero shift cannot overflow
}

SparsePolynomial integer_product(const SparsePolynomial& a, const SparsePolynomial& b) {
    if (a.is_zero() || b.is_zero()) return SparsePolynomial(a.variable_count());
    // A one-term factor keeps the order: a shift, no sort.
    if (a.term_count() == 1 || b.term_count() == 1) {
        ensure_room_for(a.content(), b.content());
        // The single term contributes its numerator as a factor and its exponents as a shift on
        // every term of the other operand. The two contents multiply into the new content.
        const mpq_class scale = a.content() * b.content();
        const SparsePolynomial& single = a.term_count() == 1 ? a : b;
        const SparsePolynomial& other = a.term_count() == 1 ? b : a;
        ExponentView shift = single.exponents(0);
        return moved_terms(other, single.numerator(0), scale,
                           [&](ExponentView e, std::size_t v) { return e[v] + shift[v]; });
    }
    // The general product is expansion's; the gcd's degrees stay far below
    // 2^63, so no exponent overflows and no term limit applies.
    return std::get<SparsePolynomial>(multiply(a, b));
}

}  // namespace zentrope
