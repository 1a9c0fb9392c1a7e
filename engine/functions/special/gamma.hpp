#pragma once
// The gamma function and its relatives: digamma, polygamma and beta.  Exact
// where a closed form is cheap (factorials, half-integer gamma values,
// harmonic numbers), otherwise in double precision.

#include <cstdint>

#include "core/expression/expression.hpp"

namespace zentrope::functions {

Expression evaluate_gamma(const Expression& x);
Expression evaluate_digamma(const Expression& x);
// psi^(n)(x); order 0 is digamma.
Expression evaluate_polygamma(std::int64_t order, const Expression& x);
Expression evaluate_beta(const Expression& a, const Expression& b);

// Gamma of a double: NaN for NaN and both infinities, +inf at the poles
// (0 and the negative integers), otherwise the value.
double gamma_numeric(double x);
// Digamma of a double: NaN for NaN, the infinities and the poles.
double digamma_numeric(double x);
// psi^(n)(x) for n >= 1: NaN for NaN, the infinities and the poles.
double polygamma_numeric(std::int64_t order, double x);

}  // namespace zentrope::functions
