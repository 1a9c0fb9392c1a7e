// erf and erfc at full double precision: erfc is computed as itself, not as
// 1 - erf, so erfc(10) is 2.1e-45 rather than 0.
#include "functions/special/error_function.hpp"

#include "functions/function_values.hpp"
#include "functions/real_kernels.hpp"

namespace zentrope::functions {

Expression evaluate_erf(const Expression& x) {
    if (x.is_integer(0)) return Expression::integer(0);
    if (auto v = integer_or_float_of(x)) return float_result(real_erf(*v));
    if (x.is_constant(MathConstant::Infinity)) return Expression::integer(1);
    if (x.is_constant(MathConstant::NegativeInfinity)) return Expression::integer(-1);
    return unevaluated("erf", x);
}

Expression evaluate_erfc(const Expression& x) {
    if (x.is_integer(0)) return Expression::integer(1);
    // erfc(27) is below the normal doubles: the call stays.
    if (auto i = integer_of(x)) return float_or_call(real_erfc(static_cast<double>(*i)), "erfc", x);
    if (auto v = float_of(x)) {
        if (is_finite_argument(*v)) return float_or_call(real_erfc(*v), "erfc", x);
        return float_result(real_erfc(*v));
    }
    if (x.is_constant(MathConstant::Infinity)) return Expression::integer(0);
    if (x.is_constant(MathConstant::NegativeInfinity)) return Expression::integer(2);
    return unevaluated("erfc", x);
}

}  // namespace zentrope::functions
