#include "calculus/limits/limit_values.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "algebra/expand.hpp"
#include "calculus/limits/limit.hpp"
#include "calculus/singular_values.hpp"
#include "core/expression/eval_numeric.hpp"
#include "core/expression/substitution.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/guard/depth_guard.hpp"
#include "functions/registry/function_id.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

constexpr std::string_view kLimitName = "limit";

}  // namespace

Expression unevaluated_limit(const Expression& e, const Symbol& v, const Expression& point) {
    return Expression::function(std::string(kLimitName), {e, Expression::symbol(v), point});
}

bool is_unevaluated_limit(const Expression& e) { return e.is_function(kLimitName); }

namespace limits {
namespace {

// How many roundings of the size of the terms a value may be off by and
// still count as zero at an inexact point: the point itself is off by an ulp
// or a few (sqrt(3) rounded, then maybe scaled), every operation adds half
// an ulp, and a term of degree d turns a relative error of the point into d
// times as much.
constexpr double kRoundingSlack = 256 * std::numeric_limits<double>::epsilon();

std::optional<double> number_at(const Expression& e) {
    std::variant<double, MathError> value = evaluate_to_f64(e);
    const double* number = std::get_if<double>(&value);
    if (!number) return std::nullopt;
    return *number;
}

// e with the point put in for v, as a double.
std::optional<double> value_at(const Expression& e, const Symbol& v, const Expression& point) {
    return number_at(substitute(e, SubstitutionMap{{std::string(v.text()), point}}));
}

bool is_float_node(const Expression& e) { return e.is_number() && e.as_number().is_float(); }

bool is_exact_number(const Expression& e) { return e.is_number() && !e.as_number().is_float(); }

// The size of e at the point as its terms have it before they cancel: the
// sum of the magnitudes of the terms of a sum, the product of those of the
// factors of a product; a call counts as large as its value or its
// arguments, whichever is larger (sin(x) at pi is off as much as x is).
// Nothing where a part cannot be read as a number.
class TermMagnitude {
public:
    // Of an expression in v at the point.
    TermMagnitude(const Symbol& v, const Expression& point, std::optional<double> point_value)
        : v_(&v), point_(&point), point_value_(point_value) {}
    // Of a constant.
    TermMagnitude() = default;

    std::optional<double> of(const Expression& e) const {
        check_stack_depth();
        switch (e.kind()) {
            case ExprKind::Number:
            case ExprKind::Constant: return magnitude(number_at(e));
            case ExprKind::Symbol:
                if (!v_ || !is_symbol(e, *v_) || !point_value_) return std::nullopt;
                return std::fabs(*point_value_);
            case ExprKind::Add: return combined(e.operands(), 0.0, [](double a, double b) { return a + b; });
            case ExprKind::Mul: return combined(e.operands(), 1.0, [](double a, double b) { return a * b; });
            case ExprKind::Pow: {
                const Expression& k = e.exponent();
                if (k.is_number() && !k.as_number().is_negative()) {
                    std::optional<double> base = of(e.base());
                    std::optional<double> exponent = to_f64(k);
                    if (!base || !exponent) return std::nullopt;
                    return std::pow(*base, *exponent);
                }
                return magnitude(at_point(e));
            }
            case ExprKind::Function: {
                std::optional<double> size = magnitude(at_point(e));
                if (!size) return std::nullopt;
                for (const Expression& arg : e.function_args()) {
                    std::optional<double> a = of(arg);
                    if (!a) return std::nullopt;
                    size = std::max(*size, *a);
                }
                return size;
            }
            default: return std::nullopt;
        }
    }

private:
    std::optional<double> at_point(const Expression& e) const {
        return v_ ? value_at(e, *v_, *point_) : number_at(e);
    }

    static std::optional<double> magnitude(std::optional<double> value) {
        if (!value || std::isnan(*value)) return std::nullopt;
        return std::fabs(*value);
    }

    template <typename Combine>
    std::optional<double> combined(const ExprList& parts, double start, Combine combine) const {
        double total = start;
        for (const Expression& part : parts) {
            std::optional<double> size = of(part);
            if (!size) return std::nullopt;
            total = combine(total, *size);
        }
        return total;
    }

