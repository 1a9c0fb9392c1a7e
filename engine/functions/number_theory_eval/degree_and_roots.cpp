// degree and roots: the structural degree of an expression in a symbol, and
// the roots call that no routine computes here.
#include "core/guard/depth_guard.hpp"
#include "functions/function_values.hpp"
#include "functions/number_theory_eval/number_theory.hpp"

namespace zentrope::functions {
namespace {

bool is_exact_integer_expression(const Expression& e) { return e.is_number() && is_exact_integer(e.as_number()); }

Expression degree_of(const Expression& e, const Symbol& v, const Expression& variable) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number: return Expression::integer(0);
        case ExprKind::Symbol:
            if (e.as_symbol() == v) return Expression::integer(1);
            return unevaluated("degree", e, variable);
        case ExprKind::Add: {
            // The largest exact-integer degree of the terms, and at least 0.
            mpz_class highest = 0;
            for (const Expression& term : e.operands()) {
                Expression d = degree_of(term, v, variable);
                if (is_exact_integer_expression(d)) highest = std::max(highest, integer_value(d.as_number()));
            }
            return Expression::number(integer_number(highest));
        }
        case ExprKind::Mul: {
            // The sum of the exact-integer degrees of the factors (others count 0).
            ExactInteger total(0);
            for (const Expression& factor : e.operands()) {
                Expression d = degree_of(factor, v, variable);
                if (is_exact_integer_expression(d)) total.add(integer_value(d.as_number()));
            }
            return Expression::number(total.to_number());
        }
        case ExprKind::Pow:
            if (e.base().is_symbol() && e.base().as_symbol() == v) return e.exponent();
            return unevaluated("degree", e, variable);
        default: return unevaluated("degree", e, variable);
    }
}

}  // namespace

Expression evaluate_degree(const Expression& e, const Symbol& v) {
    Expression variable = Expression::symbol(v);
    return degree_of(e, v, variable);
}

Expression evaluate_roots(const Expression& e, const Symbol& v) { return unevaluated("roots", e, Expression::symbol(v)); }

}  // namespace zentrope::functions
