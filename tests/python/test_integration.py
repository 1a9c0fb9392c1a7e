"""integrate and integrate_definite: antiderivatives checked by differentiating
them back, the shapes the strategies promise, the depth bound, and the
argument rules of both methods."""

import mpmath
import pytest
import sympy

import zentrope
from integration_corpus import CORPUS, POINTS, RATIONAL_PARTS, X, Y, Y_VALUE, to_sympy
from zentrope import PyExpression as E

parse = zentrope.parse


def assert_antiderivative(integrand_text, points=POINTS, abs_eps=1e-12):
    """The result differentiated back, by our derivative and by SymPy's, is
    the integrand at each point."""
    integrand = parse(integrand_text)
    result = integrand.integrate("x")
    assert "Integrate" not in result.to_wolfram(), f"{integrand_text} left unevaluated"
    derivatives = {"ours": to_sympy(result.derivative("x")), "SymPy's": sympy.diff(to_sympy(result), X)}
    f = to_sympy(integrand)
    for point in points:
        at = {X: point, Y: Y_VALUE}
        expected = complex(f.evalf(30, subs=at))
        for name, derivative in derivatives.items():
            actual = complex(derivative.evalf(30, subs=at))
            assert mpmath.almosteq(actual, expected, rel_eps=1e-12, abs_eps=abs_eps), \
                (integrand_text, str(result), name, point)


# ---- Antiderivatives, each differentiated back ----

POLYNOMIALS_AND_CONSTANTS = ["x", "5", "y", "x^2 + 1", "3*x^2 - 2*x + 7", "x^5/5 - x^3", "2*y*x^2", "(y + 1)^2",
                             "pi", "sin(2)", "x*y + y^2"]
TABLE_FORMS = ["x^(-3)", "1/x", "sqrt(x)", "x^(1/2)", "x^(-3/2)", "x^(2/3)", "exp(x)", "exp(-2*x)", "7*exp(3*x)",
               "ln(x)", "sin(x)", "sin(4*x)", "cos(x)", "cos(-3*x)", "tan(x)", "cot(x)", "sec(x)", "csc(x)",
               "sinh(x)", "cosh(x)", "tanh(x)", "2*y*tan(x)"]
REGISTRY_OF_MULTIPLES = ["sinh(2*x)", "cosh(3*x)", "tanh(-2*x)", "ln(5*x)", "log(2*x)", "arctan(3*x)",
                         "arcsin(x/2)", "arccos(2*x)", "abs(3*x)", "sqrt(4*x)", "tan(3*x)", "cot(2*x)",
                         "sec(2*x)", "csc(2*x)", "sinh(2.5*x)"]
SIN_COS = ["sin(x)^2", "cos(x)^2", "sin(x)^2*cos(x)^2", "sin(x)^3", "cos(x)^3", "sin(x)*cos(x)^5",
           "sin(x)^4*cos(x)", "sin(x)*cos(x)", "sin(2*x)*cos(3*x)", "sin(3*x)*cos(x)", "sin(3*x)*sin(5*x)",
           "cos(2*x)*cos(x)", "sin(x)*cos(x)^(-3)"]
TAN_SEC = ["tan(x)^2", "sec(x)^2", "tan(x)*sec(x)", "tan(x)^3*sec(x)^2"]
COT_CSC = ["cot(x)^2", "csc(x)^2", "cot(x)*csc(x)"]


@pytest.mark.parametrize("integrand", POLYNOMIALS_AND_CONSTANTS + TABLE_FORMS + REGISTRY_OF_MULTIPLES + SIN_COS +
                         TAN_SEC + COT_CSC)
def test_antiderivative_differentiates_back_to_the_integrand(integrand):
    assert_antiderivative(integrand)


# ---- Textbook integrals through the searching strategies ----

@pytest.mark.parametrize("part, integrand", [(part, i) for part, items in CORPUS.items() for i in items])
def test_textbook_integral_differentiates_back(part, integrand):
    assert_antiderivative(integrand)
    if part in RATIONAL_PARTS:
        # Exact: no Float stands in for a root or a coefficient.
        assert "." not in parse(integrand).integrate("x").to_wolfram()


# ---- Shapes the strategies promise ----

