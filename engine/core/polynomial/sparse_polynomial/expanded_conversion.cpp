/*
 * Turns an expression into a sparse polynomial over the listed variables, and turns such a
 * polynomial back into an expression. expanded_polynomial first tries MonomialSumReader, which
 * reads a plain sum of monomials term by term; only a result of NotAMonomial hands the whole
 * expression to Expander. Expander builds polynomials recursively for sums, products and
 * non-negative integer powers. Both paths keep the same limits, kMaxExpandedTerms and
 * kMaxExpandedDegree, so they refuse the same inputs. over_common_denominator and
 * canonical_expression work on finished polynomials: the first clears denominators, the second
 * rebuilds the expression in ascending lex order.
 */
#include "core/polynomial/sparse_polynomial/expanded_conversion.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/expression/exact_numbers.hpp"
#include "core/guard/big_number_memory.hpp"
#include "core/guard/depth_guard.hpp"
#include "core/guard/stop_request.hpp"
#include "core/integer/stoppable_big_integers.hpp"
#include "core/polynomial/sparse_polynomial/integer_terms.hpp"
#include "core/polynomial/sparse_polynomial/recursive_view.hpp"

namespace zentrope {
namespace {

// Whether a product of these factors stays within the limits.
bool product_fits(const SparsePolynomial& a, const SparsePolynomial& b) {
    // The ta == 0 test avoids dividing by zero. Checking tb against kMaxExpandedTerms / ta bounds
    // ta·tb without computing a product that could overflow, and the sum of the highest exponents
    // bounds the product's highest exponent.
    const std::size_t ta = a.term_count(), tb = b.term_count();
    return (ta == 0 || tb <= kMaxExpandedTerms / ta) && max_degree(a) + max_degree(b) <= kMaxExpandedDegree;
}

// The most monomials a t-term polynomial to the power k can have,
// C(t + k - 1, k), or kMaxExpandedTerms + 1 once it passes the limit.
std::size_t power_term_bound(std::size_t t, std::uint64_t k) {
    // After step i the bound equals C(t + i − 1, i), so each division is exact. For t = 3, k = 2:
    // 1·3/1 = 3, then 3·4/2 = 6 = C(4, 2). The loop stops once the limit is passed, so get_ui only
    // ever sees a value within the limit.
    mpz_class bound = 1;
    for (std::uint64_t i = 1; i <= k && bound <= kMaxExpandedTerms; ++i) bound = bound * (t + i - 1) / i;
    return bound <= kMaxExpandedTerms ? bound.get_ui() : kMaxExpandedTerms + 1;
}

// The size of base^k is estimated as k times the bits of its numerator and denominator, e.g.
// (3/2)^10 needs about 15.8 + 10 bits. Parts equal to 0 or ±1 add nothing because they stay that
// size at any power.
std::optional<mpq_class> bounded_power(const mpq_class& base, std::uint64_t k) {
    double bits = 0;
    for (const mpz_class* part : {&base.get_num(), &base.get_den()})
        if (sgn(*part) != 0 && abs(*part) != 1) bits += log2_magnitude(*part) * static_cast<double>(k);
    if (!result_within_reach(bits)) return std::nullopt;
    mpq_class out;
    out.get_num() = big::power(base.get_num(), static_cast<unsigned long>(k));
    out.get_den() = big::power(base.get_den(), static_cast<unsigned long>(k));
    return out;
}

// Zero gives the empty polynomial in n variables. Any other value gives a single all-zero-exponent
// term with numerator 1, and value is passed as the factor that goes with the integer terms.
SparsePolynomial rational_constant(std::size_t n, const mpq_class& value) {
    if (sgn(value) == 0) return SparsePolynomial(n);
    return SparsePolynomial::from_sorted_integer_terms(n, std::vector<std::uint64_t>(n, 0), {mpz_class(1)}, value);
}

// ---- Operands already expanded ----
//
// A sum of monomials with number coefficients (the form every expanded or
// canonical polynomial has) is read term by term into one list of terms and
// sorted once, instead of being taken apart by the expander, which builds a
// polynomial for every factor and multiplies x^k out k times.  The reader
// keeps the expander's limits exactly: a term the expander would refuse is
// refused, and anything else than such a sum is left to the expander.

// One term: its coefficient (a machine integer while it fits) and exponents.
struct MonomialTerm {
    // While small is set, the coefficient lives in small_coefficient and coefficient is ignored;
    // once a product leaves 64 bits the term switches to coefficient for good.
    bool small = true;
    std::int64_t small_coefficient = 1;
    mpq_class coefficient;  // when not small
    std::vector<std::uint64_t> exponents;

