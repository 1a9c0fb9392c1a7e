#pragma once
// What kind of equation "expression = 0" is, for one variable: the syntactic
// predicates the classifier consults and the classification itself.
//
// The predicates read the tree as written: they never simplify, expand or
// evaluate, and they never fail.  Their walks enter only sums, products,
// powers (base and exponent) and function arguments; every other node
// (numbers, constants, sets, matrices, relations, calculus nodes, ...)
// contributes nothing.  All walks keep their own stack, so any depth is fine.
// One step before them multiplies out a polynomial written with products or
// powers of sums, so that (x + 1)·(x − 2) is classified as the quadratic it
// is (multiplied_out).

#include <cstdint>
#include <optional>
#include <string>

#include "core/expression/expression.hpp"
#include "core/expression/symbol_queries.hpp"

namespace zentrope {

enum class EquationType : std::uint8_t {
    Constant,
    Linear,
    Quadratic,
    Cubic,
    Quartic,
    // A polynomial in the variable of degree above 4.
    Polynomial,
    System,
    Transcendental,
    Numerical,
    Matrix,
    Ode,
    Pde,
    Unknown,
};

struct EquationAnalyzer {
    // A symbol named like y' or y_prime, or a call of D, diff or derivative.
    static bool has_derivatives(const Expression& e);
    // A symbol whose name contains "partial" or "∂", or a call of pdiff,
    // partial or Partial.
    static bool has_partial_derivatives(const Expression& e);
    // A symbol of type Matrix, Operator or Quaternion.
    static bool has_noncommutative_symbols(const Expression& e);
    // A call of sin, cos, tan, exp, log or ln (the names exactly).
    static bool has_transcendental_functions(const Expression& e);
    static std::uint32_t count_transcendental_functions(const Expression& e);
    // Adds the name of every symbol reached to `names`.
    static void collect_variables(const Expression& e, SymbolNameSet& names);
    // The largest power of `variable` over the terms of sums and the factors
    // of products, a product taking the maximum (highest_power_in_leaves in
    // core/polynomial/degree.hpp, with the other readings of a degree).
    static std::uint32_t max_degree(const Expression& e, const Symbol& variable);
    // An upper bound of the degree once multiplied out, when e is a
    // polynomial in `variable` as written; nothing otherwise
    // (expanded_degree_bound in core/polynomial/degree.hpp).
    static std::optional<std::uint64_t> polynomial_degree_bound(const Expression& e, const Symbol& variable);
};

// The equation multiplied out, when it is a polynomial in the variable that
// multiplying out changes ((x + 1)·(x − 2), (x − 1)^3 − 8): the canonical sum
// of its terms.  Nothing when it is no such polynomial, is a sum of terms
// already, or has a degree above poly::kMaxDenseDegree.
std::optional<Expression> multiplied_out(const Expression& equation, const Symbol& variable);

struct EquationClassification {
    EquationType type;
    // The degree max_degree found (0 when a notation decided first).
    std::uint32_t degree;
};

// Consults, in order: partial derivatives (Pde), derivatives (Ode),
// noncommutative symbols (Matrix), then the degree, transcendental calls and
// the number of variable names.  A degree above 4 is a Polynomial when the
// equation is a polynomial in the variable, otherwise Numerical.
EquationClassification classify_equation(const Expression& equation, const Symbol& variable);

// The sentence the solver records for a classification, such as
// "Detected quadratic equation (highest degree: 2)".
std::string detection_sentence(EquationClassification classification);

}  // namespace zentrope
