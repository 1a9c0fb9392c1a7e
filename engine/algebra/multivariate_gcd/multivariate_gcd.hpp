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

namespace multivariate {

// The cases that need no computation (with no variables, the gcd of the
// operands themselves); nothing when the gcd needs more than that or
// cannot be decided.
std::optional<Expression> trivial_gcd(const Expression& a, const Expression& b, std::span<const Symbol> variables);

// ---- The integer leaves and their content, which decide how the gcd is written ----

// The integers of an expression in order: Integers, the numerator and
// denominator of a Rational when they fit 64 bits, through sums, products
// and powers (exponents included).
std::vector<std::int64_t> integer_leaves(const Expression& e);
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

}  // namespace multivariate
}  // namespace zentrope
