#pragma once
// The error function and its complement.

#include "core/expression/expression.hpp"

namespace zentrope::functions {

Expression evaluate_erf(const Expression& x);
Expression evaluate_erfc(const Expression& x);

}  // namespace zentrope::functions
