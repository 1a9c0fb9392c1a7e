#pragma once
// The derivatives of an expression at an exact point, read off its
// truncated power series (rational_jet.hpp) instead of differentiating it
// over and over: f'(a), f''(a), … grow no larger however far they go.
//
// This works where every derivative is an exact rational and the
// simplifier writes it as one: f built from the variable and exact numbers
// by sums, products, powers and one-argument calls of exp, sin, cos, tan,
// sec, sinh, cosh, tanh, sech, arctan, arcsin, asinh, atanh, ln, sqrt and
// abs, about an exact rational point where each call takes an exact value
// (the argument of exp or sin is 0 there, that of ln is 1, that of sqrt a
// square integer, …).  Everything else is left to differentiation.

#include <gmpxx.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "core/expression/expression.hpp"

namespace zentrope {

// f(a), f'(a), …, f^(count−1)(a) (count >= 1); nothing when one of them is
// not known to be an exact rational this way, when f is nested deeper than
// the walk goes, or when the arithmetic would take too long.
std::optional<std::vector<mpq_class>> exact_derivatives_at(const Expression& f, const Symbol& x, const mpq_class& a,
                                                           std::size_t count);

}  // namespace zentrope
