#pragma once
// Products and powers of sparse polynomials: what expansion multiplies out.
//
// The integer numerators are multiplied and summed in a table keyed by the
// product's exponents, then sorted into the one representation once.  By
// Gauss's lemma the product of two primitive polynomials is primitive, so
// the content of a product is the product of the contents (the check that
// the numerators have no common factor ends after a gcd or two).  A power of a sum is its multinomial expansion: every
// choice of how often each term is taken is one product, built once, instead
// of the repeated products that throw most of their terms away.
//
// Both poll the thread's stop request (poll_stop_request) and check that
// every big number fits in memory before GMP makes it.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <variant>

#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"

namespace zentrope {

// Why a product or power gave no result.
enum class ProductFailure : std::uint8_t {
    ExponentOverflow,  // an exponent would pass 2^64 - 1
    TooManyTerms,      // more distinct monomials than the caller allows
};

using ProductResult = std::variant<SparsePolynomial, ProductFailure>;

inline constexpr std::size_t kUnlimitedTerms = std::numeric_limits<std::size_t>::max();

// a * b (same variable list).  The distinct monomials are counted as they
// first appear, before like terms cancel: TooManyTerms as soon as there
// would be more than `max_terms` of them.
ProductResult multiply(const SparsePolynomial& a, const SparsePolynomial& b, std::size_t max_terms = kUnlimitedTerms);

// p^n (1 for n = 0, also for p = 0).  Monomials are counted as in multiply,
// over the terms of the multinomial expansion.
ProductResult power(const SparsePolynomial& p, std::uint64_t n, std::size_t max_terms = kUnlimitedTerms);

}  // namespace zentrope
