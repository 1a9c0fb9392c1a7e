/*
 * Builds complex arithmetic and queries on Complex nodes from the simplifiers, simplifying each
 * part on its own and rebuilding the node with Expression::complex. The argument is the only
 * operation that looks inside a non-Complex expression. For one holding i, it splits the
 * expression through complex_parts, with positivity decided by numeric evaluation. For a real
 * value, it evaluates the value numerically to read its sign.
 */
#include "evaluation/complex_values.hpp"

#include <cmath>
#include <optional>

#include "core/expression/notation.hpp"
#include "evaluation/complex_parts.hpp"
#include "evaluation/eval_numeric.hpp"
#include "functions/registry/function_id.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

Expression simplified_sum(const Expression& a, const Expression& b) { return simplify_addition({a, b}).simplify(); }
Expression simplified_product(const Expression& a, const Expression& b) {
    return simplify_multiplication({a, b}).simplify();
}
using notation::negated;
using notation::reciprocal;
Expression square_sum(const ComplexData& c) {
    const Expression two = notation::integer(2);
    return simplify_addition({notation::power(c.real, two), notation::power(c.imag, two)}).simplify();
}

bool is_complex(const Expression& e) { return e.is(ExprKind::Complex); }
bool is_imaginary_unit(const Expression& e) { return e.is_constant(MathConstant::I); }

// A value that does not exist, which no operation may turn into one.
bool is_undefined_value(const Expression& e) {
    if (e.is_constant(MathConstant::Undefined) || is_call(e, FunctionId::Undefined)) return true;
    return e.is_number() && e.as_number().is_float() && std::isnan(e.as_number().as_float());
}

Expression pi() { return Expression::constant(MathConstant::Pi); }

// The number e evaluates to, when it is one.
std::optional<Expression> numeric_value(const Expression& e) {
    // Only an EvalResult holding an Expression that is a number is taken; anything else gives
    // nullopt.
    EvalResult value = eval_numeric(e);
    const Expression* v = std::get_if<Expression>(&value);
    if (!v || !v->is_number()) return std::nullopt;
    return *v;
}

bool is_positive_number(const Expression& e) {
    std::optional<Expression> v = numeric_value(e);
    // Strictly positive: zero, negative, undefined and non-numeric values all fail, so a root of a
    // symbol is not read as real here.
    return v && !is_undefined_value(*v) && !v->as_number().is_negative() && !v->as_number().is_exactly(0);
}

Expression atan2_call(const Expression& imag, const Expression& real) {
    return Expression::function("atan2", {imag, real});
}

// The argument of a value taken for real: a number's sign decides, whatever
// form the number is written in (pi when it is negative); 0 for anything
// that is no number, as for a symbol.
Expression argument_of_real(const Expression& e) {
    // A NaN or undefined number is returned itself so the argument stays undefined; a non-negative
    // number falls through to 0.
    if (std::optional<Expression> v = numeric_value(e)) {
        if (is_undefined_value(*v)) return *v;
        if (v->as_number().is_negative()) return pi();
    }
    return Expression::integer(0);
}

// The argument of an expression that holds i: where it splits into a + b·i
// with a and b real and free of i, atan2(b, a) as for a Complex node (the
// value of a real one by its sign); otherwise no number can be given, and
// the call arg(e) stays.
Expression argument_of_parts(const Expression& e) {
    std::optional<ComplexParts> parts = complex_parts(e, is_positive_number);
    // A part may still hold i, because abs(i) is read as a real call; atan2 cannot take it as
    // real, so abs(i) + 2·i keeps its arg call.
    if (!parts || holds_imaginary_unit(parts->real) || holds_imaginary_unit(parts->imaginary))
        return Expression::function("arg", {e});
    const Expression& b = parts->imaginary;
    // i^2 reads as (−1, 0), an exactly-zero imaginary part, so its sign gives pi; 1 + 2·i reads as
    // (1, 2) and gives atan2(2, 1).
    if (b.is_number() && b.as_number().is_exactly(0)) return argument_of_real(parts->real);
    return atan2_call(b, parts->real);
}

// Each part of `c` times `factor`.
Expression scaled(const ComplexData& c, const Expression& factor) {
    return Expression::complex(simplified_product(c.real, factor), simplified_product(c.imag, factor));
}

}  // namespace

Expression complex_modulus(const Expression& e) {
    if (is_complex(e)) return Expression::sqrt(square_sum(e.as_complex()));
    return Expression::function("abs", {e});
}