    void reset(std::size_t n) {
        small = true;
        small_coefficient = 1;
        exponents.assign(n, 0);
    }
    bool is_zero() const { return small ? small_coefficient == 0 : sgn(coefficient) == 0; }
    bool is_integer() const { return small || coefficient.get_den() == 1; }
    mpq_class exact() const { return small ? mpq_class(mpz_class(static_cast<long>(small_coefficient))) : coefficient; }
    // Only meaningful when is_integer() holds; otherwise it would return just the numerator.
    mpz_class integer() const { return small ? mpz_class(static_cast<long>(small_coefficient)) : coefficient.get_num(); }

    // Integers take the machine-integer path. monomial() has already refused floats and rationals
    // that have no exact value before calling this.
    void set(const Number& n) {
        if (n.is_integer()) {
            small = true;
            small_coefficient = n.as_integer();
        } else {
            small = false;
            coefficient = *exact_value(n);
        }
    }
    // The product stays a machine integer while __builtin_mul_overflow reports no overflow. For
    // example, 2^40 · 2^30 overflows and falls through to the exact product, after ensure_room_for
    // has checked the memory.
    void multiply(const MonomialTerm& factor) {
        std::int64_t product_of_small = 0;
        if (small && factor.small &&
            !__builtin_mul_overflow(small_coefficient, factor.small_coefficient, &product_of_small)) {
            small_coefficient = product_of_small;
            return;
        }
        mpq_class product = exact();
        const mpq_class other = factor.exact();
        ensure_room_for(product, other);
        product *= other;
        small = false;
        coefficient = std::move(product);
    }

    // The expander's degree of the term's polynomial: the highest
    // exponent, 0 for a zero term (which has no monomial).
    std::uint64_t max_degree() const {
        // This matches the expander, where a zero polynomial has no monomial and so adds no degree
        // in product_fits.
        if (is_zero() || exponents.empty()) return 0;
        return *std::max_element(exponents.begin(), exponents.end());
    }
};

// Read means the term list was produced. Refused means the expander would return nothing as well.
// NotAMonomial means the expression has another form that only the expander can judge.
enum class Reading : std::uint8_t { Read, Refused, NotAMonomial };

class MonomialSumReader {
public:
    explicit MonomialSumReader(std::span<const Symbol> variables) : variables_(variables) {}

    // The polynomial, or nothing with whether the expander would refuse it
    // too (Refused) or must look at it (NotAMonomial).
    Reading read(const Expression& e, std::optional<SparsePolynomial>& out) {
        // A lone monomial that is not an Add is read as a sum with one term.
        const ExprList single{e};
        const ExprList& terms = e.is_add() ? e.operands() : single;
        std::vector<std::uint64_t> exponents;
        std::vector<mpz_class> numerators;
        exponents.reserve(terms.size() * n());
        numerators.reserve(terms.size());
        TermCollector rational_terms(n());
        bool all_integers = true;
        for (const Expression& t : terms) {
            poll_stop_request();
            const MonomialTerm* term = nullptr;
            if (Reading r = monomial(t, 0, term); r != Reading::Read) return r;
            // Zero terms, such as 0·x, contribute nothing and are dropped.
            if (term->is_zero()) continue;
            // While every coefficient is an integer, terms go into flat exponent rows and
            // numerators. The first non-integer term moves the terms read so far into the rational
            // collector as rationals, and every later term goes there too.
            if (all_integers && !term->is_integer()) {
                all_integers = false;
                for (std::size_t i = 0; i < numerators.size(); ++i)
                    rational_terms.add(ExponentView(exponents).subspan(i * n(), n()), mpq_class(numerators[i]));
            }
            if (all_integers) {
                exponents.insert(exponents.end(), term->exponents.begin(), term->exponents.end());
                numerators.push_back(term->integer());
            } else {
                rational_terms.add(term->exponents, term->exact());
            }
        }
        out = all_integers ? from_integer_terms(n(), std::move(exponents), std::move(numerators))
                           : std::move(rational_terms).finish();
        return Reading::Read;
    }

private:
    std::size_t n() const { return variables_.size(); }

