// The limit as the variable approaches a point.

#include "calculus/derivatives/derivative.hpp"
#include "calculus/point_substitution.hpp"
#include "calculus/limits/limit.hpp"
#include "calculus/limits/limit_values.hpp"
#include "core/expression/symbol_queries.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

using limits::is_decided;
using limits::sign_of;

bool is_negative_integer(const Expression& e) {
    return e.is_number() && e.as_number().is_integer() && e.as_number().as_integer() < 0;
}

// A substituted value that holds a pole anywhere (−1·0^-2 is no answer
// either), or a product in which a zero meets ∞.
bool is_indeterminate(const Expression& t) {
    if (any_reachable_node(t, is_pole_value)) return true;
    if (!t.is_mul()) return false;
    bool has_zero = false;
    bool has_infinity = false;
    for (const Expression& factor : t.operands()) {
        has_zero = has_zero || factor.is_zero();
        has_infinity = has_infinity || factor.is_constant(MathConstant::Infinity);
    }
    return has_zero && has_infinity;
}

Expression quotient(const Expression& numerator, const Expression& denominator) {
    return Expression::mul({numerator, Expression::pow(denominator, Expression::integer(-1))});
}

Expression simplified_quotient(const Expression& n, const Expression& d) {
    return simplify_multiplication({n, simplify_power(d, Expression::integer(-1))}).simplify();
}

// lim N/D at a where N tends to n ≠ 0 and D to 0.  D behaves like
// D^(m)(a)·(x − a)^m/m! near a, m the order of its zero, so both sides agree
// in sign exactly when m is even; then the answer is ∞ with the sign of
// n·D^(m)(a).  Otherwise, or when a sign cannot be told, it is undecided.
Expression pole_limit(const Expression& n, const Expression& numerator, const Expression& denominator,
                      const Symbol& v, const Expression& a) {
    Expression undecided = unevaluated_limit(quotient(numerator, denominator), v, a);
    std::optional<int> numerator_sign = sign_of(n);
    if (!numerator_sign || *numerator_sign == 0) return undecided;
    DerivativeSequence derivatives(denominator, v);
    for (unsigned m = 1; m <= kMaxLhopitalDepth; ++m) {
        if (!derivatives.advance() || derivatives.reached_zero()) return undecided;
        Expression value = limit_substitute_point(derivatives.current(), v, a);
        if (value.is_zero()) continue;
        std::optional<int> denominator_sign = sign_of(value);
        if (!denominator_sign || *denominator_sign == 0 || m % 2 == 1) return undecided;
        return limits::signed_infinity(*numerator_sign * *denominator_sign);
    }
    return undecided;
}

// Steps 1 to 5 of the point limit; the answer may still depend on v.
Expression point_limit(const Expression& f, const Symbol& v, const Expression& a) {
    // A product of two factors one of which is a negative Integer power is
    // the quotient of the other by the positive power (the second factor is
    // looked at first).
    if (f.is_mul() && f.operands().size() == 2) {
        for (std::size_t i : {std::size_t{1}, std::size_t{0}}) {
            const Expression& factor = f.operands()[i];
            if (factor.is_pow() && is_negative_integer(factor.exponent())) {
                Expression positive = simplify_multiplication({Expression::integer(-1), factor.exponent()});
                return limit_of_quotient(f.operands()[1 - i], Expression::pow(factor.base(), positive), v, a);
            }
        }
    }
    Expression s = limit_substitute_point(f, v, a);
    Expression t = limit_substitute_point(s, v, a);
    if (!is_indeterminate(t)) return s;
    if (f.is_mul() || f.is_function()) return special_limit(f, v, a);
    return unevaluated_limit(f, v, a);
}

}  // namespace

Expression limit(const Expression& f, const Symbol& v, const Expression& a) {
    // Substituting ∞ would only leave forms such as ∞^-1 behind.
    if (a.is_constant(MathConstant::Infinity)) return limit_at_infinity(f, v);
    Expression answer = point_limit(f, v, a);
    if (answer.is_function("limit") || is_decided(answer, v)) return answer;
    return unevaluated_limit(f, v, a);
}

Expression limit_substitute_point(const Expression& e, const Symbol& v, const Expression& a) {
    return substitute_point(e, v, a, {.simplify_calls = true, .keep_zero_times_pole = true});
}

Expression limit_of_quotient(const Expression& numerator, const Expression& denominator, const Symbol& v,
                             const Expression& a) {
    Expression n = limit_substitute_point(numerator, v, a);
    Expression d = limit_substitute_point(denominator, v, a);
    if (!d.is_zero()) return simplified_quotient(n, d);
    if (!n.is_zero()) return pole_limit(n, numerator, denominator, v, a);
    return lhopital_limit(numerator, denominator, v, a, 0);
}

Expression lhopital_limit(const Expression& numerator, const Expression& denominator, const Symbol& v,
                          const Expression& a, unsigned depth) {
    if (depth >= kMaxLhopitalDepth) return unevaluated_limit(quotient(numerator, denominator), v, a);
    Expression dn = derivative(numerator, v);
    Expression dd = derivative(denominator, v);
    Expression n = limit_substitute_point(dn, v, a);
    Expression d = limit_substitute_point(dd, v, a);
    const bool d_zero = d.is_zero();
    if (d_zero && n.is_zero()) return lhopital_limit(dn, dd, v, a, depth + 1);
    if (d_zero) return pole_limit(n, dn, dd, v, a);
    return simplified_quotient(n, d);
}

Expression special_limit(const Expression& f, const Symbol& v, const Expression& a) {
    if (f.is_mul() && f.operands().size() == 2 && a.is_zero()) {
        auto sine_over_argument = [](const Expression& sine, const Expression& reciprocal) {
            return sine.is_function("sin") && sine.function_args().size() == 1 && reciprocal.is_pow() &&
                   reciprocal.base() == sine.function_args().front() && reciprocal.exponent().is_integer(-1);
        };
        const Expression& p = f.operands()[0];
        const Expression& q = f.operands()[1];
        if (sine_over_argument(p, q) || sine_over_argument(q, p)) return Expression::integer(1);
    }
    return unevaluated_limit(f, v, a);
}

}  // namespace zentrope
