/*
 * Implements construction, inspection and arithmetic for recursive polynomials: in n variables a
 * value is a big integer when n is 0, and otherwise a term list sorted by ascending main-variable
 * degree whose coefficients are non-zero polynomials in n − 1 variables. Every operation recurses
 * down that nesting to integers, calling check_stack_depth on the recursive paths and
 * ensure_room_for before integer sums, products and divisions. Addition merges the two sorted
 * lists, multiplication sorts and merges pairwise products, and exact division repeats
 * leading-term elimination. The shown operations keep the lists sorted and free of zero
 * coefficients, which is what lets equality compare members directly.
 */
#include "algebra/multivariate_gcd/recursive_polynomial.hpp"

#include <algorithm>
#include <utility>

#include "core/guard/big_number_memory.hpp"
#include "core/guard/depth_guard.hpp"

namespace zentrope::multivariate {

using Poly = RecursivePolynomial;
using Term = RecursivePolynomial::Term;

// ---- Construction and inspection ----

Poly Poly::constant(std::size_t variables, const mpz_class& value) {
    // A zero value in n > 0 variables leaves the term list empty instead of holding a zero term,
    // so constant(n, 0) is the zero polynomial. For example, constant(2, 5) nests as (degree 0,
    // (degree 0, 5)).
    check_stack_depth();
    Poly p(variables);
    if (variables == 0)
        p.value_ = value;
    else if (sgn(value) != 0)
        p.terms_.push_back(Term{0, constant(variables - 1, value)});
    return p;
}

// Index 0 is one degree-1 term with coefficient 1; any other index wraps x_(index−1) of one
// variable fewer as a degree-0 term, so variable(3, 1) is (degree 0, (degree 1, 1)). The index is
// expected to be below variables.
Poly Poly::variable(std::size_t variables, std::size_t index) {
    check_stack_depth();
    Poly p(variables);
    if (index == 0)
        p.terms_.push_back(Term{1, constant(variables - 1, 1)});
    else
        p.terms_.push_back(Term{0, variable(variables - 1, index - 1)});
    return p;
}

// A zero coefficient gives the zero polynomial rather than a zero term.
Poly Poly::lifted(Poly coefficient) {
    Poly p(coefficient.variables_ + 1);
    if (!coefficient.is_zero()) p.terms_.push_back(Term{0, std::move(coefficient)});
    return p;
}

// Nothing is checked here: callers must pass terms already in ascending degree with non-zero
// coefficients.
Poly Poly::from_terms(std::size_t variables, std::vector<Term> terms) {
    Poly p(variables);
    p.terms_ = std::move(terms);
    return p;
}

bool Poly::is_constant() const {
    check_stack_depth();
    // With variables, a constant has at most one term, of degree 0, whose coefficient is itself
    // constant all the way down.
    if (variables_ == 0 || terms_.empty()) return true;
    return terms_.size() == 1 && terms_.front().degree == 0 && terms_.front().coefficient.is_constant();
}

std::uint64_t Poly::degree() const { return terms_.empty() ? 0 : terms_.back().degree; }

// Requires a non-empty term list; the last term has the highest degree because terms are
// ascending.
const Poly& Poly::leading_coefficient() const { return terms_.back().coefficient; }

int Poly::leading_sign() const {
    check_stack_depth();
    if (variables_ == 0) return sgn(value_);
    // Follows the leading coefficient down each level until an integer is reached, so the sign
    // comes from the term that leads with the main variable first.
    return terms_.empty() ? 0 : terms_.back().coefficient.leading_sign();
}

std::size_t Poly::term_count() const {
    check_stack_depth();
    if (variables_ == 0) return sgn(value_) != 0 ? 1 : 0;
    std::size_t count = 0;
    // Monomials are counted by summing the coefficients' counts: x_0^2·(x_1 + 1) + 3 gives 2 + 1 =
    // 3.
    for (const Term& t : terms_) count += t.coefficient.term_count();
    return count;
}

std::uint64_t Poly::max_degree() const {
    check_stack_depth();
    std::uint64_t highest = degree();
    // degree() covers the main variable and the recursive calls cover the rest.
    for (const Term& t : terms_) highest = std::max(highest, t.coefficient.max_degree());
    return highest;
}

bool operator==(const Poly& a, const Poly& b) {
    check_stack_depth();
    // Structural comparison is enough only because every polynomial is held in the same canonical
    // form.
    return a.variables_ == b.variables_ && a.value_ == b.value_ && a.terms_ == b.terms_;
}

// ---- Arithmetic ----

namespace {

// a + b or a - b, merging the sorted term lists.
Poly combine(const Poly& a, const Poly& b, bool subtract) {
    check_stack_depth();
    if (a.variables() == 0) ensure_room_for(a.value(), b.value());
    if (a.variables() == 0) return Poly::constant(0, subtract ? mpz_class(a.value() - b.value()) : mpz_class(a.value() + b.value()));
    // A zero operand returns the other unchanged, or negated for 0 − b.
    if (b.is_zero()) return a;
    if (a.is_zero()) return subtract ? b.negated() : b;
    const std::vector<Term>& x = a.terms();
    const std::vector<Term>& y = b.terms();
    std::vector<Term> out;
    out.reserve(x.size() + y.size());
    std::size_t i = 0, j = 0;
    // Merge step: a degree found in one list only is copied (negated from b when subtracting);
    // equal degrees combine recursively and are dropped when they cancel. For (x² + 3) − (x² + x):
    // (0, 3) is copied, (1, −1) comes from b, and degree 2 gives 1 − 1 = 0 and is dropped, leaving
    // 3 − x.
    while (i < x.size() || j < y.size()) {
        if (j == y.size() || (i < x.size() && x[i].degree < y[j].degree)) {
            out.push_back(x[i++]);
        } else if (i == x.size() || y[j].degree < x[i].degree) {
            out.push_back(Term{y[j].degree, subtract ? y[j].coefficient.negated() : y[j].coefficient});
            ++j;
        } else {
            Poly sum = combine(x[i].coefficient, y[j].coefficient, subtract);
            if (!sum.is_zero()) out.push_back(Term{x[i].degree, std::move(sum)});
            ++i;
            ++j;
        }
    }
    return Poly::from_terms(a.variables(), std::move(out));
}

// Terms in any order with possibly repeated degrees, summed and sorted.
Poly from_unsorted_terms(std::size_t variables, std::vector<Term> terms) {
    // Stable sort, then adjacent terms of equal degree are summed. Zeros are removed only after
    // all summing, since a degree can cancel only once all its parts are added, as degree 1 does
    // in (x + 1)(x − 1).
    std::stable_sort(terms.begin(), terms.end(), [](const Term& p, const Term& q) { return p.degree < q.degree; });
    std::vector<Term> out;
    out.reserve(terms.size());
    for (Term& t : terms) {
        if (!out.empty() && out.back().degree == t.degree)
            out.back().coefficient = out.back().coefficient + t.coefficient;
        else
            out.push_back(std::move(t));
    }
    std::erase_if(out, [](const Term& t) { return t.coefficient.is_zero(); });
    return Poly::from_terms(variables, std::move(out));
}

}  // namespace

Poly Poly::operator+(const Poly& other) const { return combine(*this, other, false); }
Poly Poly::operator-(const Poly& other) const { return combine(*this, other, true); }

Poly Poly::negated() const {
    check_stack_depth();
    if (variables_ == 0) return constant(0, -value_);
    std::vector<Term> out;
    out.reserve(terms_.size());
    for (const Term& t : terms_) out.push_back(Term{t.degree, t.coefficient.negated()});
    return from_terms(variables_, std::move(out));
}

Poly Poly::operator*(const Poly& other) const {
    check_stack_depth();
    if (variables_ == 0) ensure_room_for(value_, other.value_);
    if (variables_ == 0) return constant(0, value_ * other.value_);
    if (is_zero() || other.is_zero()) return Poly(variables_);
    // A one-term factor needs no sort: scaling each coefficient and shifting keeps the order.
    if (other.terms_.size() == 1) return times_coefficient(other.terms_.front().coefficient).shifted(other.terms_.front().degree);
    std::vector<Term> products;
    products.reserve(terms_.size() * other.terms_.size());
    for (const Term& s : terms_)
        for (const Term& t : other.terms_) products.push_back(Term{s.degree + t.degree, s.coefficient * t.coefficient});
    return from_unsorted_terms(variables_, std::move(products));
}

Poly Poly::times_coefficient(const Poly& c) const {
    check_stack_depth();
    // For a non-zero c each product of non-zero integer polynomials is non-zero, so the list needs
    // no zero removal.
    if (c.is_zero()) return Poly(variables_);
    std::vector<Term> out;
    out.reserve(terms_.size());
    for (const Term& t : terms_) out.push_back(Term{t.degree, t.coefficient * c});
    return from_terms(variables_, std::move(out));
}

Poly Poly::shifted(std::uint64_t k) const {
    // Adding the same k to every degree keeps the ascending order.
    if (k == 0) return *this;
    std::vector<Term> out = terms_;
    for (Term& t : out) t.degree += k;
    return from_terms(variables_, std::move(out));
}

Poly Poly::scaled(const mpz_class& c) const {
    check_stack_depth();
    if (variables_ == 0) ensure_room_for(value_, c);
    if (variables_ == 0) return constant(0, value_ * c);
    // A zero factor returns zero rather than a list of zero coefficients.
    if (sgn(c) == 0) return Poly(variables_);
    std::vector<Term> out;
    out.reserve(terms_.size());
    for (const Term& t : terms_) out.push_back(Term{t.degree, t.coefficient.scaled(c)});
    return from_terms(variables_, std::move(out));
}

std::optional<Poly> divide_coefficients(const Poly& p, const Poly& c) {
    std::vector<Term> out;
    out.reserve(p.terms().size());
    for (const Term& t : p.terms()) {
        std::optional<Poly> q = divide_exact(t.coefficient, c);
        // The first coefficient that does not divide makes the whole division fail.
        if (!q) return std::nullopt;
        out.push_back(Term{t.degree, std::move(*q)});
    }
    return Poly::from_terms(p.variables(), std::move(out));
}

std::optional<Poly> divide_exact(const Poly& a, const Poly& b) {
    check_stack_depth();
    if (b.is_zero()) return std::nullopt;
    const std::size_t n = a.variables();
    if (n == 0) {
        ensure_room_for(a.value(), b.value());
        // Integers are tested for divisibility before the exact division, which requires it.
        if (!mpz_divisible_p(a.value().get_mpz_t(), b.value().get_mpz_t())) return std::nullopt;
        mpz_class q;
        mpz_divexact(q.get_mpz_t(), a.value().get_mpz_t(), b.value().get_mpz_t());
        return Poly::constant(0, q);
    }
    if (a.is_zero()) return Poly(n);
    // When b has main-variable degree 0, only its coefficients need dividing.
    if (b.degree() == 0) return divide_coefficients(a, b.leading_coefficient());
    const Poly& lead = b.leading_coefficient();
    const std::uint64_t db = b.degree();
    std::vector<Term> quotient;
    Poly r = a;
    // Each pass divides r's leading coefficient by b's and subtracts the shifted multiple, which
    // cancels r's leading term, so r's degree falls every pass. For (x² − 1)/(x − 1): c = 1 with
    // shift 1 leaves x − 1, then c = 1 with shift 0 leaves 0. A remainder of lower degree than b,
    // or an indivisible coefficient, means no exact quotient.
    while (!r.is_zero()) {
        if (r.degree() < db) return std::nullopt;
        std::optional<Poly> c = divide_exact(r.leading_coefficient(), lead);
        if (!c) return std::nullopt;
        const std::uint64_t shift = r.degree() - db;
        r = r - b.times_coefficient(*c).shifted(shift);
        quotient.push_back(Term{shift, std::move(*c)});
    }
    // Shifts were found highest first; reversing gives ascending order, x + 1 in the example.
    std::reverse(quotient.begin(), quotient.end());
    return Poly::from_terms(n, std::move(quotient));
}

mpz_class integer_content(const Poly& p) {
    check_stack_depth();
    if (p.variables() == 0) return abs(p.value());
    // Starting from 0 works because gcd(0, m) = |m|; for 6x + 9 the content goes 9, then 3. The
    // zero polynomial keeps 0.
    mpz_class c = 0;
    for (const Term& t : p.terms()) {
        mpz_class inner = integer_content(t.coefficient);
        mpz_gcd(c.get_mpz_t(), c.get_mpz_t(), inner.get_mpz_t());
        // Once the gcd is 1 no further term can lower it.
        if (c == 1) break;
    }
    return c;
}

}  // namespace zentrope::multivariate
