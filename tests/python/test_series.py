"""taylor_series, finite_sum, infinite_sum, finite_product and infinite_product."""

import pytest
import sympy

import zentrope
from zentrope import PyExpression as E

parse = zentrope.parse
x, y, k, n = zentrope.symbols("x y k n")
SX = sympy.Symbol("x")
SYMPY_NAMES = {"x": SX, "y": sympy.Symbol("y"), "n": sympy.Symbol("n"), "a": sympy.Symbol("a"),
               "b": sympy.Symbol("b"), "e": sympy.E, "pi": sympy.pi, "ln": sympy.log}


def to_sympy(expression):
    """A zentrope expression read back into SymPy from its text."""
    text = str(expression).replace("π", "pi").replace("^", "**")
    return sympy.parse_expr(text, local_dict=SYMPY_NAMES)


def taylor(text, point, order):
    return parse(text).taylor_series("x", parse(point), order)


def assert_same_polynomial(ours, reference, tolerance=0):
    """Equal as polynomials in x: every coefficient of the difference vanishes
    (up to `tolerance` where the simplifier left floats, such as ln(2))."""
    difference = sympy.expand(to_sympy(ours) - reference)
    for coefficient in sympy.Poly(difference, SX).all_coeffs():
        assert abs(complex(coefficient)) <= tolerance, (ours, reference)


# ---- Taylor polynomials ----

@pytest.mark.parametrize("text, point, order, expected", [
    ("sin(x)", "0", 5, "x - x^3/6 + x^5/120"), ("sin(x)", "0", 0, "0"), ("sin(x)", "0", 2, "x"),
    ("cos(x)", "0", 0, "1"), ("cos(x)", "0", 1, "1"), ("cos(x)", "0", 2, "1 - x^2/2"),
    ("exp(x)", "0", 3, "1 + x + x^2/2 + x^3/6"), ("exp(x)", "0", 0, "1"),
    ("ln(x)", "1", 3, "(x - 1) - (x - 1)^2/2 + (x - 1)^3/3"),
    ("sin(x)", "pi", 5, "-(x - pi) + (x - pi)^3/6 - (x - pi)^5/120"),
    ("sin(2*x)", "0", 5, "2*x - 4*x^3/3 + 4*x^5/15"),
    ("sin(y)", "0", 5, "sin(y)"), ("x^2 + 1", "1", 2, "x^2 + 1"), ("x^2 + 1", "1", 1, "2 + 2*(x - 1)"),
    ("exp(x)", "0.0", 2, "1 + x + x^2/2"), ("sin(x)", "0.0", 3, "x - x^3/6"),
])
def test_the_parts_examples(text, point, order, expected):
    assert_same_polynomial(taylor(text, point, order), sympy.parse_expr(
        expected.replace("^", "**"), local_dict=SYMPY_NAMES))


def test_logarithm_about_other_points_uses_the_derivatives():
    # About 2: ln(2) + (x − 2)/2 − (x − 2)^2/8 + (x − 2)^3/24, ln(2) as a float.
    reference = sympy.log(2) + (SX - 2) / 2 - (SX - 2) ** 2 / 8 + (SX - 2) ** 3 / 24
    assert_same_polynomial(taylor("ln(x)", "2", 3), reference, tolerance=1e-15)
    # About the Float 1.0 the known expansion does not apply; the polynomial is the same.
    assert_same_polynomial(taylor("ln(x)", "1.0", 3), sympy.series(sympy.log(SX), SX, 1, 4).removeO(),
                           tolerance=1e-15)


def test_exp_to_order_25_keeps_an_exact_big_integer_denominator():
    series = taylor("exp(x)", "0", 25)
    assert sympy.Poly(to_sympy(series), SX).coeff_monomial(SX ** 25) == sympy.Rational(1, sympy.factorial(25))
    assert_same_polynomial(series, sympy.series(sympy.exp(SX), SX, 0, 26).removeO())


@pytest.mark.parametrize("text, reference, point, order", [
    ("exp(sin(x))", sympy.exp(sympy.sin(SX)), 0, 8),
    ("cos(x)^2", sympy.cos(SX) ** 2, 0, 8),
    ("1/(1 - x)", 1 / (1 - SX), 0, 7),
    ("sqrt(1 + x)", sympy.sqrt(1 + SX), 0, 6),
    ("arctan(x)", sympy.atan(SX), 0, 9),
    ("tan(x)", sympy.tan(SX), 0, 9),
    ("ln(1 + x)", sympy.log(1 + SX), 0, 7),
    ("sinh(x)*cosh(x)", sympy.sinh(SX) * sympy.cosh(SX), 0, 7),
    ("x^3 - 2*x + 5", SX ** 3 - 2 * SX + 5, 2, 6),
    ("x^5", SX ** 5, -1, 3),
    ("exp(x)/(1 + x^2)", sympy.exp(SX) / (1 + SX ** 2), 0, 6),
    ("arcsin(x)", sympy.asin(SX), 0, 7),
    ("x*exp(x)", SX * sympy.exp(SX), 1, 4),
])
def test_coefficients_agree_with_sympy(text, reference, point, order):
    ours = taylor(text, str(point), order)
    expected = sympy.series(reference, SX, point, order + 1).removeO()
    assert_same_polynomial(ours, expected, tolerance=1e-13)


