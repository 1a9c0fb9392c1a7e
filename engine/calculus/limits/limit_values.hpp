#pragma once
// What the limit rules share: the unevaluated form, infinities with a sign,
// the sign of a value, whether a value vanishes at an inexact point, and the
// limits of sums, products, powers and calls from the limits of their parts.

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "core/expression/expression.hpp"

namespace zentrope::limits {

// ∞ for a positive sign, −∞ for a negative one.
Expression signed_infinity(int sign);
bool is_infinite(const Expression& e);
// +1 or −1 for ∞ and −∞.
int sign_of_infinity(const Expression& e);

// +1, −1 or 0 for a value that evaluates to a real number whose sign is
// certain; nothing for anything else (free symbols, failed evaluation, a
// value too close to 0 to tell).
std::optional<int> sign_of(const Expression& value);

// Whether an intermediate answer no longer depends on the variable (so it is
// a value, not an undecided limit).
bool is_decided(const Expression& answer, const Symbol& v);

// e with every integer power of a product distributed over its factors,
// simplified: x^-1·(−1·x^-2)^-1 becomes −x, so that a quotient of
// derivatives cancels what it can before its limit is taken.
Expression distribute_integer_powers(const Expression& e);

// An answer as it is given: a value with a float in it is evaluated in the
// real domain, so that what the simplifier leaves of floats (3·2.0^2,
// 3.4641016151377544^-1) becomes the float; exact values stay exact and π
// stays π.
Expression settled_value(const Expression& answer);

// +1 when the point is ∞ (the constant, or a positive number times it), −1
// when it is −∞ (NegativeInfinity, or a negative number times ∞, as -infinity
// parses), 0 for any other point.
int infinity_point_sign(const Expression& a);

// Whether e, whose value at the point a of v is `value`, vanishes there.  An
// exact value vanishes when it is 0 (a constant such as (1 + 2^(1/2))^2 −
// 2·(1 + 2^(1/2)) − 1 is expanded first).  A value with floats in it (an
// inexact point such as sqrt(3), which the simplifier makes a Float, or a
// float constant such as exp(1)) vanishes when it is no larger than what
// rounding makes of the terms of e at the point: √3² − 3 is −4.4e-16 in
// doubles, but 1e-20·(x − 1) at 1.5 does not vanish.
bool vanishes_at_point(const Expression& e, const Expression& value, const Symbol& v, const Expression& a);

// Whether u takes positive values next to the point a (a number), on
// either side: where ln(u) has real values as u tends to 0.
bool positive_next_to_point(const Expression& u, const Symbol& v, const Expression& a);

// A product whose factor `zero` tends to 0 and factor `infinite` to ±∞, as
// quotients N/D for L'Hôpital's rule (0/0 or ∞/∞): one of the two factors
// inverted into D, the rest making up N.  Which one leaves derivatives that
// settle depends on the functions (x·ln(x) is ln(x)/x^-1, x^2·exp(-x) is
// x^2/exp(-x)^-1), so both are given: the zero factor inverted first.
struct ProductQuotient {
    Expression numerator;
    Expression denominator;
};
std::array<ProductQuotient, 2> zero_times_infinity(const ExprList& factors, std::size_t zero, std::size_t infinite);

// The limit of a product from the limits of its factors (each a value or
// ±∞).  Where factors tending to 0 meet factors tending to ±∞, the product
// of just those (the core) is handed to `core_limit` with the positions of
// one zero and one infinite factor in it; the factors with finite non-zero
// limits then multiply its answer.  Nothing when a sign or the core is not
// decided.
using ZeroTimesInfinity =
    std::function<std::optional<Expression>(const ExprList& core, std::size_t zero, std::size_t infinite)>;
std::optional<Expression> limit_of_product(const ExprList& factors, const ExprList& limits,
                                           const ZeroTimesInfinity& core_limit);

// The limits of a sum, a power and a call from the limits of their parts
// (each a value or ±∞); nothing where they do not decide it (∞ − ∞, 1^∞,
// (−∞)^(1/2), sin(∞), a value that is singular such as ln(0)).
std::optional<Expression> limit_of_sum(const ExprList& limits);
// b^p for b → lb and p → lp: c^±∞ for a constant c > 0 other than 1 (2^∞ =
// ∞, e^-∞ = 0), ∞^p by the sign of p, (−∞)^k by the parity of an integer k,
// and the power of two values.
std::optional<Expression> limit_of_power(const Expression& lb, const Expression& lp);
// name(u) for u → l: for l = ±∞ the function's limit there (exp(−∞) = 0,
// arctan(∞) = π/2, tanh(−∞) = −1; nothing for sin or for ln(−∞), which has
// no real values), otherwise name(l) where that is a value.
std::optional<Expression> limit_of_call(std::string_view name, const Expression& l);

}  // namespace zentrope::limits
