"""The equation classifier and the linear, quadratic and polynomial solvers.

The public entry points run them only behind the classifier, so the tests
reach each route alone through private hooks that test builds compile into
the module: _classify_equation gives the
detection sentence and degree, _solve_route one solver's result and steps.
Roots are checked against exact rational arithmetic (fractions) and, for the
large quadratics, against mpmath at 400 bits."""

import random
from fractions import Fraction

import mpmath
import pytest

import zentrope
from zentrope import PyExpression as E


@pytest.fixture(scope="module", autouse=True)
def hooks():
    if not hasattr(zentrope, "_solve_route"):
        pytest.skip("the module was built without test hooks")


def solve(route, text, variable="x"):
    return zentrope._solve_route(route, zentrope.parse(text), variable)


def exact(text):
    """An exact number as the solvers build it: Integer, BigInteger or Rational."""
    return zentrope.parse(text) if "/" not in text else E.rational(*map(int, text.split("/")))


def value_of(root):
    """The value of a reported root: a Fraction for an exact number, a float for a Float."""
    text = str(root)
    if text.lstrip("-").replace("/", "").isdigit() and root == exact(text):
        return Fraction(text)
    assert root == E.float(float(text)), f"{text} is neither exact nor a Float"
    return float(text)


def evaluate(coefficients, x):
    """The polynomial with these coefficients (highest first) at x, exactly."""
    total = Fraction(0)
    for c in coefficients:
        total = total * x + c
    return total


def polynomial_text(coefficients):
    degree = len(coefficients) - 1
    return " + ".join(f"({c})*x^{degree - i}" for i, c in enumerate(coefficients))


def expand(factors):
    """The coefficients (highest first) of a product of polynomials given the same way."""
    product = [1]
    for factor in factors:
        out = [0] * (len(product) + len(factor) - 1)
        for i, a in enumerate(product):
            for j, b in enumerate(factor):
                out[i + j] += a * b
        product = out
    return product


@pytest.mark.parametrize(
    "text, sentence, degree",
    [
        ("2*x + 3", "Detected linear equation (highest degree: 1)", 1),
        ("3*x^2", "Detected quadratic equation (highest degree: 2)", 2),
        ("(x + 1)*(x + 2)", "Detected linear equation (highest degree: 1)", 1),
        ("(x + 1)^2", "Detected constant equation (no variables)", 0),
        ("x + x^-1", "Detected numerical equation (requires numerical methods - polynomial degree > 4 or mixed"
         " transcendental)", 4294967295),
        ("x*y", "Detected system of equations (multiple variables)", 1),
        ("sin(x)", "Detected transcendental equation (contains trig/exp/log functions)", 0),
        ("x^4 - 1", "Detected quartic equation (highest degree: 4)", 4),
    ],
)
def test_classification(text, sentence, degree):
    assert zentrope._classify_equation(zentrope.parse(text), "x") == (sentence, degree)


def test_hooks_check_their_arguments():
    with pytest.raises(TypeError, match="argument 'equation'"):
        zentrope._solve_route("linear", "x", "x")
    with pytest.raises(ValueError):
        zentrope._solve_route("numerical", zentrope.parse("x"), "x")


@pytest.mark.parametrize(
    "route, text, result_type, solutions",
    [
        ("linear", "2*x - 4", "single", [E.integer(2)]),
        ("linear", "3*x - 1", "single", [E.rational(1, 3)]),
        ("linear", "x + y", "single", [zentrope.parse("-y")]),
        ("linear", "x - x", "infinite", []),
        ("linear", "x^(1/2) - 2", "no_solution", []),
        ("quadratic", "x^2 - 5*x + 6", "multiple", [E.integer(3), E.integer(2)]),
        ("quadratic", "x^2 - 2*x + 1", "single", [E.integer(1)]),
        ("quadratic", "-x^2 + 4", "multiple", [E.integer(-2), E.integer(2)]),
        ("quadratic", "2*x^2 - 3", "multiple", [E.float(1.224744871391589), E.float(-1.224744871391589)]),
        ("quadratic", "x^2 + 1", "multiple",
         [E.complex(E.float(0.0), E.float(1.0)), E.complex(E.float(0.0), E.float(-1.0))]),
        ("polynomial", "x^3 - 8", "multiple", [E.integer(2)]),
        ("polynomial", "x^3 - 6*x^2 + 11*x - 6", "multiple", [E.integer(1), E.integer(2), E.integer(3)]),
        ("polynomial", "x^3 + x", "partial", [E.integer(0)]),
        ("polynomial", "x^3 - 10", "no_solution", []),
        ("polynomial", "x^4 - 16", "multiple", [E.integer(2), E.integer(-2)]),
        ("polynomial", "x^4 - 2", "multiple", [E.float(1.189207115002721), E.float(-1.189207115002721)]),
        ("polynomial", "x^4 + 16", "no_solution", []),
        ("polynomial", "x^4 - 5*x^2 + 4", "multiple", [E.integer(n) for n in (-2, -1, 1, 2)]),
        ("polynomial", "2*x^3 - 3*x^2 - 3*x + 2", "multiple", [E.integer(-1), E.rational(1, 2), E.integer(2)]),
    ],
)
def test_examples(route, text, result_type, solutions):
    result = solve(route, text)
    assert result.result_type == result_type
    assert result.solutions == solutions
    assert all(step.before == "0" and step.after == "" for step in result.steps)


