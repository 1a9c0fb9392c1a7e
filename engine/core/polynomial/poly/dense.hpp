#pragma once
// Dense integer polynomials in one variable: the conversion between an
// expression and its coefficient list, and on it exact long division and the
// greatest common divisor.  Both operations accept any expressions and never
// fail: the dense path serves integer polynomials in one variable, fixed
// rules cover everything else.
//
// Coefficients are 64-bit while they fit.  Every operation on them is
// checked: when a quotient or pseudo-remainder sequence would leave 64 bits,
// the computation is redone in exact big-integer arithmetic, so an overflow
// never yields a wrong quotient or gcd.

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/expression/expression.hpp"
#include "core/expression/symbol_queries.hpp"
#include "core/polynomial/degree.hpp"

namespace zentrope {
namespace poly {

// The coefficient of x^i at index i; no trailing zeros (the zero polynomial
// is the empty list).
using DensePoly = std::vector<std::int64_t>;
// The same with exact coefficients, where 64 bits do not suffice.
using BigDensePoly = std::vector<mpz_class>;

// Dense forms are refused above this degree.
inline constexpr std::int64_t kMaxDenseDegree = 1000;

// Every symbol reachable through sum and product operands, power bases and
// exponents and function arguments: the collector of the expression core.
using zentrope::SymbolSet;
using zentrope::collect_symbols;
std::vector<Symbol> variables(const Expression& e);

// Integers, the variable, its non-negative integer powers and products and
// sums of these (an unexpanded 2·(x + 1) is refused).
bool is_polynomial_in(const Expression& e, const Symbol& variable);
// Adds the terms of `e` into degree → coefficient; false on any shape that
// is_polynomial_in refuses or on a coefficient that leaves 64 bits.
bool collect_coefficients_by_degree(const Expression& e, const Symbol& variable,
                                    std::map<std::int64_t, std::int64_t>& coefficients);
std::optional<DensePoly> to_dense_coefficients(const Expression& e, const Symbol& variable);
// The same shapes with integer coefficients of any size.
std::optional<BigDensePoly> to_big_dense_coefficients(const Expression& e, const Symbol& variable);
// Degree → nonzero coefficient, for the same shapes at any degree: the form
// of polynomials too large to be dense.
using SparseCoefficients = std::map<std::int64_t, mpz_class>;
std::optional<SparseCoefficients> to_exact_coefficients(const Expression& e, const Symbol& variable);
Expression from_dense_coefficients(const DensePoly& p, const Symbol& variable);
Expression from_dense_coefficients(const BigDensePoly& p, const Symbol& variable);
Expression from_sparse_coefficients(const SparseCoefficients& p, const Symbol& variable);

// The leading coefficient that the general rule of polynomial_long_division
// divides, at the degree it compares: degree_or_zero (degree.hpp), where
// unknown parts count 0.
Expression leading_coefficient_of(const Expression& e, const Symbol& variable);

}  // namespace poly

// (quotient, remainder) of a by b in `variable`.  A zero b (exactly zero: a
// Float 1e-11 divides) gives (Undefined, Undefined); a remainder equal to a
// means no progress.  A division of integer polynomials whose quotient or
// remainder would pass kMaxExpandedTerms terms stays unevaluated, as the
// calls polynomial_quo(a, b, variable) and polynomial_rem(a, b, variable).
std::pair<Expression, Expression> polynomial_long_division(const Expression& a, const Expression& b,
                                                           const Symbol& variable);
Expression polynomial_remainder(const Expression& a, const Expression& b, const Symbol& variable);
inline constexpr std::string_view kUnevaluatedQuotient = "polynomial_quo";
inline constexpr std::string_view kUnevaluatedRemainder = "polynomial_rem";
// Whether a quotient of polynomial_long_division is its unevaluated call.
bool is_unevaluated_division(const Expression& quotient);
// The gcd of two integers of any size, or the primitive gcd (positive
// leading coefficient) of two integer polynomials in one common variable (1
// for a polynomial and a constant).  Nothing where it cannot tell: Floats,
// Rationals, several variables, anything that is not such a polynomial.
// Callers must not read nothing as "coprime".
std::optional<Expression> univariate_gcd(const Expression& a, const Expression& b);

}  // namespace zentrope
