"""taylor_series takes its coefficients from exact power-series arithmetic
where every one of them is an exact rational, and from successive
derivatives elsewhere.  Both routes must write the same polynomial, byte for
byte (str and the structural hash), and refuse alike."""

import pytest

import zentrope
from taylor_corpus import FIXED_CASES, random_cases

parse = zentrope.parse


@pytest.fixture(scope="module")
def hooks():
    # The routes are reached alone through private hooks that test builds compile in.
    if not hasattr(zentrope, "_taylor_series_by_derivatives"):
        pytest.skip("the module was built without test hooks")


def outcome(compute):
    """What a call gives, in a form to compare: the polynomial's text and
    structural hash, or the exception."""
    try:
        result = compute()
    except (MemoryError, RecursionError) as error:
        return type(error).__name__, str(error)
    return str(result), hash(result)


def both_routes(text, point, order):
    f, a = parse(text), parse(point)
    ours = outcome(lambda: f.taylor_series("x", a, order))
    by_derivatives = outcome(lambda: zentrope._taylor_series_by_derivatives(f, "x", a, order))
    return ours, by_derivatives


@pytest.mark.parametrize("text, point, order", FIXED_CASES + random_cases(seed=48, count=250, max_order=8))
@pytest.mark.usefixtures("hooks")
def test_both_routes_write_the_same_polynomial(text, point, order):
    ours, by_derivatives = both_routes(text, point, order)
    assert ours == by_derivatives


@pytest.mark.parametrize("text, point, order", [
    ("tan(x)", "0", 30), ("exp(sin(x))", "0", 30), ("1/(1 - x - x^2)", "0", 30), ("(1 + x)^40", "0", 30),
    ("1/(1 - 10*x)", "0", 30), ("sqrt(x + 3)", "1", 5), ("(2*x + 1)^(-3)", "1", 6), ("e^(x - 1)", "1", 5),
    ("arcsin(x)/sqrt(1 - x^2)", "0", 9), ("abs(x - 2)", "0", 3), ("sech(2*x)", "0", 8), ("ln(1 + x)", "0", 25),
])
@pytest.mark.usefixtures("hooks")
def test_exact_coefficients_come_from_power_series(text, point, order):
    f, a = parse(text), parse(point)
    exact = zentrope._taylor_series_by_exact_derivatives(f, "x", a, order)
    assert exact is not None
    assert outcome(lambda: exact) == outcome(lambda: f.taylor_series("x", a, order))


@pytest.mark.parametrize("text, point, order", [
    ("exp(x)", "1", 3),  # e^1
    ("sin(x)", "1/2", 3),  # a float sin(1/2)
    ("sqrt(x + 1/4)", "0", 3),  # sqrt(1/4) stays as it is
    ("ln(x)", "2", 3), ("x*y", "0", 3), ("exp(x)", "0.0", 3), ("sin(x)", "pi", 3), ("1/x", "0", 2),
    ("log(1 + x)", "0", 3), ("x^2 + 2.5", "0", 2), ("sin(x)", "0", 0),
])
@pytest.mark.usefixtures("hooks")
def test_other_coefficients_are_differentiated(text, point, order):
    assert zentrope._taylor_series_by_exact_derivatives(parse(text), "x", parse(point), order) is None


@pytest.mark.usefixtures("hooks")
def test_calls_without_a_derivative_rule_are_differentiated():
    # asin (unlike arcsin) has no rule: its derivatives stay unevaluated.
    f = zentrope.PyExpression.function("asin", [parse("x")])
    assert zentrope._taylor_series_by_exact_derivatives(f, "x", parse("0"), 3) is None
    assert "derivative(asin(x), x, 3)" in str(f.taylor_series("x", parse("0"), 3))


def test_high_orders_keep_exact_big_coefficients():
    # 1/(1 − x − x²) = Σ F(k+1)·x^k: Pascal rows and coefficients far beyond 64 bits.
    series = str(parse("1/(1 - x - x^2)").taylor_series("x", parse("0"), 300))
    fibonacci = [1, 1]
    while len(fibonacci) < 302:
        fibonacci.append(fibonacci[-1] + fibonacci[-2])
    assert f"{fibonacci[300]} * x^300" in series
    assert f"{fibonacci[150]} * x^150" in series