Expression complex_argument(const Expression& e) {
    // Undefined values are tested before i is searched for, so an undefined value holding i is
    // returned itself instead of becoming arg(...).
    if (is_complex(e)) return atan2_call(e.as_complex().imag, e.as_complex().real);
    if (is_undefined_value(e)) return e;
    if (is_imaginary_unit(e)) return simplify_multiplication({*Expression::rational(1, 2), pi()});
    if (e.is_constant(MathConstant::NegativeInfinity)) return pi();
    if (holds_imaginary_unit(e)) return argument_of_parts(e);
    return argument_of_real(e);
}

Expression complex_multiply(const Expression& a, const Expression& b) {
    // Only b Complex: a scales each part of b. Both Complex: (1 + 2i)(3 + 4i) gives ac = 3, bd =
    // 8, ad = 4, bc = 6, so (3 − 8) + (4 + 6)i = −5 + 10i.
    if (!is_complex(a) && !is_complex(b)) return simplify_multiplication({a, b});
    if (!is_complex(a)) return Expression::complex(simplified_product(a, b.as_complex().real),
                                                   simplified_product(a, b.as_complex().imag));
    if (!is_complex(b)) return scaled(a.as_complex(), b);
    const ComplexData& x = a.as_complex();
    const ComplexData& y = b.as_complex();
    Expression ac = simplified_product(x.real, y.real);
    Expression bd = simplified_product(x.imag, y.imag);
    Expression ad = simplified_product(x.real, y.imag);
    Expression bc = simplified_product(x.imag, y.real);
    return Expression::complex(simplified_sum(ac, simplified_product(Expression::integer(-1), bd)),
                               simplified_sum(ad, bc));
}

Expression complex_conjugate(const Expression& e) {
    // A non-Complex expression holding i, such as 1 + 2·i, falls to the last line and comes back
    // unchanged.
    if (is_complex(e)) return Expression::complex(e.as_complex().real, negated(e.as_complex().imag).simplify());
    if (is_imaginary_unit(e)) return negated(e);
    return e;
}

Expression complex_add(const Expression& a, const Expression& b) {
    if (!is_complex(a) || !is_complex(b)) return Expression::undefined();
    return Expression::complex(simplified_sum(a.as_complex().real, b.as_complex().real),
                               simplified_sum(a.as_complex().imag, b.as_complex().imag));
}

Expression complex_subtract(const Expression& a, const Expression& b) {
    if (is_complex(a) && is_complex(b))
        return Expression::complex(simplified_sum(a.as_complex().real, negated(b.as_complex().real)),
                                   simplified_sum(a.as_complex().imag, negated(b.as_complex().imag)));
    // With one Complex operand the other is taken as real: it touches only the real part, and when
    // b is the Complex one its imaginary part is negated.
    if (is_complex(a)) return Expression::complex(simplified_sum(a.as_complex().real, negated(b)), a.as_complex().imag);
    if (is_complex(b))
        return Expression::complex(simplified_sum(a, negated(b.as_complex().real)),
                                   negated(b.as_complex().imag).simplify());
    return simplify_addition({a, negated(b)});
}

Expression complex_divide(const Expression& a, const Expression& b) {
    if (is_complex(b)) {
        const ComplexData& divisor = b.as_complex();
        // a times conj(b), each part then scaled by 1/(re² + im²). Example: 1/(1 + i) gives
        // numerator (1, −1) and inverse 1/2, so (1/2, −1/2).
        Expression numerator = complex_multiply(a, Expression::complex(divisor.real, negated(divisor.imag)));
        Expression inverse = reciprocal(square_sum(divisor));
        if (is_complex(numerator)) return scaled(numerator.as_complex(), inverse);
        return simplify_multiplication({numerator, inverse});
    }
    if (is_complex(a)) return scaled(a.as_complex(), reciprocal(b));
    return simplify_multiplication({a, reciprocal(b)});
}

bool is_real_value(const Expression& e) {
    if (is_complex(e)) return e.as_complex().imag.is_zero();
    return !is_imaginary_unit(e);
}

bool is_imaginary_value(const Expression& e) {
    if (is_complex(e)) return !e.as_complex().imag.is_zero();
    return is_imaginary_unit(e);
}

// A non-Complex expression other than I, even 2·i, is not pure imaginary.
bool is_pure_imaginary_value(const Expression& e) {
    if (is_complex(e)) return e.as_complex().real.is_zero() && !e.as_complex().imag.is_zero();
    return is_imaginary_unit(e);
}

}  // namespace zentrope
