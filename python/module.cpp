// The zentrope extension module: start-up and registration.
//
// One module object serves the whole process: every import after the first
// (after removal from sys.modules, or a reload) receives the same object.
// The module keeps process-wide state, so only the main interpreter of the
// process may import it.

#include <atomic>
#include <mutex>

#include "core/guard/big_number_memory.hpp"
#include "expression/eval_context.hpp"
#include "expression/expression_methods.hpp"
#include "expression/py_expression.hpp"
#include "functions/function_calls.hpp"
#include "functions/module_functions.hpp"
#include "groebner/py_groebner_basis.hpp"
#include "kit/arguments.hpp"
#include "kit/owned_ref.hpp"
#include "kit/python.hpp"
#include "patterns/py_pattern.hpp"
#include "polyzp/polyzp_methods.hpp"
#include "polyzp/py_polyzp.hpp"
#include "solvers/math_solver.hpp"
#include "solvers/ode_solver.hpp"
#include "solvers/pde_solver.hpp"
#include "steps/step_results.hpp"
#include "testing/test_hooks.hpp"

namespace zentrope::py {
namespace {

// A definition with size 0 and no method table: the module keeps no per-module state, since its
// state is process-wide, and its functions are added one by one in populate_module instead.
// PyModule_Create keeps a pointer to this definition, which is why it has static storage. The
// docstring given here becomes the module's __doc__.
PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "zentrope",
    "Python module definition",
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// ---- Registration lists.  The order is fixed and observable through
// __all__: all classes, then all functions. ----

struct ClassEntry {
    // The attribute name under which the class is set on the module, and the text appended to
    // __all__ for it.
    const char* name;
    // Returns the class's type object. populate_module calls it once per population and treats a
    // null result as failure, returning false at once with whatever exception that call left.
    PyTypeObject* (*type)();
};

// Each entry is added in this order, so this order is the start of __all__. Names must be
// distinct: add_entry never checks for duplicates, so a repeated name would appear twice in
// __all__, and the later type would replace the earlier attribute.
const ClassEntry module_classes[] = {
    {"EvalContext", eval_context_class},
    {"PyExpression", expression_class},
    {"PyMathSolver", math_solver_class},
    {"PySolverResult", solver_result_class},
    {"PySolveWithStepsResult", solve_with_steps_result_class},
    {"PyStep", step_class},
    {"PyStepByStepExplanation", explanation_class},
    {"PyPattern", pattern_class},
    {"PyODESolver", ode_solver_class},
    {"PyPDESolver", pde_solver_class},
    {"PyGroebnerBasis", groebner_basis_class},
    {"PolyZp", polyzp_class},
};

// Every entry in module_functions uses this calling convention. CPython then passes the positional
// arguments as a C array with a count, and the keyword names as a tuple, so every implementation
// wrapped by as_method must accept that shape.
constexpr int kFastKeywords = METH_FASTCALL | METH_KEYWORDS;

// The closing paragraph of every function constructor's documentation.
#define ZENTROPE_CONVERTED_ARGUMENTS                                                    \
    "\n\nEach argument may be a PyExpression, a number, or a str that names a symbol\n" \
    "(it is not parsed); anything else raises TypeError."

// The function constructors: the text signature, `doc`, then the arguments.
#define ZENTROPE_CALL_1(name, doc)                                                      \
    {#name, as_method(one_argument_call<#name>), kFastKeywords, #name "(x)\n--\n\n" doc \
     ZENTROPE_CONVERTED_ARGUMENTS}
// Like ZENTROPE_CALL_1 but for two arguments. The name becomes both the Python name and the
// template argument of two_argument_call, and adjacent literals join into one string at compile
// time. For ZENTROPE_CALL_2(gcd, "Greatest common divisor...") the doc is "gcd(x,
// y)\n--\n\nGreatest common divisor..." plus the converted-arguments paragraph. CPython reads the
// line before "--" as __text_signature__, so inspect shows (x, y), and __doc__ starts after the
// blank line.
#define ZENTROPE_CALL_2(name, doc)                                                         \
    {#name, as_method(two_argument_call<#name>), kFastKeywords, #name "(x, y)\n--\n\n" doc \
     ZENTROPE_CONVERTED_ARGUMENTS}

// A sentinel whose ml_name is null ends the array; populate_module stops there, so an entry placed
// after it is never registered. The array is not const because PyCFunction_NewEx takes a non-const
// PyMethodDef* and each function object keeps that pointer for its whole life. Static storage
// keeps those pointers valid for the life of the process. abs_expr shows a Python name that
// differs from the engine's call name, "abs".
PyMethodDef module_functions[] = {
    // The module function and the static method are one operation.
    {"parse", as_method(expression_parse), kFastKeywords,
     "parse(input)\n--\n\nParse a mathematical expression from a string\n\n"
     "Plain, LaTeX and Wolfram-language notation are accepted, with implicit\n"
     "multiplication: parse(\"2x + \\\\sin(x)\")."},
    {"symbols", as_method(symbols_function), kFastKeywords,
     "symbols(names)\n--\n\nCreate multiple symbols at once\n\n"
     "Names are separated by commas where the text holds a comma, else by spaces\n"
     "(\"x, y, z\", \"x y z\"); between commas, a space inside a name stays in it.  A\n"
     "text with a colon is a numbered range: \"x1:4\" makes x1, x2 and x3.  The text\n"
     "before the colon is cut at its first digit: the name is what comes before it,\n"
     "and the rest, read as a whole number, is the first number, 0 where it is none\n"
     "(\"x:3\" makes x0, x1 and x2; \"a1b2:4\" makes a0 to a3, not a1b2 and a1b3).\n"
     "    >>> [str(s) for s in symbols(\"a b,c\")], symbols(\"x1:4\")\n"
     "    (['a b', 'c'], [PyExpression(x1), PyExpression(x2), PyExpression(x3)])\n"
     "    >>> [str(s) for s in symbols(\"a1b2:4\")]\n"
     "    ['a0', 'a1', 'a2', 'a3']"},
    {"symbol", as_method(symbol_function), kFastKeywords, "symbol(name)\n--\n\nCreate a single symbol"},
    {"solve", as_method(solve_function), kFastKeywords,
     "solve(equation, variable)\n--\n\nSolve an equation for a variable\n\n"
     "Solves the equation `expression = 0` for the given variable.\n\n"
     "# Arguments\n"
     "* `equation` - The equation to solve (treated as `equation = 0`)\n"
     "* `variable` - The variable name to solve for\n\n"
     "A relation left = right is solved as left - right = 0; a relation other than =\n"
     "(such as <) is not an equation and gives no solutions.  The list holds the roots\n"
     "found, which may not be all: x^8 - 1 gives [-1, 1], and an equation the solver\n"
     "cannot handle gives the empty list; it never raises.  solve_with_steps() says\n"
     "whether the list is complete (its result_type is \"partial\" where it may not be).\n\n"
     "# Examples\n"
     "```python\n"
     "from zentrope import symbol, solve\n"
     "x = symbol('x')\n"
     "solutions = solve(x**2 - 4, 'x')  # Returns [2, -2]\n"
     "```"},
    {"init_printing", as_method(init_printing_function), kFastKeywords,
     "init_printing(use_latex=True, latex_mode=\"mathjax\", unicode=True)\n--\n\n"
     "Initialize printing for Jupyter/IPython"},
    {"pprint", as_method(pprint_function), kFastKeywords,
     "pprint(expr, use_unicode=True)\n--\n\nPretty print expression with Unicode"},
    ZENTROPE_CALL_1(sin,
                    "Sine, x in radians\n\n"
                    "Returns the call sin(x) unevaluated.  evaluate() computes it where it can,\n"
                    "exactly at some multiples of π, and as a float at a float or at an exact\n"
                    "integer or fraction, worked out from the exact number within a unit of the\n"
                    "true value; at an integer beyond 64 signed bits (an EvalContext gives its\n"
                    "value) and wherever it cannot (other multiples of π, a symbol) the call stays:\n"
                    "    >>> sin(parse(\"pi/6\")).evaluate(), sin(symbol(\"x\")).evaluate()\n"
                    "    (PyExpression(1/2), PyExpression(sin(x)))\n"
                    "    >>> sin(3).evaluate(), sin(2**63).evaluate()\n"
                    "    (PyExpression(0.1411200080598672), PyExpression(sin(9223372036854775808)))"),
    ZENTROPE_CALL_1(cos,
                    "Cosine, x in radians\n\n"
                    "Returns the call cos(x) unevaluated.  evaluate() computes it where it can,\n"
                    "exactly at some multiples of π, and as a float at a float or at an exact\n"
                    "integer or fraction, worked out from the exact number within a unit of the\n"
                    "true value; at an integer beyond 64 signed bits (an EvalContext gives its\n"
                    "value) and wherever it cannot (other multiples of π, a symbol) the call stays:\n"
                    "    >>> cos(PyExpression.pi()).evaluate(), cos(symbol(\"x\")).evaluate()\n"
                    "    (PyExpression(-1), PyExpression(cos(x)))\n"
                    "    >>> cos(2).evaluate(), cos(2**63).evaluate()\n"
                    "    (PyExpression(-0.4161468365471424), PyExpression(cos(9223372036854775808)))"),
    ZENTROPE_CALL_1(tan,
                    "Tangent, x in radians\n\n"
                    "Returns the call tan(x) unevaluated.  evaluate() computes it where it can,\n"
                    "exactly at some multiples of π, and as a float at a float or at an exact\n"
                    "integer or fraction, worked out from the exact number within a unit of the\n"
                    "true value; at a pole such as π/2, at an integer beyond 64 signed bits (an\n"
                    "EvalContext gives its value), and wherever it cannot, the call stays:\n"
                    "    >>> tan(parse(\"pi/4\")).evaluate(), tan(parse(\"pi/2\")).evaluate()\n"
                    "    (PyExpression(1), PyExpression(tan(1/2 * π)))"),
    ZENTROPE_CALL_1(asin,
                    "Inverse sine, in radians\n\n"
                    "Returns the call asin(x) unevaluated.  evaluate() gives exact values at 0\n"
                    "and ±1 and a float at a float; a call it cannot compute comes back as\n"
                    "arcsin(x).  Outside [-1, 1] evaluate() raises ValueError (a domain error):\n"
                    "    >>> asin(1).evaluate(), asin(symbol(\"x\")).evaluate()\n"
                    "    (PyExpression(1/2 * π), PyExpression(arcsin(x)))"),
    ZENTROPE_CALL_1(acos,
                    "Inverse cosine, in radians\n\n"
                    "Returns the call acos(x) unevaluated.  evaluate() gives exact values at 0\n"
                    "and ±1 and a float at a float; a call it cannot compute comes back as\n"
                    "arccos(x).  Outside [-1, 1] evaluate() raises ValueError (a domain error):\n"
                    "    >>> acos(0).evaluate(), acos(-1).evaluate()\n"
                    "    (PyExpression(1/2 * π), PyExpression(π))"),
    ZENTROPE_CALL_1(atan,
                    "Inverse tangent, in radians\n\n"
                    "Returns the call atan(x) unevaluated.  evaluate() gives exact values at 0\n"
                    "and ±1 and a float at a float; a call it cannot compute comes back as\n"
                    "arctan(x):\n"
                    "    >>> atan(1).evaluate(), atan(symbol(\"x\")).evaluate()\n"
                    "    (PyExpression(1/4 * π), PyExpression(arctan(x)))"),
    ZENTROPE_CALL_1(sinh,
                    "Hyperbolic sine\n\n"
                    "Returns the call sinh(x) unevaluated.  evaluate() gives 0 at 0 and a float\n"
                    "at a float; a value beyond the float range (sinh(1000.0)) raises\n"
                    "ValueError, and a call it cannot compute stays:\n"
                    "    >>> sinh(0).evaluate(), sinh(symbol(\"x\")).evaluate()\n"
                    "    (PyExpression(0), PyExpression(sinh(x)))"),
    ZENTROPE_CALL_1(cosh,
                    "Hyperbolic cosine\n\n"
                    "Returns the call cosh(x) unevaluated.  evaluate() gives 1 at 0 and a float\n"
                    "at a float; a value beyond the float range (cosh(1000.0)) raises\n"
                    "ValueError, and a call it cannot compute stays:\n"
                    "    >>> cosh(0).evaluate(), cosh(symbol(\"x\")).evaluate()\n"
                    "    (PyExpression(1), PyExpression(cosh(x)))"),
    ZENTROPE_CALL_1(tanh,
                    "Hyperbolic tangent\n\n"
                    "Returns the call tanh(x) unevaluated.  evaluate() gives 0 at 0 and a float\n"
                    "at a float; a call it cannot compute stays:\n"
                    "    >>> tanh(0).evaluate(), tanh(1000.0).evaluate()\n"
                    "    (PyExpression(0), PyExpression(1))"),
    ZENTROPE_CALL_1(exp,
                    "Exponential function e^x\n\n"
                    "Returns the call exp(x) unevaluated.  evaluate() gives 1 at 0 and a float\n"
                    "at a float or an integer; a value beyond the float range raises ValueError\n"
                    "(\"Numeric overflow ...\" for exp(1000), \"Numeric underflow ...\" for\n"
                    "exp(-1000)), and a call it cannot compute stays:\n"
                    "    >>> exp(0).evaluate(), exp(symbol(\"x\")).evaluate()\n"
                    "    (PyExpression(1), PyExpression(exp(x)))"),
    {"log", as_method(log_function), kFastKeywords,
     "log(x, base=None)\n--\n\nNatural logarithm\n\n"
     "Without a base it returns the call ln(x) (see ln); with one, the call log(x, base),\n"
     "the logarithm of x to that base, which simplify() and evaluate() leave as it is:\n"
     "    >>> log(8, 2).evaluate()\n"
     "    PyExpression(log(8, 2))"},
    {"sqrt", as_method(sqrt_function), kFastKeywords,
     "sqrt(x)\n--\n\nSquare root function\n\nBuilds the power x^(1/2)."},
    {"abs_expr", as_method(one_argument_call<"abs_expr", "abs">), kFastKeywords,
     "abs_expr(x)\n--\n\nAbsolute value\n\n"
     "Note: Python API name is 'abs_expr' (to avoid conflict with built-in abs)\n"
     "but internal function name is 'abs'"},
    ZENTROPE_CALL_1(ln,
                    "Natural logarithm\n\n"
                    "Returns the call ln(x) unevaluated.  evaluate() gives 0 at 1, 1 at e and a\n"
                    "float at a positive float or integer; it raises ValueError at 0 (a pole)\n"
                    "and at a negative number (a branch cut), and a call it cannot compute\n"
                    "stays:\n"
                    "    >>> ln(1).evaluate(), ln(PyExpression.e()).evaluate()\n"
                    "    (PyExpression(0), PyExpression(1))"),
    ZENTROPE_CALL_1(sign,
                    "Sign of x: -1, 0 or 1\n\n"
                    "Returns the call sign(x) unevaluated.  evaluate() gives -1, 0 or 1 at a\n"
                    "number; at a symbol or a constant such as π the call stays:\n"
                    "    >>> sign(-3).evaluate(), sign(2.5).evaluate(), sign(symbol(\"x\")).evaluate()\n"
                    "    (PyExpression(-1), PyExpression(1), PyExpression(sign(x)))"),
    ZENTROPE_CALL_1(floor,
                    "Floor: the greatest integer not above x\n\n"
                    "Returns the call floor(x) unevaluated.  evaluate() gives an integer at a\n"
                    "number; at a symbol or a constant such as π the call stays:\n"
                    "    >>> floor(2.5).evaluate(), floor(-2.5).evaluate()\n"
                    "    (PyExpression(2), PyExpression(-3))"),
    ZENTROPE_CALL_1(ceil,
                    "Ceiling: the least integer not below x\n\n"
                    "Returns the call ceil(x) unevaluated.  evaluate() gives an integer at a\n"
                    "number; at a symbol or a constant such as π the call stays:\n"
                    "    >>> ceil(2.5).evaluate(), ceil(-2.5).evaluate()\n"
                    "    (PyExpression(3), PyExpression(-2))"),
    ZENTROPE_CALL_1(round,
                    "Round to the nearest integer, halves away from zero\n\n"
                    "Returns the call round(x) unevaluated.  evaluate() gives an integer at a\n"
                    "number, a half going away from zero (Python's round goes to the even\n"
                    "neighbour: round(2.5) is 2 there); at a symbol or a constant such as π\n"
                    "the call stays:\n"
                    "    >>> round(2.5).evaluate(), round(-2.5).evaluate()\n"
                    "    (PyExpression(3), PyExpression(-3))"),
    ZENTROPE_CALL_1(gamma,
                    "Gamma function Γ(x)\n\n"
                    "Returns the call gamma(x) unevaluated.  evaluate() gives (n - 1)! exactly\n"
                    "at a positive integer n, where memory allows, and its value at a float; at\n"
                    "0 and the negative integers (the poles) and at a symbol the call stays,\n"
                    "and a value beyond the float range (gamma(1000.0)) raises ValueError.  In\n"
                    "parsed text gamma is the constant γ, so parse(\"gamma(5)\") is 5 * γ; write\n"
                    "Gamma[5] or \\Gamma(5) there:\n"
                    "    >>> gamma(5).evaluate(), gamma(0).evaluate()\n"
                    "    (PyExpression(24), PyExpression(gamma(0)))"),
    ZENTROPE_CALL_1(factorial,
                    "Factorial n!\n\n"
                    "Returns the call factorial(x) unevaluated.  evaluate() gives n! exactly\n"
                    "at a non-negative integer n, where memory allows; at a negative integer,\n"
                    "a float (even 2.0) or a symbol the call stays:\n"
                    "    >>> factorial(25).evaluate(), factorial(-1).evaluate()\n"
                    "    (PyExpression(15511210043330985984000000), PyExpression(factorial(-1)))"),
    ZENTROPE_CALL_1(digamma,
                    "Digamma function ψ(x), the derivative of ln Γ(x)\n\n"
                    "Returns the call digamma(x) unevaluated.  evaluate() gives exact values at\n"
                    "the positive integers, where memory allows, and a float at a float; at 0\n"
                    "and the negative integers (the poles) and at a symbol the call stays:\n"
                    "    >>> digamma(1).evaluate(), digamma(3).evaluate(), digamma(0).evaluate()\n"
                    "    (PyExpression(-1 * γ), PyExpression(3/2 - γ), PyExpression(digamma(0)))"),
    ZENTROPE_CALL_1(zeta,
                    "Riemann zeta function ζ(x)\n\n"
                    "Returns the call zeta(x) unevaluated.  evaluate() gives exact values at\n"
                    "some integers and a float at the other integers and at other floats (a\n"
                    "float with an integer value, such as 2.0, counts as that integer); at the\n"
                    "pole 1 and wherever it cannot compute the call stays:\n"
                    "    >>> zeta(2).evaluate(), zeta(-1).evaluate(), zeta(1).evaluate()\n"
                    "    (PyExpression(1/6 * π^2), PyExpression(-1/12), PyExpression(zeta(1)))"),
    ZENTROPE_CALL_1(erf,
                    "Error function\n\n"
                    "Returns the call erf(x) unevaluated.  evaluate() gives 0 at 0 and a float\n"
                    "at a float or an integer; a call it cannot compute stays:\n"
                    "    >>> erf(0).evaluate(), erf(symbol(\"x\")).evaluate()\n"
                    "    (PyExpression(0), PyExpression(erf(x)))"),
    ZENTROPE_CALL_1(erfc,
                    "Complementary error function, 1 - erf(x)\n\n"
                    "Returns the call erfc(x) unevaluated.  evaluate() gives 1 at 0 and a float\n"
                    "at a float or an integer; a value below the float range (erfc(1000.0))\n"
                    "raises ValueError, and a call it cannot compute stays:\n"
                    "    >>> erfc(0).evaluate(), erfc(symbol(\"x\")).evaluate()\n"
                    "    (PyExpression(1), PyExpression(erfc(x)))"),
    ZENTROPE_CALL_1(isprime,
                    "Primality test: 1 for a prime, 0 otherwise\n\n"
                    "Returns the call isprime(x) unevaluated.  evaluate() gives 1 or 0 at an\n"
                    "integer of 64 signed bits, from -2**63 to 2**63 - 1 (0 for a negative one);\n"
                    "at a larger integer (the prime 2**64 - 59), a float (even 7.0) or a symbol\n"
                    "the call stays:\n"
                    "    >>> isprime(7).evaluate(), isprime(2**63 - 25).evaluate(), isprime(2**64 - 59).evaluate()\n"
                    "    (PyExpression(1), PyExpression(1), PyExpression(isprime(18446744073709551557)))"),
    ZENTROPE_CALL_2(gcd,
                    "Greatest common divisor\n\n"
                    "Returns the call gcd(x, y) unevaluated.  evaluate() gives the non-negative\n"
                    "gcd of two integers of any size (gcd(0, 0) is 0) and the gcd of two\n"
                    "polynomials in one variable; with a float or a fraction the call stays:\n"
                    "    >>> gcd(-12, 18).evaluate(), gcd(parse(\"x^2 - 1\"), parse(\"x - 1\")).evaluate()\n"
                    "    (PyExpression(6), PyExpression(-1 + x))"),
    ZENTROPE_CALL_2(lcm,
                    "Least common multiple\n\n"
                    "Returns the call lcm(x, y) unevaluated.  evaluate() gives the non-negative\n"
                    "lcm of two integers (0 when either is 0); with a float, a fraction or a\n"
                    "polynomial the call stays:\n"
                    "    >>> lcm(-4, 6).evaluate(), lcm(0, 5).evaluate()\n"
                    "    (PyExpression(12), PyExpression(0))"),
    ZENTROPE_CALL_2(modulo,
                    "Remainder of x divided by y, with the sign of x\n\n"
                    "Returns the call modulo(x, y) unevaluated.  evaluate() gives the remainder\n"
                    "of the division truncated toward zero for integers of 64 signed bits, so\n"
                    "modulo(-7, 3) is -1 (Python's -7 % 3 and SymPy's Mod give 2); with a zero\n"
                    "divisor, a float or a fraction the call stays:\n"
                    "    >>> modulo(7, 3).evaluate(), modulo(-7, 3).evaluate(), modulo(7, 0).evaluate()\n"
                    "    (PyExpression(1), PyExpression(-1), PyExpression(modulo(7, 0)))"),
    ZENTROPE_CALL_2(polygamma,
                    "Polygamma function: the x-th derivative of digamma, at y\n\n"
                    "Returns the call polygamma(x, y) unevaluated: x is the order, y the point,\n"
                    "and polygamma(0, y) is digamma(y).  evaluate() gives some exact values and\n"
                    "a float at a float y; at a pole (y an integer not above 0), a negative or\n"
                    "non-integer order and a symbol the call stays:\n"
                    "    >>> polygamma(0, 1).evaluate(), polygamma(1, 1).evaluate()\n"
                    "    (PyExpression(-1 * γ), PyExpression(1/6 * π^2))"),
    ZENTROPE_CALL_2(bessel_j,
                    "Bessel function of the first kind J_x(y)\n\n"
                    "Returns the call bessel_j(x, y) unevaluated: x is the order, an integer,\n"
                    "and y the point.  evaluate() gives a float at a number y; where that value\n"
                    "leaves the float range, with an order that is not an integer, and with a\n"
                    "symbol the call stays:\n"
                    "    >>> bessel_j(0, 0).evaluate(), bessel_j(0.5, 1.0).evaluate()\n"
                    "    (PyExpression(1), PyExpression(bessel_j(0.5, 1)))"),
    ZENTROPE_CALL_2(bessel_y,
                    "Bessel function of the second kind Y_x(y)\n\n"
                    "Returns the call bessel_y(x, y) unevaluated: x is the order, an integer,\n"
                    "and y the point.  evaluate() gives a float at a positive y that is a float or\n"
                    "an integer of 64 signed bits, below 2**63 (an EvalContext at any positive\n"
                    "number), worked out from the integer itself where no float holds it (far\n"
                    "out, the float nearest to 2**63 - 1 lies a whole unit away, a sixth of a\n"
                    "turn of the phase), NaN at an infinite y or NaN, and -inf at\n"
                    "the float 0.0 for every order: the limit there for x from 0 up (Y_x of a\n"
                    "negative odd x tends to +inf); at a negative y, where Y_x has no real value,\n"
                    "at an exact 0, where the value leaves the float range, with an order that is\n"
                    "not an integer, and with a symbol the call stays, also in an EvalContext:\n"
                    "    >>> bessel_y(0, 0).evaluate(), bessel_y(0.5, 1.0).evaluate()\n"
                    "    (PyExpression(bessel_y(0, 0)), PyExpression(bessel_y(0.5, 1)))\n"
                    "    >>> bessel_y(0, 2**63 - 1).evaluate(), bessel_y(0, 2**63).evaluate()\n"
                    "    (PyExpression(-0.00000000005897382295933003), PyExpression(bessel_y(0, 9223372036854775808)))\n"
                    "    >>> bessel_y(0, 2**63).evaluate_with_context(EvalContext())\n"
                    "    PyExpression(0.00000000018356691826127408)\n"
                    "    >>> bessel_y(0, -2.5).evaluate(), bessel_y(1, 0.0).evaluate(), bessel_y(-1, 0.0).evaluate()\n"
                    "    (PyExpression(bessel_y(0, -2.5)), PyExpression(-inf), PyExpression(-inf))\n"
                    "    >>> bessel_y(0, parse(\"1/2\")).evaluate(), bessel_y(0, float(\"-inf\")).evaluate()\n"
                    "    (PyExpression(bessel_y(0, 1/2)), PyExpression(NaN))"),
    ZENTROPE_CALL_2(beta,
                    "Beta function B(x, y) = Γ(x)Γ(y)/Γ(x + y)\n\n"
                    "Returns the call beta(x, y) unevaluated.  evaluate() gives exact values at\n"
                    "positive integers and a float at floats; with symbols it is rewritten\n"
                    "through gamma:\n"
                    "    >>> beta(2, 3).evaluate()\n"
                    "    PyExpression(1/12)"),
    {"degree", as_method(degree_function), kFastKeywords,
     "degree(poly, variable)\n--\n\nGet polynomial degree with respect to a variable\n\n"
     "# Arguments\n"
     "* `poly` - Polynomial expression\n"
     "* `variable` - Variable name to check degree for\n\n"
     "# Examples\n"
     "```python\n"
     "from zentrope import parse, degree\n"
     "p = parse(\"x^3 + 2*x^2 + x + 1\")\n"
     "degree(p, \"x\")  # Returns 3\n"
     "```\n\n"
     "Where the degree cannot be computed (sin(x) in x), the unevaluated call\n"
     "degree(poly, variable)."},
    {"roots", as_method(roots_function), kFastKeywords,
     "roots(poly, variable)\n--\n\nFind polynomial roots with respect to a variable\n\n"
     "# Arguments\n"
     "* `poly` - Polynomial expression\n"
     "* `variable` - Variable name to solve for\n\n"
     "# Examples\n"
     "```python\n"
     "from zentrope import parse, roots\n"
     "p = parse(\"x^2 - 1\")\n"
     "roots(p, \"x\")  # Returns the unevaluated call roots(-1 + x^2, x)\n"
     "```\n\n"
     "Computes nothing: the result is the unevaluated call roots(poly, variable); solve()\n"
     "gives the roots."},
    ZENTROPE_CALL_1(sin_macro_generated,
                    "A call named sin_macro_generated, which the library does not know\n\n"
                    "Returns the call sin_macro_generated(x), which is not another spelling of\n"
                    "sin: nothing simplifies, evaluates or differentiates it.  Use sin."),
    ZENTROPE_CALL_1(cos_macro_generated,
                    "A call named cos_macro_generated, which the library does not know\n\n"
                    "Returns the call cos_macro_generated(x), which is not another spelling of\n"
                    "cos: nothing simplifies, evaluates or differentiates it.  Use cos."),
    ZENTROPE_CALL_1(tan_macro_generated,
                    "A call named tan_macro_generated, which the library does not know\n\n"
                    "Returns the call tan_macro_generated(x), which is not another spelling of\n"
                    "tan: nothing simplifies, evaluates or differentiates it.  Use tan."),
    {"poly_zp", as_method(poly_zp_function), kFastKeywords,
     "poly_zp(coeffs, modulus)\n--\n\nConvenience function to create polynomial from Python list"},
    {"poly_gcd", as_method(poly_gcd_function), kFastKeywords,
     "poly_gcd(a, b)\n--\n\nCompute GCD of two polynomials over Z_p"},
    {"poly_mul_fast", as_method(poly_mul_fast_function), kFastKeywords,
     "poly_mul_fast(a, b)\n--\n\nFast polynomial multiplication using NTT"},
    {nullptr, nullptr, 0, nullptr},
};

#undef ZENTROPE_CALL_1
#undef ZENTROPE_CALL_2

// Appends `name` to __all__ (made on first use), then sets the attribute.
bool add_entry(PyObject* module, const char* name, PyObject* object) {
    // PyDict_GetItemString returns a borrowed pointer, and null without setting an exception when
    // the key is absent. That is the case for the first entry added to a fresh module.
    PyObject* all = PyDict_GetItemString(PyModule_GetDict(module), "__all__");  // borrowed
    // The first entry of a fresh module finds no __all__, so the list is made here; every later
    // entry finds the one made then.
    if (!all) {
        OwnedRef list = OwnedRef::steal(PyList_New(0));
        // PyModule_AddObjectRef adds its own reference and leaves ours to the OwnedRef. If either
        // step fails, the exception stays set and false stops the population.
        if (!list || PyModule_AddObjectRef(module, "__all__", list.get()) < 0) return false;
        // This pointer stays valid after `list` releases its reference at the end of the block,
        // because the module's dict still holds the list.
        all = list.get();
    }
    // PyUnicode_FromString decodes the name as UTF-8. The name comes from a ClassEntry literal or
    // from a function's __name__.
    OwnedRef key = OwnedRef::steal(PyUnicode_FromString(name));
    // The name goes into __all__ before the attribute is set. If setting the attribute then fails,
    // the half-filled module is dropped by create_module_once and never escapes.
    if (!key || PyList_Append(all, key.get()) < 0) return false;
    // The module takes a new reference of its own. The caller keeps its reference, or its borrowed
    // pointer for a type object, and stays responsible for it.
    return PyModule_AddObjectRef(module, name, object) == 0;
}

// Makes one builtin function from `definition` and registers it through add_entry, returning false
// with the exception set at the first failure.
bool add_function(PyObject* module, PyObject* module_name, PyMethodDef& definition) {
    // Passing the module as self makes it the first argument every call receives. module_name
    // becomes the function's __module__; both are kept alive by the new function.
    OwnedRef function = OwnedRef::steal(PyCFunction_NewEx(&definition, module, module_name));
    if (!function) return false;
    // A builtin function's __name__ comes from ml_name, so this is the same name the definition
    // gives, read back as a str object.
    OwnedRef name = OwnedRef::steal(PyObject_GetAttrString(function.get(), "__name__"));
    if (!name) return false;
    // The UTF-8 buffer belongs to `name`, which lives until this function returns, so it outlasts
    // the add_entry call that copies it into a new str. A null result leaves an exception set and
    // fails the registration.
    const char* text = PyUnicode_AsUTF8(name.get());
    return text && add_entry(module, text, function.get());
}

// Fills a fresh module; stops at the first failure, leaving its exception set.
bool populate_module(PyObject* module) {
    // Classes come first and functions after, which is the order fixed for __all__. Each type() is
    // called here, during population, not before.
    for (const ClassEntry& entry : module_classes) {
        PyTypeObject* type = entry.type();
        // A type object is a Python object, so the cast is enough. add_entry adds the module's own
        // reference to the type.
        if (!type || !add_entry(module, entry.name, reinterpret_cast<PyObject*>(type))) return false;
    }
    // A new reference to the module's name, shared as __module__ by every function created in the
    // loop below. It is released when population ends; each function holds its own reference.
    OwnedRef module_name = OwnedRef::steal(PyModule_GetNameObject(module));
    if (!module_name) return false;
    // Walks the table up to its null-named sentinel; ml_name is checked before each entry is used.
    for (PyMethodDef* definition = module_functions; definition->ml_name; ++definition) {
        if (!add_function(module, module_name.get(), *definition)) return false;
    }
    // Test hooks run last, after every class and function is in place, and their result decides
    // whether the whole population succeeds.
    return add_test_hooks(module);
}

// The module once created; holds one reference until the process ends.
std::atomic<PyObject*> module_cell{nullptr};
// Taken without the interpreter lock, so a thread never waits for another
// thread's start-up while holding it.
std::mutex module_creation;

// Only the main interpreter imports the module: its state is the whole
// process's.  The check comes before anything is claimed, since the
// interpreter refuses a module like this one in an isolated sub-interpreter
// only after its start-up has run: a sub-interpreter that came first must
// leave the process as it found it, for the main interpreter to import.
bool in_main_interpreter() {
    // Compares the calling interpreter with the process's main one. This needs the interpreter
    // lock, which the import machinery holds when it calls PyInit_zentrope.
    if (PyInterpreterState_Get() == PyInterpreterState_Main()) return true;
    // The ImportError stays set, and PyInit_zentrope returns null at once, so the failed import
    // raises it. Nothing has touched module_cell, the mutex or the big-number allocator by then.
    PyErr_SetString(PyExc_ImportError,
                    "zentrope does not yet support sub-interpreters: only the main interpreter of a process can "
                    "import it");
    return false;
}

// Returns a new reference to the single module, creating and populating it on the first successful
// call. It returns null with the exception set when creation fails.
PyObject* create_module_once() {
    // The interpreter lock is given up before blocking on the mutex. A thread that held the lock
    // while it waited could stall the thread inside population whenever that thread needs the lock
    // back. The order is mutex first, then interpreter lock.
    PyThreadState* thread = PyEval_SaveThread();
    std::lock_guard<std::mutex> creating(module_creation);
    // The lock comes back while the mutex is still held, so population runs holding both. The
    // lock_guard unlocks the mutex on return, which never blocks.
    PyEval_RestoreThread(thread);
    // This is the second check: another thread may have finished creation while this one waited on
    // the mutex. It then gets a new reference to that same object.
    if (PyObject* existing = module_cell.load()) return Py_NewRef(existing);
    // Single-phase creation from the static definition, as a new reference owned by `module`.
    OwnedRef module = OwnedRef::steal(PyModule_Create(&module_definition));
    // On failure, `module` drops the partly filled object and module_cell stays null. A later
    // import therefore runs creation again from the start.
    if (!module || !populate_module(module.get())) return nullptr;
    // The cell keeps its own reference, which is never released. It is stored only after
    // population succeeds, so a thread reading the cell without the mutex in PyInit_zentrope never
    // sees a half-filled module.
    module_cell.store(Py_NewRef(module.get()));
    // The caller receives the other reference. The new module leaves here with two: the cell's and
    // the one returned to the import system.
    return module.release();
}

}  // namespace
}  // namespace zentrope::py

// The import system finds this entry point by the module's name. It returns a new reference, or
// null with the exception set.
PyMODINIT_FUNC PyInit_zentrope() {
    using namespace zentrope::py;
    // The interpreter check comes first, so a sub-interpreter fails before the allocator is
    // installed or any shared state is read.
    if (!in_main_interpreter()) return nullptr;
    // Before any big number exists: GMP's allocations then never end the
    // process (core/guard/big_number_memory.hpp).
    zentrope::install_big_number_allocator();
    // Fast path once the module exists: no mutex and no release of the interpreter lock. A null
    // cell sends the call to create_module_once, which checks again under the mutex.
    if (PyObject* existing = module_cell.load()) return Py_NewRef(existing);
    // Creation, or the wait for another thread's creation, happens there, with the interpreter
    // lock released while waiting for the mutex.
    return create_module_once();
}
