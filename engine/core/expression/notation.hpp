#pragma once
// The small vocabulary in which the engine writes the expressions it builds:
// the registry's records and rule closures, the closed forms of the
// integrator, sums, limits and matrix decompositions.  Sums, products and
// powers go through the canonical constructors, so what they give is already
// in canonical form (the same trees as simplify_addition,
// simplify_multiplication and simplify_power); calls are built as raw nodes
// and never evaluated.  A helper that also simplifies its result is not of
// this vocabulary: it keeps a name that says so where it is used.

#include <gmpxx.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/expression/exact_numbers.hpp"
#include "core/expression/expression.hpp"
#include "core/guard/big_number_memory.hpp"

namespace zentrope::notation {

// ---- Numbers ----

inline Expression integer(std::int64_t value) { return Expression::integer(value); }
// An exact integer in its one form: an Integer while it fits 64 bits.
inline Expression integer(const mpz_class& value) { return Expression::number(integer_number(value)); }
// An exact fraction in lowest terms; the denominator is never 0.
inline Expression fraction(std::int64_t numerator, std::int64_t denominator) {
    return *Expression::rational(numerator, denominator);
}
// An exact rational in its one form: reduced, and an Integer or BigInteger
// when the denominator is 1.  The arithmetic of a closed form (n + 1,
// 2(a − b), …) is done on big numbers, so it never overflows and its result
// simply comes out as a BigInteger or a big Rational.
// A value the caller keeps is copied, the copy's memory asked for first.
inline Expression fraction(mpq_class&& value) { return Expression::number(exact_number(std::move(value))); }
inline Expression fraction(const mpq_class& value) { return Expression::number(exact_number(value)); }
inline Expression fraction(const mpz_class& numerator, const mpz_class& denominator) {
    return fraction(fraction_of(checked_copy(numerator), checked_copy(denominator)));
}
inline mpz_class big(std::int64_t value) { return mpz_class(static_cast<signed long>(value)); }
inline Expression half() { return fraction(1, 2); }
// -1, as the product simplifier folds -1·1.
inline Expression minus_one() { return integer(-1); }

// ---- Leaves ----

inline Expression var(std::string_view name) { return Expression::symbol(name); }
inline Expression pi() { return Expression::constant(MathConstant::Pi); }

// ---- Operand lists ----

// The list of two operands, moved in (a braced list would copy them).
inline ExprList pair_of(Expression a, Expression b) {
    ExprList pair;
    pair.reserve(2);
    pair.push_back(std::move(a));
    pair.push_back(std::move(b));
    return pair;
}

// ---- Sums, products, powers ----

inline Expression plus(Expression a, Expression b) { return Expression::add(pair_of(std::move(a), std::move(b))); }
inline Expression times(Expression a, Expression b) { return Expression::mul(pair_of(std::move(a), std::move(b))); }
inline Expression times(Expression a, Expression b, Expression c) {
    return Expression::mul({std::move(a), std::move(b), std::move(c)});
}
inline Expression power(Expression base, Expression exponent) {
    return Expression::pow(std::move(base), std::move(exponent));
}
// numerator·denominator^-1.
inline Expression over(Expression numerator, Expression denominator) {
    return Expression::div(std::move(numerator), std::move(denominator));
}
// The product of a list of factors: 1 for none, the factor itself for one.
inline Expression product_of(ExprList factors) {
    if (factors.empty()) return integer(1);
    if (factors.size() == 1) return std::move(factors.front());
    return Expression::mul(std::move(factors));
}
// -1·e.
inline Expression negated(Expression e) { return times(integer(-1), std::move(e)); }
// e^-1.
inline Expression reciprocal(Expression e) { return power(std::move(e), integer(-1)); }
// k·x.
inline Expression multiple(const mpz_class& k, const Symbol& x) { return times(integer(k), Expression::symbol(x)); }

// ---- Calls ----

// name(args...), a raw node: nothing is evaluated.
template <typename... Args>
Expression call(std::string name, Args... args) {
    return Expression::function(std::move(name), ExprList{std::move(args)...});
}

}  // namespace zentrope::notation