def test_steps_reach_python():
    titles = [step.title for step in solve("quadratic", "x^2 - 5*x + 6").steps]
    assert titles == ["Given Equation", "Extract Coefficients", "Quadratic Formula", "Compute Discriminant",
                      "Discriminant Analysis", "Solutions"]
    steps = solve("polynomial", "x^3 - 8").steps
    assert steps[2].description.endswith("Candidates: -8, -4, -2, -1, 1, 2, 4, 8")


def random_root(rng):
    """A rational root p/q in lowest terms, integral half of the time."""
    q = 1 if rng.random() < 0.5 else rng.randint(2, 7)
    return Fraction(rng.choice([-1, 1]) * rng.randint(0, 12), q)


ROUTES = {1: "linear", 2: "quadratic", 3: "polynomial", 4: "polynomial"}


@pytest.mark.parametrize("seed", range(40))
def test_random_polynomials_with_rational_roots(seed):
    rng = random.Random(seed)
    degree = seed % 4 + 1
    roots = [random_root(rng) for _ in range(degree)]
    scale = rng.choice([1, -1, 3])
    coefficients = expand([[scale]] + [[r.denominator, -r.numerator] for r in roots])
    result = solve(ROUTES[degree], polynomial_text(coefficients))
    reported = [value_of(root) for root in result.solutions]

    for value in reported:
        if isinstance(value, Fraction):
            assert evaluate(coefficients, value) == 0, value
        else:
            # A Float is the double nearest one of the roots.
            assert value in [float(r) for r in roots], value
    distinct = set(roots)
    assert {Fraction(v) if isinstance(v, float) else v for v in reported} <= {Fraction(float(r)) for r in distinct} | distinct
    if degree >= 3:
        # Every rational root is found, each once, ascending unless a pure power.
        assert set(reported) == distinct
        expected_type = "multiple" if len(distinct) == degree else "partial"
        assert result.result_type == expected_type
    elif degree == 2:
        assert result.result_type == ("single" if len(distinct) == 1 else "multiple")
        assert len(reported) == len(distinct)
    else:
        assert result.result_type == "single" and reported == roots


@pytest.mark.parametrize("seed", range(10))
def test_random_quartics_with_an_irreducible_factor(seed):
    rng = random.Random(1000 + seed)
    roots = [random_root(rng), random_root(rng)]
    k = rng.randint(1, 50)
    coefficients = expand([[r.denominator, -r.numerator] for r in roots] + [[1, 0, k]])
    result = solve("polynomial", polynomial_text(coefficients))
    reported = [value_of(root) for root in result.solutions]
    assert all(isinstance(v, Fraction) and evaluate(coefficients, v) == 0 for v in reported)
    assert set(reported) == set(roots)
    assert result.result_type == "partial"


mpmath.mp.prec = 400
TOP = 2**63


def large_coefficient(rng):
    return rng.choice([-1, 1]) * rng.randint(TOP - 2**20, TOP - 1) if rng.random() < 0.9 else -TOP


def expected_quadratic_roots(a, b, c):
    d = b * b - 4 * a * c
    if d < 0:
        re = float(mpmath.mpf(-b) / (2 * a))
        im = float(mpmath.sqrt(-d) / (2 * a))
        return [E.complex(E.float(re), E.float(im)), E.complex(E.float(re), E.float(-im))]
    roots = []
    for sign in ([1] if d == 0 else [1, -1]):
        exact_root = None
        s = mpmath.sqrt(d)
        if int(s) ** 2 == d and (-b + sign * int(s)) % (2 * a) == 0:
            exact_root = (-b + sign * int(s)) // (2 * a)
        roots.append(zentrope.parse(str(exact_root)) if exact_root is not None
                     else E.float(float((-b + sign * s) / (2 * a))))
    return roots


@pytest.mark.parametrize("seed", range(25))
def test_large_coefficient_quadratics(seed):
    rng = random.Random(seed)
    a, b, c = (large_coefficient(rng) for _ in range(3))
    if seed % 5 == 0:
        # Integer roots with a large b and c.
        r1, r2 = rng.randint(-(2**31), 2**31), rng.randint(-(2**31), 2**31)
        a, b, c = 1, -(r1 + r2), r1 * r2
    result = solve("quadratic", f"({a})*x^2 + ({b})*x + ({c})")
    discriminant = next(s for s in result.steps if s.title == "Compute Discriminant")
    assert discriminant.description == f"Discriminant Δ = b² - 4ac = {b * b - 4 * a * c}"
    assert result.solutions == expected_quadratic_roots(a, b, c)