    // A number, a listed scalar symbol, such a symbol to an Integer power,
    // or a product of these, checked as the expander checks its product.
    // The term is built in the scratch term of its nesting depth.
    Reading monomial(const Expression& e, std::size_t depth, const MonomialTerm*& term) {
        check_stack_depth();
        // Each nesting depth has its own scratch term, so a nested product does not overwrite its
        // parent's partial product. The resize may reallocate, which is why the Mul case fetches
        // scratch_[depth] again after each recursive call.
        if (scratch_.size() <= depth) scratch_.resize(depth + 1);
        MonomialTerm& out = scratch_[depth];
        out.reset(n());
        term = &out;
        switch (e.kind()) {
            case ExprKind::Number:
                // Floats and rationals without an exact value are refused, because the expander's
                // Number case returns nothing for them.
                if (e.as_number().is_float()) return Reading::Refused;
                if (e.as_number().is_rational() && !rational_value(e.as_number())) return Reading::Refused;
                out.set(e.as_number());
                return Reading::Read;
            case ExprKind::Symbol: return power_of(e.as_symbol(), 1, out);
            case ExprKind::Pow: {
                const Expression& k = e.exponent();
                // A power of anything other than a listed symbol, or with a non-integer exponent,
                // such as (x + 1)^2, needs the expander. Negative exponents and exponents over the
                // degree limit are refused, exactly as Expander::power refuses them.
                if (!e.base().is_symbol() || !k.is_number() || !k.as_number().is_integer()) return Reading::NotAMonomial;
                if (k.as_number().as_integer() < 0) return Reading::Refused;
                const auto exponent = static_cast<std::uint64_t>(k.as_number().as_integer());
                if (exponent > kMaxExpandedDegree) return Reading::Refused;
                return power_of(e.base().as_symbol(), exponent, out);
            }
            case ExprKind::Mul: {
                for (const Expression& f : e.operands()) {
                    const MonomialTerm* factor = nullptr;
                    if (Reading r = monomial(f, depth + 1, factor); r != Reading::Read) return r;
                    MonomialTerm& product = scratch_[depth];  // the scratch list may have moved
                    term = &product;
                    // A monomial product always has one term, so only the degree half of
                    // product_fits can fail. It is checked on the partial product before
                    // multiplying.
                    if (product.max_degree() + factor->max_degree() > kMaxExpandedDegree) return Reading::Refused;
                    product.multiply(*factor);
                    if (product.is_zero()) continue;  // no monomial: its degree counts as 0
                    for (std::size_t v = 0; v < n(); ++v) product.exponents[v] += factor->exponents[v];
                }
                return Reading::Read;
            }
            default: return Reading::NotAMonomial;
        }
    }

    // Noncommuting or unlisted symbols are refused, as in the expander's Symbol case.
    Reading power_of(const Symbol& s, std::uint64_t k, MonomialTerm& out) const {
        if (!s.is_scalar()) return Reading::Refused;  // noncommuting: no polynomial ring
        std::optional<std::size_t> index = variable_index(s, variables_);
        if (!index) return Reading::Refused;
        out.exponents[*index] = k;
        return Reading::Read;
    }

    std::span<const Symbol> variables_;
    std::vector<MonomialTerm> scratch_;  // one term per nesting depth, reused
};

class Expander {
public:
    explicit Expander(std::span<const Symbol> variables) : variables_(variables) {}

    // Any subexpression that cannot be converted makes the whole conversion return nothing.
    // Products start from the constant 1 and check product_fits before every integer_product.
    std::optional<SparsePolynomial> convert(const Expression& e) const {
        check_stack_depth();
        switch (e.kind()) {
            case ExprKind::Number: {
                std::optional<mpq_class> q = exact_value(e.as_number());
                if (!q) return std::nullopt;
                return rational_constant(n(), *q);
            }
            case ExprKind::Symbol: {
                if (!e.as_symbol().is_scalar()) return std::nullopt;  // noncommuting: no polynomial ring
                std::optional<std::size_t> index = variable_index(e.as_symbol(), variables_);
                if (!index) return std::nullopt;
                std::vector<std::uint64_t> exponents(n(), 0);
                exponents[*index] = 1;
                return SparsePolynomial::from_sorted_integer_terms(n(), std::move(exponents), {mpz_class(1)});
            }
            case ExprKind::Add: {
                std::vector<SparsePolynomial> terms;
                terms.reserve(e.operands().size());
                for (const Expression& term : e.operands()) {
                    std::optional<SparsePolynomial> t = convert(term);
                    if (!t) return std::nullopt;
                    terms.push_back(std::move(*t));
                }
                return sum(std::move(terms));
            }
            case ExprKind::Mul: {
                SparsePolynomial product = rational_constant(n(), 1);
                for (const Expression& factor : e.operands()) {
                    std::optional<SparsePolynomial> f = convert(factor);
                    if (!f || !product_fits(product, *f)) return std::nullopt;
                    product = integer_product(product, *f);
                }
                return product;
            }
            case ExprKind::Pow: return power(e);
            default: return std::nullopt;
        }
    }

private:
    std::size_t n() const { return variables_.size(); }

