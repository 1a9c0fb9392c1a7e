#pragma once
// Rational-function integration: ∫ N/D dx for polynomials N and D in the
// variable, computed exactly over the rationals.
//
// The numerator's coefficients may hold other symbols or constants (each
// x-free part is carried as a key and integrated by linearity); the
// denominator must have rational coefficients.  The polynomial part comes
// from exact division, the rest from partial fractions: D is factored into
// linear factors (its rational roots) and quadratics without real roots,
// and the numerator belonging to each factor power is found from the exact
// cofactor (D without that power), so no coefficient ever involves a
// division by zero.  A monic quadratic denominator with symbolic
// coefficients is also taken, for a numerator of degree at most 1.  What
// cannot be done exactly (a quadratic with irrational real roots, an
// irreducible factor of degree 3 or more) makes the strategy decline.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include <gmpxx.h>

#include "core/expression/expression.hpp"
#include "core/polynomial/poly/rational_polynomial.hpp"
#include "core/polynomial/roots/rational_factors.hpp"

namespace zentrope {

// Denominators and numerators are refused above this degree.
inline constexpr std::int64_t kMaxRationalFunctionDegree = 64;

// A linear factor (x − root)^multiplicity or a quadratic one without real
// roots (rational_factors.hpp).
using DenominatorFactor = RationalFactor;

// D = leading · Π factors, each irreducible factor listed once.
struct FactoredDenominator {
    mpq_class leading;
    std::vector<DenominatorFactor> factors;
};

// The product of the powers p^m, factored; nothing when some factor has
// irrational real roots or no linear or quadratic factors over Q, or when the
// search for rational roots would exceed its bounds.
std::optional<FactoredDenominator> factor_denominator(std::span<const std::pair<RationalPolynomial, std::uint64_t>> powers);

// ∫ dx/(x^2 + b·x + c) = s⁻¹·arctan(s⁻¹·(x + b/2)) with s = √(c − b²/4);
// nothing when the discriminant b² − 4c is a number ≥ 0.  A rational
// c − b²/4 gets its square root exactly, as a rational times a power 1/2 of
// a square-free integer.
std::optional<Expression> integrate_quadratic_reciprocal(const Expression& b, const Expression& c, const Symbol& x);

// ∫ p dx for a polynomial with rational coefficients.
Expression integrate_polynomial(const RationalPolynomial& p, const Symbol& x);

}  // namespace zentrope
