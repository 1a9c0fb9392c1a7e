// Expressions to recursive integer polynomials and back.
#include <algorithm>
#include <cmath>

#include "algebra/multivariate_gcd/recursive_polynomial.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/depth_guard.hpp"
#include "simplify/arithmetic/arithmetic.hpp"
#include "simplify/arithmetic/helpers/exact_numbers.hpp"

namespace zentrope::multivariate {
namespace {

using Poly = RecursivePolynomial;

// Whether a product of these factors stays within the limits.
bool product_fits(const Poly& a, const Poly& b) {
    // The term count is compared by division, tb <= kMaxTerms / ta, so the product ta·tb is never
    // formed and cannot overflow. A factor with no terms always passes the count test. The degree
    // test adds the two largest degrees, which bounds the degree of the product.
    const std::size_t ta = a.term_count(), tb = b.term_count();
    return (ta == 0 || tb <= kMaxTerms / ta) && a.max_degree() + b.max_degree() <= kMaxDegree;
}

// The most monomials a t-term polynomial to the power k can have,
// C(t + k - 1, k), or kMaxTerms + 1 once it passes kMaxTerms.
std::size_t power_term_bound(std::size_t t, std::uint64_t k) {
    // Builds C(t + i - 1, i) one step at a time, and every division is exact. For t = 2 and k = 3
    // the bound runs 1, 2, 3, 4, and C(4, 3) = 4. The loop stops once the bound passes kMaxTerms,
    // so it stays small.
    mpz_class bound = 1;
    for (std::uint64_t i = 1; i <= k && bound <= kMaxTerms; ++i) bound = bound * (t + i - 1) / i;
    return bound <= kMaxTerms ? bound.get_ui() : kMaxTerms + 1;
}

// The size check is skipped for 0 and ±1, whose powers stay 0 or ±1 for any k. Any other base is
// refused when log2|base|·k exceeds kMaxExactBits. The memory check then runs before mpz_pow_ui
// allocates the result.
std::optional<mpz_class> bounded_power(const mpz_class& base, std::uint64_t k) {
    if (sgn(base) != 0 && abs(base) != 1 && log2_magnitude(base) * static_cast<double>(k) > kMaxExactBits)
        return std::nullopt;
    ensure_room_for_result(bits_of(base) * static_cast<double>(k));
    mpz_class out;
    mpz_pow_ui(out.get_mpz_t(), base.get_mpz_t(), static_cast<unsigned long>(k));
    return out;
}

// Turns each node into an integer polynomial over an integer denominator. Any node it cannot read
// fails the whole conversion. It keeps only a span, so the caller's variable list must outlive it.
class Converter {
public:
    explicit Converter(std::span<const Symbol> variables) : variables_(variables) {}

    std::optional<PolynomialFraction> convert(const Expression& e) const {
        check_stack_depth();
        switch (e.kind()) {
            case ExprKind::Number: return number(e.as_number());
            case ExprKind::Symbol: {
                if (!e.as_symbol().is_scalar()) return std::nullopt;  // noncommuting: no polynomial ring
                auto found = std::find(variables_.begin(), variables_.end(), e.as_symbol());
                // A symbol outside the list makes the operand no polynomial, so there is no
                // fallback to treating it as a constant.
                if (found == variables_.end()) return std::nullopt;
                return whole(Poly::variable(n(), static_cast<std::size_t>(found - variables_.begin())));
            }
            case ExprKind::Add: {
                std::vector<PolynomialFraction> terms;
                terms.reserve(e.operands().size());
                for (const Expression& term : e.operands()) {
                    auto t = convert(term);
                    if (!t) return std::nullopt;
                    terms.push_back(std::move(*t));
                }
                return sum(std::move(terms));
            }
            case ExprKind::Mul: {
                // Starts from the constant 1. Each factor's numerator is checked with product_fits
                // before it is multiplied in. Denominators are multiplied without being reduced
                // against the numerator.
                PolynomialFraction product = whole(Poly::constant(n(), 1));
                for (const Expression& factor : e.operands()) {
                    auto f = convert(factor);
                    if (!f || !product_fits(product.numerator, f->numerator)) return std::nullopt;
                    ensure_room_for(product.denominator, f->denominator);
                    product = {product.numerator * f->numerator, product.denominator * f->denominator};
                }
                return product;
            }
            case ExprKind::Pow: return power(e);
            default: return std::nullopt;
        }
    }

private:
    std::size_t n() const { return variables_.size(); }
    PolynomialFraction whole(Poly p) const { return {std::move(p), 1}; }

    std::optional<PolynomialFraction> number(const Number& value) const {
        std::optional<mpq_class> q = exact_value(value);
        if (!q) return std::nullopt;
        return PolynomialFraction{Poly::constant(n(), q->get_num()), q->get_den()};
    }

    static PolynomialFraction add(const PolynomialFraction& a, const PolynomialFraction& b) {
        ensure_room_for(a.denominator, b.denominator);
        mpz_class common;
        mpz_lcm(common.get_mpz_t(), a.denominator.get_mpz_t(), b.denominator.get_mpz_t());
        // Brings both fractions to the lcm of their denominators. For 1/2 + x/3 the common
        // denominator is 6 and the numerator is 3 + 2x.
        return {a.numerator.scaled(common / a.denominator) + b.numerator.scaled(common / b.denominator), common};
    }

