#pragma once
// Small builders shared by the engine tests.

#include <initializer_list>

#include "core/expression/expression.hpp"

namespace zentrope::testing {

inline Expression num(std::int64_t v) { return Expression::integer(v); }
inline Expression flt(double v) { return Expression::float_value(v); }
inline Expression sym(std::string_view name) { return Expression::symbol(name); }
inline Expression big(const char* digits) { return Expression::number(Number::big_integer(mpz_class(digits))); }
inline Expression ratio(long n, long d) {
    return Expression::number(Number::from_big_rational(BigRational{mpz_class(n), mpz_class(d)}));
}
inline Expression raw_add(std::initializer_list<Expression> terms) { return Expression::make_add(ExprList(terms)); }
inline Expression raw_mul(std::initializer_list<Expression> factors) { return Expression::make_mul(ExprList(factors)); }
inline Expression raw_pow(Expression b, Expression e) { return Expression::make_pow(std::move(b), std::move(e)); }
inline Expression fn(std::string name, std::initializer_list<Expression> args) {
    return Expression::function(std::move(name), ExprList(args));
}
inline Expression matrix_symbol(std::string_view name) {
    return Expression::symbol(Symbol::typed(name, SymbolType::Matrix));
}

}  // namespace zentrope::testing
