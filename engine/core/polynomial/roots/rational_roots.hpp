#pragma once
// The rational roots of integer polynomials: the one search that the
// polynomial solver, the exact roots of the eigenvalues and the
// rational-function integrator share.
//
// The Rational Root Theorem: every rational root p/q in lowest terms has p
// dividing the constant term and q dividing the leading coefficient.  The
// candidates come from the divisors of both (found by factoring, so 64-bit
// coefficients take milliseconds), and each is tested by exact evaluation.
// Where the candidates cannot all be listed (end coefficients too large to
// factor, or with too many divisors), the rational roots are lifted from the
// roots modulo a prime instead, so none is missed either way.

#include <cstdint>
#include <vector>

#include <gmpxx.h>

#include "core/polynomial/poly/dense.hpp"

namespace zentrope {

// The positive divisors of |n|, ascending; empty for 0.  (|n| of the least
// 64-bit integer is 2^63, whose divisors are the powers of 2 up to it.)
std::vector<std::uint64_t> integer_divisors(std::int64_t n);

// Candidate lists are built only up to this many (p, q) pairs; beyond it
// (both coefficients with tens of thousands of divisors) only q = 1 is
// taken.  Every 64-bit constant alone fits: none has more than 103680
// divisors.
inline constexpr std::size_t kMaxRationalRootPairs = std::size_t{1} << 17;

struct RationalRootCandidates {
    // ±p/q, ascending, each value once.
    std::vector<mpq_class> values;
    // False when the pairs exceeded kMaxRationalRootPairs and only the
    // integer candidates ±p are listed.
    bool complete = true;
};

// The candidates for a polynomial with this constant term (not 0) and this
// leading coefficient (not 0).
RationalRootCandidates rational_root_candidates(std::int64_t constant, std::int64_t leading);

// Whether the polynomial is exactly 0 at r.
bool vanishes_at(const poly::DensePoly& polynomial, const mpq_class& r);

struct RationalRoot {
    mpq_class value;
    // How often (q·x − p) divides P.
    std::uint64_t multiplicity;
};

// The rational roots of P, each once, ascending, divided out of P (as often
// as each divides): from the candidates where they can all be listed, else
// from the modular roots.
std::vector<RationalRoot> take_rational_roots(poly::BigDensePoly& P);

}  // namespace zentrope
