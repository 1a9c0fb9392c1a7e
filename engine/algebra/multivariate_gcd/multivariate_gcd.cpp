// The multivariate gcd: the front over the exact gcd.
#include "algebra/multivariate_gcd/multivariate_gcd.hpp"

#include <algorithm>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/notation.hpp"
#include "core/polynomial/poly/dense.hpp"
#include "core/polynomial/properties.hpp"
#include "core/polynomial/sparse_polynomial/expanded_conversion.hpp"
#include "core/polynomial/sparse_polynomial/integer_gcd.hpp"
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

using namespace multivariate;

bool contains_any(const Expression& e, std::span<const Symbol> variables) {
    return std::any_of(variables.begin(), variables.end(), [&](const Symbol& v) { return contains_variable(e, v); });
}

// The order the exact gcd writes in: the listed variables that occur, in
// order, then every other symbol of a and b by name.
std::vector<Symbol> writing_order(const Expression& a, const Expression& b, std::span<const Symbol> variables) {
    poly::SymbolSet found;
    poly::collect_symbols(a, found);
    poly::collect_symbols(b, found);
    std::vector<Symbol> order;
    for (const Symbol& v : variables)
        if (found.erase(v) > 0) order.push_back(v);
    std::vector<Symbol> others = sorted_symbols(found);
    order.insert(order.end(), others.begin(), others.end());
    return order;
}

// The gcd over the integers of a and b read in `order`, and whether both
// had integer coefficients; nothing when either is no polynomial.
struct IntegerGcd {
    SparsePolynomial gcd;
    bool over_integers;
};
std::optional<IntegerGcd> gcd_of_polynomials(const Expression& a, const Expression& b, std::span<const Symbol> order) {
    std::optional<SparsePolynomial> pa = expanded_polynomial(a, order), pb = expanded_polynomial(b, order);
    if (!pa || !pb) return std::nullopt;
    PolynomialFraction fa = over_common_denominator(*pa), fb = over_common_denominator(*pb);
    return IntegerGcd{integer_gcd(fa.numerator, fb.numerator), fa.denominator == 1 && fb.denominator == 1};
}

// The answers that need no computation and stand as they are.
std::optional<Expression> immediate_gcd(const Expression& a, const Expression& b) {
    if (is_exactly_zero(a)) return b;
    if (is_exactly_zero(b)) return a;
    if (a == b) return a;
    if (a.is_one() || b.is_one()) return Expression::integer(1);
    return std::nullopt;
}

// The exact gcd as the front writes it.  Over the rationals, where a gcd is
// fixed only up to a constant, its primitive part.  Over the integers the
// expanded gcd, except with listed variables where the common content c of
// the operands' integer leaves divides it and leaves a quotient P of leaf
// content 1: then c in front of P, the product left undistributed
// (2·(x + 1) for 2·x + 2 and 4·x + 4).
Expression written_gcd(const IntegerGcd& found, std::span<const Symbol> order, const Expression& a,
                       const Expression& b, bool variables_listed) {
    if (!found.over_integers) return canonical_expression(primitive_form(found.gcd), order);
    const mpz_class c = variables_listed ? extract_common_content(a, b).content : mpz_class(1);
    if (c != 1 && mpz_divisible_p(integer_content(found.gcd).get_mpz_t(), c.get_mpz_t())) {
        Expression rest = canonical_expression(divided_by_integer(found.gcd, c), order);
        if (content(rest) == 1) return Expression::mul({notation::integer(c), std::move(rest)}).simplify();
    }
    return canonical_expression(found.gcd, order);
}

}  // namespace

namespace multivariate {

std::optional<Expression> trivial_gcd(const Expression& a, const Expression& b, std::span<const Symbol> variables) {
    if (is_exactly_zero(a)) return b;
    if (is_exactly_zero(b)) return a;
    if (a == b) return a;
    if (a.is_one() || b.is_one()) return Expression::integer(1);
    if (contains_any(a, variables) || contains_any(b, variables)) return std::nullopt;
    return univariate_gcd(a, b);
}

}  // namespace multivariate

Expression multivariate_gcd(const Expression& p1, const Expression& p2, std::span<const Symbol> variables) {
    if (std::optional<Expression> g = immediate_gcd(p1, p2)) return *g;
    // Operands in the listed variables alone are read in the list's order
    // without looking for other symbols first: a listed variable that does
    // not occur only adds exponents 0, which change neither the gcd, its
    // sign (the lex order of the others stays) nor how it is written.
    if (!variables.empty())
        if (std::optional<IntegerGcd> exact = gcd_of_polynomials(p1, p2, variables))
            return written_gcd(*exact, variables, p1, p2, true);
    const std::vector<Symbol> order = writing_order(p1, p2, variables);
    std::optional<IntegerGcd> exact = gcd_of_polynomials(p1, p2, order);
    // Where nothing decides (operands that are no polynomials), the gcd
    // stays the unevaluated call rather than claiming 1.
    if (!exact) return trivial_gcd(p1, p2, variables).value_or(Expression::function("gcd", {p1, p2}));
    return written_gcd(*exact, order, p1, p2, !variables.empty());
}

}  // namespace zentrope
