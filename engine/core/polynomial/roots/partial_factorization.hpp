#pragma once
// Integers factored as far as it is cheap: trial division by small numbers,
// Pollard's rho for a cofactor that fits 64 bits, and a probable prime of
// moderate size taken as a prime.  What is left is a composite without small
// factors that stays unfactored.  The rational-root candidates (divisors of
// the end coefficients) and the radicals of the root formulas (square
// factors of a radicand) both read integers this way.

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <gmpxx.h>

namespace zentrope {

struct PartialFactorization {
    std::vector<std::pair<mpz_class, unsigned>> primes;
    mpz_class unfactored = 1;  // a composite without small factors, beyond 64 bits
};

// n > 0.
PartialFactorization factor_partially(mpz_class n);

// The positive divisors of |n| (n not 0), ascending; nothing when |n| cannot
// be factored cheaply or has more than `limit` divisors.
std::optional<std::vector<mpz_class>> divisors(const mpz_class& n, std::size_t limit);

}  // namespace zentrope
