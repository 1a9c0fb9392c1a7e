/*
 * Builds the factored form of a polynomial equation from the roots the solver found.
 * rational_factors reads it off exact results: the leading coefficient, each rational root with
 * its multiplicity, and the rest split square-free and scaled to integer coefficients.
 * divided_factors handles arbitrary coefficients instead: coefficient_list reads the equation as a
 * coefficient list, and divide_out repeats synthetic division to take each given root out.
 * factored_form turns either kind of KnownFactors into text, followed by a line with the roots of
 * the other factors.
 */
#include "algebra/solvers/polynomial_factors.hpp"

#include <utility>

#include "algebra/expand.hpp"
#include "algebra/solvers/linear_solver.hpp"
#include "core/expression/display.hpp"
#include "core/expression/exact_numbers.hpp"
#include "core/expression/notation.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/polynomial/poly/dense.hpp"
#include "core/polynomial/poly/integer_form.hpp"
#include "core/polynomial/poly/rational_polynomial.hpp"
#include "core/polynomial/poly/squarefree.hpp"
#include "core/polynomial/roots/rational_roots.hpp"
#include "formatter/latex/expressions.hpp"
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {
namespace {

using notation::fraction;

// The exponent n of the variable in a factor x^n, n a positive Integer.
std::optional<std::uint64_t> power_of(const Expression& factor, const Symbol& variable) {
    // x alone counts as x^1; any other power of x needs a positive Integer exponent, so x^(1/2) or
    // x^(-1) give nothing, and coefficient_list then rejects the term because the factor still
    // holds x.
    if (is_symbol(factor, variable)) return 1;
    if (!factor.is_pow() || !is_symbol(factor.base(), variable) || !factor.exponent().is_number()) return std::nullopt;
    const Number& n = factor.exponent().as_number();
    if (!n.is_integer() || n.as_integer() < 1) return std::nullopt;
    return static_cast<std::uint64_t>(n.as_integer());
}

// Σ coefficients[i]·x^i, simplified.
Expression polynomial_from(const ExprList& coefficients, const Symbol& variable) {
    ExprList terms;
    const Expression x = Expression::symbol(variable);
    // The list is ascending: index 0 is the constant term and index i multiplies x^i.
    for (std::size_t i = 0; i < coefficients.size(); ++i) {
        Expression power = simplify_power(x, Expression::integer(static_cast<std::int64_t>(i)));
        terms.push_back(simplify_multiplication({coefficients[i], power}));
    }
    return simplify_addition(terms);
}

// The coefficients of p / (x − root) when the remainder is exactly 0.
std::optional<ExprList> divided_by_root(const ExprList& p, const Expression& root) {
    // A constant has no root to divide out; returning nothing here also ends divide_out's loop.
    if (p.size() < 2) return std::nullopt;
    ExprList quotient(p.size() - 1, Expression::integer(0));
    Expression carry = Expression::integer(0);
    // Synthetic division from the top: carry = p[k] + root·carry is the quotient's coefficient of
    // x^(k-1). Example: p = [-6, 1, 1] (x² + x − 6), root 2: k=2 gives 1, k=1 gives 1 + 2·1 = 3,
    // remainder -6 + 2·3 = 0, quotient [3, 1], that is x + 3.
    for (std::size_t k = p.size() - 1; k >= 1; --k) {
        // Symbolic coefficients cancel only multiplied out.
        carry = expand(simplify_addition({p[k], simplify_multiplication({root, carry})}));
        quotient[k - 1] = carry;
    }
    // Any remainder that is not exactly zero leaves p undivided and yields nothing.
    if (!is_exactly_zero(expand(simplify_addition({p[0], simplify_multiplication({root, carry})}))))
        return std::nullopt;
    return quotient;
}

// ---- Texts ----

std::string linear_factor(const std::string& x, const KnownFactors::Linear& f) {
    std::string text = x;
    // A positive root r shows as (x - r), a negative one as (x + |r|), and zero as x alone; for
    // example, root -3/2 with multiplicity 2 gives (x + 3/2)^2.
    if (sgn(f.root) != 0)
        text = "(" + x + (sgn(f.root) > 0 ? " - " : " + ") + mpq_class(abs(f.root)).get_str() + ")";
    if (f.multiplicity > 1) text += "^" + std::to_string(f.multiplicity);
    return text;
}

// Nothing for 1, "-" for -1, a whole number as it is, anything else in
// parentheses.
std::string lead_text(const Expression& lead) {
    if (lead.is_integer(1)) return "";
    if (lead.is_integer(-1)) return "-";
    if (lead.is_number() && (is_exact_integer(lead.as_number()) || lead.as_number().is_float()))
        return fmt_display(lead);
    return "(" + (lead.is_number() ? fmt_display(lead) : latex_or_display(lead)) + ")";
}

std::string other_factors(const std::vector<KnownFactors::Other>& others) {
    // A single other factor with exponent 1 is returned bare; factored_form adds its parentheses,
    // so the Roots line names it without them.
    if (others.size() == 1 && others[0].exponent == 1) return latex_or_display(others[0].factor);
    std::string text;
    for (const KnownFactors::Other& f : others) {
        text += "(" + latex_or_display(f.factor) + ")";
        if (f.exponent > 1) text += "^" + std::to_string(f.exponent);
    }
    return text;
}

}  // namespace

KnownFactors rational_factors(const std::vector<mpq_class>& coefficients, const PolynomialRoots& roots,
                              const Symbol& variable) {
    KnownFactors factors;
    factors.lead = fraction(coefficients.back());
    for (std::size_t i = 0; i < roots.rational_count; ++i)
        factors.linear.push_back({*exact_value(roots.roots[i].value), roots.roots[i].multiplicity});
    // other_factor is the part without rational roots; a constant there means every factor is
    // linear, and the plain leading coefficient is the lead.
    if (roots.other_factor.size() <= 1) return factors;
    // The polynomial is lead·Π(x − r)^m·Π s_k^k with monic s_k; each s_k is
    // shown with integer coefficients, c_k·s_k, and lead divided by c_k^k.
    const std::vector<mpz_class>& other = roots.other_factor;
    std::vector<RationalPolynomial> parts =
        squarefree_decomposition(RationalPolynomial(std::vector<mpq_class>(other.begin(), other.end())));
    mpq_class lead = coefficients.back();
    // parts[k] becomes an Other with exponent k + 1; constant parts are skipped.
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (parts[k].degree() < 1) continue;
        poly::BigDensePoly integral = primitive_integer_polynomial(parts[k].coefficients());
        // Writing s as c·s with c its integer leading coefficient multiplies the product by
        // c^(k+1), so lead is divided by c once for each of the k+1 copies.
        for (std::size_t i = 0; i <= k; ++i) lead /= integral.back();
        RationalPolynomial shown(std::vector<mpq_class>(integral.begin(), integral.end()));
        factors.others.push_back({to_expression(shown, variable), k + 1});
    }
    factors.lead = fraction(lead);
    // Roots past rational_count belong to the other factors; whether they are all of them comes
    // from roots.complete().
    for (std::size_t i = roots.rational_count; i < roots.roots.size(); ++i)
        factors.other_roots.push_back(roots.roots[i].value);
    factors.other_roots_complete = roots.complete();
    return factors;
}

