/*
 * Cancels the common polynomial factor of a quotient expression. split sorts the factors of e by
 * exponent sign, sending b^(−k) to the denominator as b^k; each side is multiplied back together,
 * expanded into sparse polynomials over the sorted symbols of both, and cleared of rational
 * coefficients. The integer gcd of the two numerators is divided out, and the denominators,
 * integer contents and signs are gathered into one rational factor before the two primitive parts.
 * Whenever a step cannot proceed, e is returned unchanged.
 */
#include "algebra/rational_simplify.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/notation.hpp"
#include "core/polynomial/poly/dense.hpp"
#include "core/polynomial/sparse_polynomial/division.hpp"
#include "core/polynomial/sparse_polynomial/expanded_conversion.hpp"
#include "core/polynomial/sparse_polynomial/integer_gcd.hpp"
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

struct Quotient {
    ExprList numerator;
    ExprList denominator;
};

// b^(-k) for a positive Integer k gives b^k.
std::optional<Expression> reciprocal_part(const Expression& factor) {
    if (!factor.is_pow() || !factor.exponent().is_number() || !factor.exponent().as_number().is_integer())
        return std::nullopt;
    const std::int64_t k = factor.exponent().as_number().as_integer();
    // The most negative int64 is refused because negating it would overflow.
    if (k >= 0 || k == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
    return simplify_power(factor.base(), Expression::integer(-k));
}

// The factors of e split by the sign of their exponent.
Quotient split(const Expression& e) {
    Quotient q;
    const ExprList single{e};
    // A non-product is treated as a product of one factor.
    for (const Expression& factor : e.is_mul() ? e.operands() : single) {
        if (std::optional<Expression> below = reciprocal_part(factor))
            q.denominator.push_back(std::move(*below));
        else
            q.numerator.push_back(factor);
    }
    return q;
}

using notation::fraction;

}  // namespace

Expression rational_simplify(const Expression& e) {
    Quotient q = split(e);
    // No factor with a negative integer exponent means e is not a quotient.
    if (q.denominator.empty()) return e;
    const Expression numerator = simplify_multiplication(q.numerator);
    const Expression denominator = simplify_multiplication(q.denominator);
    const std::vector<Symbol> symbols = sorted_symbols_of(numerator, denominator);
    std::optional<SparsePolynomial> pn = expanded_polynomial(numerator, symbols);
    std::optional<SparsePolynomial> pd = expanded_polynomial(denominator, symbols);
    // A denominator without a symbol has nothing to cancel.
    if (!pn || !pd || is_constant(*pd)) return e;
    const PolynomialFraction n = over_common_denominator(*pn), d = over_common_denominator(*pd);
    const SparsePolynomial g = integer_gcd(n.numerator, d.numerator);
    if (is_constant(g)) return e;
    SparsePolynomial top = *divide_exact(n.numerator, g);
    SparsePolynomial bottom = *divide_exact(d.numerator, g);
    // Both parts primitive with positive leading coefficients; their signs,
    // integer contents and the coefficients' denominators make one rational
    // factor.
    mpq_class scale(d.denominator * integer_content(top), n.denominator * integer_content(bottom));
    scale.canonicalize();
    // primitive_form makes both leading coefficients positive, so opposite leading signs move into
    // the scale.
    if (leading_sign(top) * leading_sign(bottom) < 0) scale = -scale;
    top = primitive_form(top);
    bottom = primitive_form(bottom);
    ExprList factors{fraction(scale), canonical_expression(top, symbols)};
    // A constant bottom is already counted in the scale, so no reciprocal factor is added.
    if (!is_constant(bottom))
        factors.push_back(simplify_power(canonical_expression(bottom, symbols), Expression::integer(-1)));
    return simplify_multiplication(factors).simplify();
}

}  // namespace zentrope
