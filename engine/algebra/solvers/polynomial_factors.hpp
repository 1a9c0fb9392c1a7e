#pragma once
// A polynomial equation as the product of the factors the polynomial solver
// knows, lead · (x − r₁)^m₁ · … · f₁^k₁ · …: a linear factor for each root
// found, with its multiplicity, and the other factors, whose roots the
// formulas give or that stay unsolved.  The explanation's "Complete
// Factorization" shows it.
//
// Where the coefficients are not rational (Floats, other symbols), the
// polynomial is read as a list of coefficient expressions and the roots are
// divided out by synthetic division, exact zeros only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gmpxx.h>

#include "core/expression/expression.hpp"
#include "core/polynomial/roots/polynomial_roots.hpp"

namespace zentrope {

struct KnownFactors {
    struct Linear {
        mpq_class root;
        std::uint64_t multiplicity;
    };
    struct Other {
        Expression factor;  // a polynomial in the variable
        std::uint64_t exponent;
    };

    Expression lead = Expression::integer(1);
    std::vector<Linear> linear;  // ascending roots
    std::vector<Other> others;
    // The roots of the other factors that were found, and whether they are all.
    ExprList other_roots;
    bool other_roots_complete = false;
};

// The factors of Σ coefficients[i]·x^i from its roots (polynomial_roots of
// the same coefficients): the leading coefficient, the rational roots, and
// the square-free decomposition of the factor without rational roots.
KnownFactors rational_factors(const std::vector<mpq_class>& coefficients, const PolynomialRoots& roots,
                              const Symbol& variable);

// The factors of `equation` with each of `roots` (ascending) divided out as
// often as it divides; nothing when the equation is no polynomial in the
// variable with coefficients free of it.
std::optional<KnownFactors> divided_factors(const Expression& equation, const Symbol& variable,
                                            const std::vector<mpq_class>& roots);

// The factors as text, such as 4(x - 4)^2(x - 5) or (x - 2)(4 + 2 \cdot x + x^2)
// (other factors in LaTeX), followed, when there are other factors, by a
// line with their roots: "Roots of 4 + 2 \cdot x + x^2: x = …, x = …", or
// "Roots of …: not found by these methods".
std::string factored_form(const KnownFactors& factors, const Symbol& variable);

// ---- Polynomials with any coefficients ----

// The coefficients, ascending and without trailing zeros, of `equation`
// multiplied out as a polynomial in the variable whose coefficients are free
// of it; nothing when a term holds the variable otherwise (x^(1/2), sin(x)).
std::optional<ExprList> coefficient_list(const Expression& equation, const Symbol& variable);

// Divides (x − root) out of the coefficients as often as the remainder is
// exactly 0; returns how often.
std::uint64_t divide_out(ExprList& coefficients, const Expression& root);

}  // namespace zentrope
