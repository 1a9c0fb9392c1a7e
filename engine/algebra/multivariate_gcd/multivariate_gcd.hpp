#pragma once
// The greatest common divisor of two expressions read as polynomials in an
// ordered list of variables.
//
// The front settles the cases that need no computation (a zero operand,
// equal operands, a one), then computes the exact gcd over the integers
// once (core/polynomial/sparse_polynomial/integer_gcd.hpp), so a common
// factor is never missed.
// Operands that are no polynomials in their symbols leave the gcd
// undecided.
//
// The heuristic gcd by integer evaluation (GCDHEU) stays available with its
// pieces: the first variable is replaced by a large integer ξ, the gcd of
// the images is found recursively over the remaining variables (an integer
// gcd at the last one), a candidate is rebuilt from the balanced base-ξ
// digits of its coefficients and accepted only when it divides both inputs
// exactly; at most 6 points are tried per level.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <gmpxx.h>

#include "core/expression/expression.hpp"

namespace zentrope {

// gcd(p1, p2) in `variables` (the first is the main variable); never
// fails: where no rule decides, the unevaluated call gcd(p1, p2).  Over the
// rationals the answer is the primitive gcd; over the integers its leading
// coefficient is positive, and with listed variables a common content that
// the integer leaves show stands in front: 2·(x + 1) for 2·x + 2 and 4·x + 4.
Expression multivariate_gcd(const Expression& p1, const Expression& p2, std::span<const Symbol> variables);

// A candidate gcd g with the quotients a/g and b/g.
struct GcdWithCofactors {
    Expression gcd;
    Expression cofactor_a;
    Expression cofactor_b;
};

// The heuristic gcd over at least one variable; nothing when it gives up.
std::optional<GcdWithCofactors> multivariate_gcd_with_cofactors(const Expression& a, const Expression& b,
                                                                std::span<const Symbol> variables);

namespace multivariate {

// The cases that need no computation (with no variables, the gcd of the
// operands themselves); nothing when the gcd needs more than that or
// cannot be decided.
std::optional<Expression> trivial_gcd(const Expression& a, const Expression& b, std::span<const Symbol> variables);

// The one-variable branch of multivariate_gcd_with_cofactors.
std::optional<GcdWithCofactors> univariate_case(const Expression& a, const Expression& b, const Symbol& variable);

// The exact gcd over the integers (rationals: its primitive part) in the
// listed variables, then every other symbol of a and b by name; nothing when
// either is not such a polynomial.
struct ExactGcd {
    std::vector<Symbol> variables;  // the order it is written in
    Expression gcd;
};
std::optional<ExactGcd> exact_gcd(const Expression& a, const Expression& b, std::span<const Symbol> variables);

// ---- The pieces of the heuristic, pure functions of their arguments ----

// Degree in v: numbers 0, v 1, any other symbol none; sums the maximum
// (from 0), products the sum, v^k for an Integer k that k; else none.
std::optional<std::int64_t> degree_in(const Expression& e, const Symbol& v);
// The coefficient of the highest power of v, read off the tree.
Expression leading_coefficient(const Expression& e, const Symbol& v);

// a/b through the simplifier, without a test of exactness.
Expression exact_divide(const Expression& a, const Expression& b);
// a/h when h divides a exactly: monomials exponent by exponent, sums term
// by term, anything else as integer polynomials.
std::optional<Expression> divide_if_exact(const Expression& a, const Expression& h);

// The integers of an expression in order: Integers, the numerator and
// denominator of a Rational when they fit 64 bits, through sums, products
// and powers (exponents included).
std::vector<std::int64_t> integer_leaves(const Expression& e);
// The largest |leaf|, 1 when there is none.
mpz_class height(const Expression& e);
// The gcd of the leaves (1 as soon as it drops below 2), kept only when it
// divides the expression exactly.
mpz_class content(const Expression& e);
// (a/c, b/c, c) for the common content c of both.
struct CommonContent {
    Expression a;
    Expression b;
    mpz_class content;
};
CommonContent extract_common_content(const Expression& a, const Expression& b);
// e/c, dividing one integer factor per term; nothing when a term has none
// that c divides.
std::optional<Expression> divide_content(const Expression& e, const mpz_class& c);

// The first evaluation point for the bound B; nothing when it does not fit
// 64 bits.
std::optional<std::int64_t> evaluation_point(const mpz_class& bound, const Expression& a, const Expression& b,
                                             std::span<const Symbol> variables);
// The point after a failed attempt; nothing when it leaves 64 bits.
std::optional<std::int64_t> next_evaluation_point(std::int64_t xi);
// e with its first variable replaced by ξ, rebuilt through the simplifiers.
Expression evaluate_at(const Expression& e, std::span<const Symbol> variables, std::int64_t xi);
// Every integer of e read as balanced base-ξ digits in the first variable.
Expression lift(const Expression& e, std::int64_t xi, std::span<const Symbol> variables);
// The balanced base-ξ digits of n as a polynomial in the first variable.
Expression integer_to_polynomial(const mpz_class& n, std::int64_t xi, std::span<const Symbol> variables);

}  // namespace multivariate
}  // namespace zentrope
