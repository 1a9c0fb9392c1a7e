#pragma once
// Gathering the terms of a sum by the power of one variable.
//
// Each term splits into a power P of the variable (1 for the variable, the
// exponent of a power of it, their sum when a product holds several) and a
// coefficient: the exact product of its integer factors times whatever else
// the term holds.  Terms of equal P (compared structurally, so symbolic
// exponents group too) are added: integer coefficients exactly, the others
// as a symbolic sum, so 3·x·y + 2·x gives (2 + 3·y)·x.  Terms without the
// variable stay as they are, integer constants folded into one number.  The
// result always equals the input.

#include "core/expression/expression.hpp"

namespace zentrope {

// `e` with its terms collected in powers of `variable`; anything but a sum
// comes back unchanged.  Never fails.
Expression collect(const Expression& e, const Symbol& variable);

}  // namespace zentrope
