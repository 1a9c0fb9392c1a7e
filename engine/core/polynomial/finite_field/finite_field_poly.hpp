#pragma once
// Dense univariate polynomials with coefficients in Z/pZ.
//
// Every polynomial keeps its coefficients below its modulus, lowest degree
// first, without trailing zeros (the zero polynomial has none).  Operations
// return new polynomials and leave their operands as they are.  Two operands
// are not checked for a common modulus: a result takes the receiver's
// modulus and reads the other operand's coefficients as they are stored, so
// mixing moduli gives results without meaning, never an error.  Arithmetic
// is exact for every modulus from 1 to 2^64 - 1; none is 0.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/polynomial/finite_field/finite_field_error.hpp"

namespace zentrope {

struct FiniteFieldPoly {
    std::vector<std::uint64_t> coefficients;
    std::uint64_t modulus = 1;

    // ---- Construction: every value reduced modulo p, trailing zeros dropped.
    static FiniteFieldPoly from_values(std::vector<std::uint64_t> values, std::uint64_t modulus);
    // Signed integers: a negative c becomes p - (|c| mod p), or 0.
    static FiniteFieldPoly from_signed(std::span<const std::int64_t> values, std::uint64_t modulus);
    static FiniteFieldPoly zero(std::uint64_t modulus) { return FiniteFieldPoly{{}, modulus}; }
    static FiniteFieldPoly constant(std::uint64_t c, std::uint64_t modulus) { return from_values({c}, modulus); }
    static FiniteFieldPoly x(std::uint64_t modulus) { return from_values({0, 1}, modulus); }

    // ---- Queries.
    bool is_zero() const { return coefficients.empty(); }
    bool is_constant() const { return coefficients.size() <= 1; }
    std::optional<std::size_t> degree() const;
    // Stored coefficient i reduced modulo p; 0 past the end.
    std::uint64_t coeff(std::uint64_t i) const;
    std::optional<std::uint64_t> leading_coeff() const;
    // The value at x by Horner's rule, in [0, p).
    std::uint64_t evaluate(std::uint64_t x) const;
    // "3*x^2 + 2*x + 1"; "0" for the zero polynomial.
    std::string fmt() const;

    // ---- Arithmetic that cannot fail.
    FiniteFieldPoly add(const FiniteFieldPoly& other) const;
    FiniteFieldPoly sub(const FiniteFieldPoly& other) const;
    // Each coefficient times c (c need not be below p).
    FiniteFieldPoly scale(std::uint64_t c) const;
    // The additive inverse: scale by (p - 1) mod p.
    FiniteFieldPoly neg() const;
    // Multiplication by x^n.  Throws Refused (a std::bad_alloc) when the
    // result cannot be held in memory, before allocating it.
    FiniteFieldPoly shift(std::uint64_t n) const;
    // The schoolbook product: 128-bit accumulators, one reduction per
    // coefficient (more only where an accumulator could overflow).
    FiniteFieldPoly mul(const FiniteFieldPoly& other) const;
    // The same product by number-theoretic transforms where that is faster
    // (fast_multiplication.cpp).  Both throw Refused, before any work, when
    // their working memory would not fit.
    FiniteFieldPoly mul_fast(const FiniteFieldPoly& other) const;

    // ---- Division and greatest common divisors (division.cpp).
    FieldResult<FiniteFieldPoly> make_monic() const;
    // (quotient, remainder).  The divisor's leading coefficient is inverted
    // modulo the divisor's own modulus, everything else modulo the receiver's.
    FieldResult<std::pair<FiniteFieldPoly, FiniteFieldPoly>> div_rem(const FiniteFieldPoly& divisor) const;
    // The monic greatest common divisor by Euclid's algorithm.
    FieldResult<FiniteFieldPoly> gcd(const FiniteFieldPoly& other) const;
    // (g, s, t) with g = s*self + t*other and g monic (or zero).
    FieldResult<std::tuple<FiniteFieldPoly, FiniteFieldPoly, FiniteFieldPoly>> extended_gcd(
        const FiniteFieldPoly& other) const;

    bool operator==(const FiniteFieldPoly&) const = default;
};

}  // namespace zentrope
