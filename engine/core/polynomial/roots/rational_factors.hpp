#pragma once
// Square-free polynomials with rational coefficients split into irreducible
// factors over Q, as far as the integrator of rational functions needs them:
// linear factors (the rational roots) and quadratics without real roots,
// a quartic without rational roots split into two quadratics when it is
// their product over Q.

#include <cstdint>
#include <variant>
#include <vector>

#include <gmpxx.h>

#include "core/polynomial/poly/rational_polynomial.hpp"

namespace zentrope {

// (x − root)^multiplicity.
struct LinearFactor {
    mpq_class root;
    std::uint64_t multiplicity;
};
// (x^2 + b·x + c)^multiplicity, with b^2 − 4c < 0.
struct QuadraticFactor {
    mpq_class b;
    mpq_class c;
    std::uint64_t multiplicity;
};
using RationalFactor = std::variant<LinearFactor, QuadraticFactor>;

// The irreducible factors of a monic square-free polynomial, each with the
// given multiplicity, appended; false when one is not linear or a quadratic
// without real roots, or when the rational roots cannot all be listed
// (end coefficients beyond 64 bits or with too many divisor pairs).
bool factor_squarefree(const RationalPolynomial& s, std::uint64_t multiplicity, std::vector<RationalFactor>& out);

}  // namespace zentrope
