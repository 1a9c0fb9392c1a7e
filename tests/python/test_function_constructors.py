"""The module's function constructors, degree and roots."""

import inspect
import pathlib
import subprocess
import sys

import pytest

import zentrope
from zentrope import PyExpression

ONE_ARGUMENT = ["sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh", "exp", "ln", "sign",
                "floor", "ceil", "round", "gamma", "factorial", "digamma", "zeta", "erf", "erfc", "isprime",
                "sin_macro_generated", "cos_macro_generated", "tan_macro_generated"]
TWO_ARGUMENTS = ["gcd", "lcm", "modulo", "polygamma", "bessel_j", "bessel_y", "beta"]

# (name, signature as inspect shows it, first line of the documentation or None
# where only the signature is checked here)
DOCUMENTED = [
    ("log", "(x, base=None)", "Natural logarithm"),
    ("sqrt", "(x)", "Square root function"),
    ("abs_expr", "(x)", "Absolute value"),
    ("degree", "(poly, variable)", "Get polynomial degree with respect to a variable"),
    ("roots", "(poly, variable)", "Find polynomial roots with respect to a variable"),
] + [(name, "(x)", None) for name in ONE_ARGUMENT] + [(name, "(x, y)", None) for name in TWO_ARGUMENTS]


def node(name, *args):
    return PyExpression.function(name, [zentrope.parse(str(a)) if not isinstance(a, PyExpression) else a
                                        for a in args])


def x():
    return zentrope.symbol("x")


@pytest.mark.parametrize("name, signature, summary", DOCUMENTED)
def test_signature_and_documentation(name, signature, summary):
    function = getattr(zentrope, name)
    assert str(inspect.signature(function)) == signature
    assert function.__module__ == "zentrope"
    assert function.__self__ is zentrope
    if summary is not None:
        assert function.__doc__.splitlines()[0] == summary


def test_abs_expr_documents_its_internal_name():
    assert zentrope.abs_expr.__doc__.splitlines()[2:] == [
        "Note: Python API name is 'abs_expr' (to avoid conflict with built-in abs)",
        "but internal function name is 'abs'"]


@pytest.mark.parametrize("name", ONE_ARGUMENT)
def test_one_argument_constructor_builds_the_call_unevaluated(name):
    assert getattr(zentrope, name)(0) == node(name, 0)
    assert getattr(zentrope, name)(x=x()) == node(name, x())


@pytest.mark.parametrize("name", TWO_ARGUMENTS)
def test_two_argument_constructor_builds_the_call_unevaluated(name):
    assert getattr(zentrope, name)(7, 3) == node(name, 7, 3)
    assert getattr(zentrope, name)(y=3, x=x()) == node(name, x(), 3)


@pytest.mark.parametrize("value, argument", [
    (1.5, PyExpression.float(1.5)),
    (True, PyExpression.integer(1)),
    (2**70, zentrope.parse(str(2**70))),
    ("x + 1", PyExpression.symbol("x + 1")),
])
def test_arguments_are_converted_not_parsed(value, argument):
    assert zentrope.sin(value) == PyExpression.function("sin", [argument])


def test_construction_evaluates_nothing():
    assert str(zentrope.sin(0)) == "sin(0)"
    assert str(zentrope.gamma(5)) == "gamma(5)"
    assert zentrope.abs_expr(-3) == node("abs", -3)


def test_log_without_a_base_is_ln():
    assert zentrope.log(x()) == zentrope.ln(x()) == node("ln", x())
    assert zentrope.log(x(), None) == zentrope.ln(x())
    assert zentrope.log(x(), base=2) == node("log", x(), 2)


def test_sqrt_builds_a_power():
    assert zentrope.sqrt(x()) == x().pow(PyExpression.rational(1, 2))
    assert zentrope.sqrt(4) == PyExpression.integer(4).pow(PyExpression.rational(1, 2))


@pytest.mark.parametrize("call, message", [
    (lambda: zentrope.gcd(1), "missing required argument 'y'"),
    (lambda: zentrope.sin(1, 2), "exactly 1 positional argument"),
    (lambda: zentrope.sin(x=1, z=1), "'z' is an invalid keyword"),
    (lambda: zentrope.gcd([1], object()), "Cannot convert list to Expression"),
    (lambda: zentrope.gcd(1, [2]), "Cannot convert list to Expression"),
    (lambda: zentrope.log(x(), base=[2]), "Cannot convert list to Expression"),
    (lambda: zentrope.sqrt({}), "Cannot convert dict to Expression"),
])
def test_argument_errors(call, message):
    with pytest.raises(TypeError, match=message):
        call()


def test_degree():
    assert zentrope.degree(zentrope.parse("x^3 + 2*x^2 + x + 1"), "x") == PyExpression.integer(3)
    assert zentrope.degree(zentrope.parse("x^2*y"), variable="x") == PyExpression.integer(2)
    assert zentrope.degree(zentrope.sin(x()), "x") == node("degree", zentrope.sin(x()), x())
    assert zentrope.degree(zentrope.parse("y"), "x") == node("degree", zentrope.parse("y"), x())


def test_roots_stay_unevaluated():
    p = zentrope.parse("x^2 - 1")
    assert zentrope.roots(p, "x") == node("roots", p, x())


@pytest.mark.parametrize("function", [zentrope.degree, zentrope.roots])
def test_degree_and_roots_argument_errors(function):
    with pytest.raises(TypeError, match="argument 'poly'"):
        function("x^2", "x")
    with pytest.raises(TypeError, match="argument 'variable'"):
        function(x(), x())
    with pytest.raises(TypeError, match="argument 'poly'"):
        function(1, 2)


def test_engine_reference_table_is_current():
    script = pathlib.Path(__file__).parents[1] / "engine" / "reference" / "function_values.py"
    subprocess.run([sys.executable, str(script), "--check"], check=True)
