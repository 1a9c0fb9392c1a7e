/*
 * Defines the computations behind the registry's Custom derivative and antiderivative rules. Each
 * derivative closure returns only the outer factor f'(g). The argument g is copied into the result
 * as it stands, and no factor g' is ever produced, so the chain rule's multiplication is left to
 * the caller. Each antiderivative closure wraps the integration symbol once as an expression and
 * builds its result around it. Subtraction is always written as addition of a product with -1, and
 * halves and thirds are exact fractions, so no floating value enters a result.
 */
#include "functions/registry/rule_closures.hpp"

#include "core/expression/notation.hpp"
#include "functions/registry/function_registry.hpp"

namespace zentrope::rule_closures {
namespace {
using namespace notation;

// The shared g² node; the square-based helpers below all build on it.
Expression squared(const Expression& g) { return power(g, integer(2)); }
// 1 - g², written 1 + -1·g².
Expression one_minus_square(const Expression& g) { return plus(integer(1), times(integer(-1), squared(g))); }
// g² - 1, written g² + -1.
Expression square_minus_one(const Expression& g) { return plus(squared(g), integer(-1)); }
Expression one_plus_square(const Expression& g) { return plus(integer(1), squared(g)); }
// Kept as a call so that log results carry ln(10) symbolically instead of a decimal.
Expression ln_of_ten() { return call("ln", integer(10)); }

}  // namespace

// |g|' written as g·(1/|g|). For g = x this gives x/|x|, which is ±1 away from zero.
Expression abs_derivative(const Expression& g) { return times(g, reciprocal(call("abs", g))); }
// Power rule with exact fractions: for g = x the result is (1/2)·x^(-1/2).
Expression sqrt_derivative(const Expression& g) { return times(fraction(1, 2), power(g, fraction(-1, 2))); }
// For g = 2x this gives 1/sqrt(1 + -1·(2x)²); the factor 2 from the chain rule is not included.
Expression arcsin_derivative(const Expression& g) { return reciprocal(Expression::sqrt(one_minus_square(g))); }
Expression arccos_derivative(const Expression& g) {
    return times(integer(-1), reciprocal(Expression::sqrt(one_minus_square(g))));
}
Expression arctan_derivative(const Expression& g) { return reciprocal(one_plus_square(g)); }
// The abs(g) factor keeps the sign right for g < -1 as well as g > 1.
Expression arcsec_derivative(const Expression& g) {
    return reciprocal(times(call("abs", g), Expression::sqrt(square_minus_one(g))));
}
Expression arccsc_derivative(const Expression& g) {
    return times(integer(-1), reciprocal(times(call("abs", g), Expression::sqrt(square_minus_one(g)))));
}
Expression arccot_derivative(const Expression& g) { return times(integer(-1), reciprocal(one_plus_square(g))); }
Expression ln_derivative(const Expression& g) { return reciprocal(g); }
// 1/g times 1/ln(10), since log here is base ten.
Expression log_derivative(const Expression& g) { return times(reciprocal(g), reciprocal(ln_of_ten())); }
Expression tanh_derivative(const Expression& g) {
    return plus(integer(1), times(integer(-1), squared(call("tanh", g))));
}
Expression sech_derivative(const Expression& g) { return times(integer(-1), call("sech", g), call("tanh", g)); }
Expression csch_derivative(const Expression& g) { return times(integer(-1), call("csch", g), call("coth", g)); }
// d/dx coth(x) = -csch²(x) (1 - coth²(x)); not 1 - csch²(x).
Expression coth_derivative(const Expression& g) { return times(integer(-1), squared(call("csch", g))); }
Expression asinh_derivative(const Expression& g) {
    return times(integer(1), reciprocal(Expression::sqrt(plus(squared(g), integer(1)))));
}
Expression acosh_derivative(const Expression& g) {
    return times(integer(1), reciprocal(Expression::sqrt(square_minus_one(g))));
}
Expression atanh_derivative(const Expression& g) { return times(integer(1), reciprocal(one_minus_square(g))); }
Expression cos_derivative(const Expression& g) { return times(minus_one(), call("sin", g)); }
Expression tan_derivative(const Expression& g) { return squared(call("sec", g)); }
Expression cot_derivative(const Expression& g) { return times(minus_one(), squared(call("csc", g))); }
Expression sec_derivative(const Expression& g) { return times(call("sec", g), call("tan", g)); }
Expression csc_derivative(const Expression& g) { return times(minus_one(), call("csc", g), call("cot", g)); }

// (1/2)·v·|v|. Its derivative is v for v > 0 and -v for v < 0, which is |v| in both cases.
Expression abs_antiderivative(const Symbol& s) {
    const Expression v = Expression::symbol(s);
    return times(fraction(1, 2), times(v, call("abs", v)));
}
// (2/3)·v^(3/2). Differentiating gives (2/3)·(3/2)·v^(1/2) = √v.
Expression sqrt_antiderivative(const Symbol& s) {
    return times(fraction(2, 3), power(Expression::symbol(s), fraction(3, 2)));
}
Expression arcsin_antiderivative(const Symbol& s) {
    const Expression v = Expression::symbol(s);
    return plus(times(v, call("arcsin", v)), Expression::sqrt(one_minus_square(v)));
}
Expression arccos_antiderivative(const Symbol& s) {
    const Expression v = Expression::symbol(s);
    return plus(times(v, call("arccos", v)), times(integer(-1), Expression::sqrt(one_minus_square(v))));
}
Expression arctan_antiderivative(const Symbol& s) {
    // Integration by parts: v·arctan(v) - (1/2)·ln(1 + v²).
    const Expression v = Expression::symbol(s);
    return plus(times(v, call("arctan", v)), times(fraction(-1, 2), call("ln", one_plus_square(v))));
}
Expression ln_antiderivative(const Symbol& s) {
    const Expression v = Expression::symbol(s);
    // v·ln(v) - v, by parts. log_antiderivative reuses it scaled by 1/ln(10).
    return plus(times(v, call("ln", v)), times(integer(-1), v));
}
Expression log_antiderivative(const Symbol& s) { return times(reciprocal(ln_of_ten()), ln_antiderivative(s)); }
Expression tanh_antiderivative(const Symbol& s) { return call("ln", call("cosh", Expression::symbol(s))); }
Expression tan_antiderivative(const Symbol& s) {
    return times(minus_one(), call("ln", call("abs", call("cos", Expression::symbol(s)))));
}
Expression cot_antiderivative(const Symbol& s) { return call("ln", call("abs", call("sin", Expression::symbol(s)))); }
Expression sec_antiderivative(const Symbol& s) {
    const Expression v = Expression::symbol(s);
    return call("ln", call("abs", plus(call("sec", v), call("tan", v))));
}
Expression csc_antiderivative(const Symbol& s) {
    const Expression v = Expression::symbol(s);
    return times(minus_one(), call("ln", call("abs", plus(call("csc", v), call("cot", v)))));
}

// The name passed here must match the family's registry key, as in build_legendre_properties.
Expression legendre_p_antiderivative(const Symbol& v) { return unevaluated_integral("legendre_p", v); }
Expression hermite_antiderivative(const Symbol& v) { return unevaluated_integral("hermite", v); }
Expression laguerre_antiderivative(const Symbol& v) { return unevaluated_integral("laguerre", v); }
Expression chebyshev_first_antiderivative(const Symbol& v) { return unevaluated_integral("chebyshev_first", v); }
Expression chebyshev_second_antiderivative(const Symbol& v) { return unevaluated_integral("chebyshev_second", v); }

}  // namespace zentrope::rule_closures
