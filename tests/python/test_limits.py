"""limit and limit_at_infinity."""

import pytest

import zentrope
from zentrope import PyExpression as E

parse = zentrope.parse
x = zentrope.symbol("x")
INFINITY = "∞"


def limit(text, point="0"):
    return parse(text).limit("x", parse(point))


def at_infinity(text):
    return parse(text).limit_at_infinity("x")


def unevaluated(text, point="0"):
    """The call limit(expression, x, point) for what was asked."""
    return f"limit({parse(text)}, x, {point})"


# ---- at a point ----

@pytest.mark.parametrize("text, point, expected", [
    ("x^2", "0", "0"),
    ("sin(x)/x", "0", "1"),
    ("(1 - cos(x))/x^2", "0", "1/2"),
    ("(x^2 - 1)/(x - 1)", "1", "2"),
    ("(exp(x) - 1)/x", "0", "1"),
    ("x*y + 3", "2", "3 + 2 * y"),
    ("sinh(x)/sin(x)", "0", "1"),
    ("x^4/(x^4 + x^5)", "0", "1"),
    ("x*ln(x)", "0", "0"),
    # Any product with negative powers is a quotient.
    ("sin(x)*y/x", "0", "y"),
])
def test_decided_limits(text, point, expected):
    assert str(limit(text, point)) == expected


@pytest.mark.parametrize("text, point, expected", [
    # Both sides agree in sign: the zero of the denominator has even order.
    ("(x + 1)/x^2", "0", INFINITY),
    ("(x - 1)/x^2", "0", "-" + INFINITY),
    ("(x - 3)/(x - 1)^2", "1", "-" + INFINITY),
    ("cos(x)/(1 - cos(x))", "0", INFINITY),
    ("x^(-2)", "0", INFINITY),
    ("-(x + 1)/x^2", "0", "-" + INFINITY),
])
def test_infinite_limits_carry_the_sign_of_both_sides(text, point, expected):
    assert str(limit(text, point)) == expected


@pytest.mark.parametrize("text, point", [
    ("1/x", "0"),  # a lone negative power: 0^-1 on substitution
    ("(x + 1)/x", "0"),  # +∞ from the right, −∞ from the left
    ("1/(x - 2)^3", "2"),
    ("ln(x)/x", "0"),  # ln(0) has no sign
    ("y/x^2", "0"),  # the sign of y is unknown
])
def test_undecided_limits_stay_unevaluated(text, point):
    assert str(limit(text, point)) == unevaluated(text, point)


def test_five_applications_of_lhopital_at_most():
    # sin(x)^6/x^6 needs six: the answer is the limit of the fifth derivatives' quotient.
    answer = limit("sin(x)^6/x^6")
    assert str(answer).startswith("limit(") and str(answer).endswith(", x, 0)")
    assert str(answer) != unevaluated("sin(x)^6/x^6")


def test_the_point_may_be_symbolic_or_infinite():
    assert limit("x^2 + 1", "y") == parse("y^2 + 1")
    assert str(limit("1/x", "infinity")) == "0"
    assert str(limit("(2*x + 1)/(x + 5)", "infinity")) == "2"


# ---- at infinity ----

@pytest.mark.parametrize("text, expected", [
    ("x^-1", "0"),
    ("(2*x^2 + 1)/(x^2 + 3)", "2"),
    ("x/(x^2 + 1)", "0"),
    ("x^3/(x + 1)", INFINITY),
    ("x", INFINITY),
    ("5", "5"),
    ("pi", "π"),
    ("ln(x)", INFINITY),
    ("log(x)", INFINITY),
    ("(1 + 1/x)^x", "e"),
    ("(1 + 2/x)^x", "e^2"),
    ("(1 + x^-2)^x", "1"),
    ("ln(x)/x", "0"),
    ("x/ln(x)", INFINITY),
    ("3*(2*x + 1)^2/(x^2 + 1)", "12"),
    ("x^2*(x + 1)^(-2)", "1"),
    ("3 + y", "3 + y"),
    ("x^2 + exp(x)", INFINITY),
    ("exp(x)/x", INFINITY),
    ("2^x", INFINITY),
    ("x^(1/2)", INFINITY),
])
def test_limits_at_infinity(text, expected):
    assert str(at_infinity(text)) == expected


@pytest.mark.parametrize("text, expected", [
    ("-x^2 + 1", "-" + INFINITY),
    ("-x", "-" + INFINITY),
    ("-x^3/(x + 1)", "-" + INFINITY),
    ("x^3/(1 - x)", "-" + INFINITY),
    ("x^4 - 100*x^5", "-" + INFINITY),
])
def test_the_sign_of_the_leading_coefficient_decides(text, expected):
    assert str(at_infinity(text)) == expected


@pytest.mark.parametrize("text", [
    "sin(x)",
    "x + sin(x)",  # a term without a limit
    "-x + exp(x)",  # ∞ − ∞
    "y*x^2",  # the sign of y is unknown
    "(x + 1)^2 - x^2",  # unexpanded top terms cancel
])
def test_undecided_limits_at_infinity_stay_unevaluated(text):
    assert str(at_infinity(text)) == unevaluated(text, INFINITY)


def test_keywords_and_receiver():
    f = parse("sin(x)/x")
    assert f.limit(value=parse("0"), variable="x") == E.integer(1)
    assert f == parse("sin(x)/x")
    assert str(x.limit_at_infinity(variable="y")) == f"limit(x, y, {INFINITY})"
