#pragma once
// Values that do not exist, and values without bound.
//
// An undefined value (the constant Undefined, the failure value undefined()
// and a float NaN) absorbs: a sum, product or power that holds one is that
// value, so nothing can merge, cancel or fold it away.  An unbounded value
// (an infinity, or a power of zero with a negative exponent) is an ordinary
// operand, except that nothing may cancel it: zero times it, and like terms
// or equal bases of it that cancel, are undefined().

#include <optional>

#include "core/expression/expression.hpp"

namespace zentrope {

bool is_nan_float(const Expression& e);
// Undefined, undefined() (no arguments) or a float NaN.
bool is_undefined_value(const Expression& e);

// The undefined value that `operands` turn into, if one of them is one.
// When several are, the choice does not depend on their order: a NaN before
// Undefined before undefined().
std::optional<Expression> absorbing_undefined(const ExprList& operands);

// ±∞ (constant or float), 0^k for a negative number k, or a product with
// such a factor.
bool is_unbounded(const Expression& e);

}  // namespace zentrope
