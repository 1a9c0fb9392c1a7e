#pragma once
// The small vocabulary in which the registry's records and rule closures are
// written.  Sums, products and powers go through the canonical constructors,
// so what a record stores is already in canonical form; calls are built as
// raw nodes and never evaluated.

#include <cstdint>
#include <string>
#include <utility>

#include "core/expression/expression.hpp"

namespace zentrope::registry_notation {

inline Expression integer(std::int64_t value) { return Expression::integer(value); }
// An exact fraction in lowest terms.
inline Expression fraction(std::int64_t numerator, std::int64_t denominator) {
    return *Expression::rational(numerator, denominator);
}
inline Expression var(std::string_view name) { return Expression::symbol(name); }
inline Expression pi() { return Expression::constant(MathConstant::Pi); }
// The symbol named "∞" (the registry writes open domains with it; not the constant).
inline Expression infinity_symbol() { return Expression::symbol("\xE2\x88\x9E"); }

inline Expression plus(Expression a, Expression b) { return Expression::add({std::move(a), std::move(b)}); }
inline Expression times(Expression a, Expression b) { return Expression::mul({std::move(a), std::move(b)}); }
inline Expression times(Expression a, Expression b, Expression c) {
    return Expression::mul({std::move(a), std::move(b), std::move(c)});
}
inline Expression power(Expression base, Expression exponent) {
    return Expression::pow(std::move(base), std::move(exponent));
}
inline Expression over(Expression numerator, Expression denominator) {
    return Expression::div(std::move(numerator), std::move(denominator));
}
// -1·1 as the product simplifier folds it.
inline Expression minus_one() { return times(integer(-1), integer(1)); }

template <typename... Args>
Expression call(std::string name, Args... args) {
    return Expression::function(std::move(name), ExprList{std::move(args)...});
}

}  // namespace zentrope::registry_notation
