#pragma once
// Limits of an expression as a variable approaches a point, and as it grows
// without bound.
//
// At a point, a product with negative Integer powers is a quotient: both
// parts are substituted, and where both vanish (also at an inexact point,
// judged against the rounding of its terms, and where the 0 takes the
// identity sin² + cos² = 1 to see) L'Hôpital's rule is applied (at most five
// times in a row).  Anything else has the point substituted; where that
// meets a singular value (0^-1, ln(0)), the limits of the parts decide
// (ln(x) → −∞ at 0, x·ln(x) → 0 by L'Hôpital), then sin(u)/u → 1.  Parts
// whose value at the point is not their limit there are first written as
// they are next to it or kept from substitution (see next_to_point.hpp):
// sign and the rounding functions at a jump, and square roots, logarithms
// and non-integer powers whose argument meets the negative real axis from
// below.  A product of factors that stay bounded without a limit (sin and
// cos of a real argument, sign) and of factors tending to 0 tends to 0.
// At infinity, rational expressions compare degrees and leading
// coefficients, functions take the limit of their argument (exp(−∞) = 0,
// arctan(∞) = π/2), powers with a constant base or exponent go by the sign
// and size of the other, (1 + c/x)^x tends to e^c, sums and products go by
// the limits of their parts (bounded times vanishing too), and ∞/∞ falls
// back on L'Hôpital's rule.  At −∞ the limit is taken at ∞ with x replaced
// by −x.  Every symbol other than the variable is taken for a real number.
//
// The rules of each level of a nested expression ask about the levels below
// it (their limits, their values at the point and the signs of those, on
// which side of a cut they lie): one call keeps each answer for the rest of
// the call, so that it costs time about linear in the size of its
// expression, not exponential at ∞ or polynomial at a point (see
// node_memo.hpp and ValueSigns in limit_values.hpp).
//
// What cannot be decided comes back as the unevaluated call
// limit(expression, variable, point), the point being ∞ at infinity; so does
// any answer that still depends on the variable or is no value (∞
// arithmetic, ln(0), 0 to a negative or symbolic power), and so does an
// expression of more than kMaxLimitNodes nodes written out as a tree (the
// rules read it part by part, and a small graph of shared subtrees can stand
// for an astronomically large tree).  An infinite answer
// carries its sign (∞ or −∞), and is given only when the sign is known: at a
// point, both sides must agree (the logarithm of what tends to 0 through
// positive values is −∞, its left side having no real values; b^p with
// b → 0 and p → p₀ < 0 is ∞ where b stays positive).  Neither operation
// fails.

#include <cstddef>
#include <cstdint>

#include "core/expression/expression.hpp"

namespace zentrope {

// L'Hôpital's rule is applied at most this many times in a row.
inline constexpr unsigned kMaxLhopitalDepth = 5;

// The largest expression whose limit is looked for, in nodes written out as a
// tree: as large as a derivative is taken (kMaxDifferentiatedNodes).
inline constexpr std::size_t kMaxLimitNodes = 250'000;

Expression limit(const Expression& f, const Symbol& v, const Expression& a);
Expression limit_at_infinity(const Expression& e, const Symbol& v);

// ---- The steps, for callers that need one of them ----

// e with a in place of v: sums, products, powers and calls simplified; a
// product where a zero meets an undefined factor (0·0^-1) is kept unsimplified
// so the indeterminate form stays visible.  Other kinds of node are copied.
Expression limit_substitute_point(const Expression& e, const Symbol& v, const Expression& a);
// lim N/D at a.
Expression limit_of_quotient(const Expression& numerator, const Expression& denominator, const Symbol& v,
                             const Expression& a);
// lim N/D at a where N(a) = D(a) = 0, the rule applied `depth` times already.
Expression lhopital_limit(const Expression& numerator, const Expression& denominator, const Symbol& v,
                          const Expression& a, unsigned depth);
// sin(u)/u → 1 as u → 0, else the unevaluated limit.
Expression special_limit(const Expression& f, const Symbol& v, const Expression& a);
// lim N′/D′ at infinity, for N and D that both grow without bound.
Expression lhopital_at_infinity(const Expression& numerator, const Expression& denominator, const Symbol& v);

// The call limit(e, v, point).
Expression unevaluated_limit(const Expression& e, const Symbol& v, const Expression& point);
// Whether e is a call named limit: a limit left unevaluated.
bool is_unevaluated_limit(const Expression& e);

}  // namespace zentrope
