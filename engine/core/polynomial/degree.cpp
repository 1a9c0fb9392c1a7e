#include "core/polynomial/degree.hpp"

#include <algorithm>
#include <vector>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/guard/depth_guard.hpp"

namespace zentrope {
namespace {

bool is_integer_exponent(const Expression& e) { return e.is_number() && e.as_number().is_integer(); }

bool is_exact_integer_expression(const Expression& e) { return e.is_number() && is_exact_integer(e.as_number()); }

// The degree of one term or factor that highest_power_in_leaves does not
// enter.
std::uint32_t leaf_degree(const Expression& e, const Symbol& variable) {
    if (e.is_pow() && is_symbol(e.base(), variable)) {
        const Expression& exponent = e.exponent();
        if (is_integer_exponent(exponent))
            return static_cast<std::uint32_t>(static_cast<std::uint64_t>(exponent.as_number().as_integer()));
        return 1;
    }
    return is_symbol(e, variable) ? 1 : 0;
}

Expression unevaluated_degree(const Expression& e, const Expression& variable) {
    return Expression::function("degree", ExprList{e, variable});
}

Expression degree_expression(const Expression& e, const Symbol& v, const Expression& variable) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number: return Expression::integer(0);
        case ExprKind::Symbol:
            if (e.as_symbol() == v) return Expression::integer(1);
            return unevaluated_degree(e, variable);
        case ExprKind::Add: {
            // The largest exact-integer degree of the terms, and at least 0.
            mpz_class highest = 0;
            for (const Expression& term : e.operands()) {
                Expression d = degree_expression(term, v, variable);
                if (is_exact_integer_expression(d)) highest = std::max(highest, integer_value(d.as_number()));
            }
            return Expression::number(integer_number(highest));
        }
        case ExprKind::Mul: {
            // The sum of the exact-integer degrees of the factors (others count 0).
            ExactInteger total(0);
            for (const Expression& factor : e.operands()) {
                Expression d = degree_expression(factor, v, variable);
                if (is_exact_integer_expression(d)) total.add(integer_value(d.as_number()));
            }
            return Expression::number(total.to_number());
        }
        case ExprKind::Pow:
            if (e.base().is_symbol() && e.base().as_symbol() == v) return e.exponent();
            return unevaluated_degree(e, variable);
        default: return unevaluated_degree(e, variable);
    }
}

}  // namespace

std::optional<std::int64_t> polynomial_degree(const Expression& e, const Symbol& variable) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number: return 0;
        case ExprKind::Symbol: return is_symbol(e, variable) ? 1 : 0;
        case ExprKind::Add: {
            std::optional<std::int64_t> highest;
            for (const Expression& term : e.operands())
                if (std::optional<std::int64_t> d = polynomial_degree(term, variable); d && (!highest || *d > *highest))
                    highest = d;
            return highest;
        }
        case ExprKind::Mul: {
            std::int64_t total = 0;
            for (const Expression& factor : e.operands()) {
                std::optional<std::int64_t> d = polynomial_degree(factor, variable);
                if (!d) return std::nullopt;
                total = wrapping_degree_sum(total, *d);
            }
            return total;
        }
        case ExprKind::Pow: {
            if (!is_integer_exponent(e.exponent())) return std::nullopt;
            std::optional<std::int64_t> d = polynomial_degree(e.base(), variable);
            if (!d) return std::nullopt;
            return wrapping_degree_product(*d, e.exponent().as_number().as_integer());
        }
        default: return std::nullopt;
    }
}

std::int64_t degree_or_zero(const Expression& e, const Symbol& variable) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Symbol: return is_symbol(e, variable) ? 1 : 0;
        case ExprKind::Add: {
            std::int64_t highest = 0;
            for (const Expression& term : e.operands()) highest = std::max(highest, degree_or_zero(term, variable));
            return highest;
        }
        case ExprKind::Mul: {
            std::int64_t total = 0;
            for (const Expression& factor : e.operands()) total = wrapping_degree_sum(total, degree_or_zero(factor, variable));
            return total;
        }
        case ExprKind::Pow:
            if (is_symbol(e.base(), variable) && is_integer_exponent(e.exponent()))
                return e.exponent().as_number().as_integer();
            return 0;
        default: return 0;
    }
}

std::uint32_t highest_power_in_leaves(const Expression& e, const Symbol& variable) {
    std::uint32_t highest = 0;
    std::vector<const Expression*> pending{&e};
    while (!pending.empty()) {
        const Expression& node = *pending.back();
        pending.pop_back();
        if (node.is_add() || node.is_mul()) {
            for (const Expression& operand : node.operands()) pending.push_back(&operand);
        } else {
            highest = std::max(highest, leaf_degree(node, variable));
        }
    }
    return highest;
}

std::optional<std::uint64_t> expanded_degree_bound(const Expression& e, const Symbol& variable) {
    check_stack_depth();
    if (!contains_symbol(e, variable)) return 0;
    switch (e.kind()) {
        case ExprKind::Symbol: return 1;
        case ExprKind::Add:
        case ExprKind::Mul: {
            std::uint64_t bound = 0;
            for (const Expression& operand : e.operands()) {
                std::optional<std::uint64_t> b = expanded_degree_bound(operand, variable);
                if (!b) return std::nullopt;
                // Saturating: a bound beyond 2^62 is refused by every caller alike.
                bound = e.is_add() ? std::max(bound, *b) : std::min(bound + *b, std::uint64_t{1} << 62);
            }
            return bound;
        }
        case ExprKind::Pow: {
            const Expression& k = e.exponent();
            if (!is_integer_exponent(k) || k.as_number().as_integer() < 0) return std::nullopt;
            std::optional<std::uint64_t> base = expanded_degree_bound(e.base(), variable);
            if (!base) return std::nullopt;
            const auto exponent = static_cast<std::uint64_t>(k.as_number().as_integer());
            if (*base != 0 && exponent > (std::uint64_t{1} << 62) / *base) return std::uint64_t{1} << 62;
            return *base * exponent;
        }
        default: return std::nullopt;
    }
}

Expression degree_expression(const Expression& e, const Symbol& variable) {
    return degree_expression(e, variable, Expression::symbol(variable));
}

}  // namespace zentrope
