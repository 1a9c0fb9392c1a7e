#pragma once
// Limits of an expression as a variable approaches a point, and as it grows
// without bound.
//
// At a point, a product of two factors one of which is a negative Integer
// power is a quotient: both parts are substituted, and where both vanish
// L'Hôpital's rule is applied (at most five times in a row).  Anything else
// has the point substituted; an indeterminate result is tried against
// sin(u)/u → 1.  At infinity, rational expressions compare degrees and
// leading coefficients, ln and log grow without bound, (1 + c/x)^x tends to
// e^c, and ∞/∞ falls back on L'Hôpital's rule.
//
// What cannot be decided comes back as the unevaluated call
// limit(expression, variable, point), the point being ∞ at infinity; so does
// any answer that still depends on the variable.  An infinite answer carries
// its sign (∞ or −∞), and is given only when the sign is known: at a point,
// both sides must agree.  Neither operation fails.

#include <cstdint>

#include "core/expression/expression.hpp"

namespace zentrope {

// L'Hôpital's rule is applied at most this many times in a row.
inline constexpr unsigned kMaxLhopitalDepth = 5;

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

}  // namespace zentrope
