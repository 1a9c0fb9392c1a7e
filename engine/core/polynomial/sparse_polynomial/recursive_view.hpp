#pragma once
// A sparse polynomial with integer coefficients seen recursively: as a
// polynomial in one main variable whose coefficients are polynomials in the
// variables after it.  In descending lex order the terms of one power of
// the first variable that occurs are contiguous, so for a polynomial free
// of the variables before the main one the view costs one pass.  The
// coefficients keep the full variable list (the main variable's exponent
// is zero), so they combine with the polynomial itself.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/polynomial/finite_field/finite_field_poly.hpp"
#include "core/polynomial/sparse_polynomial/sparse_polynomial.hpp"

namespace zentrope {

// The highest exponent of `variable` (0 for zero).
std::uint64_t degree_in(const SparsePolynomial& p, std::size_t variable);
// The highest exponent of any variable.
std::uint64_t max_degree(const SparsePolynomial& p);

struct MainVariableTerm {
    std::uint64_t degree;
    SparsePolynomial coefficient;
};
// The nonzero coefficients of the powers of `main`, highest degree first;
// p must be free of the variables before `main`.
std::vector<MainVariableTerm> coefficients_in(const SparsePolynomial& p, std::size_t main);

// p with `variable` set to the integer `value`.
SparsePolynomial evaluated_at(const SparsePolynomial& p, std::size_t variable, const mpz_class& value);

// The image of p modulo `prime` as a polynomial in `main` of the given
// degree bound, every other variable j set to point[j].
FiniteFieldPoly image_modulo(const SparsePolynomial& p, std::size_t main, std::uint64_t degree,
                             const std::vector<std::uint64_t>& point, std::uint64_t prime);

}  // namespace zentrope
