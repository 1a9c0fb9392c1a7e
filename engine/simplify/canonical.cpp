#include "simplify/canonical.hpp"

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/guard/depth_guard.hpp"
#include "simplify/arithmetic/helpers/exact_numbers.hpp"

namespace zentrope {
namespace detail {
namespace {

thread_local bool canonical_shortcut = true;

// Variants whose simplification gives them back whatever they hold.
bool stable_by_kind(const Expression& e) {
    switch (e.kind()) {
        case ExprKind::Symbol:
        case ExprKind::Constant:
            return true;
        case ExprKind::Number: {
            const Number& n = e.as_number();
            return !(n.is_big_integer() && as_int64(n.as_big_integer()));
        }
        case ExprKind::Function:
            return e.function_args().empty();
        default:
            return false;
    }
}

bool same_number(const Number& a, const Number& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Number::Kind::Integer: return a.as_integer() == b.as_integer();
        case Number::Kind::Float:
            return std::bit_cast<std::uint64_t>(a.as_float()) == std::bit_cast<std::uint64_t>(b.as_float());
        case Number::Kind::BigInteger: return a.as_big_integer() == b.as_big_integer();
        case Number::Kind::Rational:
            return a.as_rational().numer == b.as_rational().numer && a.as_rational().denom == b.as_rational().denom;
    }
    return false;
}

using Pairs = std::vector<std::pair<const Expression*, const Expression*>>;

bool pair_lists(Pairs& work, const ExprList& x, const ExprList& y) {
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) work.emplace_back(&x[i], &y[i]);
    return true;
}

// Compares what two nodes of one kind hold besides their children, and
// queues the pairs of children.
bool compare_node(Pairs& work, const Expression& x, const Expression& y) {
    switch (x.kind()) {
        case ExprKind::Number: return same_number(x.as_number(), y.as_number());
        case ExprKind::Symbol: return x.as_symbol() == y.as_symbol();
        case ExprKind::Constant: return x.as_constant() == y.as_constant();
        case ExprKind::Add:
        case ExprKind::Mul:
        case ExprKind::Set:
            return pair_lists(work, x.operands(), y.operands());
        case ExprKind::Pow:
            work.emplace_back(&x.base(), &y.base());
            work.emplace_back(&x.exponent(), &y.exponent());
            return true;
        case ExprKind::Function:
            return x.function_name() == y.function_name() && pair_lists(work, x.function_args(), y.function_args());
        case ExprKind::Complex:
            work.emplace_back(&x.as_complex().real, &y.as_complex().real);
            work.emplace_back(&x.as_complex().imag, &y.as_complex().imag);
            return true;
        case ExprKind::Relation:
            work.emplace_back(&x.as_relation().left, &y.as_relation().left);
            work.emplace_back(&x.as_relation().right, &y.as_relation().right);
            return x.as_relation().relation_type == y.as_relation().relation_type;
        case ExprKind::Interval: {
            const IntervalData& a = x.as_interval();
            const IntervalData& b = y.as_interval();
            work.emplace_back(&a.start, &b.start);
            work.emplace_back(&a.end, &b.end);
            return a.start_inclusive == b.start_inclusive && a.end_inclusive == b.end_inclusive;
        }
        case ExprKind::Piecewise: {
            const PiecewiseData& a = x.as_piecewise();
            const PiecewiseData& b = y.as_piecewise();
            if (a.pieces.size() != b.pieces.size() || a.default_value.has_value() != b.default_value.has_value())
                return false;
            for (std::size_t i = 0; i < a.pieces.size(); ++i) {
                work.emplace_back(&a.pieces[i].first, &b.pieces[i].first);
                work.emplace_back(&a.pieces[i].second, &b.pieces[i].second);
            }
            if (a.default_value) work.emplace_back(&*a.default_value, &*b.default_value);
            return true;
        }
        case ExprKind::MethodCall: {
            const MethodCallData& a = x.as_method_call();
            const MethodCallData& b = y.as_method_call();
            work.emplace_back(&a.object, &b.object);
            return a.method_name == b.method_name && pair_lists(work, a.args, b.args);
        }
        case ExprKind::Matrix:
        case ExprKind::Calculus:
            // Rare in sums and products: structural equality, and never the
            // same when a NaN hides inside (it cannot be told apart there).
            return !x.has_flag(Expression::ContainsNaN) && x == y;
    }
    return false;
}

}  // namespace

bool identical(const Expression& a, const Expression& b) {
    Pairs work{{&a, &b}};
    while (!work.empty()) {
        auto [x, y] = work.back();
        work.pop_back();
        if (x->identity() == y->identity()) continue;
        if (x->kind() != y->kind() || !compare_node(work, *x, *y)) return false;
    }
    return true;
}

Expression settle(Expression result) {
    if (!canonical_shortcut || result.has_flag(Expression::Canonical)) return result;
    if (stable_by_kind(result) || identical(simplify_step(result), result))
        return std::move(result).with_flag(Expression::Canonical);
    return result;
}

bool canonical_marks_enabled() { return canonical_shortcut; }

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
    check_stack_depth();
    Expression result = detail::settle(detail::simplify_step(*this));
    remember_simplification(result);
    return result;
}

}  // namespace zentrope
