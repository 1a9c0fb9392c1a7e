#pragma once
// Eigenvalues and characteristic polynomials.
//
// Every square matrix gets all its eigenvalues, with multiplicity: read off
// for the diagonal kinds, block by block for symbolic matrices that are
// block triangular up to a reordering (triangular ones included), by the
// closed formula for symbolic 2 × 2 matrices, from the exact characteristic
// polynomial (exact rational roots, a quadratic remainder in radicals, and
// for what is left the doubles nearest to each part of each root, proven
// so) for matrices of exact numbers, and in floating point (Hessenberg QR)
// for matrices with Float entries.
// A symbolic irreducible block of size 3 or more whose characteristic
// polynomial has symbolic coefficients leaves the matrix without a
// decomposition.

#include <gmpxx.h>

#include <complex>
#include <string_view>
#include <vector>

#include "core/expression/expression.hpp"
#include "matrices/unified/matrix.hpp"

namespace zentrope {

struct EigenDecomposition {
    ExprList eigenvalues;
    // Identity for every kind that is not diagonal: no eigenvectors are
    // computed.
    Matrix eigenvectors;
};

// A polynomial in one variable with expression coefficients, ascending.
struct CharacteristicPolynomial {
    ExprList coefficients;
    Symbol variable;

    // (a + b·variable) times this polynomial.
    CharacteristicPolynomial multiply_linear_factor(const Expression& a, const Expression& b) const;
    // The sum of the non-zero coefficients times the powers of the variable.
    Expression to_expression() const;
};

// The coefficients of det(λ·I − A), ascending, of degree n (Berkowitz's
// division-free method, so symbolic entries stay polynomial).  Square only.
// `work` names what they are for, in a refusal of their size.
ExprList characteristic_coefficients(const Matrix& m, std::string_view work = "characteristic polynomial");

// The roots of a polynomial with exact rational coefficients (ascending,
// leading coefficient non-zero), each with multiplicity, sorted by value
// (real part, then imaginary part, descending): exact where they are
// rational or the roots of a quadratic, otherwise Floats, each part the
// double nearest to it (certified_roots.hpp).
ExprList exact_polynomial_roots(std::vector<mpq_class> coefficients);

}  // namespace zentrope
