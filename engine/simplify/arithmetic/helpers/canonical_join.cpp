/*
 * Helpers that let the sum and product simplifiers join canonical operands without the full step.
 * They test which operands can be reordered, fetch the canonical value the full step would read,
 * insert a new operand where a stable sort would place it, and rebuild a list with its folded
 * number in front.
 */
#include "simplify/arithmetic/helpers/canonical_join.hpp"

#include <algorithm>

#include "core/expression/ordering.hpp"
#include "core/guard/stop_request.hpp"
#include "simplify/canonical.hpp"

namespace zentrope {

bool is_settled_operand(const Expression& e) {
    return detail::is_known_canonical(e) && !e.has_flag(Expression::ContainsNaN) && !e.is_noncommutative();
}

// The returned pointer points into `storage` when simplification was needed, so it is valid only
// while `storage` is unchanged.
const Expression* settled_value(const Expression& operand, ExprKind list_kind, std::optional<Expression>& storage) {
    if (detail::is_known_canonical(operand)) return &operand;
    if (operand.kind() == list_kind) return nullptr;
    storage = operand.simplify();
    return detail::is_known_canonical(*storage) ? &*storage : nullptr;
}


ExprList inserted_in_order(const ExprList& sorted, Expression entry, bool entry_first) {
    poll_stop_request(1 + sorted.size() / 1024);
    auto before = [](const Expression& a, const Expression& b) { return canonical_order(a, b) < 0; };
    // lower_bound places the entry before equal-ranked operands and upper_bound after them.
    auto position = entry_first ? std::lower_bound(sorted.begin(), sorted.end(), entry, before)
                                : std::upper_bound(sorted.begin(), sorted.end(), entry, before);
    ExprList result;
    result.reserve(sorted.size() + 1);
    result.insert(result.end(), sorted.begin(), position);
    result.push_back(std::move(entry));
    result.insert(result.end(), position, sorted.end());
    return result;
}

Expression with_folded_number(ExprKind kind, const ExprList& operands, std::optional<Expression> folded) {
    // `operands` must be non-empty; a leading number is replaced by `folded` or dropped, so [2, x]
    // with nothing folded gives x.
    const bool has_number = operands.front().is_number();
    ExprList result;
    result.reserve(operands.size() + 1);
    if (folded) result.push_back(std::move(*folded));
    result.insert(result.end(), operands.begin() + (has_number ? 1 : 0), operands.end());
    if (result.size() == 1) return std::move(result.front());
    return canonical_list(kind, std::move(result));
}

Expression canonical_list(ExprKind kind, ExprList operands) {
    Expression list = kind == ExprKind::Add ? Expression::make_add(std::move(operands))
                                            : Expression::make_mul(std::move(operands));
    // The flag is set without checking, so callers must pass operands already in canonical form.
    return std::move(list).with_flag(Expression::Canonical);
}

}  // namespace zentrope
