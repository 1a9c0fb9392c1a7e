#pragma once
// Sums and products of an expression over an integer index, from a start to
// an end or to infinity.  A few shapes of summand have a closed form: the
// index itself (an arithmetic series), a power of the index from 1 (the
// power sums of degree 0 to 3) and a geometric series with a floating-point
// ratio below 1 in magnitude (its
// value a float, like the ratio).  Everything else, and every product, comes back
// unevaluated as the call finite_sum(summand, index, start, end),
// infinite_sum(summand, index, start), finite_product(…),
// infinite_product(…) or power_sum(k, n).  Start and end may be any
// expressions: the closed forms apply symbolically.

#include "core/expression/expression.hpp"

namespace zentrope {

Expression finite_sum(const Expression& summand, const Symbol& index, const Expression& start,
                      const Expression& end);
Expression infinite_sum(const Expression& summand, const Symbol& index, const Expression& start);
Expression finite_product(const Expression& factor, const Symbol& index, const Expression& start,
                          const Expression& end);
Expression infinite_product(const Expression& factor, const Symbol& index, const Expression& start);

// Σ_{i=1}^{n} i^k: the closed form for the Integers k = 0 … 3, else the
// call power_sum(k, n).
Expression power_sum_closed_form(const Expression& k, const Expression& n);

}  // namespace zentrope
