#include "algebra/rational_simplify.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "algebra/multivariate_gcd/recursive_polynomial.hpp"
#include "core/polynomial/poly/dense.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/helpers/exact_numbers.hpp"

namespace zentrope {
namespace {

using multivariate::PolynomialFraction;
using multivariate::RecursivePolynomial;

struct Quotient {
    ExprList numerator;
    ExprList denominator;
};

// b^(-k) for a positive Integer k gives b^k.
std::optional<Expression> reciprocal_part(const Expression& factor) {
    if (!factor.is_pow() || !factor.exponent().is_number() || !factor.exponent().as_number().is_integer())
        return std::nullopt;
    const std::int64_t k = factor.exponent().as_number().as_integer();
    if (k >= 0 || k == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
    return simplify_power(factor.base(), Expression::integer(-k));
}

// The factors of e split by the sign of their exponent.
Quotient split(const Expression& e) {
    Quotient q;
    const ExprList single{e};
    for (const Expression& factor : e.is_mul() ? e.operands() : single) {
        if (std::optional<Expression> below = reciprocal_part(factor))
            q.denominator.push_back(std::move(*below));
        else
            q.numerator.push_back(factor);
    }
    return q;
}

std::vector<Symbol> symbols_of(const Expression& a, const Expression& b) {
    poly::SymbolSet found;
    poly::collect_symbols(a, found);
    poly::collect_symbols(b, found);
    std::vector<Symbol> symbols(found.begin(), found.end());
    std::sort(symbols.begin(), symbols.end(), [](const Symbol& s, const Symbol& t) {
        return std::pair(s.text(), s.symbol_type) < std::pair(t.text(), t.symbol_type);
    });
    return symbols;
}

Expression exact(const mpq_class& q) { return Expression::number(exact_number(q)); }

}  // namespace

Expression rational_simplify(const Expression& e) {
    Quotient q = split(e);
    if (q.denominator.empty()) return e;
    const Expression numerator = simplify_multiplication(q.numerator);
    const Expression denominator = simplify_multiplication(q.denominator);
    const std::vector<Symbol> symbols = symbols_of(numerator, denominator);
    std::optional<PolynomialFraction> n = multivariate::to_polynomial(numerator, symbols);
    std::optional<PolynomialFraction> d = multivariate::to_polynomial(denominator, symbols);
    if (!n || !d || d->numerator.is_zero() || d->numerator.is_constant()) return e;
    const RecursivePolynomial g = multivariate::gcd(n->numerator, d->numerator);
    if (g.is_constant()) return e;
    RecursivePolynomial top = *multivariate::divide_exact(n->numerator, g);
    RecursivePolynomial bottom = *multivariate::divide_exact(d->numerator, g);
    // Both parts primitive with positive leading coefficients; their signs,
    // integer contents and the coefficients' denominators make one rational
    // factor.
    mpq_class scale(d->denominator * multivariate::integer_content(top),
                    n->denominator * multivariate::integer_content(bottom));
    scale.canonicalize();
    if (top.leading_sign() * bottom.leading_sign() < 0) scale = -scale;
    top = multivariate::primitive_form(top);
    bottom = multivariate::primitive_form(bottom);
    ExprList factors{exact(scale), multivariate::to_expression(top, symbols)};
    if (!bottom.is_constant())
        factors.push_back(simplify_power(multivariate::to_expression(bottom, symbols), Expression::integer(-1)));
    return simplify_multiplication(factors).simplify();
}

}  // namespace zentrope
