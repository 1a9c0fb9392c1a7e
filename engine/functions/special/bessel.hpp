#pragma once
// Bessel functions of the first and second kind, J_n and Y_n, of integer
// order n, in double precision.

#include <gmpxx.h>

#include <cstdint>
#include <optional>

#include "core/expression/expression.hpp"

namespace zentrope::functions {

Expression evaluate_bessel_j(std::int32_t order, const Expression& x);
Expression evaluate_bessel_y(std::int32_t order, const Expression& x);

// J_n(x): NaN for NaN and the infinities.
double bessel_j_numeric(std::int32_t order, double x);
// Y_n(x): NaN for NaN, the infinities and x < 0 (where Y_n has no real
// value), -inf at 0 of either sign.
double bessel_y_numeric(std::int32_t order, double x);

// J_n(x), or Y_n(x) for `second_kind`, at an exact x far enough out for
// Hankel's expansion (|x| >= 25 and |x| >= 5n^2), with the phase
// x - (n/2 + 1/4)π worked out from the exact number (periodic_reduction.hpp):
// the double of a number that no double holds (2^53 + 1) is off by up to
// half a unit of its last place, which that far out is a large part of a
// turn.  Nothing nearer in, beyond the reduction's bound, and for Y_n at a
// negative x, where it has no real value.
std::optional<double> bessel_at_exact_number(bool second_kind, std::int32_t order, const mpq_class& x);

}  // namespace zentrope::functions
