#pragma once
// One pass of each arithmetic simplifier, without the final check that
// marks its result canonical (see simplify/canonical.hpp).  The dispatcher's
// step uses these; everyone else calls the public simplifiers.

#include "core/expression/expression.hpp"

namespace zentrope::detail {

Expression sum_step(const ExprList& terms);
Expression product_step(const ExprList& factors);
Expression power_step(const Expression& base, const Expression& exponent);

// Whether one more step would give this sum back unchanged, told by looking
// at it (false when that takes the step itself).
bool sum_is_settled(const Expression& sum);
// The same for a product.
bool product_is_settled(const Expression& product);

}  // namespace zentrope::detail
