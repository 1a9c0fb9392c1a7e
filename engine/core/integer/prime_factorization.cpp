#include "core/integer/prime_factorization.hpp"

#include <algorithm>
#include <map>
#include <numeric>

#include "core/integer/modular_arithmetic.hpp"

namespace zentrope {
namespace {

using modular::u64;

// A non-trivial factor of the odd composite n.  Brent's cycle search on
// x -> x² + c, with the gcd taken over batches of steps; the constants c
// are tried in turn (1, 2, ...) until one splits n, so the result is
// deterministic.
u64 rho_factor(u64 n) {
    modular::Divisor divisor(n);
    auto step = [&](u64 x, u64 c) { return modular::add(divisor.mul(x, x), c, n); };
    for (u64 c = 1;; ++c) {
        constexpr u64 kBatch = 128;
        u64 y = 2, x = 2, saved = 2, product = 1, g = 1;
        for (u64 length = 1; g == 1; length *= 2) {
            x = y;
            for (u64 i = 0; i < length; ++i) y = step(y, c);
            for (u64 done = 0; done < length && g == 1; done += kBatch) {
                saved = y;
                for (u64 i = 0; i < std::min(kBatch, length - done); ++i) {
                    y = step(y, c);
                    product = divisor.mul(product, x > y ? x - y : y - x);
                }
                g = std::gcd(product, n);
            }
        }
        if (g == n) {
            // The batch overshot: redo it one step at a time.
            do {
                saved = step(saved, c);
                g = std::gcd(x > saved ? x - saved : saved - x, n);
            } while (g == 1);
        }
        if (g != n) return g;
    }
}

void factor_into(u64 n, std::map<u64, unsigned>& primes) {
    while (n > 1) {
        if (modular::is_prime(n)) {
            ++primes[n];
            return;
        }
        u64 factor = rho_factor(n);
        factor_into(factor, primes);
        n /= factor;
    }
}

}  // namespace

std::vector<PrimePower> prime_factorization(std::uint64_t n) {
    std::map<u64, unsigned> primes;
    if (n == 0) return {};
    // Small primes first: most factors of everyday numbers are among them.
    for (u64 p : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47}) {
        for (; n % p == 0; n /= p) ++primes[p];
    }
    factor_into(n, primes);
    std::vector<PrimePower> result;
    for (auto [prime, exponent] : primes) result.push_back({prime, exponent});
    return result;
}

std::vector<std::uint64_t> positive_divisors(std::uint64_t n) {
    if (n == 0) return {};
    std::vector<std::uint64_t> divisors{1};
    for (auto [prime, exponent] : prime_factorization(n)) {
        std::size_t count = divisors.size();
        u64 power = 1;
        for (unsigned e = 1; e <= exponent; ++e) {
            power *= prime;
            for (std::size_t i = 0; i < count; ++i) divisors.push_back(divisors[i] * power);
        }
    }
    std::sort(divisors.begin(), divisors.end());
    return divisors;
}

}  // namespace zentrope
