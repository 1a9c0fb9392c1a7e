#pragma once
// Bessel functions of the first and second kind, J_n and Y_n, of integer
// order n, in double precision.

#include <cstdint>

#include "core/expression/expression.hpp"

namespace zentrope::functions {

Expression evaluate_bessel_j(std::int32_t order, const Expression& x);
Expression evaluate_bessel_y(std::int32_t order, const Expression& x);

// J_n(x): NaN for NaN and the infinities.
double bessel_j_numeric(std::int32_t order, double x);
// Y_n(x): NaN for NaN, the infinities and x < 0 (where Y_n has no real
// value), -inf at 0 of either sign.
double bessel_y_numeric(std::int32_t order, double x);

}  // namespace zentrope::functions