@pytest.mark.parametrize("integrand, result", [
    ("x", "1/2 * x^2"),
    ("3*x^2", "x^3"),
    ("sqrt(x)", "2/3 * x^(3/2)"),
    ("1/x", "ln(abs(x))"),
    ("sin(y)", "x * sin(y)"),
    ("exp(x)", "exp(x)"),
    # Substitution (u = cos(x)) runs before the trigonometric patterns.
    ("sin(x)*cos(x)", "-1/2 * cos(x)^2"),
    ("sec(x)", "ln(abs(sec(x) + tan(x)))"),
    ("tan(x)^3*sec(x)^2", "1/4 * tan(x)^4"),
    ("x^9223372036854775807", "1/9223372036854775808 * x^9223372036854775808"),
    # Rational functions: exact division, then a term per factor of the denominator.
    ("(x^2+1)/x", "ln(abs(x)) + 1/2 * x^2"),
    ("1/(x^2+1)", "arctan(x)"),
    ("1/(x^2+2*x+1)", "-1 / (1 + x)"),
    ("1/(x^2+3*x+2)", "ln(abs(1 + x)) - ln(abs(2 + x))"),
    ("1/(x*(x^2+1))", "ln(abs(x)) + -1/2 * ln(1 + x^2)"),
    ("1/(1/2+x)", "ln(abs(1/2 + x))"),
    ("1/(x^2+x+1)", "2/3 * 3^(1/2) * arctan(1/3 * 3^(1/2) + 2/3 * x * 3^(1/2))"),
    ("1/(x^2+y^2)", "sqrt(y^2)^(-1) * arctan(x / sqrt(y^2))"),
    # By parts, repeated for a power of x; constant factors set aside.
    ("x*exp(x)", "-1 * exp(x) + x * exp(x)"),
    ("3*x^2*exp(x)", "3 * (-2 * x * exp(x) + 2 * exp(x) + x^2 * exp(x))"),
    ("x*ln(x)", "-1/4 * x^2 + 1/2 * x^2 * ln(x)"),
    # Substitution, with exact factors and a fresh symbol for the new variable.
    ("exp(3*x+1)", "1/3 * exp(1 + 3 * x)"),
    ("2*x*cos(x^2)", "sin(x^2)"),
    ("3*x*cos(x^2)", "3/2 * sin(x^2)"),
    ("2*x*cos(x^2+u)", "sin(u + x^2)"),
    # The Risch step: exponentials of symbolic multiples of x, 1/(a·x + b).
    ("exp(2*x*y)", "(2 * y)^(-1) * exp(2 * x * y)"),
    ("1/(x*y+1)", "y^(-1) * ln(1 + x * y)"),
    # ln|u| for real u, ln(u) for u holding i.
    ("i/x", "i * ln(abs(x))"),
    ("1/(x + 2*i)", "ln(x + 2 * i)"),
])
def test_results_in_the_form_the_rules_build(integrand, result):
    assert str(parse(integrand).integrate("x")) == result


@pytest.mark.parametrize("integrand, unevaluated", [
    ("sin(x)^4", "Integrate[Power[Sin[x], 4], x]"),
    ("x^0.5", "Integrate[Power[x, 0.5], x]"),
])
def test_what_no_strategy_answers_stays_unevaluated(integrand, unevaluated):
    assert parse(integrand).integrate("x").to_wolfram() == unevaluated


@pytest.mark.parametrize("integrand", [
    "1/(x^2-2)",      # irrational real roots: the rational strategy declines
    "1/(x^3+2)",      # an irreducible cubic
    "sin(x)*exp(x)",  # neither factor is a u of integration by parts
    "(x+1)*exp(x)*sin(x)",  # multiplied out, its terms still have no strategy
    "(1+x^2)^11",     # beyond the exponents expand multiplies out
    "exp(x^2)", "exp(-x^2)", "exp(x)/x", "sin(x)/x", "1/ln(x)",  # no elementary antiderivative
])
def test_integrals_no_strategy_finishes_stay_whole(integrand):
    f = parse(integrand)
    assert f.integrate("x").to_wolfram() == f"Integrate[{f.to_wolfram()}, x]"


def test_what_the_chain_answers_as_written_keeps_its_form_when_the_rest_is_read_again():
    # Substitution answers x·(x^2 + 1)^5 as written; multiplied out, by parts
    # would answer it first in a longer form.
    assert str(parse("x*(x^2+1)^5").integrate("x")) == "1/12 * (1 + x^2)^6"
    # sin(x)^4 stays unevaluated, so the sum is integrated again reading
    # other forms: the term answered the first time keeps its answer.
    assert "1/12 * (1 + x^2)^6" in str(parse("x*(x^2+1)^5 + sin(x)^4").integrate("x"))


# ---- Float factors: never rounded, never dropped ----

@pytest.mark.parametrize("integrand", [
    "2.0000000001*x*cos(x^2)",  # substitution: the ratio 1.00000000005 is no 1
    "1e-12*x*cos(x^2)",         # ... and 5e-13 no 0
    "x*exp(1e-12*x^2)",         # a tiny derivative to divide by
    "x*cos(2.5*x^2)",           # a Float ratio that is no whole number
    "1.00000000005*sin(x)",     # the table's coefficient near 1
    "1.00000000005/(2*x+1)",    # the Risch step's numerator near 1
    "1e-12/(1e-12*x+1)",        # ... and a tiny numerator
    "sin(1e-12*x)",             # the registry's multiple of x
])
def test_float_factors_are_kept_as_they_are(integrand):
    # Relative agreement only: a dropped 1e-12 would pass an absolute test.
    assert_antiderivative(integrand, abs_eps=0)


