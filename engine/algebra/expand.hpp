#pragma once
// Expansion: products are multiplied out over sums and integer powers of
// sums from 0 to 10 are expanded (sums of monomials as polynomials, anything
// else by repeated distribution).  Larger, negative and non-integer powers
// stay as they are.  Noncommuting factors keep their
// order: the left operand's factors stay on the left.

#include "core/expression/expression.hpp"

namespace zentrope {

// The algebraic expansion of `e`; never fails.  Calls keep their name and
// get their arguments expanded, without simplifying the call itself.
Expression expand(const Expression& e);

// a·b distributed over the terms of both, a's terms on the left; each
// product and sum goes through the canonical simplifiers.  A product of
// more than 2^18 terms is not multiplied out (nor is a power or product in
// expand that would reach that size): its value is kept, memory is not
// exhausted.
Expression distribute_product(const Expression& a, const Expression& b);

}  // namespace zentrope
