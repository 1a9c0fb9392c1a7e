/*
 * Implements dense rational polynomials whose coefficients are held ascending. The constructor
 * removes trailing zeros, so degree(), leading() and equality hold for every value the class
 * builds. Arithmetic, long division, powers, the modular inverse and conversion to an Expression
 * all use that form. gcd instead passes through the primitive integer forms. Before each
 * coefficient operation the code polls for a stop request, weighted by operand bits, and reserves
 * memory.
 */
#include "core/polynomial/poly/rational_polynomial.hpp"

#include <algorithm>
#include <utility>

#include "core/guard/big_number_memory.hpp"
#include "core/guard/stop_request.hpp"
#include "core/polynomial/poly/integer_form.hpp"
#include "core/polynomial/sparse_polynomial/integer_gcd.hpp"

namespace zentrope {
namespace {

// Polls too: every product into a sum is a step of a loop.
void ensure_room_for_product_into(const mpq_class& acc, const mpq_class& a, const mpq_class& b) {
    // The bit sizes of both factors and the accumulator bound the size of the result and are used
    // for the stop poll.
    const double bits = bits_of(acc) + bits_of(a) + bits_of(b);
    poll_stop_request_for_bits(bits);
    ensure_room_for_bits(kGmpWorkspaceFactor * bits);
}

void add_product(mpq_class& acc, const mpq_class& a, const mpq_class& b) {
    ensure_room_for_product_into(acc, a, b);
    acc += a * b;
}

void subtract_product(mpq_class& acc, const mpq_class& a, const mpq_class& b) {
    ensure_room_for_product_into(acc, a, b);
    acc -= a * b;
}

void drop_trailing_zeros(std::vector<mpq_class>& c) {
    while (!c.empty() && sgn(c.back()) == 0) c.pop_back();
}

}  // namespace

// Every construction path passes through here, which keeps the no-trailing-zeros invariant.
RationalPolynomial::RationalPolynomial(std::vector<mpq_class> coefficients) : coefficients_(std::move(coefficients)) {
    drop_trailing_zeros(coefficients_);
}

// constant(0) is the zero polynomial, because its only coefficient is dropped.
RationalPolynomial RationalPolynomial::constant(const mpq_class& c) { return RationalPolynomial({c}); }

RationalPolynomial RationalPolynomial::monomial(const mpq_class& c, std::size_t degree) {
    std::vector<mpq_class> coefficients(degree + 1);
    coefficients[degree] = c;
    return RationalPolynomial(std::move(coefficients));
}

mpq_class RationalPolynomial::coefficient(std::size_t i) const {
    return i < coefficients_.size() ? coefficients_[i] : mpq_class(0);
}

RationalPolynomial RationalPolynomial::operator+(const RationalPolynomial& other) const {
    // The first loop only copies. The checked additions happen in the second loop, where sizes can
    // grow.
    std::vector<mpq_class> sum(std::max(coefficients_.size(), other.coefficients_.size()));
    for (std::size_t i = 0; i < coefficients_.size(); ++i) sum[i] += coefficients_[i];
    for (std::size_t i = 0; i < other.coefficients_.size(); ++i) {
        poll_stop_request_for_bits(bits_of(sum[i]) + bits_of(other.coefficients_[i]));
        ensure_room_for(sum[i], other.coefficients_[i]);
        sum[i] += other.coefficients_[i];
    }
    // Cancellation at the top is trimmed here: (x² + 1) + (−x²) gives [1].
    return RationalPolynomial(std::move(sum));
}

RationalPolynomial RationalPolynomial::operator-(const RationalPolynomial& other) const {
    return *this + other.scaled(-1);
}

RationalPolynomial RationalPolynomial::operator*(const RationalPolynomial& other) const {
    // Required, because the size below would underflow with an empty operand.
    if (is_zero() || other.is_zero()) return {};
    // m + n − 1 coefficients: a cubic times a quadratic has 4 + 3 − 1 = 6, degree 5.
    std::vector<mpq_class> product(coefficients_.size() + other.coefficients_.size() - 1);
    for (std::size_t i = 0; i < coefficients_.size(); ++i) {
        // A zero coefficient contributes no products, so its whole row is skipped.
        if (sgn(coefficients_[i]) == 0) continue;
        for (std::size_t j = 0; j < other.coefficients_.size(); ++j)
            add_product(product[i + j], coefficients_[i], other.coefficients_[j]);
    }
    return RationalPolynomial(std::move(product));
}

RationalPolynomial RationalPolynomial::scaled(const mpq_class& c) const {
    std::vector<mpq_class> scaled = coefficients_;
    for (mpq_class& coefficient : scaled) {
        poll_stop_request_for_bits(bits_of(coefficient) + bits_of(c));
        ensure_room_for(coefficient, c);
        coefficient *= c;
    }
    return RationalPolynomial(std::move(scaled));
}

RationalPolynomial RationalPolynomial::derivative() const {
    // Constants and zero have the zero derivative.
    if (coefficients_.size() < 2) return {};
    std::vector<mpq_class> d(coefficients_.size() - 1);
    for (std::size_t i = 1; i < coefficients_.size(); ++i) {
        poll_stop_request_for_bits(bits_of(coefficients_[i]));
        d[i - 1] = coefficients_[i] * static_cast<unsigned long>(i);
    }
    return RationalPolynomial(std::move(d));
}

RationalPolynomial RationalPolynomial::monic() const {
    if (is_zero()) return {};
    // Nonzero here, so leading() exists and the result leads with 1.
    return scaled(1 / leading());
}

mpq_class RationalPolynomial::evaluate(const mpq_class& at) const {
    mpq_class value = 0;
    // Horner's rule from the top: 2x² + 3 at 2 goes 2, 4, 11.
    for (auto c = coefficients_.rbegin(); c != coefficients_.rend(); ++c) {
        ensure_room_for_product_into(*c, value, at);
        value = value * at + *c;
    }
    return value;
}

RationalDivision divide(const RationalPolynomial& a, const RationalPolynomial& b) {
    std::vector<mpq_class> remainder = a.coefficients();
    const std::size_t m = b.coefficients().size();
    // If a has lower degree than b, the quotient is zero and a is the remainder.
    if (remainder.size() < m) return {RationalPolynomial(), a};
    std::vector<mpq_class> quotient(remainder.size() - m + 1);
    const mpq_class inverse_leading = 1 / b.leading();
    // Top digit first. Each digit clears position i + m − 1 of the remainder. Example: (x² − 1)/(x
    // − 1) gives digits 1 then 1, quotient [1, 1] and remainder zero.
    for (std::size_t i = quotient.size(); i-- > 0;) {
        poll_stop_request_for_bits(bits_of(remainder[i + m - 1]) + bits_of(inverse_leading));
        ensure_room_for(remainder[i + m - 1], inverse_leading);
        const mpq_class digit = remainder[i + m - 1] * inverse_leading;
        if (sgn(digit) == 0) continue;
        quotient[i] = digit;
        for (std::size_t j = 0; j < m; ++j) subtract_product(remainder[i + j], digit, b.coefficients()[j]);
    }
    // Positions m − 1 and above have been cleared, and the constructor trims whatever remains.
    remainder.resize(m - 1);
    return {RationalPolynomial(std::move(quotient)), RationalPolynomial(std::move(remainder))};
}

// Example: k = 5 (binary 101) multiplies in p and p⁴; k = 0 returns 1.
RationalPolynomial power(const RationalPolynomial& p, std::uint64_t k) {
    RationalPolynomial result = RationalPolynomial::constant(1);
    RationalPolynomial square = p;
    for (; k > 0; k >>= 1) {
        if (k & 1) result = result * square;
        // Skips the last squaring, which nothing would use.
        if (k > 1) square = square * square;
    }
    return result;
}

RationalPolynomial gcd(const RationalPolynomial& a, const RationalPolynomial& b) {
    // With one operand zero, the gcd is the other operand made monic, and two zeros give zero.
    if (a.is_zero() || b.is_zero()) return (a.is_zero() ? b : a).monic();
    return monic_rational(integer_gcd(primitive_integer_form(a), primitive_integer_form(b)));
}

std::optional<RationalPolynomial> inverse_modulo(const RationalPolynomial& a, const RationalPolynomial& m) {
    if (m.degree() < 1) return std::nullopt;
    // Extended Euclid, tracking only the coefficient of a: r_i ≡ s_i·a (mod m).
    RationalPolynomial r0 = m, r1 = divide(a, m).remainder;
    // Starts the invariant r_i ≡ s_i·a: r0 = m ≡ 0·a and r1 ≡ 1·a.
    RationalPolynomial s0, s1 = RationalPolynomial::constant(1);
    while (!r1.is_zero()) {
        RationalDivision step = divide(r0, r1);
        RationalPolynomial s2 = s0 - step.quotient * s1;
        r0 = std::move(r1);
        r1 = std::move(step.remainder);
        s0 = std::move(s1);
        s1 = std::move(s2);
    }
    // r0 is now the gcd of a and m, up to a constant.
    if (r0.degree() != 0) return std::nullopt;  // a common factor
    // Dividing by that constant turns s0·a ≡ r0 into ≡ 1, and the remainder brings the degree
    // below m.
    return divide(s0.scaled(1 / r0.leading()), m).remainder;
}

Expression to_expression(const RationalPolynomial& p, const Symbol& x) {
    ExprList terms;
    const Expression v = Expression::symbol(x);
    for (std::size_t i = 0; i < p.coefficients().size(); ++i) {
        const mpq_class& c = p.coefficients()[i];
        if (sgn(c) == 0) continue;
        Expression coefficient = Expression::number(exact_number(c));
        if (i == 0) {
            terms.push_back(std::move(coefficient));
            continue;
        }
        // Degree 1 is written as the bare symbol, not as x^1.
        Expression monomial = i == 1 ? v : Expression::pow(v, Expression::integer(static_cast<std::int64_t>(i)));
        terms.push_back(Expression::mul({std::move(coefficient), std::move(monomial)}));
    }
    // The zero polynomial gives a sum of no terms.
    return Expression::add(std::move(terms));
}

}  // namespace zentrope
