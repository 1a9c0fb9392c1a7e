// One simplification step per variant: sums, products and powers go to the
// arithmetic simplifiers, calls to the function simplifier, and the
// container variants are rebuilt from their simplified children.
#include "core/expression/exact_numbers.hpp"
#include "core/guard/depth_guard.hpp"
#include "matrices/unified/matrix.hpp"
#include "simplify/arithmetic/arithmetic_steps.hpp"
#include "simplify/canonical.hpp"
#include "simplify/function_simplification.hpp"

namespace zentrope::detail {
namespace {

// Each element goes through Expression::simplify, so a child already marked Canonical comes back
// at once and a remembered result is reused; the order of the elements is kept.
ExprList simplify_all(const ExprList& list) {
    ExprList out;
    out.reserve(list.size());
    for (const Expression& e : list) out.push_back(e.simplify());
    return out;
}

// An exact number takes its one form: a BigInteger that fits 64 bits is the
// Integer, a Rational is reduced and a whole one is the integer.
Expression simplify_number(const Expression& e) {
    const Number& n = e.as_number();
    // A number already in its one form is returned as the same node, so settle finds it stable by
    // kind and marks it without another step.
    if (is_canonical_number(n)) return e;
    if (n.is_big_integer()) return Expression::number(integer_number(n.as_big_integer()));
    // Any other exact number is reduced here: a Rational 4/2 becomes the Integer 2, and 6/4
    // becomes 3/2.
    return Expression::number(exact_number(*rational_value(n)));
}

Expression simplify_piecewise(const PiecewiseData& data) {
    PiecewiseData out;
    out.pieces.reserve(data.pieces.size());
    // Every piece is kept in its order, condition and value each simplified, even when a condition
    // simplifies to a constant.
    for (const auto& [condition, value] : data.pieces) out.pieces.emplace_back(condition.simplify(), value.simplify());
    // A missing default value stays missing rather than becoming an expression.
    if (data.default_value) out.default_value = data.default_value->simplify();
    return Expression::piecewise(std::move(out));
}

// The variable, order and direction stay; every expression field is
// simplified.
Expression simplify_calculus(const CalculusData& data) {
    return std::visit(
        [](const auto& c) -> Expression {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, CalculusData::Derivative>) {
                return Expression::calculus({C{c.expression.simplify(), c.variable, c.order}});
            } else if constexpr (std::is_same_v<C, CalculusData::Integral>) {
                std::optional<std::pair<Expression, Expression>> bounds;
                // An integral without bounds keeps none; with bounds, both are simplified.
                if (c.bounds) bounds.emplace(c.bounds->first.simplify(), c.bounds->second.simplify());
                return Expression::calculus({C{c.integrand.simplify(), c.variable, std::move(bounds)}});
            } else if constexpr (std::is_same_v<C, CalculusData::Limit>) {
                return Expression::calculus({C{c.expression.simplify(), c.variable, c.point.simplify(), c.direction}});
            } else {
                return Expression::calculus({C{c.expression.simplify(), c.variable, c.start.simplify(), c.end.simplify()}});
            }
        },
        data.value);
}

}  // namespace

Expression simplify_step(const Expression& e) {
    // Children are simplified through Expression::simplify, which can call back into this step, so
    // deep trees recurse here and the depth is checked first.
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number: return simplify_number(e);
        case ExprKind::Symbol:
        case ExprKind::Constant:
            // Symbols and constants come back unchanged, which is what stable_by_kind relies on.
            return e;
        case ExprKind::Add: return sum_step(e.operands());
        case ExprKind::Mul: return product_step(e.operands());
        case ExprKind::Pow: return power_step(e.base(), e.exponent());
        case ExprKind::Function: return simplify_function(e.function_id(), e.function_name(), e.function_args());
        case ExprKind::Set: return Expression::make_set(simplify_all(e.operands()));
        case ExprKind::Complex: return simplify_complex(e);
        // The matrix entries are not simplified here; only its special form is detected.
        case ExprKind::Matrix: return Expression::matrix(Matrix::detect_special_form(e.as_matrix()));
        case ExprKind::Relation: {
            const RelationData& r = e.as_relation();
            return Expression::relation(r.left.simplify(), r.right.simplify(), r.relation_type);
        }
        case ExprKind::Piecewise: return simplify_piecewise(e.as_piecewise());
        case ExprKind::Interval: {
            const IntervalData& i = e.as_interval();
            return Expression::interval(i.start.simplify(), i.end.simplify(), i.start_inclusive, i.end_inclusive);
        }
        case ExprKind::Calculus: return simplify_calculus(e.as_calculus());
        case ExprKind::MethodCall: {
            const MethodCallData& m = e.as_method_call();
            // The object and arguments are simplified first, so the chain is resolved on
            // simplified parts.
            return simplify_method_call(
                Expression::method_call(m.object.simplify(), m.method_name, simplify_all(m.args)));
        }
    }
    // Reached only by a kind that none of the cases above names; the node is returned as it is.
    return e;
}

}  // namespace zentrope::detail
