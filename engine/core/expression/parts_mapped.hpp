#pragma once
// The one rebuild of a node from new children: a walk that maps the parts
// of sums, products, powers and calls and puts the node together again
// writes only its own rule for the parts.

#include <utility>

#include "core/expression/expression.hpp"
#include "core/expression/notation.hpp"

namespace zentrope {

// `e` with each operand, base, exponent and call argument replaced by
// part(child): sums, products and powers rebuilt through their canonical
// constructors, calls as raw nodes (not evaluated); other nodes unchanged.
template <typename Part>
Expression with_parts_mapped(const Expression& e, Part&& part) {
    switch (e.kind()) {
        case ExprKind::Add:
        case ExprKind::Mul: {
            ExprList operands;
            operands.reserve(e.operands().size());
            for (const Expression& operand : e.operands()) operands.push_back(part(operand));
            return e.is_add() ? Expression::add(std::move(operands)) : Expression::mul(std::move(operands));
        }
        case ExprKind::Pow: return notation::power(part(e.base()), part(e.exponent()));
        case ExprKind::Function: {
            ExprList args;
            args.reserve(e.function_args().size());
            for (const Expression& arg : e.function_args()) args.push_back(part(arg));
            return Expression::function(e.function_name(), std::move(args));
        }
        default: return e;
    }
}

}  // namespace zentrope