    const Symbol* v_ = nullptr;
    const Expression* point_ = nullptr;
    std::optional<double> point_value_;
};

std::optional<Expression> value_or_nothing(Expression e) {
    if (!is_limit_value(e)) return std::nullopt;
    return e;
}

Expression half_pi(int sign) {
    return simplify_multiplication({*Expression::rational(sign, 2), Expression::constant(MathConstant::Pi)});
}

// lim f(u) when u tends to ∞ (sign +1) or −∞ (sign −1).
std::optional<Expression> call_limit_at_infinity(FunctionId f, int sign) {
    switch (f) {
        case FunctionId::Exp: return sign > 0 ? signed_infinity(1) : Expression::integer(0);
        case FunctionId::Ln:
        case FunctionId::Log:
        case FunctionId::Log10:
        case FunctionId::Sqrt:
        case FunctionId::Acosh:
        case FunctionId::Gamma:
            if (sign > 0) return signed_infinity(1);
            return std::nullopt;
        case FunctionId::Abs:
        case FunctionId::Cosh: return signed_infinity(1);
        case FunctionId::Sinh:
        case FunctionId::Asinh: return signed_infinity(sign);
        case FunctionId::Atan:
        case FunctionId::Arctan: return half_pi(sign);
        case FunctionId::Arcsec: return half_pi(1);
        case FunctionId::Arccot:
        case FunctionId::Arccsc:
        case FunctionId::Sech:
        case FunctionId::Csch: return Expression::integer(0);
        case FunctionId::Tanh:
        case FunctionId::Coth:
        case FunctionId::Erf: return Expression::integer(sign);
        case FunctionId::Erfc: return Expression::integer(sign > 0 ? 0 : 2);
        default: return std::nullopt;
    }
}

}  // namespace

Expression signed_infinity(int sign) {
    return Expression::constant(sign > 0 ? MathConstant::Infinity : MathConstant::NegativeInfinity);
}

bool is_infinite(const Expression& e) { return is_signed_infinity(e); }

int sign_of_infinity(const Expression& e) { return e.is_constant(MathConstant::Infinity) ? 1 : -1; }

std::optional<int> sign_of(const Expression& value) {
    if (is_infinite(value)) return sign_of_infinity(value);
    Expression simplified = value.simplify();
    if (simplified.is_number()) {
        // A number's sign is its own, however small: 1e-12 is positive.
        const Number& n = simplified.as_number();
        if (n.is_float() && std::isnan(n.as_float())) return std::nullopt;
        if (n.is_exactly(0)) return 0;
        return n.is_negative() ? -1 : 1;
    }
    std::optional<double> number = number_at(simplified);
    if (!number || std::isnan(*number)) return std::nullopt;
    // Rounding could hide the sign of a value no larger than the rounding of
    // its terms (π − 3.141592653589793).
    std::optional<double> size = TermMagnitude().of(simplified);
    if (!size || std::fabs(*number) <= kRoundingSlack * *size) return std::nullopt;
    return *number > 0 ? 1 : -1;
}

bool is_decided(const Expression& answer, const Symbol& v) { return !contains_symbol(answer, v); }

Expression distribute_integer_powers(const Expression& e) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Add:
        case ExprKind::Mul: {
            ExprList parts;
            for (const Expression& part : e.operands()) parts.push_back(distribute_integer_powers(part));
            return e.is_add() ? Expression::add(std::move(parts)) : Expression::mul(std::move(parts));
        }
        case ExprKind::Pow: {
            Expression base = distribute_integer_powers(e.base());
            const Expression& k = e.exponent();
            if (!base.is_mul() || !k.is_number() || !k.as_number().is_integer()) return Expression::pow(base, k);
            ExprList factors;
            for (const Expression& factor : base.operands()) factors.push_back(Expression::pow(factor, k));
            return Expression::mul(std::move(factors));
        }
        default: return e;
    }
}

Expression settled_value(const Expression& answer) {
    if (!any_reachable_node(answer, is_float_node)) return answer;
    EvalResult value = evaluate(answer);
    const Expression* evaluated = std::get_if<Expression>(&value);
    return evaluated ? *evaluated : answer;
}

int infinity_point_sign(const Expression& a) {
    if (a.is_constant(MathConstant::Infinity)) return 1;
    if (a.is_constant(MathConstant::NegativeInfinity)) return -1;
    if (a.is_number() && a.as_number().is_float() && std::isinf(a.as_number().as_float()))
        return a.as_number().as_float() > 0 ? 1 : -1;
    if (!a.is_mul() || a.operands().size() != 2) return 0;
    const Expression& c = a.operands()[0];
    if (!c.is_number() || !is_infinite(a.operands()[1]) || c.as_number().is_exactly(0)) return 0;
    if (c.as_number().is_float() && std::isnan(c.as_number().as_float())) return 0;
    return (c.as_number().is_negative() ? -1 : 1) * sign_of_infinity(a.operands()[1]);
}

bool vanishes_at_point(const Expression& e, const Expression& value, const Symbol& v, const Expression& a) {
    Expression simplified = value.simplify();
    if (simplified.is_number() && simplified.as_number().is_exactly(0)) return true;
    if (is_exact_number(simplified)) return false;
    SymbolSet symbols;
    collect_symbols(simplified, symbols);
    if (!symbols.empty()) return false;  // symbolic: the simplifier's zero is the only one known
    if (!any_reachable_node(simplified, is_float_node)) {
        // An exact constant: 0 when it is, once multiplied out.
        Expression expanded = expand(simplified).simplify();
        if (expanded.is_number()) return expanded.as_number().is_exactly(0);
    }
    std::optional<double> r = number_at(simplified);
    if (!r || !std::isfinite(*r)) return false;
    if (*r == 0.0) return true;
    std::optional<double> size = TermMagnitude(v, a, number_at(a)).of(e);
    if (!size) size = TermMagnitude().of(simplified);
    return size && std::fabs(*r) <= kRoundingSlack * *size;
}

