#pragma once
// Turning expressions into values.
//
// eval_numeric is numeric evaluation: the real constants become doubles,
// every call is handed to the function library once its arguments are
// evaluated (and its value evaluated in turn, so that a call whose value is
// a finite number gives that number), and sums, products and powers are
// simplified again from their evaluated operands.  Integers and rationals
// stay exact.
//
// evaluate is the guarded evaluation in the real domain: before a function
// is evaluated at a number, poles (ln 0, tan(pi/2), ...), branch cuts (ln of
// a negative number) and domain violations (sqrt(-4), asin(2)) are reported
// as MathError instead of a value.  Constants stay constants.
//
// Both evaluate children left to right, depth first, and stop at the first
// error.  A tree too deep for the stack throws DepthLimitExceeded.

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/expression/expression.hpp"
#include "core/expression/math_error.hpp"

namespace zentrope {

EvalResult eval_numeric(const Expression& e);
EvalResult evaluate(const Expression& e);

// What evaluate makes of a call once its arguments are evaluated (given
// apart): the real-domain checks on the first argument, then the function's
// value, else the simplified call.
EvalResult evaluate_call(const Expression& call, ExprList evaluated_args);

// The value of a Number as a double (BigInteger and the parts of a Rational
// rounded to nearest; a Rational is the quotient of the two, so one whose
// parts both lie beyond the double range reads as NaN).  Absent for any
// other expression.
std::optional<double> to_f64(const Expression& e);

// evaluate, then the double nearest to the resulting number (a Rational is
// rounded from its exact value).  NonNumericalResult when the result is not
// a number; NumericOverflow when a Rational has no double value.
std::variant<double, MathError> evaluate_to_f64(const Expression& e);

// evaluate_to_f64 for many expressions that share nodes (the parts of one
// tree, each asked for in turn): the value of every node met is kept for
// the later calls, so that reading every part of a tree costs time linear
// in the tree.  Every node met is held until this is destroyed.
class F64Evaluation {
public:
    F64Evaluation();
    ~F64Evaluation();
    F64Evaluation(const F64Evaluation&) = delete;
    F64Evaluation& operator=(const F64Evaluation&) = delete;

    std::variant<double, MathError> operator()(const Expression& e);

private:
    struct Walk;
    std::unique_ptr<Walk> walk_;
};

// The double nearest to a rational value; infinite beyond the double range,
// signed zero below it.  NaN for a zero denominator, which is no number.
double rational_to_f64(const BigRational& value);

}  // namespace zentrope
