// factorial, isprime, lcm and mod.
#include "functions/number_theory_eval/number_theory.hpp"

#include <cmath>

#include "core/expression/exact_numbers.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/integer/modular_arithmetic.hpp"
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
    auto exact = [](const Expression& e) { return e.is_number() && is_exact_integer(e.as_number()); };
    if (!exact(a) || !exact(b)) return unevaluated("lcm", a, b);
    const mpz_class m = integer_value(a.as_number()), n = integer_value(b.as_number());
    ensure_room_for(m, n);
    mpz_class value;
    mpz_lcm(value.get_mpz_t(), m.get_mpz_t(), n.get_mpz_t());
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
    // Only a zero (or NaN) divisor leaves no remainder: mod(5.0, 1e-11) has one.
    if (x && y && *y != 0.0 && !std::isnan(*y)) return float_result(std::fmod(*x, *y));
    return unevaluated(name, a, b);
}

}  // namespace zentrope::functions
