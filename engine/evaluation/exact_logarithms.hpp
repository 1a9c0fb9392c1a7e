#pragma once
// The logarithms of exact numbers, from their exact values: ln, log10 and
// log to a base all take ln of the exact number (wide_real.hpp, to about
// 2^-110 of itself; next to 1 from the exact distance to 1) and round the
// quotient once to a double.  The double of the argument would lose every
// place of the logarithm next to 1 (ln((10^40 + 1)/10^40) is 1e-40, where
// ln 1.0 is 0), and has none beyond the doubles (log(2^1100, 2) is 1100).

#include <optional>

#include "core/expression/expression.hpp"

namespace zentrope {

// ln and log10 of a positive exact number rounded once to the nearest
// double.  A logarithm that is not 0 but lies below the doubles
// (ln((10^400 + 1)/10^400) is 1e-400) is the call itself, as a power of
// numbers below them stays: never 0.  Nothing for any other call.
std::optional<Expression> logarithm_of_exact_number(const Expression& call, const ExprList& args);

// log(x, base) = ln x / ln base at two positive numbers one of which is
// exact, the quotient rounded once: the Float where that is a normal double
// (log(1, base) is 0.0), else the call.  Nothing where both are floats, one
// is not positive, or the base is 1: those are read at the doubles.
std::optional<Expression> logarithm_to_a_base(const Expression& call, const ExprList& args);

}  // namespace zentrope
