#include "core/expression/ordering.hpp"

#include <algorithm>

#include "core/expression/expression.hpp"
#include "core/expression/structural_text.hpp"
#include "core/guard/depth_guard.hpp"

namespace zentrope {
namespace {

std::weak_ordering compare_bytes(std::string_view a, std::string_view b) {
    // std::string_view compares with char_traits<char>, which compares as
    // unsigned char: exactly byte order.
    int c = a.compare(b);
    return c < 0 ? std::weak_ordering::less : c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

// The value a number sorts by.  Big integers deliberately sort as 0.
double sort_value(const Number& n) {
    switch (n.kind()) {
        case Number::Kind::Integer: return static_cast<double>(n.as_integer());
        case Number::Kind::Float: return n.as_float();
        case Number::Kind::BigInteger: return 0.0;
        case Number::Kind::Rational: {
            const BigRational& r = n.as_rational();
            if (sgn(r.denom) == 0) return 0.0;
            mpq_class q(r.numer, r.denom);
            q.canonicalize();
            return q.get_d();
        }
    }
    return 0.0;
}

std::weak_ordering compare_numbers(const Number& a, const Number& b) {
    double x = sort_value(a), y = sort_value(b);
    if (x < y) return std::weak_ordering::less;
    if (x > y) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;  // equal, or a NaN on either side
}

bool any_noncommutative(const ExprList& list) {
    return std::any_of(list.begin(), list.end(), [](const Expression& e) { return e.is_noncommutative(); });
}

std::weak_ordering compare_functions(const Expression& a, const Expression& b) {
    auto by_name = compare_bytes(a.function_name(), b.function_name());
    if (by_name != 0) return by_name;
    const ExprList& x = a.function_args();
    const ExprList& y = b.function_args();
    if (any_noncommutative(x) || any_noncommutative(y)) return std::weak_ordering::equivalent;
    check_stack_depth();
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        auto c = canonical_order(x[i], y[i]);
        if (c != 0) return c;
    }
    return x.size() <=> y.size();
}

}  // namespace

std::weak_ordering canonical_order(const Expression& a_in, const Expression& b_in) {
    const Expression* a = &a_in;
    const Expression* b = &b_in;
    // Sums against sums and products against products decide by their first
    // operands; loop instead of recursing so left-nested chains cost no stack.
    for (;;) {
        if (a->is_number()) {
            if (!b->is_number()) return std::weak_ordering::less;
            return compare_numbers(a->as_number(), b->as_number());
        }
        if (b->is_number()) return std::weak_ordering::greater;
        if (b->is_symbol()) {
            if (!a->is_symbol()) return std::weak_ordering::greater;
            return compare_bytes(a->as_symbol().text(), b->as_symbol().text());
        }
        if (a->is_symbol()) return std::weak_ordering::less;
        for (ExprKind compound : {ExprKind::Add, ExprKind::Mul}) {
            if (b->kind() == compound && a->kind() != compound) return std::weak_ordering::less;
            if (a->kind() == compound && b->kind() != compound) return std::weak_ordering::greater;
            if (a->kind() == compound) break;
        }
        if (a->is_add() || a->is_mul()) {
            const ExprList& x = a->operands();
            const ExprList& y = b->operands();
            if (x.empty() || y.empty()) return !x.empty() <=> !y.empty();
            a = &x.front();
            b = &y.front();
            continue;
        }
        if (a->is_function() && b->is_function()) return compare_functions(*a, *b);
        if (a->is_function()) return std::weak_ordering::greater;
        if (b->is_function()) return std::weak_ordering::less;
        return compare_bytes(structural_text(*a), structural_text(*b));
    }
}

void canonical_sort(ExprList& operands) {
    stable_sort_by(operands, [](const Expression& a, const Expression& b) { return canonical_order(a, b) < 0; });
}

// Iterative: any child that is noncommutative decides.
bool Expression::is_noncommutative() const {
    std::vector<const Expression*> work{this};
    while (!work.empty()) {
        const Expression* e = work.back();
        work.pop_back();
        switch (e->kind()) {
            case ExprKind::Number:
            case ExprKind::Constant:
                continue;
            case ExprKind::Symbol:
                if (!e->as_symbol().is_scalar()) return true;
                continue;
            case ExprKind::Matrix:
                return true;
            case ExprKind::Pow:
                work.push_back(&e->base());
                continue;
            default:
                // Every other variant is noncommutative when a child is; the
                // variables of calculus nodes are not children.
                detail::for_each_child(*e->node_, [&](const Expression& child) { work.push_back(&child); });
                continue;
        }
    }
    return false;
}

}  // namespace zentrope
