#pragma once
// Pulling a common factor out of a sum.
//
// Commuting terms: the factors that every term offers (term_factors) are
// intersected, together with the gcd of their leading integers, and the sum
// becomes F·(the quotients).  The result always equals the input: when some
// term is not an exact multiple of F (no new denominators, no negative
// powers), the sum stays unfactored.  Noncommuting terms share a factor only
// on the same side: A·B + A·C is A·(B + C), B·A + C·A is (B + C)·A.
// Products, powers and call arguments are factored part by part; the terms
// of a sum are not factored first.

#include <optional>

#include "core/expression/expression.hpp"

namespace zentrope {

// `e` with common factors extracted; never fails.
Expression factor(const Expression& e);

namespace factoring {

// The factors one term of a sum offers to the common-factor search: nothing
// for the integers 0 and 1, a product's factors in order, a power's base,
// anything else itself.
ExprList term_factors(const Expression& term);

// q with term = f·q, where q has no denominator or negative power that the
// term lacks; nothing when there is none.
std::optional<Expression> exact_quotient(const Expression& term, const Expression& f);

}  // namespace factoring
}  // namespace zentrope
