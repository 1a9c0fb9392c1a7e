// Temporary: the canonical simplifier replaces these raw builders.
#include "core/expression/expression.hpp"

namespace zentrope {
Expression Expression::simplify() const { return *this; }
Expression Expression::add(ExprList terms) { return make_add(std::move(terms)); }
Expression Expression::mul(ExprList factors) { return make_mul(std::move(factors)); }
Expression Expression::pow(Expression base, Expression exponent) { return make_pow(std::move(base), std::move(exponent)); }
}  // namespace zentrope
