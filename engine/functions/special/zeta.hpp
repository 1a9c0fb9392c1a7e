#pragma once
// The Riemann zeta function: exact at 0, the even integers up to 10 and the
// small negative integers, otherwise in double precision.

#include <cstdint>

#include "core/expression/expression.hpp"

namespace zentrope::functions {

Expression evaluate_zeta(const Expression& s);
// The value at an integer: exact where known, the pole at 1 kept as the
// call, a Float elsewhere.
Expression zeta_exact(std::int64_t n);
// Zeta of a double: NaN for NaN and the infinities, +inf at the pole 1.
double zeta_numeric(double s);

}  // namespace zentrope::functions
