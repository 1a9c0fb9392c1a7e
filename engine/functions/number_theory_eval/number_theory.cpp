// factorial, isprime, lcm and mod.
#include "functions/number_theory_eval/number_theory.hpp"

#include <cmath>
#include <numeric>

#include "core/guard/big_number_memory.hpp"
#include "core/polynomial/finite_field/modular_arithmetic.hpp"
#include "functions/function_values.hpp"
#include "functions/special/numeric_kernels.hpp"

namespace zentrope::functions {

std::optional<Number> factorial_bigint(std::uint64_t n) {
    if (n <= 1) return Number::integer(1);
    long double bits = log_gamma(static_cast<long double>(n) + 1) / std::log(2.0L);
    if (bits > kMaxExactBits) return std::nullopt;
    ensure_room_for_result(static_cast<double>(bits));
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
    return Expression::integer(*n >= 2 && modular::is_prime(static_cast<std::uint64_t>(*n)) ? 1 : 0);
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
