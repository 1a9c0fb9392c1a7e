"""derivative, nth_derivative, partial_derivative and is_differentiable.

A corpus of expressions (every function with a derivative rule, products,
quotients, chains, powers with symbolic exponents) is differentiated and the
result checked at three points against a central difference of the
expression itself and against SymPy's derivative.
"""

from types import SimpleNamespace

import mpmath
import pytest
import sympy

import zentrope
from zentrope import EvalContext
from zentrope import PyExpression as E

POINTS = (0.3, 0.9, 1.7)
Y_VALUE = 0.7

# Functions with a derivative rule, by their names in zentrope and in SymPy.
RULE_FUNCTIONS = {
    "exp": sympy.exp, "sin": sympy.sin, "cos": sympy.cos, "tan": sympy.tan, "cot": sympy.cot,
    "sec": sympy.sec, "csc": sympy.csc, "sinh": sympy.sinh, "cosh": sympy.cosh, "tanh": sympy.tanh,
    "sech": sympy.sech, "csch": sympy.csch, "coth": sympy.coth, "ln": sympy.log,
    "log": lambda a: sympy.log(a, 10), "sqrt": sympy.sqrt, "abs": sympy.Abs, "arcsin": sympy.asin,
    "arccos": sympy.acos, "arctan": sympy.atan, "arccot": sympy.acot, "arcsec": sympy.asec,
    "arccsc": sympy.acsc, "asinh": sympy.asinh, "acosh": sympy.acosh, "atanh": sympy.atanh,
}


def lift(value):
    return E.integer(value) if isinstance(value, int) else value


def zentrope_call(name):
    return lambda *args: E.function(name, [lift(a) for a in args]).simplify()


ZENTROPE = SimpleNamespace(x=zentrope.symbol("x"), y=zentrope.symbol("y"), R=E.rational, pi=E.pi(), e=E.e(),
                           **{name: zentrope_call(name) for name in RULE_FUNCTIONS})
SX, SY = sympy.symbols("x y", real=True)
SYMPY = SimpleNamespace(x=SX, y=SY, R=sympy.Rational, pi=sympy.pi, e=sympy.E, **RULE_FUNCTIONS)

