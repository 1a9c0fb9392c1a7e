// abs, sign and sqrt.
#include <cmath>

#include "functions/elementary/elementary.hpp"
#include "functions/function_values.hpp"
#include "functions/real_kernels.hpp"

namespace zentrope::functions {
namespace {

// The root of a perfect square, decided exactly (a double cannot tell
// 2^62 + 1 from 2^62).
std::optional<std::uint64_t> exact_square_root(std::uint64_t n) {
    // The perfect-square test is done on the exact integer, so 2^62 + 1 is rejected where a double
    // would round it to 2^62 and pass.
    mpz_class value(static_cast<unsigned long>(n));
    if (!mpz_perfect_square_p(value.get_mpz_t())) return std::nullopt;
    mpz_class root;
    mpz_sqrt(root.get_mpz_t(), value.get_mpz_t());
    // The root of a 64-bit value is below 2^32, so it fits in the unsigned long that get_ui
    // returns.
    return root.get_ui();
}

Expression imaginary_unit() { return Expression::constant(MathConstant::I); }

Expression integer_square_root(std::int64_t i) {
    std::uint64_t m = unsigned_magnitude(i);
    std::optional<std::uint64_t> root = exact_square_root(m);
    // For i >= 0 a perfect square gives an exact Integer (49 gives 7); any other gives a float (2
    // gives 1.41421…).
    if (i >= 0) {
        if (root) return Expression::integer(static_cast<std::int64_t>(*root));
        return float_result(std::sqrt(static_cast<double>(i)));
    }
    if (root && *root == 1) return imaginary_unit();
    if (root) return Expression::mul({Expression::integer(static_cast<std::int64_t>(*root)), imaginary_unit()});
    return Expression::mul({float_result(std::sqrt(static_cast<double>(m))), imaginary_unit()});
}

// -1, 0 or 1 from GMP's sign, which is only known to be negative, 0 or positive.
int sign_of(int s) { return (s > 0) - (s < 0); }

}  // namespace

Expression evaluate_abs(const Expression& x) {
    const Number* n = number_of(x);
    if (!n) return unevaluated("abs", x);
    switch (n->kind()) {
        case Number::Kind::Integer:
            // Going through mpz_class from the unsigned magnitude keeps a magnitude that falls
            // outside the int64 range exact.
            return Expression::number(integer_number(mpz_class(static_cast<unsigned long>(unsigned_magnitude(n->as_integer())))));
        case Number::Kind::Float: return float_result(real_abs(n->as_float()));
        case Number::Kind::BigInteger: return Expression::number(integer_number(abs(n->as_big_integer())));
        case Number::Kind::Rational:
            if (auto q = rational_value(*n)) return Expression::number(exact_number(abs(*q)));
            return unevaluated("abs", x);
    }
    return unevaluated("abs", x);
}

Expression evaluate_sign(const Expression& x) {
    const Number* n = number_of(x);
    if (!n) return unevaluated("sign", x);
    switch (n->kind()) {
        // The two comparisons give -1, 0 or 1: for -7 that is 0 - 1 = -1.
        case Number::Kind::Integer: return Expression::integer((n->as_integer() > 0) - (n->as_integer() < 0));
        case Number::Kind::Float: return Expression::integer(static_cast<std::int64_t>(real_sign(n->as_float())));
        case Number::Kind::BigInteger: return Expression::integer(sign_of(sgn(n->as_big_integer())));
        case Number::Kind::Rational: {
            const BigRational& r = n->as_rational();
            // The signs of numerator and denominator are multiplied, so a negative denominator
            // still gives the right sign: -3/-4 gives (-1)(-1) = 1.
            return Expression::integer(sign_of(sgn(r.numer)) * sign_of(sgn(r.denom)));
        }
    }
    return unevaluated("sign", x);
}

Expression evaluate_sqrt(const Expression& x) {
    if (auto i = integer_of(x)) return integer_square_root(*i);
    if (auto v = float_of(x)) {
        // NaN has no root, so the call stays.
        if (std::isnan(*v)) return unevaluated("sqrt", x);
        if (*v >= 0.0) return float_result(real_sqrt(*v));
        // A negative float's root is the root of its magnitude times I: -4.0 gives 2.0·I.
        return Expression::mul({float_result(real_sqrt(-*v)), imaginary_unit()});
    }
    return unevaluated("sqrt", x);
}

}  // namespace zentrope::functions
