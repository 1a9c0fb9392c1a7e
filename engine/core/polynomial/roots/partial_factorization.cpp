#include "core/polynomial/roots/partial_factorization.hpp"

#include <algorithm>

#include "core/guard/big_number_memory.hpp"
#include "core/guard/stop_request.hpp"
#include "core/integer/prime_factorization.hpp"

namespace zentrope {
namespace {

constexpr unsigned long kTrialDivisionLimit = 4096;
// Beyond this size a cofactor is not tested for primality (the test alone
// would take seconds); it stays unfactored.
constexpr std::size_t kPrimalityTestBits = 4096;

}  // namespace

// n > 0: trial division by small numbers, Pollard's rho for a 64-bit
// cofactor, a probable prime (of moderate size) taken as a prime.
PartialFactorization factor_partially(mpz_class n) {
    PartialFactorization f;
    for (unsigned long d = 2; d <= kTrialDivisionLimit && n > 1; d += d == 2 ? 1 : 2) {
        poll_stop_request_for_bits(bits_of(n));
        unsigned e = 0;
        while (mpz_divisible_ui_p(n.get_mpz_t(), d)) {
            mpz_divexact_ui(n.get_mpz_t(), n.get_mpz_t(), d);
            ++e;
        }
        if (e > 0) f.primes.emplace_back(mpz_class(d), e);
    }
    if (n == 1) return f;
    if (n.fits_ulong_p()) {
        for (const PrimePower& p : prime_factorization(n.get_ui())) f.primes.emplace_back(mpz_class(p.prime), p.exponent);
    } else if (mpz_sizeinbase(n.get_mpz_t(), 2) <= kPrimalityTestBits && mpz_probab_prime_p(n.get_mpz_t(), 30) > 0) {
        f.primes.emplace_back(n, 1);
    } else {
        f.unfactored = n;
    }
    return f;
}

// The positive divisors of |n| (n not 0), ascending; nothing when |n| cannot
// be factored cheaply or has more than `limit` divisors.
std::optional<std::vector<mpz_class>> divisors(const mpz_class& n, std::size_t limit) {
    PartialFactorization f = factor_partially(abs(n));
    if (f.unfactored != 1) return std::nullopt;
    std::vector<mpz_class> out{1};
    for (const auto& [prime, exponent] : f.primes) {
        if (out.size() * (exponent + 1) > limit) return std::nullopt;
        const std::size_t count = out.size();
        mpz_class factor = 1;
        for (unsigned e = 1; e <= exponent; ++e) {
            factor *= prime;
            for (std::size_t i = 0; i < count; ++i) {
                poll_stop_request_for_bits(bits_of(out[i]) + bits_of(factor));
                out.push_back(out[i] * factor);
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace zentrope
