// factorial, isprime, lcm and mod.
#include "functions/number_theory_eval/number_theory.hpp"

#include <cmath>
#include <numeric>

#include "functions/function_values.hpp"
#include "functions/special/numeric_kernels.hpp"

namespace zentrope::functions {
namespace {

// ---- Deterministic Miller-Rabin for 64-bit integers: the first twelve
// primes as bases decide every n < 3.3·10^24.  It answers as trial division
// would, in microseconds instead of up to 1.5·10^9 divisions. ----

std::uint64_t multiply_mod(std::uint64_t a, std::uint64_t b, std::uint64_t m) {
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(a) * b % m);
}

std::uint64_t power_mod(std::uint64_t base, std::uint64_t exponent, std::uint64_t m) {
    std::uint64_t result = 1;
    base %= m;
    for (; exponent > 0; exponent >>= 1) {
        if (exponent & 1) result = multiply_mod(result, base, m);
        base = multiply_mod(base, base, m);
    }
    return result;
}

bool is_prime(std::uint64_t n) {
    constexpr std::uint64_t kBases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    if (n < 2) return false;
    for (std::uint64_t p : kBases) {
        if (n % p == 0) return n == p;
    }
    std::uint64_t d = n - 1;
    int twos = 0;
    for (; d % 2 == 0; d /= 2) ++twos;
    for (std::uint64_t a : kBases) {
        std::uint64_t x = power_mod(a, d, n);
        if (x == 1 || x == n - 1) continue;
        bool composite = true;
        for (int r = 1; r < twos && composite; ++r) {
            x = multiply_mod(x, x, n);
            composite = x != n - 1;
        }
        if (composite) return false;
    }
    return true;
}

}  // namespace

std::optional<Number> factorial_bigint(std::uint64_t n) {
    if (n <= 1) return Number::integer(1);
    long double bits = log_gamma(static_cast<long double>(n) + 1) / std::log(2.0L);
    if (bits > kMaxExactBits) return std::nullopt;
    mpz_class value;
    mpz_fac_ui(value.get_mpz_t(), static_cast<unsigned long>(n));
    return integer_number(value);
}

Expression evaluate_factorial(const Expression& x) {
    if (auto n = integer_of(x); n && *n >= 0) {
        if (auto value = factorial_bigint(static_cast<std::uint64_t>(*n))) return Expression::number(*value);
    }
    return unevaluated("factorial", x);
}

Expression evaluate_isprime(const Expression& x) {
    auto n = integer_of(x);
    if (!n) return unevaluated("isprime", x);
    return Expression::integer(*n >= 2 && is_prime(static_cast<std::uint64_t>(*n)) ? 1 : 0);
}

Expression evaluate_lcm(const Expression& a, const Expression& b) {
    auto m = integer_of(a);
    auto n = integer_of(b);
    if (!m || !n) return unevaluated("lcm", a, b);
    if (*m == 0 || *n == 0) return Expression::integer(0);
    std::uint64_t p = unsigned_magnitude(*m), q = unsigned_magnitude(*n);
    // Divide first, then multiply exactly: the result may pass 64 bits.
    unsigned __int128 product = static_cast<unsigned __int128>(p / std::gcd(p, q)) * q;
    mpz_class value(static_cast<unsigned long>(product >> 64));
    value <<= 64;
    value += static_cast<unsigned long>(product);
    return Expression::number(integer_number(value));
}

Expression evaluate_mod(const Expression& a, const Expression& b, std::string_view name) {
    auto m = integer_of(a);
    auto n = integer_of(b);
    if (m && n && *n != 0) {
        // The remainder by -1 is 0; computing it would overflow for INT64_MIN.
        return Expression::integer(*n == -1 ? 0 : *m % *n);
    }
    auto x = float_of(a);
    auto y = float_of(b);
    if (x && y && std::fabs(*y) >= 1e-10) return float_result(std::fmod(*x, *y));
    return unevaluated(name, a, b);
}

}  // namespace zentrope::functions