std::optional<KnownFactors> divided_factors(const Expression& equation, const Symbol& variable,
                                            const std::vector<mpq_class>& roots) {
    std::optional<ExprList> p = coefficient_list(equation, variable);
    // Fewer than two coefficients leaves no polynomial of degree 1 or more to divide.
    if (!p || p->size() < 2) return std::nullopt;
    KnownFactors factors;
    for (const mpq_class& r : roots)
        if (std::uint64_t m = divide_out(*p, fraction(r))) factors.linear.push_back({r, m});
    // If everything divided out, the single coefficient left is the lead; otherwise the whole
    // quotient, leading coefficient included, becomes one Other with exponent 1 and lead stays 1.
    // other_roots_complete stays false, so its roots show as not found.
    if (p->size() == 1)
        factors.lead = p->front();
    else
        factors.others.push_back({polynomial_from(*p, variable), 1});
    return factors;
}

std::string factored_form(const KnownFactors& factors, const Symbol& variable) {
    const std::string x(variable.text());
    std::string text = lead_text(factors.lead);
    for (const KnownFactors::Linear& f : factors.linear) text += linear_factor(x, f);
    if (factors.others.empty()) return text;
    const std::string others = other_factors(factors.others);
    // Only a single plain factor needs parentheses here; products and powers come from
    // other_factors already bracketed.
    text += factors.others.size() == 1 && factors.others[0].exponent == 1 ? "(" + others + ")" : others;
    text += "\nRoots of " + others + ": ";
    // When the roots are incomplete, none are listed, even those that were found.
    if (!factors.other_roots_complete) return text + "not found by these methods";
    for (std::size_t i = 0; i < factors.other_roots.size(); ++i)
        text += (i ? ", " : "") + x + " = " + latex_or_display(factors.other_roots[i]);
    return text;
}

std::optional<ExprList> coefficient_list(const Expression& equation, const Symbol& variable) {
    ExprList coefficients;
    // Expanding first makes each term a product; exponents of x add into the degree (3·x·x² has
    // degree 3 and coefficient 3), and terms of equal degree are summed.
    for (const Expression& term : flatten_sum_terms(expand(equation))) {
        std::uint64_t degree = 0;
        Expression coefficient = Expression::integer(1);
        for (const Expression& factor : flatten_product_factors(term)) {
            if (std::optional<std::uint64_t> n = power_of(factor, variable)) {
                degree += *n;
                // A degree past kMaxDenseDegree rejects the equation before the list is resized to
                // that size.
                if (degree > static_cast<std::uint64_t>(poly::kMaxDenseDegree)) return std::nullopt;
            } else if (contains_symbol(factor, variable)) {
                return std::nullopt;
            } else {
                coefficient = simplify_multiplication({coefficient, factor});
            }
        }
        if (coefficients.size() <= degree) coefficients.resize(degree + 1, Expression::integer(0));
        coefficients[degree] = simplify_addition({coefficients[degree], coefficient});
    }
    while (!coefficients.empty() && is_exactly_zero(coefficients.back())) coefficients.pop_back();
    return coefficients;
}

std::uint64_t divide_out(ExprList& coefficients, const Expression& root) {
    std::uint64_t times = 0;
    // Each successful division replaces the coefficients and counts once; the loop stops at the
    // first nonzero remainder or when only a constant is left.
    while (std::optional<ExprList> quotient = divided_by_root(coefficients, root)) {
        coefficients = std::move(*quotient);
        ++times;
    }
    return times;
}

}  // namespace zentrope
