#include "core/polynomial/properties.hpp"

#include <algorithm>
#include <vector>

#include "core/expression/symbol_queries.hpp"
#include "core/guard/depth_guard.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

// Degrees add and multiply in 64-bit two's complement, wrapping around
// (defined through unsigned arithmetic).
std::int64_t wrapping_add(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t wrapping_mul(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

bool is_integer_exponent(const Expression& e) { return e.is_number() && e.as_number().is_integer(); }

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
                total = wrapping_add(total, *d);
            }
            return total;
        }
        case ExprKind::Pow: {
            if (!is_integer_exponent(e.exponent())) return std::nullopt;
            std::optional<std::int64_t> d = polynomial_degree(e.base(), variable);
            if (!d) return std::nullopt;
            return wrapping_mul(*d, e.exponent().as_number().as_integer());
        }
        default: return std::nullopt;
    }
}

Expression leading_coefficient(const Expression& e, const Symbol& variable) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number: return e;
        case ExprKind::Symbol: return is_symbol(e, variable) ? Expression::integer(1) : e;
        case ExprKind::Add: {
            // Negative degrees never win: the running best starts at -1.
            const Expression* best = nullptr;
            std::int64_t best_degree = -1;
            for (const Expression& term : e.operands()) {
                std::optional<std::int64_t> d = polynomial_degree(term, variable);
                if (d && *d > best_degree) {
                    best = &term;
                    best_degree = *d;
                }
            }
            return best ? leading_coefficient(*best, variable) : Expression::integer(0);
        }
        case ExprKind::Mul: {
            ExprList collected;
            for (const Expression& factor : e.operands()) {
                if (!contains_variable(factor, variable)) {
                    collected.push_back(factor);
                } else if (factor.is_mul()) {
                    for (const Expression& inner : factor.operands())
                        if (!contains_variable(inner, variable)) collected.push_back(inner);
                }
            }
            if (collected.empty()) return Expression::integer(1);
            if (collected.size() == 1) return collected.front();
            return simplify_multiplication(collected);
        }
        case ExprKind::Pow: return is_symbol(e.base(), variable) ? Expression::integer(1) : e;
        default: return Expression::integer(1);
    }
}

std::optional<LeadingTerm> exact_leading_term(const Expression& e, const Symbol& variable) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number:
            if (e.is_zero()) return std::nullopt;
            return LeadingTerm{0, e};
        case ExprKind::Symbol:
            return is_symbol(e, variable) ? LeadingTerm{1, Expression::integer(1)} : LeadingTerm{0, e};
        case ExprKind::Pow: {
            if (!is_integer_exponent(e.exponent())) return std::nullopt;
            std::optional<LeadingTerm> base = exact_leading_term(e.base(), variable);
            if (!base) return std::nullopt;
            const std::int64_t k = e.exponent().as_number().as_integer();
            return LeadingTerm{wrapping_mul(base->degree, k), simplify_power(base->coefficient, e.exponent())};
        }
        case ExprKind::Mul: {
            LeadingTerm product{0, Expression::integer(1)};
            ExprList coefficients;
            for (const Expression& factor : e.operands()) {
                std::optional<LeadingTerm> term = exact_leading_term(factor, variable);
                if (!term) return std::nullopt;
                product.degree = wrapping_add(product.degree, term->degree);
                coefficients.push_back(std::move(term->coefficient));
            }
            product.coefficient = simplify_multiplication(coefficients).simplify();
            return product;
        }
        case ExprKind::Add: {
            std::vector<LeadingTerm> terms;
            for (const Expression& term : e.operands()) {
                if (term.is_literal_zero()) continue;
                std::optional<LeadingTerm> leading = exact_leading_term(term, variable);
                if (!leading) return std::nullopt;
                terms.push_back(std::move(*leading));
            }
            if (terms.empty()) return std::nullopt;
            std::int64_t top = terms.front().degree;
            for (const LeadingTerm& t : terms) top = std::max(top, t.degree);
            ExprList top_coefficients;
            for (LeadingTerm& t : terms)
                if (t.degree == top) top_coefficients.push_back(std::move(t.coefficient));
            Expression coefficient = simplify_addition(top_coefficients).simplify();
            if (coefficient.is_zero()) return std::nullopt;
            return LeadingTerm{top, std::move(coefficient)};
        }
        default: return std::nullopt;
    }
}

bool is_polynomial_in_variable(const Expression& e, const Symbol& variable) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number:
        case ExprKind::Symbol: return true;
        case ExprKind::Add:
        case ExprKind::Mul:
            for (const Expression& operand : e.operands())
                if (!is_polynomial_in_variable(operand, variable)) return false;
            return true;
        case ExprKind::Pow:
            if (!contains_symbol(e, variable)) return true;
            return is_integer_exponent(e.exponent()) && e.exponent().as_number().as_integer() >= 0 &&
                   is_polynomial_in_variable(e.base(), variable);
        default: return !contains_symbol(e, variable);
    }
}

bool contains_variable(const Expression& e, const Symbol& variable) {
    return occurs_in_arithmetic(e, variable, CallArguments::Skipped);
}

}  // namespace zentrope
