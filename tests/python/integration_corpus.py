"""Textbook integrals by the technique that solves them, in the notation of
zentrope.parse, and the reading of zentrope's plain text as SymPy.  The
tests differentiate every result back; the benchmark
bench/integration_corpus_bench.py runs the same corpus beside SymPy.  Each
integrand is defined at x = 0.2, 0.35 and 0.45 with y = 1.3."""

import sympy
from sympy.parsing.sympy_parser import convert_xor, parse_expr, standard_transformations

SYMPY_NAMES = {"ln": sympy.log, "log": lambda u: sympy.log(u, 10), "abs": sympy.Abs, "arctan": sympy.atan,
               "arcsin": sympy.asin, "arccos": sympy.acos, "i": sympy.I,
               "x": sympy.Symbol("x", real=True), "y": sympy.Symbol("y", real=True)}
X = SYMPY_NAMES["x"]
Y = SYMPY_NAMES["y"]
POINTS = (0.2, 0.35, 0.45)
Y_VALUE = 1.3


def to_sympy(expression_or_text):
    """A zentrope expression (by its plain text) or a text in its notation, as SymPy."""
    text = expression_or_text if isinstance(expression_or_text, str) else expression_or_text.to_simple()
    return parse_expr(text.replace("π", "pi"), local_dict=SYMPY_NAMES,
                      transformations=standard_transformations + (convert_xor,))