# Every entry is written once and built in both systems.  Arguments keep
# each function inside its real domain at the three points.
CORPUS = [
    # each function with a rule, of the bare variable or a linear argument
    lambda m: m.exp(m.x), lambda m: m.sin(m.x), lambda m: m.cos(m.x), lambda m: m.tan(m.x),
    lambda m: m.cot(m.x), lambda m: m.sec(m.x), lambda m: m.csc(m.x), lambda m: m.sinh(m.x),
    lambda m: m.cosh(m.x), lambda m: m.tanh(m.x), lambda m: m.sech(m.x), lambda m: m.csch(m.x),
    lambda m: m.coth(m.x), lambda m: m.ln(m.x), lambda m: m.log(m.x), lambda m: m.sqrt(m.x),
    lambda m: m.abs(m.x - 1), lambda m: m.arcsin(m.x / 3), lambda m: m.arccos(m.x / 3),
    lambda m: m.arctan(m.x), lambda m: m.arccot(m.x), lambda m: m.arcsec(m.x + 2),
    lambda m: m.arccsc(m.x + 2), lambda m: m.asinh(m.x), lambda m: m.acosh(m.x + 2),
    lambda m: m.atanh(m.x / 3),
    # chains
    lambda m: m.exp(m.x ** 2), lambda m: m.sin(m.x ** 3 + 1), lambda m: m.cos(m.exp(m.x)),
    lambda m: m.tan(m.x / 2 + m.R(1, 5)), lambda m: m.cot(m.x ** 2 + 1), lambda m: m.sec(m.sin(m.x)),
    lambda m: m.csc(m.x ** 2 + 1), lambda m: m.sinh(m.cos(m.x)), lambda m: m.cosh(m.x ** 2),
    lambda m: m.tanh(m.exp(-m.x)), lambda m: m.sech(m.x ** 3), lambda m: m.csch(m.x + m.x ** 2),
    lambda m: m.coth(2 * m.x + 1), lambda m: m.ln(m.x ** 2 + 1), lambda m: m.log(m.sin(m.x) + 2),
    lambda m: m.sqrt(1 + m.x ** 2), lambda m: m.abs(m.sin(m.x) - m.R(1, 2)), lambda m: m.arcsin(m.sin(m.x) / 2),
    lambda m: m.arccos(m.x ** 2 / 4), lambda m: m.arctan(m.exp(m.x)), lambda m: m.arccot(m.x ** 3),
    lambda m: m.arcsec(m.x ** 2 + 2), lambda m: m.arccsc(m.exp(m.x) + 1), lambda m: m.asinh(m.sqrt(m.x)),
    lambda m: m.acosh(m.x ** 2 + 2), lambda m: m.atanh(m.sin(m.x) / 2),
    lambda m: m.ln(m.ln(m.x + 2)), lambda m: m.sqrt(1 + m.sqrt(m.x)), lambda m: m.exp(m.sin(m.cos(m.x))),
    lambda m: m.sin(m.sin(m.sin(m.x))), lambda m: m.ln(m.cosh(m.x)) + m.arctan(m.tanh(m.x)),
    # products
    lambda m: m.x * m.sin(m.x), lambda m: m.x ** 2 * m.exp(m.x) * m.ln(m.x),
    lambda m: m.sin(m.x) * m.cos(m.x) * m.tan(m.x) * m.exp(m.x), lambda m: 3 * m.x ** 4 * m.sqrt(m.x),
    lambda m: m.sinh(m.x) * m.arctan(m.x) - m.x * m.cosh(m.x), lambda m: m.x * m.y + m.sin(m.x * m.y),
    lambda m: m.exp(m.x * m.y) * m.y, lambda m: m.pi * m.x ** 2 + m.e * m.x,
    lambda m: (m.x + 1) * (m.x + 2) * (m.x + 3) * (m.x + 4), lambda m: m.abs(m.x - 1) * m.x ** 2,
    # quotients
    lambda m: m.sin(m.x) / m.x, lambda m: (m.x ** 2 + 1) / (m.x ** 3 + 2), lambda m: m.exp(m.x) / (1 + m.x ** 2),
    lambda m: m.ln(m.x) / m.sqrt(m.x), lambda m: 1 / (m.x ** 2 + m.x + 1), lambda m: m.x / (m.sin(m.x) + 2),
    lambda m: (m.x - 1) / (m.x + 1) ** 3, lambda m: m.tan(m.x) / (m.sec(m.x) + m.x),
    lambda m: m.cosh(m.x) / m.sinh(m.x + 1), lambda m: 1 / m.ln(m.x + 2) ** 2,
    # powers, integer, rational and symbolic exponents
    lambda m: m.x ** 7, lambda m: m.x ** -3, lambda m: (m.x ** 2 + 1) ** 5, lambda m: (2 * m.x + 1) ** -2,
    lambda m: m.x ** m.R(1, 3), lambda m: m.x ** m.R(-5, 2), lambda m: (m.x + 1) ** m.R(3, 2),
    lambda m: m.x ** m.x, lambda m: m.x ** m.sin(m.x), lambda m: (m.x + 1) ** m.x, lambda m: 2 ** m.x,
    lambda m: m.e ** (m.x ** 2), lambda m: (m.x ** 2 + 1) ** (m.x / 2), lambda m: m.sin(m.x + 1) ** m.cos(m.x),
    lambda m: m.x ** m.y, lambda m: m.y ** m.x, lambda m: (1 + m.x) ** (1 / m.x),
    lambda m: m.pi ** m.x, lambda m: m.x ** m.pi, lambda m: m.exp(m.x) ** m.ln(m.x + 1),
    lambda m: 10 ** (m.x ** 2), lambda m: m.sqrt(m.x) ** m.x, lambda m: (m.x ** m.x) ** 2,
    lambda m: m.x ** (m.x ** m.x), lambda m: m.R(1, 2) ** m.sin(m.x),
]


SYMPY_NAMES = {**RULE_FUNCTIONS, "e": sympy.E, "pi": sympy.pi, "x": SX, "y": SY}


def to_sympy(expression):
    """A zentrope expression read back into SymPy from its text."""
    text = str(expression).replace("π", "pi").replace("^", "**")
    return sympy.parse_expr(text, local_dict=SYMPY_NAMES)


def evaluator(expression):
    """x -> the value of the expression at x (y fixed), to 30 digits."""
    function = sympy.lambdify((SX, SY), expression, "mpmath")

    def at(x):
        with mpmath.workdps(30):
            return float(function(mpmath.mpf(x), mpmath.mpf(Y_VALUE)))
    return at


def central_difference(f, x, h=1e-5):
    return (f(x + h) - f(x - h)) / (2 * h)


@pytest.mark.parametrize("build", CORPUS, ids=[f"corpus{i}" for i in range(len(CORPUS))])
def test_derivative_agrees_with_difference_quotients_and_sympy(build):
    f = build(ZENTROPE)
    df = f.derivative("x")
    assert "unknown" not in str(df)  # no unevaluated derivative is left
    ours = evaluator(to_sympy(df))
    expression = evaluator(to_sympy(f))
    reference = evaluator(sympy.diff(build(SYMPY), SX))
    for x in POINTS:
        assert ours(x) == pytest.approx(central_difference(expression, x), rel=1e-6, abs=1e-7)
        assert ours(x) == pytest.approx(reference(x), rel=1e-11, abs=1e-12)


# ---- results in their canonical form ----

parse = zentrope.parse