bool positive_next_to_point(const Expression& u, const Symbol& v, const Expression& a) {
    std::optional<double> at = number_at(a);
    if (!at || !std::isfinite(*at)) return false;
    const double scale = std::max(1.0, std::fabs(*at));
    for (double h : {1e-4, 1e-7})
        for (double side : {h, -h}) {
            std::optional<double> value = value_at(u, v, Expression::float_value(*at + side * scale));
            if (value && *value > 0.0) return true;
        }
    return false;
}

std::array<ProductQuotient, 2> zero_times_infinity(const ExprList& factors, std::size_t zero, std::size_t infinite) {
    auto inverting = [&](std::size_t inverted) {
        ExprList rest;
        for (std::size_t i = 0; i < factors.size(); ++i)
            if (i != inverted) rest.push_back(factors[i]);
        Expression numerator = rest.size() == 1 ? rest.front() : Expression::mul(std::move(rest));
        return ProductQuotient{numerator, Expression::pow(factors[inverted], Expression::integer(-1))};
    };
    return {inverting(zero), inverting(infinite)};
}

std::optional<Expression> limit_of_product(const ExprList& factors, const ExprList& limits,
                                           const ZeroTimesInfinity& core_limit) {
    ExprList core;
    std::optional<std::size_t> zero;
    std::optional<std::size_t> infinite;
    ExprList finite;
    for (std::size_t i = 0; i < factors.size(); ++i) {
        const Expression& l = limits[i];
        Expression simplified = l.simplify();
        if (is_infinite(l)) {
            if (!infinite) infinite = core.size();
            core.push_back(factors[i]);
        } else if (simplified.is_number() && simplified.as_number().is_exactly(0)) {
            if (!zero) zero = core.size();
            core.push_back(factors[i]);
        } else {
            finite.push_back(l);
        }
    }
    std::optional<Expression> core_value;
    if (zero && infinite) {
        core_value = core_limit(core, *zero, *infinite);
        if (!core_value) return std::nullopt;
    } else if (zero) {
        core_value = Expression::integer(0);
    } else if (infinite) {
        int sign = 1;
        for (const Expression& l : limits)
            if (is_infinite(l)) sign *= sign_of_infinity(l);
        core_value = signed_infinity(sign);
    }
    if (!core_value) return simplify_multiplication(finite).simplify();
    if (!is_infinite(*core_value)) {
        finite.push_back(*core_value);
        return simplify_multiplication(finite).simplify();
    }
    int sign = sign_of_infinity(*core_value);
    for (const Expression& l : finite) {
        std::optional<int> s = sign_of(l);
        if (!s || *s == 0) return std::nullopt;
        sign *= *s;
    }
    return signed_infinity(sign);
}

std::optional<Expression> limit_of_sum(const ExprList& limits) {
    ExprList finite;
    int infinite_sign = 0;
    for (const Expression& l : limits) {
        if (!is_infinite(l)) {
            finite.push_back(l);
            continue;
        }
        if (infinite_sign != 0 && infinite_sign != sign_of_infinity(l)) return std::nullopt;  // ∞ − ∞
        infinite_sign = sign_of_infinity(l);
    }
    if (infinite_sign != 0) return signed_infinity(infinite_sign);
    return value_or_nothing(simplify_addition(finite).simplify());
}

std::optional<Expression> limit_of_power(const Expression& lb, const Expression& lp) {
    if (is_infinite(lp)) {
        if (is_infinite(lb)) {
            if (sign_of_infinity(lb) < 0) return std::nullopt;
            return sign_of_infinity(lp) > 0 ? signed_infinity(1) : Expression::integer(0);
        }
        std::optional<int> above_one = sign_of(simplify_addition({lb, Expression::integer(-1)}));
        std::optional<int> positive = sign_of(lb);
        // 1^∞ needs more than the limits; a base at most 0 has no real powers.
        if (!above_one || *above_one == 0 || !positive || *positive <= 0) return std::nullopt;
        // c^∞ is ∞ for c > 1 and 0 for 0 < c < 1; c^-∞ the other way round.
        return *above_one * sign_of_infinity(lp) > 0 ? signed_infinity(1) : Expression::integer(0);
    }
    if (is_infinite(lb)) {
        std::optional<int> s = sign_of(lp);
        if (!s || *s == 0) return std::nullopt;
        if (*s < 0) return Expression::integer(0);
        if (sign_of_infinity(lb) > 0) return signed_infinity(1);
        // (−∞)^k: a sign only for an integer k.
        if (!lp.is_number() || !lp.as_number().is_integer()) return std::nullopt;
        return signed_infinity(lp.as_number().as_integer() % 2 == 0 ? 1 : -1);
    }
    return value_or_nothing(Expression::pow(lb, lp).simplify());
}

std::optional<Expression> limit_of_call(std::string_view name, const Expression& l) {
    if (is_infinite(l)) return call_limit_at_infinity(function_id(name), sign_of_infinity(l));
    return value_or_nothing(Expression::function(std::string(name), {l}).simplify());
}

}  // namespace limits
}  // namespace zentrope