RATIONAL_LINEAR_FACTORS = [
    "1/(x+1)", "1/(2*x+3)", "3/(1-x)", "1/(1/2+x)", "1/(1/3*x+1/2)", "1/(x^2+3*x+2)", "1/(x^2-1)", "1/(x^2-4)",
    "x/(x^2-1)", "(2*x+1)/(x^2+x-6)", "1/(x*(x+1))", "1/(x*(x+1)*(x+2))", "(x^2+1)/(x*(x-1)*(x+2))",
    "(3*x+5)/(x^2+4*x+3)", "x^2/(x^2-9)", "(x^3+1)/(x^2-1)", "1/(6*x^2+5*x+1)", "(x+2)/(2*x^2-x-1)",
    "1/(x^3-x)", "(x^2+1)/x", "(x^4+1)/(x+1)", "(x^3-2*x)/(x-2)",
]
RATIONAL_REPEATED_FACTORS = [
    "1/(x^2+2*x+1)", "1/(x+1)^2", "1/(x-1)^3", "x/(x+1)^2", "(x^2+1)/(x+1)^3", "1/(x^2*(x+1))",
    "1/(x*(x-1)^2)", "(2*x+3)/(x^2+3*x+2)^2", "1/(x^3-x^2)", "(x+5)/((x-1)^2*(x+2))", "1/(x^4*(x-1))",
    "x^3/(x-1)^4",
]
RATIONAL_QUADRATIC_FACTORS = [
    "1/(x^2+1)", "1/(x^2+4)", "1/(x^2+2)", "1/(x^2+x+1)", "1/(x^2+2*x+5)", "x/(x^2+1)", "(x+1)/(x^2+1)",
    "(2*x+3)/(x^2+2*x+2)", "1/(x*(x^2+1))", "1/((x+1)*(x^2+1))", "x^3/(x^2+1)", "1/(x^4-1)",
    "1/((x^2+1)*(x^2+4))", "1/(x^4+5*x^2+4)", "1/(x^3+1)", "1/(x^3-1)", "x/(x^3-1)", "1/(4*x^2+9)",
    "1/(9*x^2+4*x+1)", "(1/2+x)/(x^2+1)", "x^5/(x^2+1)", "1/(x^2+1)^2", "x/(x^2+1)^2", "1/(x^2+1)^3",
    "x^2/(x^2+1)^2", "1/(x*(x^2+1)^2)", "1/(x^2+x+1)^2", "(x^3+x+1)/(x^2+2)^2",
]
RATIONAL_WITH_PARAMETERS = [
    "y/(x^2+1)", "(x+y)/(x^2+1)", "x/(x^2+y)", "1/(x^2+y^2)", "y/(x+1)^2", "(y*x+1)/(x*(x+1))", "pi/(x^2-1)",
    "(2*x+y)/(x^2+y*x+1)",
]
BY_PARTS = [
    "x*exp(x)", "x*exp(2*x)", "x*exp(-x)", "x^2*exp(x)", "x^3*exp(x)", "x^2*exp(-3*x)", "x^4*exp(x)",
    "x*sin(x)", "x*cos(x)", "x*sin(2*x)", "x^2*sin(x)", "x^2*cos(x)", "x^3*cos(x)", "x*sinh(x)", "x*cosh(x)",
    "x*ln(x)", "x^2*ln(x)", "x^3*ln(x)", "ln(x)/x^2", "sqrt(x)*ln(x)", "x*arctan(x)", "x^2*arctan(x)",
]
SUBSTITUTION = [
    "2*x*cos(x^2)", "3*x*cos(x^2)", "x*exp(x^2)", "x*exp(-x^2)", "x^2*exp(x^3)", "x*sin(x^2)",
    "cos(x)*exp(sin(x))", "sin(x)*exp(cos(x))", "ln(x)/x", "1/(x*ln(x))", "cos(x)*sin(x)^3", "x*(x^2+1)^5",
    "x*sqrt(x^2+1)", "x/sqrt(x^2+1)", "(x+1)^5", "(2*x+1)^3", "sqrt(3*x+1)", "(x+3)^(-3)", "exp(x)/(1+exp(x))",
    "exp(x)*(exp(x)+1)^2", "cos(x)/sin(x)^2", "sin(3*x+2)", "cos(2*x-1)", "ln(x)^2/x", "exp(sqrt(x))/sqrt(x)",
    "x^3*exp(x^4)", "cos(ln(x))/x", "(ln(x)+1)/x", "2*x*exp(x^2+1)", "x^2/(x^3+y)", "exp(x)/(exp(x)+y)",
    "sin(x)*cos(x)", "sin(x)/cos(x)", "sin(2*x)^2",
]
EXPONENTIALS_OF_LINEAR_ARGUMENTS = [
    "exp(3*x)", "exp(-x)", "exp(x+1)", "exp(2*x-3)", "exp(x/2)", "exp(3*x+1)", "5*exp(-2*x)", "exp(1-x)",
    "exp(-x/3)", "y*exp(3*x)", "exp(x)+exp(2*x)",
]
# Polynomials written as products and powers of sums, alone and beside a
# factor the chain integrates (exponentials, sines and cosines of linear
# arguments, logarithms).
POLYNOMIALS_IN_ANY_FORM = [
    "(x+1)*(x+2)", "(1+x^2)^3", "3*(x+1)*(x-2)", "(x-1)*(x+1)*(x+3)", "(2*x+1)^2*(x-3)", "(x+y)*(x-1)",
    "x*(x+1)^4", "(x^2+x+1)^2", "(x+1)^2*(x-1)^2", "(1-x)^10*x", "(x+y)^3", "(x^2-1)^2/4",
]
POLYNOMIAL_FACTORS_BESIDE_FUNCTIONS = [
    "exp(x)*(x+1)*(x-1)", "(x^2+1)*exp(x)", "x*(x+1)*exp(2*x)", "(x+1)*(x-2)*exp(-x)", "exp(3*x+1)*(x-1)*(x+1)",
    "(x+1)^2*sin(x)", "(2*x+1)^3*cos(3*x)", "(1+x^2)^2*cos(x)", "sin(2*x+1)*(x+1)", "(x+y)^2*sin(x)",
    "(x^2+1)*ln(x)", "ln(x)*(x+1)*(x+2)", "(x-1)^2*ln(x)/x", "(x+1)*x*cosh(x)", "x + (x+1)^2*sin(x)",
]
SQUARE_ROOTS = [
    "1/sqrt(x)", "x/sqrt(x^2+1)", "1/sqrt(2*x+1)", "sqrt(x)^3", "1/sqrt(x)^3", "(x+1)/sqrt(x)",
    "sqrt(x)*(x+1)", "x^2/sqrt(x^3+1)", "sqrt(x)*(x-1)^2", "3/sqrt(1-x)", "1/(x*sqrt(x))", "y/sqrt(y*x+1)",
]
RISCH_PATTERNS = [
    "exp(y*x)", "exp(2*x*y)", "1/(x+y)", "1/(2*x+y)", "1/(x*y+1)", "y/(x*y+1)", "x*exp(x)",
]

CORPUS = {
    "rational, linear factors": RATIONAL_LINEAR_FACTORS,
    "rational, repeated factors": RATIONAL_REPEATED_FACTORS,
    "rational, quadratic factors": RATIONAL_QUADRATIC_FACTORS,
    "rational, with parameters": RATIONAL_WITH_PARAMETERS,
    "by parts": BY_PARTS,
    "substitution": SUBSTITUTION,
    "exponentials of linear arguments": EXPONENTIALS_OF_LINEAR_ARGUMENTS,
    "Risch step": RISCH_PATTERNS,
    "polynomials in any written form": POLYNOMIALS_IN_ANY_FORM,
    "polynomial factors beside functions": POLYNOMIAL_FACTORS_BESIDE_FUNCTIONS,
    "square roots": SQUARE_ROOTS,
}
RATIONAL_PARTS = [name for name in CORPUS if name.startswith("rational")]

# Beyond the strategies: irrational real roots and irreducible factors of
# degree 3 or more (the rational strategy declines them), a product that no
# u of integration by parts fits, powers of calls.
BEYOND = ["1/(x^2-2)", "1/(x^3+2)", "1/(x^4+1)", "sin(x)*exp(x)", "ln(x)^2"]
