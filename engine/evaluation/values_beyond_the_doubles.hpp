#pragma once
// Calls at an exact number beyond the doubles whose value numeric
// evaluation cannot read at the number's double or beside it.
//
// 2^1100 reads as infinity and 1/10^400 as 0; where a function takes one
// normal double both there and at the normal double beside it (DBL_MAX,
// DBL_MIN), that double is its value (eval_numeric.cpp).  The functions
// here do not: asinh, acosh and digamma grow without bound as the
// logarithm does, so that at 2^1100 they lie far past their values at the
// largest double (asinh(2^1100) is 763.155, asinh(DBL_MAX) 710.476); and
// zeta has no value at an infinite float, while zeta(2^1100) is 1 to every
// place.  Their values come from the number's exact logarithm
// (wide_real.hpp, to about 2^-110 of itself) rounded once to a double: the
// nearest double except where the value lies within about 2^-50 of a unit
// of a midpoint between two doubles.  The logarithm to a base is one of
// the exact logarithms (exact_logarithms.hpp).

#include <optional>

#include "core/expression/expression.hpp"

namespace zentrope {

// Numeric evaluation of asinh, acosh, digamma or zeta at an exact number
// beyond the largest double: the Float nearest to the value where that is
// a normal double, else the call (the value lies outside the normal
// doubles).  Nothing for any other call or argument: a number that a
// double holds, a negative number where the value is not real, digamma
// and zeta at a large negative number.
std::optional<Expression> value_beyond_the_doubles(const Expression& call, const ExprList& args);

}  // namespace zentrope
