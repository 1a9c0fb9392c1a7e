/*
 * Converts between rational coefficient lists and primitive integer polynomials in one variable,
 * and supplies the integer-side steps that gcd and square-free code chain together. Rationals
 * enter through primitive_integer_polynomial and in_one_variable. The work on Z uses derivative
 * and known_quotient, and results return through monic_rational or dense_integers. Sparse terms
 * are kept highest exponent first, so term 0 carries the degree. Each loop polls for a stop
 * request, and each big-number step first checks for memory room.
 */
#include "core/polynomial/poly/integer_form.hpp"

#include <stdexcept>
#include <utility>

#include "core/guard/big_number_memory.hpp"
#include "core/guard/stop_request.hpp"
#include "core/polynomial/sparse_polynomial/division.hpp"
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"

namespace zentrope {
namespace {

// The exponent of the term's only variable.
std::uint64_t exponent(const SparsePolynomial& p, std::size_t term) { return p.exponents(term)[0]; }

}  // namespace

// Two passes: the lcm of all denominators, then the scaled numerators with their running gcd.
// Example: [1/2, 2/3] gives lcm 6 and [3, 4] with content 1, and [-1/2, -1] gives [-1, -2], whose
// content turns to -1 and yields [1, 2].
poly::BigDensePoly primitive_integer_polynomial(const std::vector<mpq_class>& p) {
    mpz_class denominator = 1;
    for (const mpq_class& c : p) {
        poll_stop_request_for_bits(bits_of(denominator) + bits_of(c));
        ensure_room_for(denominator, c);
        mpz_lcm(denominator.get_mpz_t(), denominator.get_mpz_t(), c.get_den_mpz_t());
    }
    poly::BigDensePoly integers;
    integers.reserve(p.size());
    // Starts at 0 because gcd(0, v) = |v|, so zero coefficients leave it unchanged.
    mpz_class content = 0;
    for (const mpq_class& c : p) {
        poll_stop_request_for_bits(bits_of(denominator) + bits_of(c));
        ensure_room_for(denominator, c);
        integers.push_back(c.get_num() * (denominator / c.get_den()));
        mpz_gcd(content.get_mpz_t(), content.get_mpz_t(), integers.back().get_mpz_t());
    }
    while (!integers.empty() && sgn(integers.back()) == 0) integers.pop_back();
    // An all-zero or empty input stops here, before content 0 would be divided by.
    if (integers.empty()) return integers;
    if (sgn(integers.back()) < 0) content = -content;
    for (mpz_class& c : integers) {
        poll_stop_request_for_bits(bits_of(c));
        // Exact because content divides every entry by construction.
        mpz_divexact(c.get_mpz_t(), c.get_mpz_t(), content.get_mpz_t());
    }
    return integers;
}

SparsePolynomial in_one_variable(const poly::BigDensePoly& p) {
    std::vector<std::uint64_t> exponents;
    std::vector<mpz_class> coefficients;
    // Runs downward so that the terms arrive highest exponent first, in the order
    // from_sorted_integer_terms expects; zero coefficients are left out.
    for (std::size_t k = p.size(); k-- > 0;) {
        poll_stop_request();
        if (sgn(p[k]) == 0) continue;
        exponents.push_back(k);
        coefficients.push_back(p[k]);
    }
    return SparsePolynomial::from_sorted_integer_terms(1, std::move(exponents), std::move(coefficients));
}

SparsePolynomial primitive_integer_form(const RationalPolynomial& p) {
    return in_one_variable(primitive_integer_polynomial(p.coefficients()));
}

poly::BigDensePoly dense_integers(const SparsePolynomial& p) {
    // Sized from term 0's exponent, the highest; the zero polynomial gives an empty list.
    poly::BigDensePoly dense(p.is_zero() ? 0 : exponent(p, 0) + 1);
    for (std::size_t i = 0; i < p.term_count(); ++i) {
        poll_stop_request();
        dense[exponent(p, i)] = integer_coefficient(p, i);
    }
    return dense;
}

RationalPolynomial monic_rational(const SparsePolynomial& p) {
    // The content cancels: the numerators over the leading one.
    const mpz_class& leading = p.numerator(0);
    // Degrees without a term stay 0.
    std::vector<mpq_class> coefficients(exponent(p, 0) + 1);
    for (std::size_t i = 0; i < p.term_count(); ++i) {
        poll_stop_request_for_bits(bits_of(p.numerator(i)) + bits_of(leading));
        ensure_room_for(p.numerator(i), leading);
        mpq_class& c = coefficients[exponent(p, i)];
        c = mpq_class(p.numerator(i), leading);
        // The two-integer constructor does not reduce the fraction, and GMP arithmetic needs
        // canonical form.
        c.canonicalize();
    }
    return RationalPolynomial(std::move(coefficients));
}

// Drops the constant term and multiplies each numerator by its exponent; k − 1 keeps the terms in
// descending order, and p's content is passed on unchanged.
SparsePolynomial derivative(const SparsePolynomial& p) {
    std::vector<std::uint64_t> exponents;
    std::vector<mpz_class> coefficients;
    for (std::size_t i = 0; i < p.term_count(); ++i) {
        poll_stop_request();
        const std::uint64_t k = exponent(p, i);
        if (k == 0) continue;
        exponents.push_back(k - 1);
        coefficients.push_back(p.numerator(i) * static_cast<unsigned long>(k));
    }
    return SparsePolynomial::from_sorted_integer_terms(1, std::move(exponents), std::move(coefficients),
                                                       p.content());
}

SparsePolynomial known_quotient(const SparsePolynomial& a, const SparsePolynomial& b) {
    std::optional<SparsePolynomial> q = divide_exact(a, b);
    // A fault, never a property of the input: the divisor was a gcd.
    if (!q) throw std::logic_error("Polynomial division failed: a common divisor left a remainder");
    return std::move(*q);
}

}  // namespace zentrope
