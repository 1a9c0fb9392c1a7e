#pragma once
// The rules that are computations rather than "another function of the
// argument": derivative closures take the argument g of f(g) and return
// f'(g); antiderivative closures take the integration variable.  Each one
// builds its result from its argument and constants only, with no branch and
// no check of the argument; calls inside are raw nodes (sqrt(1 - g²) stays a
// call, ln(10) is never evaluated).

#include "core/expression/expression.hpp"

namespace zentrope::rule_closures {

// ---- derivative closures (argument g) ----
Expression abs_derivative(const Expression& g);
Expression sqrt_derivative(const Expression& g);
Expression arcsin_derivative(const Expression& g);
Expression arccos_derivative(const Expression& g);
Expression arctan_derivative(const Expression& g);
Expression arcsec_derivative(const Expression& g);
Expression arccsc_derivative(const Expression& g);
Expression arccot_derivative(const Expression& g);
Expression ln_derivative(const Expression& g);
Expression log_derivative(const Expression& g);
Expression tanh_derivative(const Expression& g);
Expression sech_derivative(const Expression& g);
Expression csch_derivative(const Expression& g);
Expression coth_derivative(const Expression& g);
Expression asinh_derivative(const Expression& g);
Expression acosh_derivative(const Expression& g);
Expression atanh_derivative(const Expression& g);
Expression cos_derivative(const Expression& g);
Expression tan_derivative(const Expression& g);
Expression cot_derivative(const Expression& g);
Expression sec_derivative(const Expression& g);
Expression csc_derivative(const Expression& g);

// ---- antiderivative closures (variable v) ----
Expression abs_antiderivative(const Symbol& v);
Expression sqrt_antiderivative(const Symbol& v);
Expression arcsin_antiderivative(const Symbol& v);
Expression arccos_antiderivative(const Symbol& v);
Expression arctan_antiderivative(const Symbol& v);
Expression ln_antiderivative(const Symbol& v);
Expression log_antiderivative(const Symbol& v);
Expression tanh_antiderivative(const Symbol& v);
Expression tan_antiderivative(const Symbol& v);
Expression cot_antiderivative(const Symbol& v);
Expression sec_antiderivative(const Symbol& v);
Expression csc_antiderivative(const Symbol& v);
// Orthogonal polynomials have no closed antiderivative here: the unevaluated
// integral of the family's call.
Expression legendre_p_antiderivative(const Symbol& v);
Expression hermite_antiderivative(const Symbol& v);
Expression laguerre_antiderivative(const Symbol& v);
Expression chebyshev_first_antiderivative(const Symbol& v);
Expression chebyshev_second_antiderivative(const Symbol& v);

}  // namespace zentrope::rule_closures
