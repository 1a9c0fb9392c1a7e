#include "core/polynomial/sparse_polynomial/division.hpp"

#include <vector>

#include "core/guard/big_number_memory.hpp"
#include "core/guard/stop_request.hpp"
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"
#include "core/polynomial/sparse_polynomial/recursive_view.hpp"

namespace zentrope {
namespace {

// Whether every exponent of `divisor` is at most the one of `m`, with the
// differences written to `shift`.
bool monomial_divides(ExponentView divisor, ExponentView m, Monomial& shift) {
    for (std::size_t v = 0; v < m.size(); ++v) {
        if (divisor[v] > m[v]) return false;
        shift[v] = m[v] - divisor[v];
    }
    return true;
}

}  // namespace

std::optional<SparsePolynomial> divide_exact(const SparsePolynomial& a, const SparsePolynomial& b) {
    const std::size_t n = a.variable_count();
    if (b.is_zero()) return std::nullopt;
    if (a.is_zero()) return a;
    // By Gauss's lemma the content of a product is the product of the
    // contents: an integer quotient needs content(b) | content(a), and then
    // the quotient of the primitive parts is integral when it exists.
    const mpz_class ca = integer_content(a), cb = integer_content(b);
    ensure_room_for(ca, cb);
    if (!mpz_divisible_p(ca.get_mpz_t(), cb.get_mpz_t())) return std::nullopt;
    for (std::size_t v = 0; v < n; ++v)
        if (degree_in(b, v) > degree_in(a, v)) return std::nullopt;
    const SparsePolynomial divisor = divided_by_integer(b, cb);
    const mpz_class& lead = divisor.numerator(0);
    // Quotient terms come out in descending lex order: each step cancels the
    // remainder's leading term, and the next one is smaller.
    std::vector<std::uint64_t> exponents;
    std::vector<mpz_class> coefficients;
    Monomial shift(n, 0);
    SparsePolynomial r = divided_by_integer(a, ca);
    while (!r.is_zero()) {
        poll_stop_request(divisor.term_count());
        if (!monomial_divides(divisor.exponents(0), r.exponents(0), shift)) return std::nullopt;
        mpz_class c = integer_coefficient(r, 0);
        ensure_room_for(c, lead);
        if (!mpz_divisible_p(c.get_mpz_t(), lead.get_mpz_t())) return std::nullopt;
        mpz_divexact(c.get_mpz_t(), c.get_mpz_t(), lead.get_mpz_t());
        // The shift stays below a's exponents, so it cannot overflow.
        r = std::get<SparsePolynomial>(r.add_multiple(divisor, mpq_class(-c), shift));
        exponents.insert(exponents.end(), shift.begin(), shift.end());
        coefficients.push_back(std::move(c));
    }
    return SparsePolynomial::from_sorted_integer_terms(n, std::move(exponents), std::move(coefficients),
                                                       mpq_class(ca / cb));
}

SparsePolynomial times_power_of(const SparsePolynomial& p, std::size_t main, std::uint64_t k) {
    if (k == 0) return p;
    Monomial shift(p.variable_count(), 0);
    shift[main] = k;
    return std::get<SparsePolynomial>(p.mul_monomial(shift));  // degrees stay far below 2^64
}

SparsePolynomial pseudo_remainder(const SparsePolynomial& a, const SparsePolynomial& b, std::size_t main) {
    const SparsePolynomial lead = leading_coefficient_in(b, main);
    const std::uint64_t db = degree_in(b, main);
    std::uint64_t unused = degree_in(a, main) - db + 1;
    SparsePolynomial r = a;
    while (!r.is_zero() && r.exponents(0)[main] >= db) {
        poll_stop_request();
        SparsePolynomial cancelled =
            times_power_of(integer_product(b, leading_coefficient_in(r, main)), main, r.exponents(0)[main] - db);
        r = difference(integer_product(r, lead), cancelled);
        --unused;
    }
    return unused > 0 ? integer_product(r, integer_power(lead, unused)) : r;
}

}  // namespace zentrope
