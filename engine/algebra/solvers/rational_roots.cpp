/*
 * Supplies the rational-root search with divisor lists of 64-bit integers, the sorted and
 * deduplicated candidate set ±p/q, and an exact test of whether an integer polynomial vanishes at
 * a rational. Each candidate from rational_root_candidates is meant to be checked with
 * vanishes_at. When the divisor pairs exceed kMaxRationalRootPairs, only integer candidates are
 * kept and the set is marked incomplete.
 */
#include "algebra/solvers/rational_roots.hpp"

#include <algorithm>

#include "functions/number_theory_eval/prime_factorization.hpp"

namespace zentrope {
namespace {

mpz_class to_mpz(std::uint64_t u) {
    mpz_class z;
    // Imports the value as one 64-bit word, so the whole uint64 range arrives intact whatever the
    // width of unsigned long.
    mpz_import(z.get_mpz_t(), 1, 1, sizeof u, 0, 0, &u);
    return z;
}

}  // namespace

std::vector<std::uint64_t> integer_divisors(std::int64_t n) {
    // |n| without overflow (2^63 for the least 64-bit integer).
    std::uint64_t magnitude = n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    return positive_divisors(magnitude);
}

RationalRootCandidates rational_root_candidates(std::int64_t constant, std::int64_t leading) {
    RationalRootCandidates candidates;
    std::vector<std::uint64_t> numerators = integer_divisors(constant);
    std::vector<std::uint64_t> denominators = integer_divisors(leading);
    // Too many p/q pairs: only denominator 1, that is integer candidates, and the result no longer
    // promises every rational root.
    if (numerators.size() * denominators.size() > kMaxRationalRootPairs) {
        denominators = {1};
        candidates.complete = false;
    }
    candidates.values.reserve(2 * numerators.size() * denominators.size());
    for (std::uint64_t p : numerators) {
        for (std::uint64_t q : denominators) {
            mpq_class value(to_mpz(p), to_mpz(q));
            // Canonical form makes equal values, such as 2/2 and 1/1, compare equal, so the unique
            // below removes them.
            value.canonicalize();
            candidates.values.push_back(value);
            candidates.values.push_back(-value);
        }
    }
    std::sort(candidates.values.begin(), candidates.values.end());
    candidates.values.erase(std::unique(candidates.values.begin(), candidates.values.end()), candidates.values.end());
    return candidates;
}

bool vanishes_at(const poly::DensePoly& polynomial, const mpq_class& r) {
    // q^n·P(p/q) = Σ c_i p^i q^(n-i), evaluated by Horner in integers.
    const mpz_class& p = r.get_num();
    const mpz_class& q = r.get_den();
    mpz_class value = 0, q_power = 1;
    // Runs from the highest coefficient down: for 2x − 1 at 1/2, value goes 2, then 2·1 + (−1)·2 =
    // 0, so 1/2 is a root.
    for (auto c = polynomial.rbegin(); c != polynomial.rend(); ++c) {
        value = value * p + mpz_class(static_cast<long>(*c)) * q_power;
        q_power *= q;
    }
    return sgn(value) == 0;
}

}  // namespace zentrope
