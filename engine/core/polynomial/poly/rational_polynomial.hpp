#pragma once
// Dense polynomials in one variable with exact rational coefficients: the
// working form where a computation must divide coefficients (exact division
// and remainders over Q, greatest common divisors, inverses modulo a
// polynomial; square-free parts in squarefree.hpp).  Coefficients are GMP rationals, so no
// operation overflows or rounds; callers bound the degrees they accept.

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

class RationalPolynomial {
public:
    // The zero polynomial.
    RationalPolynomial() = default;
    // From coefficients in ascending degree; trailing zeros are dropped.
    explicit RationalPolynomial(std::vector<mpq_class> coefficients);
    static RationalPolynomial constant(const mpq_class& c);
    // c·x^degree.
    static RationalPolynomial monomial(const mpq_class& c, std::size_t degree);

    bool is_zero() const { return coefficients_.empty(); }
    // -1 for the zero polynomial.
    std::int64_t degree() const { return static_cast<std::int64_t>(coefficients_.size()) - 1; }
    // Ascending degree, no trailing zeros.
    const std::vector<mpq_class>& coefficients() const { return coefficients_; }
    // The coefficient of x^i (0 beyond the degree).
    mpq_class coefficient(std::size_t i) const;
    // The coefficient of the highest power (non-zero polynomial).
    const mpq_class& leading() const { return coefficients_.back(); }

    RationalPolynomial operator+(const RationalPolynomial& other) const;
    RationalPolynomial operator-(const RationalPolynomial& other) const;
    RationalPolynomial operator*(const RationalPolynomial& other) const;
    RationalPolynomial scaled(const mpq_class& c) const;
    RationalPolynomial derivative() const;
    // Divided by its leading coefficient (zero stays zero).
    RationalPolynomial monic() const;
    mpq_class evaluate(const mpq_class& at) const;

    friend bool operator==(const RationalPolynomial&, const RationalPolynomial&) = default;

private:
    std::vector<mpq_class> coefficients_;
};

struct RationalDivision {
    RationalPolynomial quotient;
    RationalPolynomial remainder;  // of lower degree than the divisor
};

// a = q·b + r over Q; b must not be zero.
RationalDivision divide(const RationalPolynomial& a, const RationalPolynomial& b);

// p^k by repeated squaring.
RationalPolynomial power(const RationalPolynomial& p, std::uint64_t k);

// The monic greatest common divisor; zero for two zeros.  Found over Z
// (integer_form.hpp), where Euclid's remainders over Q would swell.
RationalPolynomial gcd(const RationalPolynomial& a, const RationalPolynomial& b);

// s of lower degree than m with s·a ≡ 1 (mod m), when a and m are coprime
// and m has positive degree; nothing otherwise.
std::optional<RationalPolynomial> inverse_modulo(const RationalPolynomial& a, const RationalPolynomial& m);

// The canonical sum of c_i·x^i.
Expression to_expression(const RationalPolynomial& p, const Symbol& x);

}  // namespace zentrope
