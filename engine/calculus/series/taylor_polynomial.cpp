/*
 * Assembles Taylor polynomials from the values of the derivatives at the point. TaylorTerms takes
 * the terms one order at a time and carries k! forward between calls to add. It leaves all
 * simplification to the single simplify in polynomial(). polynomial_about_zero takes exact
 * rational derivatives at 0 instead. It divides each by k! in lowest terms and writes the sum
 * directly in canonical form, sorting the terms the way the canonical order of a sum reads them.
 */
#include "calculus/series/taylor_polynomial.hpp"

#include <algorithm>
#include <utility>

#include "core/expression/notation.hpp"
#include "core/expression/ordering.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {

using notation::integer;

// About 0 the base is x itself, so no x + 0 appears. Otherwise it is x + (−1)·a.
TaylorTerms::TaylorTerms(const Symbol& x, const Expression& a)
    : base_(a.is_zero() ? Expression::symbol(x)
                        : simplify_addition({Expression::symbol(x), simplify_multiplication({integer(-1), a})})) {}

void TaylorTerms::add(Expression derivative) {
    // add must be called for k = 0, 1, 2, … in turn; order_ counts the calls and gives each term
    // its k.
    const std::uint64_t k = order_++;
    if (k == 0) {
        terms_.push_back(std::move(derivative));
        return;
    }
    // After the call for order k, factorial_ holds k!. k = 1 leaves it at 1, and k = 3 brings it
    // from 2 to 6.
    factorial_ *= static_cast<unsigned long>(k);
    Expression reciprocal = simplify_power(integer(factorial_), integer(-1));
    terms_.push_back(simplify_multiplication(
        {std::move(derivative), simplify_power(base_, integer(static_cast<std::int64_t>(k))), std::move(reciprocal)}));
}

// The terms were built without a final simplify; one simplify over the whole sum orders and
// combines them.
Expression TaylorTerms::polynomial() const { return simplify_addition(terms_).simplify(); }

namespace {

// A term c·x^k of the polynomial about 0 and what the canonical order of a
// sum reads of it: its kind (a number, x, a power of x, a product c·x^k, in
// that order), then for products the sort value of c, then the power.
struct ZeroTerm {
    // The rank order is the order the canonical sum puts them in: a number, then x, then x^k, then
    // c·x^k.
    enum Rank { Number, Variable, Power, Product };
    Rank rank;
    Expression node;
    Expression power;
    // Read only for products, where it orders terms by the sort value of c.
    double coefficient_key = 0;
};

bool canonically_before(const ZeroTerm& a, const ZeroTerm& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    // For example, −x^2/2 (key −0.5) sorts before 3·x (key 3). Equal keys fall through to the
    // power.
    if (a.rank == ZeroTerm::Product && a.coefficient_key != b.coefficient_key)
        return a.coefficient_key < b.coefficient_key;
    return canonical_order(a.power, b.power) < 0;
}

}  // namespace

Expression polynomial_about_zero(const std::vector<mpq_class>& derivatives, const Symbol& x) {
    const Expression variable = Expression::symbol(x);
    std::vector<ZeroTerm> terms;
    mpz_class factorial = 1;
    for (std::size_t k = 0; k < derivatives.size(); ++k) {
        // The factorial is brought to k! before it is used; k = 0 and k = 1 both leave it at 1.
        if (k > 1) factorial *= static_cast<unsigned long>(k);
        const mpq_class& d = derivatives[k];
        // A zero derivative contributes no term, so the term list may skip orders.
        if (sgn(d) == 0) continue;
        // c = d/k! in lowest terms: d is, so one gcd with k! does.
        mpz_class numerator = d.get_num();
        mpz_class denominator = d.get_den();
        // d is already in lowest terms, so only k! can share a factor with its numerator. For d =
        // 3/2 at k = 3: numerator 3, denominator 2·6 = 12, gcd(3, 6) = 3, giving 1/4.
        if (k > 1) {
            denominator *= factorial;
            mpz_class common;
            mpz_gcd(common.get_mpz_t(), numerator.get_mpz_t(), factorial.get_mpz_t());
            if (common != 1) {
                mpz_divexact(numerator.get_mpz_t(), numerator.get_mpz_t(), common.get_mpz_t());
                mpz_divexact(denominator.get_mpz_t(), denominator.get_mpz_t(), common.get_mpz_t());
            }
        }
        // This is tested before the numerator and denominator are moved into the coefficient
        // below.
        const bool is_one = numerator == 1 && denominator == 1;
        Expression coefficient = Expression::number(
            denominator == 1 ? integer_number(numerator)
                             : Number::from_big_rational(BigRational{std::move(numerator), std::move(denominator)}));
        if (k == 0) {
            terms.push_back({ZeroTerm::Number, coefficient, coefficient});
            continue;
        }
        // Built directly and flagged Canonical, so the simplifier is not run again on x^k.
        Expression power = k == 1 ? variable
                                  : Expression::make_pow(variable, integer(static_cast<std::int64_t>(k)))
                                        .with_flag(Expression::Canonical);
        // A coefficient of 1 leaves the bare power, so the term sorts as x or as a power rather
        // than as a product.
        if (is_one) {
            terms.push_back({k == 1 ? ZeroTerm::Variable : ZeroTerm::Power, power, power});
            continue;
        }
        const double key = sort_value(coefficient.as_number());
        Expression product = Expression::make_mul(notation::pair_of(std::move(coefficient), power))
                                 .with_flag(Expression::Canonical);
        terms.push_back({ZeroTerm::Product, std::move(product), std::move(power), key});
    }
    // All derivatives were zero, or none were given: the polynomial is the Integer 0.
    if (terms.empty()) return integer(0);
    // A single term is returned alone, not wrapped in a one-term sum.
    if (terms.size() == 1) return std::move(terms.front().node);
    // The sort is stable, so terms that compare equal keep their order of increasing k.
    std::stable_sort(terms.begin(), terms.end(), canonically_before);
    ExprList nodes;
    nodes.reserve(terms.size());
    for (ZeroTerm& t : terms) nodes.push_back(std::move(t.node));
    return Expression::make_add(std::move(nodes)).with_flag(Expression::Canonical);
}

}  // namespace zentrope
