#pragma once
// Factoring 64-bit integers: Pollard's rho method (Brent's variant) splits
// composites, a deterministic Miller-Rabin test recognises primes.  The time
// is bounded for every input (about n^(1/4) steps for the hardest
// semiprimes, milliseconds), unlike trial division up to √n.

#include <cstdint>
#include <vector>

namespace zentrope {

struct PrimePower {
    std::uint64_t prime;
    unsigned exponent;
};

// The prime factorization of n, primes ascending; empty for 0 and 1.
std::vector<PrimePower> prime_factorization(std::uint64_t n);

// Every positive divisor of n, ascending; empty for 0.
std::vector<std::uint64_t> positive_divisors(std::uint64_t n);

}  // namespace zentrope
