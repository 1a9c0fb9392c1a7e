#pragma once
// The roots of a polynomial with rational coefficients, exactly.
//
// The rational roots come from the one rational-root search
// (rational_roots.hpp), each divided out exactly.  The factor that remains
// goes, when its degree is at most 4, to the formulas: the quadratic
// formula, Cardano's formula (in its trigonometric form when all three
// roots are real) and Ferrari's method when the resolvent cubic has a
// rational root (which covers every quartic that splits over Q into
// quadratics, and the biquadratic ones).  Irrational roots are written with
// exact radicals (k·m^(1/2) with m square-free as far as it can be
// factored), complex roots as Complex values with exact parts.  What no
// formula here reaches stays as the unsolved rest.

#include <complex>
#include <cstdint>
#include <vector>

#include <gmpxx.h>

#include "core/expression/expression.hpp"

namespace zentrope {

struct PolynomialRoot {
    Expression value;
    // Its value in double precision, for ordering and tests of sign only.
    std::complex<double> approximation;
    // How often the root divides the polynomial; 0 where that could not be
    // told (see polynomial_roots).
    std::uint64_t multiplicity = 1;
};

struct PolynomialRoots {
    // Each distinct root found once: the rational roots ascending, then
    // those of the rest in the order its formula gives them.
    std::vector<PolynomialRoot> roots;
    // How many of `roots`, from the first, are the rational ones.
    std::size_t rational_count = 0;
    // The polynomial divided by its rational linear factors (primitive
    // integer coefficients, ascending; repeated factors kept): the factor
    // whose roots the formulas seek; the constant 1 when all are rational.
    std::vector<mpz_class> other_factor;
    // The square-free primitive integer factor whose roots are not among
    // `roots`: the constant 1 when every root was found.
    std::vector<mpz_class> rest;

    bool complete() const { return rest.size() <= 1; }
};

// The roots of Σ coefficients[i]·x^i (ascending, degree at least 1); the
// rest goes to a formula only up to `formula_degree` (4: all of them).
// Multiplicities are exact for the rational roots and where all roots of
// the other factor repeat equally often; where two quadratic factors repeat
// differently, each root is matched to its factor in double precision, and
// a match that does not give each factor its two roots leaves them unknown.
PolynomialRoots polynomial_roots(const std::vector<mpq_class>& coefficients, int formula_degree = 4);

// The roots of a·x² + b·x + c (a not 0) as the quadratic formula gives them,
// (-b + √D)/(2a) first: one root when D = 0, two real ones when D > 0, a
// complex pair when D < 0.
std::vector<PolynomialRoot> exact_quadratic_roots(const mpq_class& a, const mpq_class& b, const mpq_class& c);

// √q for q >= 0 as r·m^(1/2), m square-free as far as factoring it is
// cheap (a leftover factor that is no square stays under the root).
Expression exact_square_root(const mpq_class& q);

}  // namespace zentrope
