#include "calculus/singular_values.hpp"

#include <cmath>
#include <optional>
#include <variant>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/symbol_queries.hpp"
#include "evaluation/eval_numeric.hpp"
#include "functions/registry/function_id.hpp"

namespace zentrope {
namespace {

// The number `e` is, or simplifies to.
std::optional<Number> number_value(const Expression& e) {
    if (e.is_number()) return e.as_number();
    Expression simplified = e.simplify();
    if (simplified.is_number()) return simplified.as_number();
    return std::nullopt;
}

bool is_exactly(const Expression& e, std::int64_t value) {
    std::optional<Number> n = number_value(e);
    return n && n->is_exactly(value);
}

// An integer at most 0, exact or a whole Float: the poles of gamma.
bool is_non_positive_integer(const Expression& e) {
    std::optional<Number> n = number_value(e);
    if (!n) return false;
    if (n->is_float()) return n->as_float() <= 0.0 && std::floor(n->as_float()) == n->as_float();
    std::optional<mpq_class> q = exact_value(*n);
    return q && q->get_den() == 1 && sgn(*q) <= 0;
}

// r for an exact multiple r·pi of pi (0 counting as 0·pi).
std::optional<mpq_class> multiple_of_pi(const Expression& e) {
    if (e.is_constant(MathConstant::Pi)) return mpq_class(1);
    if (e.is_number()) {
        std::optional<mpq_class> q = exact_value(e);
        if (q && sgn(*q) == 0) return mpq_class(0);
        return std::nullopt;
    }
    if (!e.is_mul() || e.operands().size() != 2) return std::nullopt;
    const Expression& a = e.operands()[0];
    const Expression& b = e.operands()[1];
    if (b.is_constant(MathConstant::Pi)) return exact_value(a);
    if (a.is_constant(MathConstant::Pi)) return exact_value(b);
    return std::nullopt;
}

bool is_integer(const mpq_class& q) { return q.get_den() == 1; }

// Poles that a call's name and exact arguments show: the functions with a
// pole at 0, at the multiples of pi or of pi/2, at the non-positive
// integers, and zeta at 1.
bool is_call_at_pole(FunctionId f, const ExprList& args) {
    const Expression& u = args.front();
    if (has(f, FunctionProperty::Logarithm)) {
        if (is_exactly(u, 0)) return true;
        // log(x, base): a base of 0 or 1 has ln(base) = -∞ or 0 below the line.
        return f == FunctionId::Log && args.size() > 1 && (is_exactly(args[1], 0) || is_exactly(args[1], 1));
    }
    switch (f) {
        case FunctionId::Coth:
        case FunctionId::Csch: return is_exactly(u, 0);
        case FunctionId::Cot:
        case FunctionId::Csc:
        case FunctionId::Tan:
        case FunctionId::Sec: {
            std::optional<mpq_class> r = multiple_of_pi(u.is_number() ? u : u.simplify());
            if (!r) return false;
            if (f == FunctionId::Cot || f == FunctionId::Csc) return is_integer(*r);
            return is_integer(*r - mpq_class(1, 2));
        }
        case FunctionId::Gamma:
        case FunctionId::Digamma: return is_non_positive_integer(u);
        case FunctionId::Polygamma: return args.size() > 1 && is_non_positive_integer(args[1]);
        case FunctionId::Zeta: return is_exactly(u, 1);
        case FunctionId::Atanh: return is_exactly(u, 1) || is_exactly(u, -1);
        default: return false;
    }
}

// A call of numbers that the real-domain evaluation finds at a pole (tan at
// the double of pi/2, csc at the double of pi).
bool evaluates_to_pole(const Expression& call) {
    const ExprList& args = call.function_args();
    for (const Expression& a : args)
        if (!a.is_number()) return false;
    EvalResult value = evaluate_call(call, args);
    const MathError* error = std::get_if<MathError>(&value);
    return error && (error->kind() == MathError::Kind::Pole || error->kind() == MathError::Kind::DivisionByZero);
}

}  // namespace

bool is_singular_node(const Expression& e) {
    switch (e.kind()) {
        case ExprKind::Number: return e.as_number().is_float() && std::isnan(e.as_number().as_float());
        case ExprKind::Constant: return e.is_constant(MathConstant::Undefined);
        case ExprKind::Pow: {
            const Expression& k = e.exponent();
            return k.is_number() && k.as_number().is_negative() && is_exactly(e.base(), 0);
        }
        case ExprKind::Function:
            if (is_call(e, FunctionId::Undefined)) return true;
            if (e.function_args().empty()) return false;
            return is_call_at_pole(e.function_id(), e.function_args()) || evaluates_to_pole(e);
        default: return false;
    }
}

bool is_infinite_node(const Expression& e) {
    if (is_signed_infinity(e)) return true;
    return e.is_number() && e.as_number().is_float() && std::isinf(e.as_number().as_float());
}

bool holds_singular_value(const Expression& e) { return any_reachable_node(e, is_singular_node); }

bool holds_infinity(const Expression& e) { return any_reachable_node(e, is_infinite_node); }

bool is_signed_infinity(const Expression& e) {
    return e.is_constant(MathConstant::Infinity) || e.is_constant(MathConstant::NegativeInfinity);
}

bool is_limit_value(const Expression& e) {
    return is_signed_infinity(e) || (!holds_infinity(e) && !holds_singular_value(e));
}

}  // namespace zentrope
