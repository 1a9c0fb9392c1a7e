#pragma once
// The value of an expression at a point, the way numerical integration and
// the ODE steppers sample it: every symbol named after a variable is replaced
// by the Float value of that variable, the result is evaluated in the real
// domain, and every failure (an evaluation error, a symbol left over, a
// value that is not a number) reads as NaN.

#include <span>
#include <string>

#include "core/expression/expression.hpp"

namespace zentrope {

// `names[i]` takes the value `values[i]`; when a name repeats, the later
// value wins.  The spans have the same length.
double evaluate_at_values(const Expression& e, std::span<const std::string> names, std::span<const double> values);

}  // namespace zentrope
