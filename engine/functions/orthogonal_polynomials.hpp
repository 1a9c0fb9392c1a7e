#pragma once
// The classical orthogonal polynomials: Legendre P_n, Hermite H_n
// (physicists'), Laguerre L_n and Chebyshev T_n and U_n.  A call with a
// non-negative integer degree evaluates to the explicit polynomial in its
// argument: a number for a numeric argument, an expanded polynomial for a
// symbolic one.

#include <cstdint>
#include <optional>

#include "core/expression/expression.hpp"

namespace zentrope::functions {

enum class OrthogonalFamily { Legendre, Hermite, Laguerre, ChebyshevT, ChebyshevU };

// The polynomial of degree n in the scalar symbol x, in canonical form.
Expression orthogonal_polynomial(OrthogonalFamily family, std::uint64_t n);

// The polynomial of degree n at the double x, by the three-term recurrence
// (in long double).
double orthogonal_polynomial_value(OrthogonalFamily family, std::uint64_t n, double x);

// The family's polynomial of the degree given by `degree` at `a`; nothing
// when the degree is not a non-negative integer, or above the degree cap.
std::optional<Expression> evaluate_orthogonal_polynomial(OrthogonalFamily family, const Expression& degree,
                                                         const Expression& a);

// Degrees above this stay unevaluated: the exact polynomial has about n/2
// terms with coefficients of about n·log2(n) bits.
inline constexpr std::uint64_t kMaxOrthogonalDegree = 1000;

}  // namespace zentrope::functions
