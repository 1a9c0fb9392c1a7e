"""integrate_simpson, integrate_gaussian and integrate_romberg."""

import math

import mpmath
import pytest

import zentrope
from zentrope import PyExpression as E

parse = zentrope.parse


RULES = [
    ("integrate_simpson", None),
    ("integrate_gaussian", None),
    ("integrate_romberg", None),
]


def integrate(rule, text, lower, upper, last=None):
    return getattr(parse(text), rule)("x", lower, upper, last)


# ---- Worked examples ----

def test_gaussian_is_exact_for_polynomials_of_its_degree():
    assert integrate("integrate_gaussian", "x^2", 0.0, 1.0, 5) == pytest.approx(1 / 3, rel=1e-15)
    assert integrate("integrate_gaussian", "x^3 + x", 0.0, 2.0, 2) == pytest.approx(6.0, rel=1e-15)
    assert integrate("integrate_gaussian", "x^2", 0.0, 1.0, None) == integrate("integrate_gaussian", "x^2", 0.0,
                                                                                1.0, 5)


@pytest.mark.parametrize("rule", [r for r, _ in RULES])
@pytest.mark.parametrize("lower, upper, text", [(1.0, 1.0, "1 >= upper bound 1"), (2.0, 0.5, "2 >= upper bound 0.5")])
def test_an_empty_or_reversed_interval_is_refused(rule, lower, upper, text):
    with pytest.raises(ValueError, match=r"^Integration failed: Invalid interval: lower bound " + text + "$"):
        integrate(rule, "x", lower, upper)


@pytest.mark.parametrize("order", [0, 1, 6, 100])
def test_gaussian_order_outside_two_to_five_is_refused_before_the_interval(order):
    message = "Integration failed: Gaussian quadrature order must be between 2 and 5"
    for lower, upper in [(0.0, 1.0), (1.0, 0.0)]:
        with pytest.raises(ValueError) as raised:
            integrate("integrate_gaussian", "x", lower, upper, order)
        assert str(raised.value) == message


def test_romberg_rows():
    # One row is the trapezoid of the whole interval.
    assert integrate("integrate_romberg", "x^2", 1.0, 3.0, 1) == 2.0 / 2 * (1.0 + 9.0)
    with pytest.raises(ValueError) as raised:
        integrate("integrate_romberg", "x^2", 0.0, 1.0, 0)
    assert str(raised.value) == "Integration failed: Maximum iterations (0) reached without convergence"
    # The interval is checked first.
    with pytest.raises(ValueError, match="Invalid interval"):
        integrate("integrate_romberg", "x^2", 1.0, 0.0, 0)


@pytest.mark.parametrize("rows", [26, 2**63 - 1, 2**63, 2**64 - 1])
def test_romberg_rows_are_capped(rows):
    assert integrate("integrate_romberg", "x^4", 0.0, 1.0, 25) == pytest.approx(0.2, rel=1e-12)
    with pytest.raises(ValueError) as raised:
        integrate("integrate_romberg", "x^4", 0.0, 1.0, rows)
    # The count as the caller wrote it, also beyond 64 signed bits.
    assert str(raised.value) == (f"Integration failed: Domain error in romberg_integrate: {rows} "
                                 "(at most 25 iterations are supported)")


def test_a_second_free_symbol_fails_simpson_and_gives_nan_elsewhere():
    with pytest.raises(ValueError) as raised:
        integrate("integrate_simpson", "y*x", 0.0, 1.0)
    assert str(raised.value) == "Integration failed: Maximum iterations (10) reached without convergence"
    assert math.isnan(integrate("integrate_gaussian", "y*x", 0.0, 1.0))
    assert math.isnan(integrate("integrate_romberg", "y*x", 0.0, 1.0))


@pytest.mark.parametrize("tolerance", [0.0, -1e-3])
def test_simpson_tolerance_that_cannot_be_met(tolerance):
    with pytest.raises(ValueError, match=r"Maximum iterations \(10\)"):
        integrate("integrate_simpson", "x^3", 0.0, 1.0, tolerance)


def test_simpson_tolerance_none_is_the_default():
    assert integrate("integrate_simpson", "x^5", 0.0, 2.0, None) == integrate("integrate_simpson", "x^5", 0.0,
                                                                               2.0, 1e-10)


def test_constant_integrand_and_integer_bounds():
    assert integrate("integrate_gaussian", "3", 0, 2) == pytest.approx(6.0)
    assert integrate("integrate_simpson", "3", 0, 2) == pytest.approx(6.0)


# ---- Arguments ----

@pytest.mark.parametrize("rule", [r for r, _ in RULES])
def test_arguments_are_converted_in_order_and_named(rule):
    method = getattr(parse("x"), rule)
    with pytest.raises(TypeError, match="missing"):
        method("x", 0.0, 1.0)
    with pytest.raises(TypeError, match="argument 'variable'"):
        method(1, 0.0, 1.0, None)
    with pytest.raises(TypeError, match="argument 'lower'"):
        method("x", "0", 1.0, None)
    with pytest.raises(TypeError, match="argument 'upper'"):
        method("x", 0.0, [], None)
    assert method(variable="x", lower=0, upper=1, **{method.__text_signature__.split(", ")[-1][:-1]: None}) == \
        pytest.approx(0.5)


