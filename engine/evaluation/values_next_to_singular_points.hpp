#pragma once
// The value of a function at an exact number next to a point where the
// function's doubles say nothing of it, worked out from the exact distance
// to that point.
//
// Next to ±1 the inverse sine and its kin move by the square root of the
// distance: arccos(1 - 1/10^30) is 1.4e-15, while the double of the number
// is 1.0 and arccos there is 0.  Next to a pole of gamma, digamma,
// polygamma or zeta the value is a multiple of one over the distance, which
// the double of the number keeps only to a few places.  Far out, a Bessel
// function turns through its phase faster than the doubles step.  So the
// distance is taken exactly (1 - q, q - round(q), q - 1) and the function
// is written in terms of it, in long double:
//   arcsin, arccos (arcsec, arccsc at 1/q):  arccos(1 - t) = 2 arcsin(√(t/2));
//   acosh(1 + t) = ln(1 + t + √(t(2 + t)));  atanh q = ln((1 + q)/(1 - q))/2;
//   gamma, digamma, polygamma below 1/2: reflection and recurrence, with
//     sin(πq) and cot(πq) from q - round(q);
//   zeta next to 1: its Laurent series in t = q - 1; next to its zeros at
//     the negative even integers: the functional equation with sin(πq/2)
//     from the distance to the zero;
//   bessel_j, bessel_y far out: Hankel's expansion with the exact phase;
//     bessel_y of order 0 next to 0: (2/π)(ln(x/2) + γ) from the exact ln x.

#include <optional>

#include "core/expression/expression.hpp"

namespace zentrope {

// The value of `call` at `args` (numbers, one of them an exact number that
// no double holds) where such a point is near: the Float where a normal
// double holds it, the call where the number lies outside the function's
// real domain or the value outside the normal doubles.  Nothing where no
// such point is near, or the function has none.
std::optional<Expression> value_next_to_a_singular_point(const Expression& call, const ExprList& args);

}  // namespace zentrope
