#pragma once
// The schoolbook long-division kernel shared by div_rem and the gcd loop.

#include <cstdint>
#include <span>
#include <vector>

#include "core/integer/modular_arithmetic.hpp"

namespace zentrope::finite_field {

// Divides `r` (residues modulo the divisor's p, at least as long as `b`) by
// `b` (residues modulo p) in place.  `inverse` is the inverse of b's leading
// coefficient, taken modulo b's own modulus.  The result is that of the
// textbook loop: for i from len(r) - len(b) down to 0, quotient digit
// d = r[i + deg b] * inverse and r[i + j] -= d * b[j] for every j, all
// modulo p.  Each coefficient is computed once, as its start value minus
// the sum of the digit products that reach it.  On return `r` holds the
// untrimmed remainder; `quotient`, when given, the len(r) - len(b) + 1 digits.
void long_division(std::vector<std::uint64_t>& r, std::span<const std::uint64_t> b, std::uint64_t inverse,
                   const modular::Divisor& divisor, std::uint64_t* quotient);

}  // namespace zentrope::finite_field