    // Added in pairs, so each term is copied O(log n) times, not O(n).
    SparsePolynomial sum(std::vector<SparsePolynomial> terms) const {
        // Pairwise rounds halve the list, e.g. 5 terms become 3, then 2, then 1, so each term
        // takes part in about log2(n) additions.
        if (terms.empty()) return SparsePolynomial(n());
        while (terms.size() > 1) {
            std::vector<SparsePolynomial> next;
            next.reserve((terms.size() + 1) / 2);
            for (std::size_t i = 0; i + 1 < terms.size(); i += 2) next.push_back(terms[i].add(terms[i + 1]));
            if (terms.size() % 2 == 1) next.push_back(std::move(terms.back()));
            terms = std::move(next);
        }
        return std::move(terms.front());
    }

    std::optional<SparsePolynomial> power(const Expression& e) const {
        const Expression& k = e.exponent();
        if (!k.is_number() || !k.as_number().is_integer() || k.as_number().as_integer() < 0) return std::nullopt;
        const auto exponent = static_cast<std::uint64_t>(k.as_number().as_integer());
        std::optional<SparsePolynomial> base = convert(e.base());
        if (!base) return std::nullopt;
        // A constant base is raised as a number through bounded_power. Only the bit estimate
        // limits it, not the term or degree limits.
        if (is_constant(*base)) {
            const mpq_class value = base->is_zero() ? mpq_class(0) : base->coefficient(0);
            std::optional<mpq_class> result = bounded_power(value, exponent);
            if (!result) return std::nullopt;
            return rational_constant(n(), *result);
        }
        // Both limits are checked before the first multiplication; for example, (x + y)^3 has at
        // most C(4, 3) = 4 terms. product_fits is still checked on every step.
        if (exponent > kMaxExpandedDegree || power_term_bound(base->term_count(), exponent) > kMaxExpandedTerms)
            return std::nullopt;
        SparsePolynomial result = rational_constant(n(), 1);
        for (std::uint64_t i = 0; i < exponent; ++i) {
            if (!product_fits(result, *base)) return std::nullopt;
            result = integer_product(result, *base);
        }
        return result;
    }

    std::span<const Symbol> variables_;
};

}  // namespace

// A Refused result returns nothing without calling the expander, since the reader has already
// matched the expander's refusal.
std::optional<SparsePolynomial> expanded_polynomial(const Expression& e, std::span<const Symbol> variables) {
    std::optional<SparsePolynomial> read;
    switch (MonomialSumReader(variables).read(e, read)) {
        case Reading::Read: return read;
        case Reading::Refused: return std::nullopt;
        case Reading::NotAMonomial: return Expander(variables).convert(e);
    }
    return std::nullopt;
}

// Scaling by the denominator of p's content clears every coefficient's denominator. For example,
// x/2 + y/3 has content 1/6 and becomes 3x + 2y over 6.
PolynomialFraction over_common_denominator(const SparsePolynomial& p) {
    const mpz_class denominator = p.content().get_den();
    return {scaled(p, denominator), denominator};
}

Expression canonical_expression(const SparsePolynomial& p, std::span<const Symbol> variables) {
    ExprList monomials;
    monomials.reserve(p.term_count());
    // Ascending lex order, lowest power of the first variable first.
    for (std::size_t i = p.term_count(); i-- > 0;) {
        const mpq_class c = p.coefficient(i);
        ExprList factors;
        if (c != 1)
            factors.push_back(Expression::number(c.get_den() == 1 ? integer_number(c.get_num()) : exact_number(c)));
        ExponentView e = p.exponents(i);
        for (std::size_t v = 0; v < variables.size(); ++v) {
            if (e[v] == 0) continue;
            Expression x = Expression::symbol(variables[v]);
            factors.push_back(e[v] == 1 ? x : Expression::pow(x, Expression::integer(static_cast<std::int64_t>(e[v]))));
        }
        monomials.push_back(Expression::mul(std::move(factors)));
    }
    // The zero polynomial becomes 0, and a single monomial is returned without an Add around it.
    if (monomials.empty()) return Expression::integer(0);
    if (monomials.size() == 1) return monomials.front();
    return Expression::add(std::move(monomials));
}

}  // namespace zentrope