    // Added in pairs, so each term is copied O(log n) times, not O(n).
    PolynomialFraction sum(std::vector<PolynomialFraction> terms) const {
        // An empty sum is the zero polynomial over 1.
        if (terms.empty()) return whole(Poly(n()));
        while (terms.size() > 1) {
            std::vector<PolynomialFraction> next;
            next.reserve((terms.size() + 1) / 2);
            for (std::size_t i = 0; i + 1 < terms.size(); i += 2) next.push_back(add(terms[i], terms[i + 1]));
            // An odd last term moves on to the next round unchanged. Five terms become three, then
            // two, then one.
            if (terms.size() % 2 == 1) next.push_back(std::move(terms.back()));
            terms = std::move(next);
        }
        return std::move(terms.front());
    }

    std::optional<PolynomialFraction> power(const Expression& e) const {
        const Expression& k = e.exponent();
        // Only nonnegative integer exponents are read. x^-1 and x^(1/2) both fail.
        if (!k.is_number() || !k.as_number().is_integer() || k.as_number().as_integer() < 0) return std::nullopt;
        const auto exponent = static_cast<std::uint64_t>(k.as_number().as_integer());
        auto base = convert(e.base());
        if (!base) return std::nullopt;
        std::optional<mpz_class> denominator = bounded_power(base->denominator, exponent);
        if (!denominator) return std::nullopt;
        // A constant base is raised as an integer, with no term or degree limits. Zero is handled
        // separately because constant_value reads the first term at every level.
        if (base->numerator.is_constant()) {
            const mpz_class value = base->numerator.is_zero() ? mpz_class(0) : constant_value(base->numerator);
            std::optional<mpz_class> numerator = bounded_power(value, exponent);
            if (!numerator) return std::nullopt;
            return PolynomialFraction{Poly::constant(n(), *numerator), *denominator};
        }
        // Both limits are checked before the loop, so an oversized power is refused without
        // multiplying at all. product_fits still guards each step of the loop.
        if (exponent > kMaxDegree || power_term_bound(base->numerator.term_count(), exponent) > kMaxTerms)
            return std::nullopt;
        Poly result = Poly::constant(n(), 1);
        for (std::uint64_t i = 0; i < exponent; ++i) {
            if (!product_fits(result, base->numerator)) return std::nullopt;
            result = result * base->numerator;
        }
        return PolynomialFraction{std::move(result), *denominator};
    }

    // Follows the first term's coefficient down to the integer. It is called only on nonzero
    // constants, whose single term at each level has degree 0.
    static mpz_class constant_value(const Poly& p) {
        const Poly* level = &p;
        while (level->variables() > 0) level = &level->terms().front().coefficient;
        return level->value();
    }

    std::span<const Symbol> variables_;
};

// Appends one expression per monomial of p, the exponents of the outer
// variables already fixed in `exponents`.
void append_monomials(const Poly& p, std::span<const Symbol> variables, std::vector<std::uint64_t>& exponents,
                      ExprList& out) {
    check_stack_depth();
    // Each nesting level holds one variable fewer, so this is the index of p's main variable in
    // `variables`. With three variables, a p in three variables is at level 0.
    const std::size_t level = variables.size() - p.variables();
    if (p.variables() == 0) {
        ExprList factors;
        // A coefficient of 1 is left out, while -1 stays as a number factor.
        if (p.value() != 1) factors.push_back(Expression::number(integer_number(p.value())));
        for (std::size_t i = 0; i < variables.size(); ++i) {
            if (exponents[i] == 0) continue;
            Expression x = Expression::symbol(variables[i]);
            factors.push_back(exponents[i] == 1 ? x
                                                : simplify_power(x, Expression::integer(static_cast<std::int64_t>(exponents[i]))));
        }
        out.push_back(simplify_multiplication(factors));
        return;
    }
    for (const Poly::Term& t : p.terms()) {
        exponents[level] = t.degree;
        append_monomials(t.coefficient, variables, exponents, out);
    }
    // The slot is reset after the loop so that a later sibling branch at an outer level does not
    // see a stale exponent.
    exponents[level] = 0;
}

}  // namespace

std::optional<PolynomialFraction> to_polynomial(const Expression& e, std::span<const Symbol> variables) {
    return Converter(variables).convert(e);
}

std::optional<RecursivePolynomial> to_integer_polynomial(const Expression& e, std::span<const Symbol> variables) {
    std::optional<PolynomialFraction> f = to_polynomial(e, variables);
    // The denominator is never cancelled against the numerator. A product read as 2·x·(1/2) gives
    // 2x over 2 and is refused.
    if (!f || f->denominator != 1) return std::nullopt;
    return std::move(f->numerator);
}

Expression to_expression(const RecursivePolynomial& p, std::span<const Symbol> variables) {
    ExprList monomials;
    std::vector<std::uint64_t> exponents(variables.size(), 0);
    append_monomials(p, variables, exponents, monomials);
    // The zero polynomial yields no monomials, and a single monomial is returned without an
    // addition.
    if (monomials.empty()) return Expression::integer(0);
    if (monomials.size() == 1) return monomials.front();
    return simplify_addition(monomials);
}

}  // namespace zentrope::multivariate
