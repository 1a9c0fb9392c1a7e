#pragma once
// Rational simplification: a quotient of two polynomials with its common
// factor cancelled, (x^2 - 1)/(x - 1) → x + 1.  The common factor is the
// exact gcd over the integers in every symbol of the quotient.

#include "core/expression/expression.hpp"

namespace zentrope {

// `e` with the gcd of its numerator and denominator cancelled.  Anything that
// is not a quotient of polynomials (with rational coefficients and a
// denominator that holds a symbol), or whose parts share no factor, comes
// back unchanged.
Expression rational_simplify(const Expression& e);

}  // namespace zentrope
