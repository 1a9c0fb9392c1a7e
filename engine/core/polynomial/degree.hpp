#pragma once
// The degree of an expression in one variable, read off the tree as it
// stands: nothing is expanded or simplified.  Callers need different answers
// for the parts that are no polynomial in the variable (a call, a power to a
// symbolic exponent, another symbol) and for products, so there are several
// readings, each named for what it does:
//
//   polynomial_degree        no degree for a part that is no polynomial; a sum
//                            skips its terms without one
//   degree_or_zero           such parts count 0; always a degree
//   highest_power_in_leaves  the largest power of the variable among the
//                            terms and factors (a product takes the largest,
//                            not the sum), as the equation classifier counts
//   expanded_degree_bound    an upper bound of the degree once multiplied out,
//                            for a polynomial as written; none otherwise
//   degree_expression        the degree as an expression, with the parts it
//                            cannot read left as degree(part, variable) calls
//
// A node is the variable when both its name and its symbol type match (a
// matrix-typed x is another symbol than the scalar x).

#include <cstdint>
#include <optional>

#include "core/expression/expression.hpp"

namespace zentrope {

// Degrees add and multiply in 64-bit two's complement, wrapping around
// (defined through unsigned arithmetic): callers only compare them.
inline std::int64_t wrapping_degree_sum(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
inline std::int64_t wrapping_degree_product(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// Numbers 0, the variable 1, other symbols 0; a sum the highest degree of its
// terms that have one (x + sin(x) has degree 1), a product the sum of its
// factors' degrees (none if one has none), a power of a base with a degree
// to an Integer exponent that degree times the exponent.  Everything else,
// constants and calls included, has no degree.  Degrees may be negative
// (x^-2 has degree -2).
std::optional<std::int64_t> polynomial_degree(const Expression& e, const Symbol& variable);

// The variable 1; a sum the largest degree of its terms, starting from 0 (so
// negative term degrees never win); a product the sum of its factors'
// degrees, wrapping around beyond 64 bits; the variable to an Integer k is k
// (negative k included).  Every other node, other symbols, numbers and other
// powers included, is 0.
std::int64_t degree_or_zero(const Expression& e, const Symbol& variable);

// The largest degree of `variable` over the terms of sums and the factors of
// products (a product takes the maximum, not the sum).  x^n for an Integer n
// gives the low 32 bits of n read unsigned (so x^-1 gives 4294967295), x to
// any other exponent gives 1, the variable itself 1 and everything else 0
// without being entered.
std::uint32_t highest_power_in_leaves(const Expression& e, const Symbol& variable);

// When e is a polynomial in `variable` as written (sums, products and
// non-negative Integer powers of such; everything free of the variable is a
// coefficient), an upper bound of its degree once multiplied out, saturating
// at 2^62; nothing for anything else (the variable inside a call, under a
// negative or non-integer exponent).
std::optional<std::uint64_t> expanded_degree_bound(const Expression& e, const Symbol& variable);

// Numbers 0, the variable 1; a sum the largest of its terms' exact-integer
// degrees (at least 0), a product the sum of its factors' exact-integer
// degrees (the others count 0); the variable to any exponent that exponent.
// Other symbols, other powers and every other node give the unevaluated
// degree(e, variable).
Expression degree_expression(const Expression& e, const Symbol& variable);

}  // namespace zentrope
