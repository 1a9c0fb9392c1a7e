#pragma once
// Reduction of polynomial expressions by a list of expressions, one step at
// a time, working on the expressions themselves (no conversion): the
// membership test of GroebnerBasis runs on it, so it accepts any expression
// and never fails.

#include <span>
#include <utility>

#include "core/expression/expression.hpp"
#include "core/polynomial/sparse_polynomial/monomial_order.hpp"

namespace zentrope::groebner {

// The greatest term of `p` under `order` (the first of equal ones; p itself
// when it is not a sum), split into its monomial and its coefficient part.
Expression leading_monomial(MonomialOrder order, const Expression& p, std::span<const Symbol> variables);
Expression leading_coefficient(MonomialOrder order, const Expression& p, std::span<const Symbol> variables);

// One step: cancels the leading term of `p` by the first nonzero divisor
// whose leading monomial divides it.  Returns (p - t*g, true), or (p, false)
// when no divisor applies, or (0, false) when p is zero.
std::pair<Expression, bool> reduce(const Expression& p, std::span<const Expression> divisors,
                                   std::span<const Symbol> variables, MonomialOrder order);

}  // namespace zentrope::groebner
