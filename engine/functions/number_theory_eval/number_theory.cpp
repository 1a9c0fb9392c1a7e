// factorial, isprime, lcm and mod.
#include "functions/number_theory_eval/number_theory.hpp"

#include <cmath>
#include <utility>

#include "core/expression/exact_numbers.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/integer/stoppable_big_integers.hpp"
#include "core/integer/modular_arithmetic.hpp"
#include "functions/function_values.hpp"
#include "functions/special/numeric_kernels.hpp"

namespace zentrope::functions {

// The bit length of n! is estimated as lgamma(n+1)/ln 2 before anything is built, so a huge n is
// refused without allocating. For example, n = 10 gives ln(3628800) ≈ 15.1, divided by 0.693 ≈
// 21.8 bits.
std::optional<Number> factorial_bigint(std::uint64_t n) {
    if (n <= 1) return Number::integer(1);
    const long double bits = log_gamma(static_cast<long double>(n) + 1) / std::log(2.0L);
    if (!result_within_reach(static_cast<double>(bits))) return std::nullopt;
    return integer_number(big::factorial(static_cast<unsigned long>(n)));
}

// A negative Integer, a non-Integer, or an n! out of reach keeps the factorial call.
Expression evaluate_factorial(const Expression& x) {
    if (auto n = integer_of(x); n && *n >= 0) {
        if (auto value = factorial_bigint(static_cast<std::uint64_t>(*n)))
            return Expression::number(std::move(*value));
    }
    return unevaluated("factorial", x);
}

Expression evaluate_isprime(const Expression& x) {
    auto n = integer_of(x);
    if (!n) return unevaluated("isprime", x);
    // The n >= 2 test runs first, so a negative n never reaches the unsigned cast. Every Integer
    // below 2 gives 0.
    return Expression::integer(*n >= 2 && modular::is_prime(static_cast<std::uint64_t>(*n)) ? 1 : 0);
}

Expression evaluate_lcm(const Expression& a, const Expression& b) {
    auto exact = [](const Expression& e) { return e.is_number() && is_exact_integer(e.as_number()); };
    if (!exact(a) || !exact(b)) return unevaluated("lcm", a, b);
    const mpz_class m = abs(integer_value(a.as_number())), n = abs(integer_value(b.as_number()));
    // A zero operand gives 0 directly. This also avoids dividing by gcd(0, 0) = 0 below.
    if (sgn(m) == 0 || sgn(n) == 0) return Expression::integer(0);
    // Dividing m by the gcd before multiplying keeps the intermediate no larger than the result.
    return Expression::number(integer_number(big::product(big::exact_quotient(m, big::gcd(m, n)), n)));
}

Expression evaluate_mod(const Expression& a, const Expression& b, std::string_view name) {
    auto m = integer_of(a);
    auto n = integer_of(b);
    if (m && n && *n != 0) {
        // The remainder by -1 is 0; computing it would overflow for INT64_MIN.
        return Expression::integer(*n == -1 ? 0 : *m % *n);
    }
    // The float branch needs both arguments to be Floats, so a mixed Integer and Float pair keeps
    // the call. The result of fmod takes the sign of a.
    auto x = float_of(a);
    auto y = float_of(b);
    // Only a zero (or NaN) divisor leaves no remainder: mod(5.0, 1e-11) has one.
    if (x && y && *y != 0.0 && !std::isnan(*y)) return float_result(std::fmod(*x, *y));
    return unevaluated(name, a, b);
}

}  // namespace zentrope::functions
