/*
 * Reads polynomial structure in one variable straight off an expression tree, without expanding
 * it: a leading coefficient by shape, an exact leading term, a polynomial test, and whether the
 * variable occurs outside function arguments. Each recursive reader calls check_stack_depth first,
 * since recursion follows the depth of the tree.
 */
#include "core/polynomial/properties.hpp"

#include <algorithm>
#include <vector>

#include "core/expression/symbol_queries.hpp"
#include "core/guard/depth_guard.hpp"

namespace zentrope {
namespace {

bool is_integer_exponent(const Expression& e) { return e.is_number() && e.as_number().is_integer(); }

}  // namespace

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
                // Strictly greater: among equal degrees the first term wins, and terms with no
                // degree are skipped.
                if (d && *d > best_degree) {
                    best = &term;
                    best_degree = *d;
                }
            }
            // No term has a non-negative degree, so the sum leads with 0.
            return best ? leading_coefficient(*best, variable) : Expression::integer(0);
        }
        case ExprKind::Mul: {
            // Keeps the factors free of the variable, also opening one level of nested product;
            // other factors that hold the variable contribute nothing. Example: 3·y·x² gives 3·y.
            ExprList collected;
            for (const Expression& factor : e.operands()) {
                if (!contains_variable(factor, variable)) {
                    collected.push_back(factor);
                } else if (factor.is_mul()) {
                    for (const Expression& inner : factor.operands())
                        if (!contains_variable(inner, variable)) collected.push_back(inner);
                }
            }
            // Every factor holds the variable, as in x·x².
            if (collected.empty()) return Expression::integer(1);
            if (collected.size() == 1) return collected.front();
            return Expression::mul(std::move(collected));
        }
        case ExprKind::Pow: return is_symbol(e.base(), variable) ? Expression::integer(1) : e;
        default: return Expression::integer(1);
    }
}

std::optional<LeadingTerm> exact_leading_term(const Expression& e, const Symbol& variable) {
    check_stack_depth();
    switch (e.kind()) {
        case ExprKind::Number:
            // Zero has no leading term.
            if (e.is_zero()) return std::nullopt;
            return LeadingTerm{0, e};
        case ExprKind::Symbol:
            return is_symbol(e, variable) ? LeadingTerm{1, Expression::integer(1)} : LeadingTerm{0, e};
        case ExprKind::Pow: {
            // A non-integer exponent has no polynomial leading term.
            if (!is_integer_exponent(e.exponent())) return std::nullopt;
            std::optional<LeadingTerm> base = exact_leading_term(e.base(), variable);
            if (!base) return std::nullopt;
            const std::int64_t k = e.exponent().as_number().as_integer();
            // The base's coefficient is raised to the same exponent: (2x + 1)² leads with degree 2
            // and 2².
            return LeadingTerm{wrapping_degree_product(base->degree, k), Expression::pow(base->coefficient, e.exponent())};
        }
        case ExprKind::Mul: {
            // The empty product: degree 0, coefficient 1.
            LeadingTerm product{0, Expression::integer(1)};
            ExprList coefficients;
            for (const Expression& factor : e.operands()) {
                std::optional<LeadingTerm> term = exact_leading_term(factor, variable);
                if (!term) return std::nullopt;
                product.degree = wrapping_degree_sum(product.degree, term->degree);
                coefficients.push_back(std::move(term->coefficient));
            }
            // Factor degrees add and coefficients multiply: 3·(2x + 1)² gives degree 0 + 2 and
            // 3·2² = 12.
            product.coefficient = Expression::mul(std::move(coefficients)).simplify();
            return product;
        }
        case ExprKind::Add: {
            std::vector<LeadingTerm> terms;
            for (const Expression& term : e.operands()) {
                // Literal zeros have no leading term, and skipping them keeps them from failing
                // the whole sum.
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
            // Only top-degree coefficients are added. (x + 1)² − x² yields 1 and −1 at degree 2,
            // which sum to zero.
            Expression coefficient = Expression::add(std::move(top_coefficients)).simplify();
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
            // A power without the variable counts as a coefficient, whatever its exponent.
            if (!contains_symbol(e, variable)) return true;
            return is_integer_exponent(e.exponent()) && e.exponent().as_number().as_integer() >= 0 &&
                   is_polynomial_in_variable(e.base(), variable);
        // Any other node, such as a function call, qualifies only when the variable appears
        // nowhere in its subtree, arguments included.
        default: return !contains_symbol(e, variable);
    }
}

bool contains_variable(const Expression& e, const Symbol& variable) {
    return occurs_in_arithmetic(e, variable, CallArguments::Skipped);
}

}  // namespace zentrope
