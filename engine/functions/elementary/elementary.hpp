#pragma once
// The values of the elementary functions: exact at special arguments,
// floating point for floats, otherwise the unevaluated call of the function
// on its one argument.  Each routine always answers.

#include "core/expression/expression.hpp"

namespace zentrope::functions {

// ---- trigonometric.cpp ----
Expression evaluate_sin(const Expression& x);
Expression evaluate_cos(const Expression& x);
Expression evaluate_tan(const Expression& x);
// "asin"/"arcsin", "acos"/"arccos", "atan"/"arctan"; unevaluated calls come
// back under the arc- names.
Expression evaluate_asin(const Expression& x);
Expression evaluate_acos(const Expression& x);
Expression evaluate_atan(const Expression& x);

// The special angles: the product of Pi and the Rational 1/d, in either
// order and nothing else.
bool is_pi_over_2(const Expression& x);
bool is_pi_over_3(const Expression& x);
bool is_pi_over_4(const Expression& x);
bool is_pi_over_6(const Expression& x);

// ---- exponential.cpp ----
Expression evaluate_exp(const Expression& x);
Expression evaluate_sinh(const Expression& x);
Expression evaluate_cosh(const Expression& x);
Expression evaluate_tanh(const Expression& x);
Expression evaluate_ln(const Expression& x);
// Base 10, for "log" and "log10"; unevaluated as "log10".
Expression evaluate_log10(const Expression& x);

// ---- sign_and_magnitude.cpp ----
Expression evaluate_abs(const Expression& x);
Expression evaluate_sign(const Expression& x);
Expression evaluate_sqrt(const Expression& x);

// ---- rounding.cpp ----
Expression evaluate_floor(const Expression& x);
Expression evaluate_ceil(const Expression& x);
Expression evaluate_round(const Expression& x);

}  // namespace zentrope::functions
