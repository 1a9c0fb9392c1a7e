/*
 * Inline builders over the Expression factories for numbers, symbols, functions, constants and
 * relations. raw_add, raw_mul and raw_pow go through the make_ factories, so tests can state an
 * exact tree shape.
 */
#pragma once
// Small builders shared by the engine tests.

#include <initializer_list>

#include "core/expression/expression.hpp"
#include "matrices/unified/matrix.hpp"

namespace zentrope::testing {

inline Expression num(std::int64_t v) { return Expression::integer(v); }
inline Expression flt(double v) { return Expression::float_value(v); }
inline Expression sym(std::string_view name) { return Expression::symbol(name); }
// The variables most tests are written in.
inline Expression x() { return sym("x"); }
inline Expression y() { return sym("y"); }
inline Expression big(const char* digits) { return Expression::number(Number::big_integer(mpz_class(digits))); }
// n and d become GMP integers in a BigRational; any reduction is left to
// Number::from_big_rational.
inline Expression ratio(long n, long d) {
    return Expression::number(Number::from_big_rational(BigRational{mpz_class(n), mpz_class(d)}));
}
inline Expression raw_add(std::initializer_list<Expression> terms) { return Expression::make_add(ExprList(terms)); }
inline Expression raw_mul(std::initializer_list<Expression> factors) { return Expression::make_mul(ExprList(factors)); }
inline Expression raw_pow(Expression b, Expression e) { return Expression::make_pow(std::move(b), std::move(e)); }
inline Expression fn(std::string name, std::initializer_list<Expression> args) {
    return Expression::function(std::move(name), ExprList(args));
}
// Builds the symbol from Symbol::typed, so tests get the same name with a type other than the one
// new_ gives.
inline Expression typed(std::string_view name, SymbolType type) { return Expression::symbol(Symbol::typed(name, type)); }
inline Expression matrix_symbol(std::string_view name) { return typed(name, SymbolType::Matrix); }
inline Expression constant(MathConstant c) { return Expression::constant(c); }
// The canonical shapes of -e and a/b, built raw.
inline Expression neg(Expression e) { return raw_mul({num(-1), std::move(e)}); }
// a/b as the product a·b^-1, built raw.
inline Expression quotient(Expression a, Expression b) { return raw_mul({std::move(a), raw_pow(std::move(b), num(-1))}); }
// Expression::relation takes the type last; the builder keeps the operator between its operands as
// the test reads.
inline Expression relation(Expression a, RelationType type, Expression b) {
    return Expression::relation(std::move(a), std::move(b), type);
}

}  // namespace zentrope::testing
