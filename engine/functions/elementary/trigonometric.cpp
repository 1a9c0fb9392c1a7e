// sin, cos and tan with their exact values at 0, pi and the special angles
// pi/2, pi/3, pi/4 and pi/6, and from the exact number at an integer or
// fraction that no double holds; the inverse functions with their exact
// values at -1, 0 and 1.
#include <cmath>

#include "functions/elementary/elementary.hpp"
#include "functions/elementary/periodic_reduction.hpp"
#include "functions/function_values.hpp"
#include "functions/real_kernels.hpp"

namespace zentrope::functions {
namespace {

// Zero for the purpose of the exact values: an exact zero, a float that is
// exactly ±0.0 (a tiny float is no zero: sin(1e-11) is 1e-11), or a
// non-number that simplifies to such a number.
bool is_zero_argument(const Expression& x) {
    Expression value = x.is_number() ? x : x.simplify();
    if (!value.is_number()) return false;
    const Number& n = value.as_number();
    return n.is_float() ? n.as_float() == 0.0 : n.is_zero();
}

// The product of Pi and the Rational 1/denominator, in either order.
bool is_pi_over(const Expression& x, long denominator) {
    if (!x.is_mul() || x.operands().size() != 2) return false;
    const Expression& a = x.operands()[0];
    const Expression& b = x.operands()[1];
    const Expression* coefficient = a.is_constant(MathConstant::Pi) ? &b : b.is_constant(MathConstant::Pi) ? &a : nullptr;
    if (!coefficient || !coefficient->is_number() || !coefficient->as_number().is_rational()) return false;
    const BigRational& r = coefficient->as_number().as_rational();
    return r.numer == 1 && r.denom == denominator;
}

// k^(p/q) in canonical form.
Expression root_power(std::int64_t k, std::int64_t p, std::int64_t q) {
    return Expression::pow(Expression::integer(k), exact_rational(p, q));
}

// (1/2)·k^(1/2)
Expression half_root(std::int64_t k) { return Expression::mul({root_power(k, 1, 2), exact_rational(1, 2)}); }

enum class Trig { Sin, Cos, Tan };

Periodic periodic(Trig f) {
    switch (f) {
        case Trig::Sin: return Periodic::Sin;
        case Trig::Cos: return Periodic::Cos;
        case Trig::Tan: return Periodic::Tan;
    }
    return Periodic::Sin;
}

// The exact value at zero, pi or a special angle; nothing for other
// arguments.  tan(pi/2) has none: it is a pole.
std::optional<Expression> exact_value(Trig f, const Expression& x) {
    if (is_zero_argument(x)) return Expression::integer(f == Trig::Cos ? 1 : 0);
    if (x.is_constant(MathConstant::Pi)) return Expression::integer(f == Trig::Cos ? -1 : 0);
    if (is_pi_over_2(x)) {
        if (f == Trig::Tan) return std::nullopt;
        return Expression::integer(f == Trig::Sin ? 1 : 0);
    }
    if (is_pi_over_4(x)) return f == Trig::Tan ? Expression::integer(1) : half_root(2);
    if (is_pi_over_6(x)) {
        switch (f) {
            case Trig::Sin: return exact_rational(1, 2);
            case Trig::Cos: return half_root(3);
            case Trig::Tan: return root_power(3, -1, 2);
        }
    }
    if (is_pi_over_3(x)) {
        switch (f) {
            case Trig::Sin: return half_root(3);
            case Trig::Cos: return exact_rational(1, 2);
            case Trig::Tan: return root_power(3, 1, 2);
        }
    }
    return std::nullopt;
}

// The value at an exact Integer or Rational argument: the C library's at
// the double that holds it exactly (but next to a zero or a pole), and at
// any other the value worked out from the number itself
// (periodic_reduction.hpp), since its nearest double is off by as much as
// the function magnifies.  Nothing for a rational
// beyond the double range, as for a BigInteger: the call stays.
std::optional<double> exact_argument_value(Periodic f, double (*numeric)(double), const Expression& x) {
    if (auto i = integer_of(x)) {
        const double v = static_cast<double>(*i);
        if (integral_int64(v) == *i) return periodic_value_at_double(f, v, numeric(v));
        return periodic_value(f, mpq_class(mpz_class(static_cast<long>(*i))));
    }
    if (auto q = rational_of(x)) {
        const double v = nearest_double(*q);
        if (!std::isfinite(v)) return std::nullopt;
        if (mpq_class(v) == *q) return periodic_value_at_double(f, v, numeric(v));
        return periodic_value(f, *q);
    }
    return std::nullopt;
}

// A float for a Float argument and for an exact one whose value a double
// holds: a rational beyond the double range has no float value here, and
// sin(10^-400) is no 0.
Expression trigonometric(Trig f, const char* name, double (*numeric)(double), const Expression& x) {
    if (auto exact = exact_value(f, x)) return *exact;
    if (auto v = float_of(x)) return float_result(numeric(*v));
    if (auto v = exact_argument_value(periodic(f), numeric, x)) return float_or_call(*v, name, x);
    return unevaluated(name, x);
}

}  // namespace

bool is_pi_over_2(const Expression& x) { return is_pi_over(x, 2); }
bool is_pi_over_3(const Expression& x) { return is_pi_over(x, 3); }
bool is_pi_over_4(const Expression& x) { return is_pi_over(x, 4); }
bool is_pi_over_6(const Expression& x) { return is_pi_over(x, 6); }

Expression evaluate_sin(const Expression& x) {
    return trigonometric(Trig::Sin, "sin", real_sin, x);
}
Expression evaluate_cos(const Expression& x) {
    return trigonometric(Trig::Cos, "cos", real_cos, x);
}
Expression evaluate_tan(const Expression& x) {
    return trigonometric(Trig::Tan, "tan", real_tan, x);
}

Expression evaluate_asin(const Expression& x) {
    if (auto i = integer_of(x)) {
        if (*i == -1) return pi_times(-1, 2);
        if (*i == 0) return Expression::integer(0);
        if (*i == 1) return pi_times(1, 2);
    }
    if (auto v = float_of(x); v && std::fabs(*v) <= 1.0) return float_result(real_asin(*v));
    return unevaluated("arcsin", x);
}

Expression evaluate_acos(const Expression& x) {
    if (auto i = integer_of(x)) {
        if (*i == -1) return Expression::constant(MathConstant::Pi);
        if (*i == 0) return pi_times(1, 2);
        if (*i == 1) return Expression::integer(0);
    }
    if (auto v = float_of(x); v && std::fabs(*v) <= 1.0) return float_result(real_acos(*v));
    return unevaluated("arccos", x);
}

Expression evaluate_atan(const Expression& x) {
    if (auto i = integer_of(x)) {
        if (*i == 0) return Expression::integer(0);
        if (*i == 1) return pi_times(1, 4);
        if (*i == -1) return pi_times(-1, 4);
        return float_result(real_atan(static_cast<double>(*i)));
    }
    if (auto v = float_of(x)) return float_result(real_atan(*v));
    return unevaluated("arctan", x);
}

}  // namespace zentrope::functions
