#pragma once
// Integrands read in another written form, and the one rewrite of results.
//
// When the chain leaves an integral unevaluated, it reads integrands once
// more in other forms: square roots as the powers they are (sqrt(t)^k is
// t^(k/2), which the power rule and substitution take), and products and
// powers of sums that are polynomial in the variable multiplied out, so that
// (x + 1)·(x + 2) integrates term by term and (x + 1)^2·sin(x) by parts term
// by term.  The rewritten integrand is integrated at the same depth: it holds
// no square root, and its terms no unexpanded polynomial factor, so it never
// comes back to the same reading, and the depth bound stays as the chain
// keeps it.
//
// For an integrand that is not real-valued (it holds i), the logarithm ln|u|
// of the real rules is no antiderivative: d/dx ln|u| is u′/u only for real
// u.  Such results take ln(u) instead.

#include <cstdint>
#include <optional>

#include "core/expression/expression.hpp"

namespace zentrope {

// sqrt(t) written as t^(1/2) throughout, so sqrt(t)^k becomes t^(k/2).
Expression square_roots_as_powers(const Expression& e);

// ∫ f with its square roots read as powers; nothing when f holds none or
// the rewritten integral is not finished.
std::optional<Expression> integrate_with_roots_as_powers(const Expression& f, const Symbol& x, std::uint64_t depth);

// ∫ C·P·R for a product (or power) with C free of x, P the product of its
// factors polynomial in x, at least one of them not a bare power of x, and R
// the others: P multiplied out (within the bounds of expand) into Σ c_k·x^k,
// and each ∫ x^k·R through the chain at this depth, so that integration by
// parts takes x^k·e^x, x^k·sin(x) and x^k·ln(x).  Nothing unless every piece
// integrates.
std::optional<Expression> integrate_multiplied_out(const Expression& f, const Symbol& x, std::uint64_t depth);

// `antiderivative` with ln(abs(u)) replaced by ln(u) wherever u holds i.
Expression complex_logarithms(const Expression& antiderivative);

}  // namespace zentrope
