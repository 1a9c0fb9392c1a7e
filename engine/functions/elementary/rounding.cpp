// floor, ceil and round.  Results are exact integers: a float beyond the
// 64-bit range gives its exact BigInteger, a rational is rounded exactly
// (not through a double, which would lose digits of a large one), and NaN
// and the infinities have no integer to give and stay as they are.
#include <cmath>

#include "functions/elementary/elementary.hpp"
#include "core/guard/big_number_memory.hpp"
#include "functions/function_values.hpp"
#include "functions/real_kernels.hpp"

namespace zentrope::functions {
namespace {

enum class Rounding { Floor, Ceil, Round };

// An integral double as an exact integer.
Expression exact_integer(double integral) {
    if (auto small = integral_int64(integral)) return Expression::integer(*small);
    return Expression::number(Number::big_integer(mpz_class(integral)));
}

Expression round_float(Rounding mode, double v) {
    if (!std::isfinite(v)) return float_result(v);
    switch (mode) {
        case Rounding::Floor: return exact_integer(real_floor(v));
        case Rounding::Ceil: return exact_integer(real_ceil(v));
        case Rounding::Round: return exact_integer(real_round(v));  // halves away from zero
    }
    return float_result(v);
}

mpz_class round_rational(Rounding mode, const mpq_class& q) {
    ensure_room_for(q.get_num(), q.get_den());
    mpz_class result;
    const mpz_class& n = q.get_num();
    const mpz_class& d = q.get_den();
    switch (mode) {
        case Rounding::Floor: mpz_fdiv_q(result.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t()); break;
        case Rounding::Ceil: mpz_cdiv_q(result.get_mpz_t(), n.get_mpz_t(), d.get_mpz_t()); break;
        case Rounding::Round: {
            // |q| + 1/2 rounded down, with the sign of q: halves away from zero.
            mpz_class twice = 2 * abs(n) + d;
            mpz_class denom = 2 * d;
            mpz_fdiv_q(result.get_mpz_t(), twice.get_mpz_t(), denom.get_mpz_t());
            if (sgn(n) < 0) result = -result;
            break;
        }
    }
    return result;
}

Expression rounded(Rounding mode, const char* name, const Expression& x) {
    const Number* n = number_of(x);
    if (!n) return unevaluated(name, x);
    switch (n->kind()) {
        case Number::Kind::Integer:
        case Number::Kind::BigInteger: return x;
        case Number::Kind::Float: return round_float(mode, n->as_float());
        case Number::Kind::Rational:
            if (auto q = rational_value(*n)) return Expression::number(integer_number(round_rational(mode, *q)));
            return unevaluated(name, x);
    }
    return unevaluated(name, x);
}

}  // namespace

Expression evaluate_floor(const Expression& x) { return rounded(Rounding::Floor, "floor", x); }
Expression evaluate_ceil(const Expression& x) { return rounded(Rounding::Ceil, "ceil", x); }
Expression evaluate_round(const Expression& x) { return rounded(Rounding::Round, "round", x); }

}  // namespace zentrope::functions