@pytest.mark.parametrize("text, reference, point, order", [
    # The reciprocal functions have exact values at the special angles.
    ("sec(x)", sympy.sec(SX), 0, 6),
    ("tan(x)", sympy.tan(SX), sympy.pi, 4),
    ("cot(x)", sympy.cot(SX), sympy.pi / 4, 3),
    ("arccot(x)", sympy.acot(SX), 1, 3),
])
def test_reciprocal_functions_expand_exactly(text, reference, point, order):
    ours = taylor(text, str(point).replace("**", "^"), order)
    assert "." not in str(ours)  # exact coefficients
    assert_same_polynomial(ours, sympy.series(reference, SX, point, order + 1).removeO())


@pytest.mark.parametrize("text, point, order", [
    ("ln(x)", "0", 3),  # the function itself is singular
    ("ln(x)", "0.0", 2),
    ("1/x", "0", 2),
    ("x^(-2) + 1", "0", 0),
    ("tan(x)", "pi/2", 3),
    ("cot(x)", "pi", 1),
    ("sqrt(x)", "0", 2),  # the first derivative is singular
    ("abs(x)", "0", 1),
    ("x^(3/2)", "0", 3),  # the second one is
    ("exp(x)", "infinity", 2),  # no Taylor polynomial about ∞
])
def test_singular_points_decline(text, point, order):
    ours = taylor(text, point, order)
    assert str(ours) == f"taylor_series({parse(text)}, x, {parse(point)}, {order})"


def test_orders_that_stop_before_the_singular_derivative_expand():
    # sqrt(x) about 0 to order 0 is its value; x^(3/2) to order 1 needs no singular derivative.
    assert str(taylor("sqrt(x)", "0", 0)) == "0"
    assert not str(taylor("x^(3/2)", "0", 1)).startswith("taylor_series(")


def test_taylor_arguments():
    assert parse("cos(x)").taylor_series(order=2, point=parse("0"), variable="x") == taylor("cos(x)", "0", 2)
    receiver = parse("exp(x)")
    receiver.taylor_series("x", parse("0"), 3)
    assert receiver == parse("exp(x)")


def test_orders_too_large_to_build_raise_memory_error():
    with pytest.raises(MemoryError, match=r"^Taylor series of order 4294967295 is too large to build$"):
        taylor("sin(x)", "1", 4294967295)
    # A deep expression: its first derivative is what grows too large, not the order.
    with pytest.raises(MemoryError, match=r"^Taylor series of order 2 cannot be built: its derivative of order 1 "
                                          r"has more than 250000 nodes$"):
        taylor("sin(" * 1000 + "x" + ")" * 1000, "0", 2)
    # A polynomial is done after its degree, whatever the order.
    assert taylor("x^3 + x", "2", 4294967295) == taylor("x^3 + x", "2", 3)


# ---- sums and products ----

def finite_sum(summand, start, end, variable="k"):
    return parse(summand).finite_sum(variable, start, end)


@pytest.mark.parametrize("summand, start, end, expected", [
    ("k", parse("1"), parse("10"), "55"),
    ("k", parse("a"), parse("b"), "(b - a + 1)*(a + b)/2"),
    ("k^2", parse("1"), n, "n*(n + 1)*(2*n + 1)/6"),
    ("k^3", parse("1"), n, "(n*(n + 1)/2)^2"),
    ("k^2", parse("1"), parse("10"), "385"),
    ("k^3", parse("1"), parse("10"), "3025"),
])
def test_closed_forms(summand, start, end, expected):
    ours = finite_sum(summand, start, end)
    assert sympy.expand(to_sympy(ours) - sympy.parse_expr(expected.replace("^", "**"), local_dict=SYMPY_NAMES)) == 0


@pytest.mark.parametrize("summand, start, end, text", [
    ("k^4", "1", "n", "power_sum(4, n)"),
    ("k^(-1)", "1", "n", "power_sum(-1, n)"),
    ("k^2", "2", "n", "finite_sum(k^2, k, 2, n)"),
    ("k^2", "0", "n", "finite_sum(k^2, k, 0, n)"),
    ("2*k", "1", "n", "finite_sum(2 * k, k, 1, n)"),
    ("1", "1", "n", "finite_sum(1, k, 1, n)"),
    ("x", "1", "n", "finite_sum(x, k, 1, n)"),
    # The exponent depends on the index: no power sum.
    ("k^k", "1", "n", "finite_sum(k^k, k, 1, n)"),
])
def test_what_has_no_closed_form_stays_unevaluated(summand, start, end, text):
    assert str(finite_sum(summand, parse(start), parse(end))) == text


@pytest.mark.parametrize("summand, start, expected", [
    ("0.5^n", "0", E.float(2.0)),
    ("0.5^n", "1", E.float(1.0)),
    ("(-0.5)^n", "0", E.float(1 / 1.5)),
])
def test_geometric_series(summand, start, expected):
    assert parse(summand).infinite_sum("n", parse(start)) == expected


@pytest.mark.parametrize("summand", ["1.5^n", "1.0^n", "(1/2)^n", "2^n", "n^2"])
def test_other_infinite_sums_stay_unevaluated(summand):
    assert str(parse(summand).infinite_sum("n", parse("0"))) == f"infinite_sum({parse(summand)}, n, 0)"


def test_products_stay_unevaluated():
    assert str(k.finite_product("k", parse("1"), parse("5"))) == "finite_product(k, k, 1, 5)"
    assert str(k.infinite_product("k", parse("1"))) == "infinite_product(k, k, 1)"
