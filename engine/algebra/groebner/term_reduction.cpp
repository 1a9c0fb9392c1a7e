/*
 * Reads an expression's leading term under a monomial order by scanning the operands of a sum, and
 * makes one reduction step. The step picks a divisor whose leading monomial divides p's and forms
 * t = (lc_p/lc_g)·x^(m_p − m_g). It then rebuilds p − t·g as one simplified sum, so the leading
 * terms cancel. Exponent vectors are read only to test divisibility and to form the quotient
 * exponents.
 */
#include "algebra/groebner/term_reduction.hpp"

#include <cstdint>
#include <vector>

#include "core/polynomial/sparse_polynomial/monomial_expressions.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope::groebner {
namespace {

// Only a strictly greater comparison replaces best, so among equal terms the earliest wins; an
// empty sum is returned as it is.
const Expression& leading_term(MonomialOrder order, const Expression& p, std::span<const Symbol> variables) {
    if (!p.is_add() || p.operands().empty()) return p;
    const ExprList& terms = p.operands();
    const Expression* best = &terms.front();
    for (const Expression& term : terms) {
        if (compare_terms(order, term, *best, variables) > 0) best = &term;
    }
    return *best;
}

// x1^q1 * ... * xn^qn over the nonzero entries, simplified.
Expression quotient_monomial(std::span<const std::int64_t> q, std::span<const Symbol> variables) {
    ExprList factors = variable_powers(q, variables);
    // No nonzero exponents means m_g equals m_p, so the quotient monomial is just 1.
    if (factors.empty()) return Expression::integer(1);
    if (factors.size() == 1) return std::move(factors[0]);
    return simplify_multiplication(factors);
}

// p - t*g, term by term, so that equal monomials combine in one sum.
Expression subtract_multiple(const Expression& p, const Expression& t, const Expression& g) {
    const Expression minus_one = Expression::integer(-1);
    // p goes first and every negated t·term follows, so the single simplify_addition merges equal
    // monomials and the leading term cancels.
    ExprList terms{p};
    auto subtract = [&](const Expression& term) {
        terms.push_back(simplify_multiplication({minus_one, simplify_multiplication({t, term})}));
    };
    if (g.is_add()) {
        for (const Expression& term : g.operands()) subtract(term);
    } else {
        subtract(g);
    }
    return simplify_addition(terms);
}

}  // namespace

Expression leading_monomial(MonomialOrder order, const Expression& p, std::span<const Symbol> variables) {
    return monomial_part(leading_term(order, p, variables));
}

Expression leading_coefficient(MonomialOrder order, const Expression& p, std::span<const Symbol> variables) {
    return coefficient_part(leading_term(order, p, variables));
}

std::pair<Expression, bool> reduce(const Expression& p, std::span<const Expression> divisors,
                                   std::span<const Symbol> variables, MonomialOrder order) {
    // Zero is answered before any leading term is read.
    if (p.is_zero()) return {Expression::integer(0), false};
    const Expression& lead_p = leading_term(order, p, variables);
    std::vector<std::int64_t> m_p = exponent_vector(monomial_part(lead_p), variables);
    for (const Expression& g : divisors) {
        if (g.is_zero()) continue;
        const Expression& lead_g = leading_term(order, g, variables);
        std::vector<std::int64_t> m_g = exponent_vector(monomial_part(lead_g), variables);
        if (!divides(std::span<const std::int64_t>(m_g), std::span<const std::int64_t>(m_p))) continue;
        std::vector<std::int64_t> q(m_p.size());
        for (std::size_t i = 0; i < q.size(); ++i) {
            // The difference wraps in unsigned arithmetic before the cast back; for example,
            // m_p=(3,1) and m_g=(1,1) give q=(2,0).
            q[i] = static_cast<std::int64_t>(static_cast<std::uint64_t>(m_p[i]) - static_cast<std::uint64_t>(m_g[i]));
        }
        // For example, p leading 6x^3 and g leading 2x give c=3 and t=3x^2.
        Expression c = Expression::div(coefficient_part(lead_p), coefficient_part(lead_g));
        Expression t = simplify_multiplication({std::move(c), quotient_monomial(q, variables)});
        return {subtract_multiple(p, t, g), true};
    }
    return {p, false};
}

}  // namespace zentrope::groebner
