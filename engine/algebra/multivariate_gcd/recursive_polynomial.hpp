#pragma once
// Multivariate polynomials with exact integer coefficients in recursive
// form: a polynomial in the variables x_0 … x_{n-1} is a sparse list of
// (degree in x_0, coefficient in x_1 … x_{n-1}), a polynomial in no
// variable is a big integer.  This is the working form of the exact gcd
// (a subresultant remainder sequence over Z[x_1 … x_{n-1}]) and of exact
// division, where the main variable's coefficients must themselves be
// polynomials.
//
// Values are immutable after construction; every operation returns a new
// polynomial.  The gcd (integer_gcd.cpp) is exact and deterministic: a
// heuristic by integer evaluation proposes a common divisor, which exact
// division verifies; a proof by images modulo a prime shows that the
// cofactors have no common factor left, and where that proof does not go
// through, a subresultant remainder sequence finishes the computation.  Degrees stay small: conversion refuses a degree above
// kMaxDegree in any variable, so sums of two degrees never wrap.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope::multivariate {

class RecursivePolynomial {
public:
    struct Term;

    // The zero polynomial in `variables` variables.
    explicit RecursivePolynomial(std::size_t variables) : variables_(variables) {}
    static RecursivePolynomial constant(std::size_t variables, const mpz_class& value);
    // x_index among `variables` variables.
    static RecursivePolynomial variable(std::size_t variables, std::size_t index);
    // `coefficient` (in one variable fewer) as a polynomial of degree 0 in a
    // new main variable.
    static RecursivePolynomial lifted(RecursivePolynomial coefficient);
    // From terms in ascending degree with non-zero coefficients, each in one
    // variable fewer.
    static RecursivePolynomial from_terms(std::size_t variables, std::vector<Term> terms);

    std::size_t variables() const { return variables_; }
    bool is_zero() const { return variables_ == 0 ? sgn(value_) == 0 : terms_.empty(); }
    // No variable occurs.
    bool is_constant() const;
    // The value of a polynomial in no variable.
    const mpz_class& value() const { return value_; }
    // Ascending degree in the main variable, non-zero coefficients.
    const std::vector<Term>& terms() const { return terms_; }
    // Degree in the main variable (0 for zero).
    std::uint64_t degree() const;
    // The coefficient of the highest power of the main variable (non-zero
    // polynomial in at least one variable).
    const RecursivePolynomial& leading_coefficient() const;
    // The sign of the leading coefficient read down to a number (0 for zero).
    int leading_sign() const;
    // The number of monomials.
    std::size_t term_count() const;
    // The highest degree of any variable.
    std::uint64_t max_degree() const;

    RecursivePolynomial operator+(const RecursivePolynomial& other) const;
    RecursivePolynomial operator-(const RecursivePolynomial& other) const;
    RecursivePolynomial operator*(const RecursivePolynomial& other) const;
    RecursivePolynomial negated() const;
    // Every coefficient of the main variable multiplied by `c` (a polynomial
    // in one variable fewer).
    RecursivePolynomial times_coefficient(const RecursivePolynomial& c) const;
    // Multiplied by the main variable to the power k.
    RecursivePolynomial shifted(std::uint64_t k) const;
    // Every integer coefficient multiplied by c.
    RecursivePolynomial scaled(const mpz_class& c) const;

    friend bool operator==(const RecursivePolynomial&, const RecursivePolynomial&);

private:
    std::size_t variables_;
    mpz_class value_;
    std::vector<Term> terms_;
};

struct RecursivePolynomial::Term {
    std::uint64_t degree;
    RecursivePolynomial coefficient;
    friend bool operator==(const Term&, const Term&) = default;
};

// q with q·b = a, when there is one with integer coefficients.
std::optional<RecursivePolynomial> divide_exact(const RecursivePolynomial& a, const RecursivePolynomial& b);
// Every coefficient of p's main variable divided exactly by c (a
// polynomial in one variable fewer); nothing when one does not divide.
std::optional<RecursivePolynomial> divide_coefficients(const RecursivePolynomial& p, const RecursivePolynomial& c);

// The greatest common divisor over the integers, its leading coefficient
// positive; gcd(0, 0) is 0 (integer_gcd.cpp).
RecursivePolynomial gcd(const RecursivePolynomial& a, const RecursivePolynomial& b);

// The gcd of all integer coefficients (0 for zero).
mpz_class integer_content(const RecursivePolynomial& p);
// p divided by its integer content, leading coefficient positive: equal
// for polynomials that differ by a constant factor only.
RecursivePolynomial primitive_form(const RecursivePolynomial& p);

// ---- Expressions ----

// Conversion refuses degrees above this: the remainder sequence of a sparse
// polynomial of higher degree can take minutes.
inline constexpr std::uint64_t kMaxDegree = 10000;
// ... and products or powers that would hold more monomials than this.
inline constexpr std::size_t kMaxTerms = std::size_t{1} << 18;

// An expression with rational coefficients as numerator / denominator.
struct PolynomialFraction {
    RecursivePolynomial numerator;
    mpz_class denominator;
};

// `e` as a polynomial in `variables` (the first is the main variable):
// integers and rationals, the listed scalar symbols, sums, products and
// non-negative integer powers (products and powers of sums are multiplied
// out).  Absent for anything else or beyond the limits above.
std::optional<PolynomialFraction> to_polynomial(const Expression& e, std::span<const Symbol> variables);
// The same when the coefficients are integers.
std::optional<RecursivePolynomial> to_integer_polynomial(const Expression& e, std::span<const Symbol> variables);

// The canonical sum of the polynomial's monomials.
Expression to_expression(const RecursivePolynomial& p, std::span<const Symbol> variables);

}  // namespace zentrope::multivariate