@pytest.mark.parametrize("rule", ["integrate_gaussian", "integrate_romberg"])
def test_negative_counts_overflow(rule):
    with pytest.raises(OverflowError):
        integrate(rule, "x", 0.0, 1.0, -1)
    with pytest.raises(TypeError):
        integrate(rule, "x", 0.0, 1.0, 2.5)


# ---- Accuracy against mpmath ----

ACCURACY = [
    # (integrand, lower, upper, mpmath form, Simpson's tolerance)
    ("x^4 - 3*x^2 + 2", -1.0, 2.0, lambda t: t**4 - 3 * t**2 + 2, None),
    # Peaked and with an unbounded derivative: ten halvings cannot meet 1e-10.
    ("1/(1 + 100*x^2)", -1.0, 1.0, lambda t: 1 / (1 + 100 * t**2), 1e-7),
    ("x^(1/2)", 0.0, 1.0, lambda t: mpmath.sqrt(t), 1e-4),
    ("exp(-x^2)", 0.0, 2.0, lambda t: mpmath.exp(-t**2), None),  # smooth
    ("sin(10*x)", 0.0, 3.0, lambda t: mpmath.sin(10 * t), None),  # oscillatory
    # Constants, calls inside products and sums, and sums whose operand order
    # changes with x.
    ("exp(-x^2/2)/sqrt(2*pi)", -3.0, 3.0, lambda t: mpmath.exp(-t**2 / 2) / mpmath.sqrt(2 * mpmath.pi), None),
    ("x*exp(-x)*cos(2*pi*x)", 0.0, 4.0, lambda t: t * mpmath.exp(-t) * mpmath.cos(2 * mpmath.pi * t), None),
    ("x^2*sin(x) + x^3*cos(x) + 0.5", 0.0, 3.0, lambda t: t**2 * mpmath.sin(t) + t**3 * mpmath.cos(t) + 0.5, None),
    ("ln(1 + x^2)/(1 + x^2)", -2.0, 2.0, lambda t: mpmath.log(1 + t**2) / (1 + t**2), None),
    ("1/(2 + sin(10*x))", 0.0, 2.0, lambda t: 1 / (2 + mpmath.sin(10 * t)), None),
    # Derivatives written with the reciprocal functions (tan' is sec(x)^2).
    ("sec(x)^2", 0.0, 1.0, lambda t: mpmath.sec(t) ** 2, None),
    ("csc(x)*cot(x) + sech(x)^2", 0.5, 2.0, lambda t: mpmath.csc(t) * mpmath.cot(t) + mpmath.sech(t) ** 2, None),
    ("arccot(x) + arcsec(x + 2) + coth(x + 1)", 0.5, 2.0,
     lambda t: mpmath.acot(t) + mpmath.asec(t + 2) + mpmath.coth(t + 1), None),
]


@pytest.mark.parametrize("text, lower, upper, oracle, tolerance", ACCURACY)
def test_accuracy_against_mpmath(text, lower, upper, oracle, tolerance):
    exact = float(mpmath.quad(oracle, [lower, 0.0, upper] if lower < 0.0 < upper else [lower, upper]))
    # The rules' own error, met by the integrand's values being exact.
    close = 1e-5 if tolerance else 1e-9
    assert integrate("integrate_simpson", text, lower, upper, tolerance) == pytest.approx(exact, abs=close)
    assert integrate("integrate_romberg", text, lower, upper, 20) == pytest.approx(exact, abs=close)
    # A single five-point rule: exact only for the polynomial.
    if text.startswith("x^4"):
        assert integrate("integrate_gaussian", text, lower, upper) == pytest.approx(exact, rel=1e-14)


GAUSS_NODES = {
    2: ([-0.5773502691896257, 0.5773502691896257], [1.0, 1.0]),
    5: ([-0.906179845938664, -0.538469310105683, 0.0, 0.538469310105683, 0.906179845938664],
        [0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665, 0.2369268850561891]),
}


@pytest.mark.parametrize("text, lower, upper, oracle, tolerance", ACCURACY[5:])
@pytest.mark.parametrize("order", [2, 5])
def test_gaussian_samples_the_integrand_at_its_nodes(text, lower, upper, oracle, tolerance, order):
    nodes, weights = GAUSS_NODES[order]
    points = [((lower + upper) + (upper - lower) * t) * 0.5 for t in nodes]
    rule = (upper - lower) * 0.5 * sum(w * oracle(mpmath.mpf(p)) for w, p in zip(weights, points))
    assert integrate("integrate_gaussian", text, lower, upper, order) == pytest.approx(float(rule), rel=1e-13)


def test_the_derivative_of_tan_integrates_back():
    secant_squared = parse("tan(x)").derivative("x")
    for rule in ("integrate_simpson", "integrate_romberg"):
        assert getattr(secant_squared, rule)("x", 0.0, 1.0, None) == pytest.approx(math.tan(1.0), abs=1e-9)


def test_sin_over_zero_to_pi_with_simpson():
    assert integrate("integrate_simpson", "sin(x)", 0.0, math.pi) == pytest.approx(2.0, abs=1e-10)


def test_deeply_nested_integrand_raises_recursion_error():
    e = parse("sin(" * 50000 + "x" + ")" * 50000)
    with pytest.raises(RecursionError):
        e.integrate_gaussian("x", 0.0, 1.0, None)
    with pytest.raises(RecursionError):
        zentrope.PyODESolver().euler(e, "x", "y", 0.0, 0.0, 1.0, 0.5)
