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
// log(x, base), the logarithm of x to the base: a Float when x and the base
// are Integers or Floats, one at least a Float, with x > 0, base > 0 and
// base ≠ 1; otherwise the call log(x, base).
Expression evaluate_log_base(const Expression& x, const Expression& base);
// asinh, acosh, atanh: 0 at their exact zero, a Float inside the real
// domain, otherwise the call.
Expression evaluate_asinh(const Expression& x);
Expression evaluate_acosh(const Expression& x);
Expression evaluate_atanh(const Expression& x);

// ---- reciprocal.cpp ----
// sec, csc, cot, sech, csch, coth and arcsec, arccsc, arccot: a Float
// wherever a Float argument has a finite real value, exact values where
// the argument and the value are exact, otherwise the call.
Expression evaluate_sec(const Expression& x);
Expression evaluate_csc(const Expression& x);
Expression evaluate_cot(const Expression& x);
Expression evaluate_sech(const Expression& x);
Expression evaluate_csch(const Expression& x);
Expression evaluate_coth(const Expression& x);
Expression evaluate_arcsec(const Expression& x);
Expression evaluate_arccsc(const Expression& x);
Expression evaluate_arccot(const Expression& x);

// ---- sign_and_magnitude.cpp ----
Expression evaluate_abs(const Expression& x);
Expression evaluate_sign(const Expression& x);
Expression evaluate_sqrt(const Expression& x);

// ---- rounding.cpp ----
Expression evaluate_floor(const Expression& x);
Expression evaluate_ceil(const Expression& x);
Expression evaluate_round(const Expression& x);

}  // namespace zentrope::functions
