// The canonical constructors: what they build is already simplified.
// (Expression::div, a product with a reciprocal power, is built from these.)
#include "simplify/arithmetic/arithmetic.hpp"

namespace zentrope {

Expression Expression::add(ExprList terms) { return simplify_addition(terms); }
Expression Expression::mul(ExprList factors) { return simplify_multiplication(factors); }
Expression Expression::pow(Expression base, Expression exponent) { return simplify_power(base, exponent); }

}  // namespace zentrope