# ---- Integrands holding i ----

@pytest.mark.parametrize("integrand", ["1/(x + 2*i)", "1/(2*x+i)", "i/(x+i)", "2*x/(x^2+i)", "cos(x)/(sin(x)+i)",
                                       "exp(x)/(exp(x)+i)", "tan(x+i)"])
def test_logarithms_of_arguments_holding_i_take_no_absolute_value(integrand):
    # d/dx ln|u| is u'/u only for real u: differentiated back, ln|x + 2i|
    # gives x/(x^2 + 4), not 1/(x + 2i).
    assert_antiderivative(integrand)
    assert "abs" not in str(parse(integrand).integrate("x"))


def test_the_risch_step_leaves_what_it_cannot_finish_as_an_integral():
    # x^4 + 1 = x·(x^3 + 2) + (1 − 2x): the polynomial part, and the rest whole.
    result = parse("(x^4+1)/(x^3+2)").integrate("x")
    assert result.to_wolfram() == ("Plus[Integrate[Times[Power[Plus[2, Power[x, 3]], -1], Plus[1, Times[-2, x]]], x], "
                                   "Times[Times[1, Power[2, -1]], Power[x, 2]]]")


def test_a_function_unknown_to_the_registry_stays_unevaluated():
    f = E.function("f", [E.symbol("x")])
    assert f.integrate("x").to_wolfram() == "Integrate[f[x], x]"
    # The Risch step leaves calls outside its list to the basic rules.
    assert E.function("gamma", [E.symbol("x")]).integrate("x").to_wolfram() == "Integrate[Gamma[x], x]"


def test_the_receiver_is_unchanged_and_the_variable_is_taken_verbatim():
    expression = parse("x^2")
    expression.integrate("x")
    assert str(expression) == "x^2"
    # "x " names another symbol, so x is a constant here.
    assert parse("x").integrate("x ").to_wolfram() == "Times[x, x ]"


# ---- The depth bound ----

def nested(levels):
    """cos(y)·(x^k + cos(y)·(x^(k-1) + ... x)): each level integrates its
    inner sum two calls deeper."""
    text = "x"
    for k in range(1, levels + 1):
        text = f"cos(y)*(x^{k + 1} + {text})"
    return text


def test_integration_gives_up_past_depth_nine():
    assert_antiderivative(nested(4))
    # The innermost sum's terms would be integrated at depth 10.
    result = parse(nested(5)).integrate("x").to_wolfram()
    assert "Plus[Integrate[Power[x, 2], x], Integrate[x, x]]" in result
    assert result.count("Integrate[") == 2


@pytest.mark.parametrize("text", ["sin(" * 20000 + "x" + ")" * 20000,
                                  "1/(" * 20000 + "x" + "+1)" * 20000,
                                  "x*exp(" + "sqrt(" * 20000 + "x" + ")" * 20000 + ")"])
def test_deeply_nested_input_answers_or_raises_recursion_error(text):
    try:
        parse(text).integrate("x")
    except RecursionError as error:
        assert str(error) == "Expression is nested too deeply to process"


# ---- integrate_definite ----

def test_integrate_definite_builds_the_unevaluated_definite_integral():
    integrand = parse("x^2 + y")
    result = integrand.integrate_definite("x", E.integer(0), E.integer(1))
    assert result.to_wolfram() == "Integrate[Plus[y, Power[x, 2]], {x, 0, 1}]"
    assert result.to_latex() == r"\int_0^1 y + x^2 dx"
    assert str(integrand) == "y + x^2"
    # The bounds are kept as given, symbols included.
    assert parse("x").integrate_definite(upper=E.symbol("b"), lower=E.symbol("a"), variable="t").to_wolfram() == \
        "Integrate[x, {t, a, b}]"


# ---- Argument rules ----

@pytest.mark.parametrize("call, message", [
    (lambda e: e.integrate(1), "argument 'variable': 'int' object cannot be converted to 'PyString'"),
    (lambda e: e.integrate_definite(None, E.integer(0), E.integer(1)),
     "argument 'variable': 'NoneType' object cannot be converted to 'PyString'"),
    (lambda e: e.integrate_definite("x", 0, E.integer(1)),
     "argument 'lower': 'int' object cannot be converted to 'PyExpression'"),
    (lambda e: e.integrate_definite("x", E.integer(0), "1"),
     "argument 'upper': 'str' object cannot be converted to 'PyExpression'"),
])
def test_arguments_of_the_wrong_type_are_refused(call, message):
    with pytest.raises(TypeError) as raised:
        call(parse("x"))
    assert str(raised.value) == message


@pytest.mark.parametrize("call", [
    lambda e: e.integrate(),
    lambda e: e.integrate("x", "y"),
    lambda e: e.integrate(var="x"),
    lambda e: e.integrate_definite("x", E.integer(0)),
])
def test_missing_or_surplus_arguments_are_refused(call):
    with pytest.raises(TypeError):
        call(parse("x"))
