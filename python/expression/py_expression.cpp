/*
 * Builds the Python class PyExpression from a PyType_Spec. A method table maps each Python method
 * name to an expression_* function with its calling convention and docstring, and a slot table
 * adds str, repr, hash, rich comparison, arithmetic operators and deallocation. A ClassCell holds
 * the type made from the spec. Each instance stores one Expression, constructed in place by
 * wrap_expression and destroyed by expression_dealloc, so those two must stay paired.
 * is_expression and expression_argument check and unwrap incoming objects, while wrap_expression
 * and wrap_expressions turn results into new instances; wrap_expression needs the type to be in
 * the cell already.
 */
#include "expression/py_expression.hpp"

#include "expression/expression_methods.hpp"
#include "kit/arguments.hpp"
#include "kit/class_cell.hpp"
#include "kit/owned_ref.hpp"
#include "kit/values.hpp"

namespace zentrope::py {
namespace {

// kFastKeywords entries receive self, a C array of arguments, their positional count and a tuple
// of keyword names; METH_NOARGS entries get self and a second parameter that is always NULL. With
// METH_STATIC, self is NULL, which is why the static constructors leave their first parameter
// unnamed. Each docstring opens with "name(signature)\n--\n\n", the form CPython reads as
// __text_signature__, with $self marking the receiver; only the text after it is shown as
// documentation. Some names share a function: trigsimp is expression_simplify and expand_trig is
// expression_expand.
constexpr int kFastKeywords = METH_FASTCALL | METH_KEYWORDS;

// The method table in its fixed registration order; the methods of later
// groups (calculus, algebra, matrices, ...) slot in at their places.
PyMethodDef expression_methods[] = {
    {"integer", as_method(expression_integer), kFastKeywords | METH_STATIC,
     "integer(value)\n--\n\nCreate a new expression from an integer"},
    {"symbol", as_method(expression_symbol), kFastKeywords | METH_STATIC,
     "symbol(name)\n--\n\nCreate a new expression from a symbol"},
    {"add", as_method(expression_add), kFastKeywords,
     "add($self, other)\n--\n\nAdd two expressions with auto-conversion"},
    {"multiply", as_method(expression_multiply), kFastKeywords,
     "multiply($self, other)\n--\n\nMultiply two expressions with auto-conversion"},
    {"pow", as_method(expression_pow), kFastKeywords,
     "pow($self, exponent)\n--\n\nRaise expression to a power with auto-conversion"},
    {"simplify", expression_simplify, METH_NOARGS,
     "simplify($self)\n--\n\nSimplify the expression\n\n"
     "A function call whose value the library does not know stays the call."},
    {"parse", as_method(expression_parse), kFastKeywords | METH_STATIC,
     "parse(input)\n--\n\nParse a mathematical expression from string with automatic language detection"},
    {"parse_with_config", as_method(expression_parse_with_config), kFastKeywords | METH_STATIC,
     "parse_with_config(input, enable_implicit_multiplication)\n--\n\nParse with explicit parser configuration"},
    {"to_latex", expression_to_latex, METH_NOARGS, "to_latex($self)\n--\n\nConvert expression to LaTeX format"},
    {"to_simple", expression_to_simple, METH_NOARGS,
     "to_simple($self)\n--\n\nConvert expression to simple mathematical notation"},
    {"to_wolfram", expression_to_wolfram, METH_NOARGS,
     "to_wolfram($self)\n--\n\nConvert expression to Wolfram Language format"},
    {"function", as_method(expression_function), kFastKeywords | METH_STATIC,
     "function(name, args)\n--\n\nCreate a function expression"},
    {"equation", as_method(expression_equation), kFastKeywords | METH_STATIC,
     "equation(left, right)\n--\n\nCreate an equation (equality relation)"},
    {"derivative", as_method(expression_derivative), kFastKeywords,
     "derivative($self, variable)\n--\n\nCompute the derivative with respect to a variable\n\n"
     "What no rule covers (a function the library does not know) comes back as the unevaluated\n"
     "derivative(expression, variable)."},
    {"nth_derivative", as_method(expression_nth_derivative), kFastKeywords,
     "nth_derivative($self, variable, order)\n--\n\nCompute the nth derivative with respect to a variable\n\n"
     "Order 0 gives the expression unchanged; what no rule covers stays an unevaluated derivative."},
    {"is_differentiable", as_method(expression_is_differentiable), kFastKeywords,
     "is_differentiable($self, variable)\n--\n\nCheck if the expression is differentiable\n\n"
     "False when floor, ceil, sign or abs occurs anywhere in the expression."},
    {"integrate", as_method(expression_integrate), kFastKeywords,
     "integrate($self, variable)\n--\n\nCompute the indefinite integral with respect to a variable\n\n"
     "An antiderivative without the constant of integration; what no rule covers comes back as the "
     "unevaluated integral."},
    {"integrate_definite", as_method(expression_integrate_definite), kFastKeywords,
     "integrate_definite($self, variable, lower, upper)\n--\n\n"
     "Compute the definite integral with respect to a variable\n\n"
     "The unevaluated definite integral from lower to upper (both PyExpression); nothing is computed."},
    {"integrate_simpson", as_method(expression_integrate_simpson), kFastKeywords,
     "integrate_simpson($self, variable, lower, upper, tolerance)\n--\n\n"
     "Numerical integration using adaptive Simpson's rule\n\n"
     "# Arguments\n"
     "* `variable` - The variable to integrate with respect to\n"
     "* `lower` - Lower bound of integration (as float)\n"
     "* `upper` - Upper bound of integration (as float)\n"
     "* `tolerance` - Error tolerance (optional, default: 1e-10)\n\n"
     "tolerance must be passed all the same: None gives 1e-10; leaving it out raises\n"
     "TypeError.\n\n"
     "# Example\n"
     "parse(\"x^2\").integrate_simpson(\"x\", 0.0, 1.0, None)  # 0.333..."},
    {"integrate_gaussian", as_method(expression_integrate_gaussian), kFastKeywords,
     "integrate_gaussian($self, variable, lower, upper, n_points)\n--\n\n"
     "Numerical integration using Gaussian quadrature\n\n"
     "# Arguments\n"
     "* `variable` - The variable to integrate with respect to\n"
     "* `lower` - Lower bound of integration (as float)\n"
     "* `upper` - Upper bound of integration (as float)\n"
     "* `n_points` - Number of quadrature points (optional, default: 5)\n\n"
     "n_points must be passed all the same: None gives 5; leaving it out raises\n"
     "TypeError.\n\n"
     "# Example\n"
     "parse(\"x^3\").integrate_gaussian(\"x\", 0.0, 2.0, 2)  # 4.0"},
    {"integrate_romberg", as_method(expression_integrate_romberg), kFastKeywords,
     "integrate_romberg($self, variable, lower, upper, max_iterations)\n--\n\n"
     "Numerical integration using Romberg integration\n\n"
     "# Arguments\n"
     "* `variable` - The variable to integrate with respect to\n"
     "* `lower` - Lower bound of integration (as float)\n"
     "* `upper` - Upper bound of integration (as float)\n"
     "* `max_iterations` - Maximum iterations (optional, default: 10)\n\n"
     "max_iterations must be passed all the same: None gives 10; leaving it out raises\n"
     "TypeError.\n\n"
     "# Example\n"
     "parse(\"exp(x)\").integrate_romberg(\"x\", 0.0, 1.0, None)  # 1.718..."},
    {"expand", expression_expand, METH_NOARGS,
     "expand($self)\n--\n\nExpand the expression algebraically\n\n"
     "Products are multiplied out over sums, and integer powers of sums from 0 to 10\n"
     "are expanded; other powers stay as they are.  Nothing is multiplied out past\n"
     "2^18 = 262144 terms: a power that would pass that stays as written, and a\n"
     "product is multiplied out from its first factor on, in the order it prints\n"
     "them, while the result keeps within 2^18 terms; the factor that would pass it\n"
     "and every factor after it stay factors, each expanded on its own.  Each step\n"
     "counts the distinct terms of its result (before any cancel) where the product\n"
     "so far and the next factor are sums of exact numbers times integer powers of at\n"
     "most 64 symbols between them, else every product of a term by a term.\n\n"
     "Examples:\n"
     "    >>> parse(\"(x + 1)^2\").expand()\n"
     "    PyExpression(1 + x^2 + 2 * x)"},
    {"factor", expression_factor, METH_NOARGS,
     "factor($self)\n--\n\nFactor the expression\n\n"
     "A factor common to every term of a sum is pulled out; the value never changes.\n\n"
     "Examples:\n"
     "    >>> parse(\"2*x + 4*y\").factor()\n"
     "    PyExpression(2 * (x + 2 * y))"},
    {"collect", as_method(expression_collect), kFastKeywords,
     "collect($self, variable)\n--\n\nCollect terms with respect to a variable\n\n"
     "Terms with the same power of the variable are gathered into one; terms without\n"
     "the variable stay as they are.\n\n"
     "Examples:\n"
     "    >>> parse(\"3*x*y + 2*x + 5\").collect(\"x\")\n"
     "    PyExpression(5 + x * (2 + 3 * y))"},
    {"substitute", as_method(expression_substitute), kFastKeywords,
     "substitute($self, substitutions)\n--\n\nSubstitute variables with expressions\n\n"
     "substitutions maps symbol names to PyExpression values; all are put in at once."},
    {"evaluate", expression_evaluate, METH_NOARGS,
     "evaluate($self)\n--\n\nEvaluate the expression (numerical evaluation)\n\n"
     "Raises ValueError at poles, branch cuts and domain violations of the real domain,\n"
     "and for a value beyond the range of floats (a factor beyond it is no error).\n"
     "Exact numbers and constants such as pi stay exact, and symbols stay symbols; an\n"
     "EvalContext (evaluate_with_context) turns the constants into floats."},
    {"evaluate_with_context", as_method(expression_evaluate_with_context), kFastKeywords,
     "evaluate_with_context($self, context)\n--\n\nEvaluate expression with context (substitution + computation)"},
    {"rational", as_method(expression_rational), kFastKeywords | METH_STATIC,
     "rational(numerator, denominator)\n--\n\nCreate a rational number"},
    {"float", as_method(expression_float), kFastKeywords | METH_STATIC,
     "float(value)\n--\n\nCreate a floating point number"},
    {"complex", as_method(expression_complex), kFastKeywords | METH_STATIC,
     "complex(real, imag)\n--\n\nCreate a complex number"},
    {"pi", expression_pi, METH_NOARGS | METH_STATIC, "pi()\n--\n\nPi constant (\xCF\x80)"},
    {"e", expression_e, METH_NOARGS | METH_STATIC, "e()\n--\n\nEuler's number (e)"},
    {"i", expression_i, METH_NOARGS | METH_STATIC, "i()\n--\n\nImaginary unit (i)"},
    {"golden_ratio", expression_golden_ratio, METH_NOARGS | METH_STATIC,
     "golden_ratio()\n--\n\nGolden ratio (\xCF\x86)"},
    {"euler_gamma", expression_euler_gamma, METH_NOARGS | METH_STATIC,
     "euler_gamma()\n--\n\nEuler-Mascheroni constant (\xCE\xB3)"},
    {"subtract", as_method(expression_subtract), kFastKeywords,
     "subtract($self, other)\n--\n\nSubtract two expressions with auto-conversion"},
    {"divide", as_method(expression_divide), kFastKeywords,
     "divide($self, other)\n--\n\nDivide two expressions with auto-conversion"},
    {"negate", expression_negate, METH_NOARGS, "negate($self)\n--\n\nNegate the expression"},
    {"explain_simplification", expression_explain_simplification, METH_NOARGS,
     "explain_simplification($self)\n--\n\nGet step-by-step simplification explanation\n\n"
     "# Example\n"
     "expr = PyExpression.integer(2).add(PyExpression.integer(3))\n"
     "for step in expr.explain_simplification().steps:\n"
     "    print(f\"{step.title}: {step.description}\")"},
    {"derivative_with_steps", as_method(expression_derivative_with_steps), kFastKeywords,
     "derivative_with_steps($self, variable)\n--\n\nDerivative with step-by-step explanation\n\n"
     "The steps name the rule for the outermost form of the expression; the last\n"
     "step shows the derivative."},
    {"solve_with_steps", as_method(expression_solve_with_steps), kFastKeywords,
     "solve_with_steps($self, variable)\n--\n\nSolve equation with step-by-step explanation\n\n"
     "The expression is an equation left = right or means expression = 0; the solutions come back\n"
     "as the solver found them, with the steps that explain them.  result_type is \"partial\"\n"
     "where roots may be missing from the list, and \"no_solution\" for a relation other than =,\n"
     "which is not solved."},
    {"limit", as_method(expression_limit), kFastKeywords,
     "limit($self, variable, value)\n--\n\nCompute limit of expression as variable approaches a value\n\n"
     "An undecided limit comes back as the unevaluated limit(expression, variable, value)."},
    {"limit_at_infinity", as_method(expression_limit_at_infinity), kFastKeywords,
     "limit_at_infinity($self, variable)\n--\n\nCompute limit as variable approaches infinity\n\n"
     "An undecided limit comes back as the unevaluated limit(expression, variable, \xE2\x88\x9E)."},
    {"taylor_series", as_method(expression_taylor_series), kFastKeywords,
     "taylor_series($self, variable, point, order)\n--\n\nTaylor series expansion around a point\n\n"
     "The Taylor polynomial up to and including the given order (point is a PyExpression).\n"
     "Where the expression or a derivative is singular at the point, the unevaluated\n"
     "taylor_series(expression, variable, point, order)."},
    {"partial_derivative", as_method(expression_partial_derivative), kFastKeywords,
     "partial_derivative($self, variables)\n--\n\n"
     "Mixed partial derivative (differentiate with respect to variables in sequence)\n\n"
     "What no rule covers stays an unevaluated derivative."},
    {"matrix", as_method(expression_matrix), kFastKeywords | METH_STATIC,
     "matrix(rows)\n--\n\nCreate a matrix from rows"},
    {"identity_matrix", as_method(expression_identity_matrix), kFastKeywords | METH_STATIC,
     "identity_matrix(size)\n--\n\nCreate identity matrix"},
    {"zero_matrix", as_method(expression_zero_matrix), kFastKeywords | METH_STATIC,
     "zero_matrix(rows, cols)\n--\n\nCreate zero matrix"},
    {"determinant", expression_determinant, METH_NOARGS,
     "determinant($self)\n--\n\nMatrix determinant\n\n"
     "On an expression that is not a matrix, the function undefined() instead of an error."},
    {"inverse", expression_inverse, METH_NOARGS,
     "inverse($self)\n--\n\nMatrix inverse\n\n"
     "On an expression that is not a matrix, the function undefined() instead of an error."},
    {"transpose", expression_transpose, METH_NOARGS,
     "transpose($self)\n--\n\nMatrix transpose\n\n"
     "On an expression that is not a matrix, the function undefined() instead of an error."},
    {"complex_conjugate", expression_complex_conjugate, METH_NOARGS,
     "complex_conjugate($self)\n--\n\nComplex conjugate"},
    {"complex_modulus", expression_complex_modulus, METH_NOARGS,
     "complex_modulus($self)\n--\n\nComplex modulus (absolute value)"},
    {"complex_argument", expression_complex_argument, METH_NOARGS,
     "complex_argument($self)\n--\n\nComplex argument (phase angle)\n\n"
     "The complex number PyExpression.complex(a, b) gives the call atan2(b, a), and so\n"
     "does an expression written with i that splits into a + b*i, its symbols taken as\n"
     "real, where b is not 0; where b is 0 (i^2), it is the argument of a, as below,\n"
     "if a is written without i: a product or sum of real factors or terms that still\n"
     "holds i (-i^2, 1 + i^2) gives the call arg(e), as does an expression that does\n"
     "not split so (exp(i)).  i gives \xCF\x80/2, a real number 0, or \xCF\x80 where it is\n"
     "negative, and any other expression 0.\n\n"
     "The call atan2(b, a) stays under evaluate() and in an EvalContext, and parse()\n"
     "reads its text \"atan2(2, 1)\" as a product (its to_wolfram() text reads back as\n"
     "the call); for the angle as a number, take math.atan2 of the values of b and a.\n\n"
     "Examples:\n"
     "    >>> parse(\"1 + 2i\").complex_argument(), parse(\"-i\").complex_argument()\n"
     "    (PyExpression(atan2(2, 1)), PyExpression(atan2(-1, 0)))\n"
     "    >>> parse(\"exp(i)\").complex_argument(), parse(\"-3\").complex_argument()\n"
     "    (PyExpression(arg(exp(i))), PyExpression(\xCF\x80))\n"
     "    >>> parse(\"i^2\").complex_argument(), parse(\"(1 + i)*(1 - i)\").complex_argument()\n"
     "    (PyExpression(\xCF\x80), PyExpression(0))\n"
     "    >>> parse(\"-i^2\").complex_argument(), parse(\"1 + i^2\").complex_argument()\n"
     "    (PyExpression(arg(-1 * i^2)), PyExpression(arg(1 + i^2)))\n"
     "    >>> angle = parse(\"1 + 2i\").complex_argument()\n"
     "    >>> angle.evaluate(), angle.evaluate_with_context(EvalContext()), parse(str(angle))\n"
     "    (PyExpression(atan2(2, 1)), PyExpression(atan2(2, 1)), PyExpression(atan2 * (2, 1)))\n"
     "    >>> import math\n"
     "    >>> math.atan2(2, 1)\n"
     "    1.1071487177940904"},
    {"to_polar_form", expression_to_polar_form, METH_NOARGS,
     "to_polar_form($self)\n--\n\nConvert to polar form (r, \xCE\xB8)\n\n"
     "The pair (complex_modulus(), complex_argument()).  For an expression written with\n"
     "i, r is the call abs(e) and \xCE\xB8 is atan2(b, a) of its parts a + b*i (where b is\n"
     "0, the argument of a: \xCF\x80 for i^2), or the call arg(e) as complex_argument()\n"
     "says; for PyExpression.complex(a, b), r is the call sqrt(a^2 + b^2) and \xCE\xB8 the\n"
     "call atan2(b, a).  abs(e), arg(e) and atan2(b, a) stay calls under evaluate() and\n"
     "in an EvalContext (sqrt(a^2 + b^2) of numbers evaluates), and parse() reads the\n"
     "text \"atan2(2, 1)\" as a product.  For the two numbers, take math.hypot and\n"
     "math.atan2 of the values of a and b: with a symbol t put in for i by replace(),\n"
     "a + b*i gives a as its value at t = 0 and b as its derivative in t.  Read each\n"
     "with Fraction(str(value)), which takes a float's text and a fraction's (float()\n"
     "raises ValueError on \"1/3\").\n\n"
     "Examples:\n"
     "    >>> parse(\"1 + 2i\").to_polar_form()\n"
     "    (PyExpression(abs(1 + 2 * i)), PyExpression(atan2(2, 1)))\n"
     "    >>> parse(\"i^2\").to_polar_form()\n"
     "    (PyExpression(abs(i^2)), PyExpression(\xCF\x80))\n"
     "    >>> PyExpression.complex(PyExpression.integer(3), PyExpression.integer(4)).to_polar_form()\n"
     "    (PyExpression(sqrt(25)), PyExpression(atan2(4, 3)))\n"
     "    >>> r, angle = parse(\"1 + 2i\").to_polar_form()\n"
     "    >>> r.evaluate_with_context(EvalContext()), angle.evaluate_with_context(EvalContext())\n"
     "    (PyExpression(abs(1 + 2 * i)), PyExpression(atan2(2, 1)))\n"
     "    >>> from fractions import Fraction\n"
     "    >>> parts = parse(\"1/3 + 2/3*i\").replace(PyPattern.exact(PyExpression.i()), PyPattern.exact(symbol(\"t\")))\n"
     "    >>> a = Fraction(str(parts.substitute({\"t\": PyExpression.integer(0)}).evaluate_with_context(EvalContext())))\n"
     "    >>> b = Fraction(str(parts.derivative(\"t\").evaluate_with_context(EvalContext())))\n"
     "    >>> import math\n"
     "    >>> a, b, math.hypot(a, b), math.atan2(b, a)\n"
     "    (Fraction(1, 3), Fraction(2, 3), 0.7453559924999299, 1.1071487177940904)"},
    {"complex_add", as_method(expression_complex_add), kFastKeywords,
     "complex_add($self, other)\n--\n\nComplex addition"},
    {"complex_subtract", as_method(expression_complex_subtract), kFastKeywords,
     "complex_subtract($self, other)\n--\n\nComplex subtraction"},
    {"complex_multiply", as_method(expression_complex_multiply), kFastKeywords,
     "complex_multiply($self, other)\n--\n\nComplex multiplication"},
    {"complex_divide", as_method(expression_complex_divide), kFastKeywords,
     "complex_divide($self, other)\n--\n\nComplex division"},
    {"is_real", expression_is_real, METH_NOARGS, "is_real($self)\n--\n\nCheck if expression is real"},
    {"is_imaginary", expression_is_imaginary, METH_NOARGS,
     "is_imaginary($self)\n--\n\nCheck if expression is imaginary"},
    {"is_pure_imaginary", expression_is_pure_imaginary, METH_NOARGS,
     "is_pure_imaginary($self)\n--\n\nCheck if expression is purely imaginary"},
    {"finite_sum", as_method(expression_finite_sum), kFastKeywords,
     "finite_sum($self, variable, start, end)\n--\n\nFinite summation\n\n"
     "Closed forms for three summands only: the variable k itself, over any bounds,\n"
     "and k^2 and k^3 from 1.  Another power of k from 1, to an exponent without k,\n"
     "gives the call power_sum(exponent, end); every other summand (2*k + 1, a\n"
     "constant, k^k), and k^2 or k^3 from another start, gives the unevaluated\n"
     "finite_sum(expression, variable, start, end), also for numeric bounds:\n"
     "    >>> parse(\"k^2\").finite_sum(\"k\", PyExpression.integer(1), parse(\"n\"))\n"
     "    PyExpression(1/6 * n * (1 + n) * (1 + 2 * n))\n"
     "    >>> parse(\"2*k + 1\").finite_sum(\"k\", PyExpression.integer(1), parse(\"n\"))\n"
     "    PyExpression(finite_sum(1 + 2 * k, k, 1, n))"},
    {"infinite_sum", as_method(expression_infinite_sum), kFastKeywords,
     "infinite_sum($self, variable, start)\n--\n\nInfinite summation\n\n"
     "A closed form where a rule applies, otherwise the unevaluated\n"
     "infinite_sum(expression, variable, start)."},
    {"finite_product", as_method(expression_finite_product), kFastKeywords,
     "finite_product($self, variable, start, end)\n--\n\nFinite product\n\n"
     "Computes nothing: the unevaluated finite_product(expression, variable, start, end)."},
    {"infinite_product", as_method(expression_infinite_product), kFastKeywords,
     "infinite_product($self, variable, start)\n--\n\nInfinite product\n\n"
     "Computes nothing: the unevaluated infinite_product(expression, variable, start)."},
    {"polynomial_div", as_method(expression_polynomial_div), kFastKeywords | METH_STATIC,
     "polynomial_div(p1, p2, variable)\n--\n\nPolynomial division (returns quotient and remainder as tuple)\n\n"
     "Examples:\n"
     "    >>> PyExpression.polynomial_div(parse(\"x^2 - 1\"), parse(\"x - 1\"), \"x\")\n"
     "    (PyExpression(1 + x), PyExpression(0))"},
    {"polynomial_quo", as_method(expression_polynomial_quo), kFastKeywords | METH_STATIC,
     "polynomial_quo(p1, p2, variable)\n--\n\nPolynomial quotient\n\n"
     "Examples:\n"
     "    >>> PyExpression.polynomial_quo(parse(\"x^2 - 1\"), parse(\"x - 1\"), \"x\")\n"
     "    PyExpression(1 + x)"},
    {"polynomial_rem", as_method(expression_polynomial_rem), kFastKeywords | METH_STATIC,
     "polynomial_rem(p1, p2, variable)\n--\n\nPolynomial remainder\n\n"
     "Examples:\n"
     "    >>> PyExpression.polynomial_rem(parse(\"x^2 + 2*x + 1\"), parse(\"x + 1\"), \"x\")\n"
     "    PyExpression(0)"},
    {"multivariate_gcd", as_method(expression_multivariate_gcd), kFastKeywords | METH_STATIC,
     "multivariate_gcd(p1, p2, variables)\n--\n\nMultivariate GCD\n\n"
     "Exact over the integers for polynomials; where no rule decides (operands that are no\n"
     "polynomials), the unevaluated call gcd(p1, p2).\n\n"
     "Examples:\n"
     "    >>> PyExpression.multivariate_gcd(parse(\"x^2*y + x*y^2\"), parse(\"x*y^2 + y^3\"), [\"x\", \"y\"])\n"
     "    PyExpression(y^2 + x * y)"},
    {"resultant", as_method(expression_resultant), kFastKeywords | METH_STATIC,
     "resultant(p1, p2, variable)\n--\n\nCompute polynomial resultant for elimination\n\n"
     "Computes nothing: returns the unevaluated call resultant(p1, p2, variable)."},
    {"discriminant", as_method(expression_discriminant), kFastKeywords | METH_STATIC,
     "discriminant(poly, variable)\n--\n\nCompute polynomial discriminant\n\n"
     "Computes nothing: returns the unevaluated call discriminant(poly, variable)."},
    {"eigenvalues", expression_eigenvalues, METH_NOARGS, "eigenvalues($self)\n--\n\nCompute eigenvalues"},
    {"characteristic_polynomial", expression_characteristic_polynomial, METH_NOARGS,
     "characteristic_polynomial($self)\n--\n\nCompute characteristic polynomial"},
    {"trace", expression_trace, METH_NOARGS,
     "trace($self)\n--\n\nCompute trace (sum of diagonal elements)"},
    {"determinant_via_eigenvalues", expression_determinant_via_eigenvalues, METH_NOARGS,
     "determinant_via_eigenvalues($self)\n--\n\nCompute determinant via eigenvalues"},
    {"is_diagonalizable", expression_is_diagonalizable, METH_NOARGS,
     "is_diagonalizable($self)\n--\n\nCheck if matrix is diagonalizable"},
    {"matrix_power", as_method(expression_matrix_power), kFastKeywords,
     "matrix_power($self, n)\n--\n\nCompute matrix power"},
    {"matrix_exponential", expression_matrix_exponential, METH_NOARGS,
     "matrix_exponential($self)\n--\n\nCompute matrix exponential"},
    {"lu_decomposition", expression_lu_decomposition, METH_NOARGS,
     "lu_decomposition($self)\n--\n\nPerform LU decomposition with partial pivoting"},
    {"qr_decomposition", expression_qr_decomposition, METH_NOARGS,
     "qr_decomposition($self)\n--\n\nPerform QR decomposition using Gram-Schmidt process"},
    {"cholesky_decomposition", expression_cholesky_decomposition, METH_NOARGS,
     "cholesky_decomposition($self)\n--\n\nPerform Cholesky decomposition for positive definite matrices"},
    {"svd", expression_svd, METH_NOARGS, "svd($self)\n--\n\nPerform Singular Value Decomposition"},
    {"rank", expression_rank, METH_NOARGS, "rank($self)\n--\n\nGet matrix rank using SVD"},
    {"is_positive_definite", expression_is_positive_definite, METH_NOARGS,
     "is_positive_definite($self)\n--\n\nCheck if matrix is positive definite"},
    {"condition_number", expression_condition_number, METH_NOARGS,
     "condition_number($self)\n--\n\nGet condition number (ratio of largest to smallest singular value)"},
    {"matches", as_method(expression_matches), kFastKeywords,
     "matches($self, pattern)\n--\n\nPattern matching\n\n"
     "The bindings of the wildcards when the whole expression matches, else None:\n"
     "    >>> parse(\"x + 2\").matches(PyPattern.wildcard(\"a\"))\n"
     "    {'a': PyExpression(2 + x)}"},
    {"replace", as_method(expression_replace), kFastKeywords,
     "replace($self, pattern, replacement)\n--\n\nPattern replacement\n\n"
     "Every matching part, searched through sums, products, powers and call\n"
     "arguments, is replaced; nothing is simplified afterwards:\n"
     "    >>> x = symbol(\"x\")\n"
     "    >>> parse(\"sin(x) + x^2\").replace(PyPattern.exact(x), PyPattern.exact(PyExpression.integer(3)))\n"
     "    PyExpression(3^2 + sin(3))"},
    {"is_zero", expression_is_zero, METH_NOARGS, "is_zero($self)\n--\n\nCheck if expression is zero"},
    {"is_nonzero", expression_is_nonzero, METH_NOARGS, "is_nonzero($self)\n--\n\nCheck if expression is non-zero"},
    {"rational_simplify", expression_rational_simplify, METH_NOARGS,
     "rational_simplify($self)\n--\n\nRational simplification\n\n"
     "Cancels the greatest common divisor of numerator and denominator polynomials;\n"
     "other expressions are returned unchanged.\n\n"
     "    >>> parse(\"(x^2 - 1)/(x - 1)\").rational_simplify()\n"
     "    PyExpression(1 + x)"},
    {"trigsimp", expression_simplify, METH_NOARGS,
     "trigsimp($self)\n--\n\nTrigonometric simplification (alias for simplify)"},
    {"expand_trig", expression_expand, METH_NOARGS,
     "expand_trig($self)\n--\n\nExpand trigonometric expressions\n\n"
     "The same expansion as expand()."},
    {"_repr_latex_", expression_repr_latex, METH_NOARGS,
     "_repr_latex_($self)\n--\n\nLaTeX representation for Jupyter notebook rendering"},
    {nullptr, nullptr, 0, nullptr},
};

// Tears an instance down in the reverse of wrap_expression's order: destroy the Expression, free
// the memory, then drop the type reference.
void expression_dealloc(PyObject* self) {
    // The type is read first, because once tp_free has run, self's memory is gone and
    // Py_TYPE(self) can no longer be read.
    PyTypeObject* type = Py_TYPE(self);
    auto* object = reinterpret_cast<PyExpressionObject*>(self);
    // tp_free releases raw memory without running C++ destructors. The Expression that
    // wrap_expression built with placement new is therefore destroyed by hand here; without this,
    // whatever the Expression owns would never be freed.
    object->expression.~Expression();
    // Called on the type saved above, not through self.
    type->tp_free(self);
    Py_DECREF(type);  // instances of heap types own a reference to their type
}

// There is no Py_tp_new entry, and the spec's DISALLOW_INSTANTIATION flag makes calling
// PyExpression raise TypeError, so instances come only from wrap_expression. The number slots
// route +, -, *, /, ** and unary - to the expression_slot_* functions. Reflected forms such as 2 +
// x reach the same slot with the Python number first, so each binary slot must accept a
// non-expression on either side. PyType_Slot stores void*, hence the reinterpret_casts. The {0,
// nullptr} entry ends the table.
PyType_Slot expression_slots[] = {
    {Py_tp_doc, const_cast<char*>("Python wrapper for Expression\n\n"
                                  "An immutable expression.  Calling the class raises TypeError: expressions\n"
                                  "come from parse(), symbols() and symbol(), the static constructors such as\n"
                                  "PyExpression.integer(2), the module's functions such as sin(x), arithmetic\n"
                                  "on expressions and Python numbers, and the results of methods:\n"
                                  "    >>> x = symbol(\"x\")\n"
                                  "    >>> x + 2, PyExpression.integer(2) ** 10, parse(\"x^2\").derivative(\"x\")\n"
                                  "    (PyExpression(2 + x), PyExpression(1024), PyExpression(2 * x))")},
    {Py_tp_dealloc, reinterpret_cast<void*>(expression_dealloc)},
    {Py_tp_methods, expression_methods},
    {Py_tp_str, reinterpret_cast<void*>(expression_str)},
    {Py_tp_repr, reinterpret_cast<void*>(expression_repr)},
    {Py_tp_hash, reinterpret_cast<void*>(expression_hash)},
    {Py_tp_richcompare, reinterpret_cast<void*>(expression_richcompare)},
    {Py_nb_add, reinterpret_cast<void*>(expression_slot_add)},
    {Py_nb_subtract, reinterpret_cast<void*>(expression_slot_subtract)},
    {Py_nb_multiply, reinterpret_cast<void*>(expression_slot_multiply)},
    {Py_nb_true_divide, reinterpret_cast<void*>(expression_slot_true_divide)},
    {Py_nb_power, reinterpret_cast<void*>(expression_slot_power)},
    {Py_nb_negative, reinterpret_cast<void*>(expression_slot_negative)},
    {0, nullptr},
};

// The name splits at its last dot, so __module__ is "builtins" and __name__ is "PyExpression". A
// basicsize of sizeof(PyExpressionObject) with an itemsize of 0 makes every instance one
// fixed-size block, the block tp_alloc hands to wrap_expression. IMMUTABLETYPE forbids setting
// attributes on the class itself. Without Py_TPFLAGS_BASETYPE the class cannot be subclassed, so
// every instance has exactly this type and layout. Without Py_TPFLAGS_HAVE_GC, instances are not
// tracked by the cycle collector.
PyType_Spec expression_spec = {
    "builtins.PyExpression",
    sizeof(PyExpressionObject),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION | Py_TPFLAGS_IMMUTABLETYPE,
    expression_slots,
};

// The one cell for the class, at namespace scope. Every function below takes the type from it:
// expression_class through get(), the rest through existing().
ClassCell expression_cell(expression_spec);

}  // namespace

// The entry other files use to reach the class object. It goes through get(), unlike the checks
// and wrappers below, which read existing() and work only with a type that is already there.
PyTypeObject* expression_class() { return expression_cell.get(); }

// No instance can exist before the cell holds a type, so a null existing() answers false instead
// of reaching PyObject_TypeCheck. That check would also accept subtypes, but without BASETYPE none
// can be made.
bool is_expression(PyObject* object) {
    PyTypeObject* type = expression_cell.existing();
    return type && PyObject_TypeCheck(object, type);
}

std::optional<Expression> expression_argument(PyObject* value, const char* parameter) {
    // check_instance gets the expected type, the parameter name and the text "PyExpression" for
    // its error message. A failure returns nullopt without this function setting an error.
    if (!check_instance(value, expression_cell.existing(), parameter, "PyExpression")) return std::nullopt;
    BorrowedExpression borrowed(value);
    if (!borrowed.held()) return std::nullopt;
    // The Expression is returned by value inside the optional, so the result does not depend on
    // the borrowed object once this function returns.
    return *borrowed;
}

std::optional<ExprList> expression_sequence_argument(PyObject* value, const char* parameter) {
    // Converts each item with expression_argument under the same parameter name, giving an
    // ExprList in sequence order; expression_matrix applies it to every row of its rows argument.
    return sequence_argument<Expression>(value, parameter, expression_argument);
}

PyObject* wrap_expression(Expression expression) {
    // Precondition: the cell already holds the type, since existing()'s result is used without a
    // null check.
    PyTypeObject* type = expression_cell.existing();
    // tp_alloc returns the instance with its memory zeroed. For a heap type like this one, it also
    // takes a reference to the type, the one expression_dealloc drops.
    PyObject* self = type->tp_alloc(type, 0);
    // On a failed allocation, the by-value Expression is destroyed as the function returns, and
    // nothing else needs undoing.
    if (!self) return nullptr;
    auto* object = reinterpret_cast<PyExpressionObject*>(self);
    // The block holds no live Expression yet, so one is constructed in place with placement new
    // rather than assigned, and the argument is moved in.
    new (&object->expression) Expression(std::move(expression));
    // cached_hash starts at -1, a value CPython never accepts as a hash result.
    object->cached_hash = -1;
    return self;
}

PyObject* wrap_expressions(const ExprList& expressions) {
    // new_list calls the lambda for each index from 0 to size - 1, so the list keeps the order of
    // expressions. Each element is copied into wrap_expression's by-value parameter.
    return new_list(expressions.size(), [&](std::size_t i) { return wrap_expression(expressions[i]); });
}

}  // namespace zentrope::py