@pytest.mark.parametrize("text, expected", [
    ("5", "0"), ("pi", "0"), ("x", "1"), ("y", "0"),
    ("x^3", "3 * x^2"), ("x^-2", "-2 * x^(-3)"), ("2*x", "2"),
    ("x*sin(x)", "sin(x) + x * cos(x)"), ("sin(x^2)", "2 * x * cos(x^2)"), ("exp(x)", "exp(x)"),
    ("ln(x)", "x^(-1)"), ("x^x", "x^x * (1 + ln(x))"), ("sqrt(x)", "1/2 * x^(-1/2)"),
    # A tiny inner derivative is a value, not a zero.
    ("sin(1e-12*x)", "0.000000000001 * cos(0.000000000001 * x)"),
])
def test_canonical_results(text, expected):
    assert str(parse(text).derivative("x")) == expected


@pytest.mark.parametrize("text, variable, expected", [
    # A constant factor's 0 meets an unbounded or undefined factor: no value.
    ("x*Infinity", "y", "undefined"), ("0^(-1)*x", "y", "undefined"), ("1e400*x", "y", "NaN"),
    ("x*undefined(y)", "y", "undefined"),
    # Beside finite factors the constants' terms drop out of the product rule.
    ("x*y*z", "y", "x * z"), ("7/3*x*y", "x", "7/3 * y"), ("2.5*x*y", "y", "2.5 * x"), ("pi*x*y", "y", "x * π"),
    # A coefficient beyond the double range is finite: its numbers stay apart.
    ("1e308*x*1e10", "y", "0"),
    # The one term left is still added up as a sum: a number times a sum is distributed.
    ("2*(x + 1)*y", "y", "2 + 2 * x"),
    ("1 + 5*x", "x", "5"), ("1 + 2.5*x", "x", "2.5"),
])
def test_product_rule_with_constant_factors(text, variable, expected):
    assert str(parse(text).derivative(variable)) == expected


def test_log_and_exponential_base_keep_their_constants():
    # log is the base-10 logarithm: x^-1·ln(10)^-1, ln(10) as the simplifier leaves it.
    assert parse("log(x)").derivative("x") == parse("x^(-1) * ln(10)^(-1)").simplify()
    assert parse("2^x").derivative("x") == parse("2^x * ln(2)").simplify()


x, y = zentrope.symbols("x y")


@pytest.mark.parametrize("expression, latex", [
    (E.function("f", [x, y]), r"\frac{d}{dx} f(x, y)"),
    (E.function("g", []), r"\frac{d}{dx} g"),
    (E.function("gamma", [x]), r"\frac{d}{dx} \Gamma(x)"),
    # The node stands for the whole derivative: f(x^2) is not multiplied by 2x.
    (E.function("f", [x ** 2]), r"\frac{d}{dx} f(x^2)"),
    (E.function("bessel_j", [E.integer(2), x]), r"\frac{d}{dx} bessel_j(2, x)"),
])
def test_what_has_no_rule_stays_an_unevaluated_derivative(expression, latex):
    assert expression.derivative("x").to_latex() == latex


def test_derivative_nodes_gain_orders():
    node = E.function("f", [x]).derivative("x")
    assert node.derivative("x").to_latex() == r"\frac{d^2}{dx^2} f(x)"
    assert node.derivative("y") == E.integer(0)
    assert E.function("f", [y]).derivative("x") == E.integer(0)


def test_variable_names_are_taken_exactly():
    assert parse("x^2").derivative("x ") == E.integer(0)
    assert zentrope.symbol("x y").derivative("x y") == E.integer(1)


# ---- repeated and partial derivatives ----

def test_nth_derivative():
    assert parse("x^3").nth_derivative("x", 3) == E.integer(6)
    assert parse("x^3").nth_derivative(order=4, variable="x") == E.integer(0)
    f = parse("x^2 + x")  # unsimplified receivers come back as they are
    assert f.nth_derivative("x", 0) == f
    assert parse("sin(x)").nth_derivative("x", 4294967295) == parse("-cos(x)")
    assert parse("x^2*y^5").nth_derivative("y", 2) == parse("20 * x^2 * y^3")


def test_nth_derivative_matches_repeated_derivatives():
    f = parse("exp(x)*sin(x)/x")
    step = f
    for order in range(1, 5):
        step = step.derivative("x").simplify()
        assert f.nth_derivative("x", order) == step


def test_partial_derivative():
    f = parse("x^2*y^3 + sin(x*y)")
    assert f.partial_derivative(["x", "y"]) == f.derivative("x").derivative("y")
    assert f.partial_derivative(("y", "x", "x")) == f.derivative("y").derivative("x").derivative("x")
    assert f.partial_derivative([]) == f
    assert parse("x*y").partial_derivative(variables=["x"]) == y


@pytest.mark.parametrize("text, expected", [
    ("abs(x)", False), ("2*sign(x) + 1", False), ("sin(floor(x))", False), ("ceil(x)^2", False),
    ("abs(y)", False), ("x^2 + 1", True), ("exp(sin(x))", True),
])
def test_is_differentiable(text, expected):
    assert parse(text).is_differentiable("x") is expected
