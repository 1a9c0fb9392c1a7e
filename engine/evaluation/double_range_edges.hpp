#pragma once
// The edges of the double range as evaluation meets them: a numeric form
// that a double on the way left the range for, read back where its value
// lies inside it again; the double nearest to a value at the root of an
// evaluation, a subnormal one too; and the arguments of a call that are
// sums of numbers below the normal doubles.

#include <cstddef>
#include <optional>

#include "core/expression/expression.hpp"
#include "core/expression/math_error.hpp"
#include "core/expression/wide_forms.hpp"
#include "core/expression/wide_real.hpp"

namespace zentrope {

// A node that evaluation left as a numeric form because a double on the way
// left the range: the double of its value where that lies inside the range
// again (0.5^2000·2^1990 is 2^-10), else the form as it is.  A form made
// only of numbers is read exactly and rounded once; others through their
// wide value.
Expression through_the_range(Expression value, WideFormMemo& memo);

// The doubles that IEEE arithmetic gives a numeric tree, infinities and
// flushed zeros included: the nearest double of a form beyond the range
// that the wide forms do not read (a call of a special function that
// underflowed, inside a product).  Numbers, sums, products, powers and
// calls that have a real kernel; nothing for anything else.
std::optional<double> ieee_value(const Expression& e);

// The double nearest to the value of a numeric form `form` whose wide value
// is `wide`: ±inf beyond the range, a subnormal or ±0 below the normal
// doubles.  A form made only of numbers is rounded once from its exact
// value (0.5^1040 + 1.0000000000009095·0.5^1075 is 2^-1040 + 2^-1074, where
// the wide value would round twice).
struct NearestDouble {
    double value;
    bool of_zero;  // the form's value is 0
};
NearestDouble nearest_double_of(const Expression& form, const WideReal& wide);

// That double at the root of an evaluation: a subnormal one too.  Nothing
// where it is no double: ±inf beyond the largest double, 0 for a value that
// is not 0.
std::optional<double> double_at_the_root(const NearestDouble& nearest);

// Evaluation's error for a value that no double holds.
MathError outside_the_double_range(const NearestDouble& nearest);

// A call's evaluated arguments with each sum below the normal doubles put
// in as its nearest double, as an argument computed in doubles would be:
// a function that does not read such a sum through the range (cos, abs)
// takes that double (cos(5e-324 + 5e-324^2) is cos(5e-324), 1).  `unheld`
// is a sum whose value is not 0 but rounds to 0: it has no double; it
// stays in `args` at `unheld_at`.
struct ArgumentsAtDoubles {
    ExprList args;
    std::optional<NearestDouble> unheld;
    std::size_t unheld_at = 0;
};

// Nothing where no argument is such a sum.
std::optional<ArgumentsAtDoubles> sums_at_their_doubles(const ExprList& args, WideFormMemo& memo);

// What evaluation in the real domain makes of `call` at arguments that
// hold a sum no double holds, `value` being the call there:
// - a value read from the sum's own (gamma of it lies beyond the doubles),
//   named at the root for where that value lies;
// - where the sum is negative and the function has no real value below 0,
//   what any negative number gets: the branch cut of ln and log, the
//   domain error of sqrt, the call of log10 (log10(-1) stays).  The sum's
//   double, -0, would meet the pole of ln instead;
// - else the error of the sum itself, as it is alone.
EvalResult at_an_unheld_sum(const Expression& call, const Expression& value, const ArgumentsAtDoubles& at_doubles,
                            WideFormMemo& memo);

}  // namespace zentrope
