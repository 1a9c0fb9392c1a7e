#pragma once
// Integer powers of matrices of exact numbers, computed in rationals by
// repeated squaring: the exponent is an integer throughout and every entry
// exact, whatever its size.
//
// Entries can grow with the exponent (the n-th power of [[1, 1], [1, 0]]
// holds Fibonacci numbers of about 0.69·n bits), so a power whose entries
// could not fit in memory is refused before the work, from a lower bound on
// their size that the squares computed so far give.

#include <cstdint>
#include <variant>

#include "matrices/unified/exact_matrix.hpp"

namespace zentrope {

// The entries of the power need at least `bits` bits in all, more than the
// process can hold.
struct PowerTooLarge {
    double bits;
};
// A negative power of a singular matrix.
struct NoInverse {};

// aⁿ for a square a (n < 0: the inverse's |n|-th power).
std::variant<RationalMatrix, PowerTooLarge, NoInverse> exact_matrix_power(const RationalMatrix& a, std::int64_t n);

// A lower bound on the bits that the entries of aⁿ need in all, from the
// trace t of a^m for an m ≤ |n|, for a matrix of size `size`.  For the
// largest eigenvalue λ, |λ|^m ≥ |t|/size, and an entry of aⁿ is at least
// |λ|ⁿ/size; at every prime p, |λ|_p^m ≥ |t|_p, and the denominators of aⁿ
// hold p to the power of at least n/m times that of t.  0 when t says
// nothing.
double power_bits_at_least(const mpq_class& t, std::uint64_t m, std::uint64_t n, std::uint64_t size);

}  // namespace zentrope
