#include "simplify/canonical.hpp"

#include <utility>

#include "core/expression/exact_numbers.hpp"
#include "core/guard/depth_guard.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/arithmetic_steps.hpp"

namespace zentrope {
namespace detail {
namespace {

// Initial-exec: read with one instruction, also from the dynamically loaded
// module (a byte of static TLS).
[[gnu::tls_model("initial-exec")]] constinit thread_local bool canonical_shortcut = true;

}  // namespace

bool stable_by_kind(const Expression& e) {
    switch (e.kind()) {
        case ExprKind::Symbol:
        case ExprKind::Constant:
            return true;
        case ExprKind::Number: return is_canonical_number(e.as_number());
        case ExprKind::Function:
            return e.function_args().empty();
        default:
            return false;
    }
}

Expression settle(Expression result) {
    if (!canonical_shortcut || result.has_flag(Expression::Canonical)) return result;
    if (stable_by_kind(result) || (result.is_add() && sum_is_settled(result)) ||
        (result.is_mul() && product_is_settled(result)) || identical(simplify_step(result), result))
        return std::move(result).with_flag(Expression::Canonical);
    return result;
}

Expression kept_node(Expression node) {
    if (!canonical_shortcut) return node;
    bool parts_canonical = true;
    for_each_child(node, [&](const Expression& part) { parts_canonical &= is_known_canonical(part); });
    return parts_canonical ? std::move(node).with_flag(Expression::Canonical) : node;
}

bool canonical_marks_enabled() { return canonical_shortcut; }

Expression flat_grouped_term(const Expression& nested) {
    const ExprList& others = nested.operands()[1].operands();
    ExprList factors;
    factors.reserve(others.size() + 1);
    factors.push_back(nested.operands()[0]);
    factors.insert(factors.end(), others.begin(), others.end());
    return Expression::make_mul(std::move(factors)).with_flag(Expression::Canonical);
}

FullSimplificationScope::FullSimplificationScope() : previous_(canonical_shortcut) { canonical_shortcut = false; }
FullSimplificationScope::~FullSimplificationScope() { canonical_shortcut = previous_; }

}  // namespace detail

Expression Expression::simplify() const {
    if (!detail::canonical_shortcut) {
        check_stack_depth();
        return detail::settle(detail::simplify_step(*this));
    }
    if (has_flag(Canonical)) return *this;
    if (auto memo = remembered_simplification()) return std::move(*memo);
    if (has_flag(GroupsAsItself)) {
        // The nested term c·(f1·f2·…) of a sum simplifies to the canonical
        // c·f1·f2·…: the mark is set only where that product is known
        // canonical (the sum simplifier sets it beside a remembered canonical
        // simplification, expansion on terms it builds canonical); built
        // here, when first asked for, rather than by whoever built the term.
        Expression flat = detail::flat_grouped_term(*this);
        remember_simplification(flat);
        return flat;
    }
    check_stack_depth();
    Expression result = detail::settle(detail::simplify_step(*this));
    remember_simplification(result);
    return result;
}

// With simplify() above, the seam that the core declares (expression_fwd.hpp);
// Expression::div, a product with a reciprocal power, is built from these.
Expression Expression::add(ExprList terms) { return simplify_addition(terms); }
Expression Expression::mul(ExprList factors) { return simplify_multiplication(factors); }
Expression Expression::pow(Expression base, Expression exponent) { return simplify_power(base, exponent); }

}  // namespace zentrope
