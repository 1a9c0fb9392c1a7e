/*
 * These functions read a SparsePolynomial as a list of terms in descending lex order, each with an
 * exponent vector and an integer numerator, plus one content shared by all terms. degree_in and
 * max_degree scan the exponents. coefficients_in walks the terms once, using block_end to find
 * each run of equal degree in `main` and coefficient_block to copy that run out. evaluated_at
 * substitutes an integer for one variable, and image_modulo folds p into a dense polynomial in
 * `main` over Z/pZ.
 */
#include "core/polynomial/sparse_polynomial/recursive_view.hpp"

#include <algorithm>
#include <map>

#include "core/guard/big_number_memory.hpp"
#include "core/integer/stoppable_big_integers.hpp"
#include "core/integer/modular_arithmetic.hpp"
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"

namespace zentrope {

std::uint64_t degree_in(const SparsePolynomial& p, std::size_t variable) {
    std::uint64_t highest = 0;
    // An empty polynomial has no terms, so the result stays 0.
    for (std::size_t i = 0; i < p.term_count(); ++i) highest = std::max(highest, p.exponents(i)[variable]);
    return highest;
}

std::uint64_t max_degree(const SparsePolynomial& p) {
    std::uint64_t highest = 0;
    for (std::size_t i = 0; i < p.term_count(); ++i) {
        ExponentView e = p.exponents(i);
        if (!e.empty()) highest = std::max(highest, *std::max_element(e.begin(), e.end()));
    }
    return highest;
}

namespace {

// Terms [begin, end) of p, all of one degree in `main`, with that exponent
// zeroed: still in descending lex order.
SparsePolynomial coefficient_block(const SparsePolynomial& p, std::size_t main, std::size_t begin, std::size_t end) {
    const std::size_t n = p.variable_count();
    std::vector<std::uint64_t> exponents;
    std::vector<mpz_class> numerators;
    exponents.reserve((end - begin) * n);
    numerators.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        ExponentView e = p.exponents(i);
        exponents.insert(exponents.end(), e.begin(), e.end());
        // Every term in the block has the same exponent of `main`, so zeroing it keeps their
        // relative lex order and the sorted constructor still applies.
        exponents[exponents.size() - n + main] = 0;
        numerators.push_back(p.numerator(i));
    }
    return SparsePolynomial::from_sorted_integer_terms(n, std::move(exponents), std::move(numerators), p.content());
}

// The end of the block of terms that share term `begin`'s degree in `main`.
std::size_t block_end(const SparsePolynomial& p, std::size_t main, std::size_t begin) {
    const std::uint64_t degree = p.exponents(begin)[main];
    std::size_t end = begin + 1;
    while (end < p.term_count() && p.exponents(end)[main] == degree) ++end;
    return end;
}

}  // namespace

std::vector<MainVariableTerm> coefficients_in(const SparsePolynomial& p, std::size_t main) {
    std::vector<MainVariableTerm> out;
    // block_end returns at least begin + 1, so the loop always moves forward and ends.
    for (std::size_t begin = 0; begin < p.term_count();) {
        const std::size_t end = block_end(p, main, begin);
        out.push_back({p.exponents(begin)[main], coefficient_block(p, main, begin, end)});
        begin = end;
    }
    return out;
}

SparsePolynomial evaluated_at(const SparsePolynomial& p, std::size_t variable, const mpz_class& value) {
    const std::size_t n = p.variable_count();
    // A power of two (the gcd's evaluation points) multiplies by shifting.
    const bool power_of_two = sgn(value) > 0 && mpz_popcount(value.get_mpz_t()) == 1;
    // For value 8 there is one set bit and shift = 3, so a term with exponent 2 is shifted left 6
    // bits, which multiplies it by 64.
    const mp_bitcnt_t shift = power_of_two ? mpz_scan1(value.get_mpz_t(), 0) : 0;
    std::map<std::uint64_t, mpz_class> powers;
    // Each exponent's power is computed once and cached, because many terms share an exponent.
    auto power = [&](std::uint64_t k) -> const mpz_class& {
        auto [at, inserted] = powers.try_emplace(k);
        if (inserted) at->second = big::power(value, static_cast<unsigned long>(k));
        return at->second;
    };
    std::vector<std::uint64_t> exponents;
    std::vector<mpz_class> numerators;
    exponents.reserve(p.term_count() * n);
    numerators.reserve(p.term_count());
    for (std::size_t i = 0; i < p.term_count(); ++i) {
        ExponentView e = p.exponents(i);
        if (power_of_two) {
            // The result size is estimated in double before the shift, so the room check runs
            // before any large allocation.
            const double bits = static_cast<double>(shift) * static_cast<double>(e[variable]);
            ensure_room_for_result(bits + bits_of(p.numerator(i)));
            mpz_mul_2exp(numerators.emplace_back().get_mpz_t(), p.numerator(i).get_mpz_t(),
                         static_cast<mp_bitcnt_t>(shift * e[variable]));
        } else {
            const mpz_class& factor = power(e[variable]);
            ensure_room_for(factor, p.numerator(i));
            numerators.push_back(p.numerator(i) * factor);
        }
        exponents.insert(exponents.end(), e.begin(), e.end());
        // Zeroing an exponent can break the descending order or give two terms the same exponents.
        // The result goes through from_integer_terms, not the sorted constructor.
        exponents[exponents.size() - n + variable] = 0;
    }
    return from_integer_terms(n, std::move(exponents), std::move(numerators), p.content());
}

FiniteFieldPoly image_modulo(const SparsePolynomial& p, std::size_t main, std::uint64_t degree,
                             const std::vector<std::uint64_t>& point, std::uint64_t prime) {
    const modular::Divisor mod(prime);
    const std::uint64_t content = mpz_fdiv_ui(p.content().get_num_mpz_t(), prime);
    // There is one slot per power of `main` from 0 to degree, and e[main] indexes it, so every
    // e[main] must be at most degree.
    std::vector<std::uint64_t> coefficients(degree + 1, 0);
    for (std::size_t i = 0; i < p.term_count(); ++i) {
        ExponentView e = p.exponents(i);
        // A term's residue is its numerator times the content's numerator mod prime, times
        // point[j]^e[j] for every other variable with a nonzero exponent.
        std::uint64_t value = mod.mul(mpz_fdiv_ui(p.numerator(i).get_mpz_t(), prime), content);
        for (std::size_t j = 0; j < e.size(); ++j)
            if (j != main && e[j] != 0) value = mod.mul(value, modular::pow(point[j], e[j], mod));
        coefficients[e[main]] = modular::add(coefficients[e[main]], value, prime);
    }
    return FiniteFieldPoly::from_values(std::move(coefficients), prime);
}

}  // namespace zentrope
