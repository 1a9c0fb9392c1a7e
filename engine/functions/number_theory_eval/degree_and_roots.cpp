// degree and roots: the structural degree of an expression in a symbol (read
// with the other degrees of the polynomial core), and the roots call that no
// routine computes here.
#include "core/polynomial/degree.hpp"
#include "functions/function_values.hpp"
#include "functions/number_theory_eval/number_theory.hpp"

namespace zentrope::functions {

Expression evaluate_degree(const Expression& e, const Symbol& v) { return degree_expression(e, v); }

Expression evaluate_roots(const Expression& e, const Symbol& v) { return unevaluated("roots", e, Expression::symbol(v)); }

}  // namespace zentrope::functions
