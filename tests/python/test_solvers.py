"""The equation classifier and the linear, quadratic and polynomial solvers.

The public entry points run them only behind the classifier, so the tests
reach each route alone through private hooks that test builds compile into
the module: _classify_equation gives the
detection sentence and degree, _solve_route one solver's result and steps.
Rational roots are checked with exact rational arithmetic (fractions); roots
in radicals exactly by SymPy's minimal polynomial (the root's minimal
polynomial must divide the equation), roots in trigonometric form at 60
digits; the sets of roots are compared with SymPy's."""

import random
import re
from fractions import Fraction

import pytest
import sympy

import zentrope
from wolfram_forms import sympy_form
from zentrope import PyExpression as E

X = sympy.Symbol("x")


@pytest.fixture(scope="module", autouse=True)
def hooks():
    if not hasattr(zentrope, "_solve_route"):
        pytest.skip("the module was built without test hooks")


def solve(route, text, variable="x"):
    return zentrope._solve_route(route, zentrope.parse(text), variable)


def exact(text):
    """An exact number as the solvers build it: Integer, BigInteger or Rational (of any size)."""
    return zentrope.parse(text)


RATIONAL = re.compile(r"-?\d+(/\d+)?")


def value_of(root):
    """The value of a reported root: a Fraction for an exact rational, else its SymPy form."""
    text = str(root)
    if RATIONAL.fullmatch(text) and root == exact(text):
        return Fraction(text)
    return sympy_form(root)


def nested_cube_root(root):
    return any(isinstance(p.base, sympy.Add) and p.exp.q == 3 for p in root.atoms(sympy.Pow) if p.exp.is_Rational)


def assert_is_root(polynomial, root):
    """Exactly: a rational by substitution, an algebraic number by its minimal polynomial, which
    must divide the polynomial.  Cardano's cube roots of sums (whose minimal polynomials take SymPy
    seconds) and roots in trigonometric form by their value at 60 digits."""
    if isinstance(root, Fraction):
        assert polynomial.subs(X, sympy.Rational(root.numerator, root.denominator)) == 0, root
    elif root.has(sympy.acos) or nested_cube_root(root):
        scale = sum(abs(c) for c in sympy.Poly(polynomial, X).all_coeffs()) * max(1, abs(sympy.N(root, 30))) ** 6
        assert abs(sympy.N(polynomial.subs(X, root), 60)) < 1e-40 * scale, root
    else:
        assert sympy.rem(polynomial, sympy.minimal_polynomial(root, X), X) == 0, root


def numeric(root):
    value = sympy.Rational(root.numerator, root.denominator) if isinstance(root, Fraction) else root
    return complex(sympy.N(value, 30))


def assert_same_roots(ours, theirs):
    """Two lists of distinct numbers, equal as sets (to 1e-12)."""
    key = lambda z: (round(z.real, 9), round(z.imag, 9))
    assert sorted(map(key, ours)) == sorted(map(key, theirs))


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
        # Polynomials written with products or powers of sums go by their true degree.
        ("(x + 1)*(x + 2)", "Detected quadratic equation (highest degree: 2)", 2),
        ("(x + 1)^2", "Detected quadratic equation (highest degree: 2)", 2),
        ("(x - 1)^2*(x + 2)", "Detected cubic equation (highest degree: 3)", 3),
        ("(x + 1)^2 - x^2", "Detected linear equation (highest degree: 1)", 1),
        ("x + x^-1", "Detected numerical equation (requires numerical methods - polynomial degree > 4 or mixed"
         " transcendental)", 4294967295),
        ("x*y", "Detected system of equations (multiple variables)", 1),
        ("sin(x)", "Detected transcendental equation (contains trig/exp/log functions)", 0),
        ("sin(x + 1)*(x + 1)", "Detected numerical equation (requires numerical methods - polynomial degree > 4 or"
         " mixed transcendental)", 1),
        ("x^4 - 1", "Detected quartic equation (highest degree: 4)", 4),
        ("x^6 - 64", "Detected polynomial equation (highest degree: 6)", 6),
        ("(x^2 + 1)^3", "Detected polynomial equation (highest degree: 6)", 6),
    ],
)
def test_classification(text, sentence, degree):
    assert zentrope._classify_equation(zentrope.parse(text), "x") == (sentence, degree)


def test_hooks_check_their_arguments():
    with pytest.raises(TypeError, match="argument 'equation'"):
        zentrope._solve_route("linear", "x", "x")
    with pytest.raises(ValueError):
        zentrope._solve_route("numerical", zentrope.parse("x"), "x")


P = zentrope.parse


@pytest.mark.parametrize(
    "route, text, result_type, solutions",
    [
        ("linear", "2*x - 4", "single", [E.integer(2)]),
        ("linear", "3*x - 1", "single", [E.rational(1, 3)]),
        ("linear", "x + y", "single", [P("-y")]),
        ("linear", "x - x", "infinite", []),
        ("linear", "0*x + 5", "no_solution", []),
        # Not isolated is not "no solution".
        ("linear", "x^(1/2) - 2", "partial", []),
        ("quadratic", "x^2 - 5*x + 6", "multiple", [E.integer(3), E.integer(2)]),
        ("quadratic", "x^2 - 2*x + 1", "single", [E.integer(1)]),
        ("quadratic", "-x^2 + 4", "multiple", [E.integer(-2), E.integer(2)]),
        # Exact coefficients, exact roots; Floats stay numeric.
        ("quadratic", "2*x^2 - 3", "multiple", [P("1/2*6^(1/2)"), P("-1/2*6^(1/2)")]),
        ("quadratic", "x^2 - 3/4", "multiple", [P("1/2*3^(1/2)"), P("-1/2*3^(1/2)")]),
        ("quadratic", "x^2 - 12", "multiple", [P("2*3^(1/2)"), P("-2*3^(1/2)")]),
        ("quadratic", "x^2 + 1", "multiple",
         [E.complex(E.integer(0), E.integer(1)), E.complex(E.integer(0), E.integer(-1))]),
        ("quadratic", "x^2 - 2.0", "multiple", [E.float(1.4142135623730951), E.float(-1.4142135623730951)]),
        ("polynomial", "x^3 - 6*x^2 + 11*x - 6", "multiple", [E.integer(1), E.integer(2), E.integer(3)]),
        # After the rational roots the rest goes to the formulas, complex roots included.
        ("polynomial", "x^3 - 2*x - 4", "multiple",
         [E.integer(2), E.complex(E.integer(-1), E.integer(1)), E.complex(E.integer(-1), E.integer(-1))]),
        ("polynomial", "x^4 - 16", "multiple",
         [E.integer(-2), E.integer(2), E.complex(E.integer(0), E.integer(2)), E.complex(E.integer(0), E.integer(-2))]),
        ("polynomial", "x^4 - 5*x^2 + 4", "multiple", [E.integer(n) for n in (-2, -1, 1, 2)]),
        ("polynomial", "2*x^3 - 3*x^2 - 3*x + 2", "multiple", [E.integer(-1), E.rational(1, 2), E.integer(2)]),
        # Repeated roots are listed once and count with their multiplicity: all roots found.
        ("polynomial", "(x - 1)^2*(x + 2)", "multiple", [E.integer(-2), E.integer(1)]),
        # Degree 7 with a rest of degree 5: the rational roots found.
        ("polynomial", "(x - 3)*(2*x + 1)*(x^5 - x - 1)", "partial", [E.rational(-1, 2), E.integer(3)]),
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

    # Every root exact, each once, all of them.
    assert all(isinstance(v, Fraction) and evaluate(coefficients, v) == 0 for v in reported), reported
    assert len(reported) == len(set(reported)) and set(reported) == set(roots)
    if degree >= 3:
        # Every root found, repeated ones counted with their multiplicity.
        assert result.result_type == "multiple"
    elif degree == 2:
        assert result.result_type == ("single" if len(set(roots)) == 1 else "multiple")
    else:
        assert result.result_type == "single"


def irreducible_factor(rng, degree):
    """Integer coefficients (highest first) of a factor without rational roots."""
    while True:
        coefficients = [rng.choice([1, 2, 3])] + [rng.randint(-9, 9) for _ in range(degree)]
        if coefficients[-1] != 0 and not sympy.Poly(coefficients, X).ground_roots():
            return coefficients


@pytest.mark.parametrize("seed", range(18))
def test_roots_by_formula_are_true_and_complete(seed):
    """Rational roots times a factor of degree 2, 3 or 4 without rational roots: every reported root is
    exactly a root, and a complete list is SymPy's set of roots."""
    rng = random.Random(2000 + seed)
    rest = irreducible_factor(rng, 2 + seed % 3)
    roots = [random_root(rng) for _ in range(rng.randint(0, 2))]
    coefficients = expand([rest] + [[r.denominator, -r.numerator] for r in roots])
    polynomial = sympy.Poly(coefficients, X).as_expr()
    result = solve(ROUTES.get(len(coefficients) - 1, "polynomial"), polynomial_text(coefficients))
    reported = [value_of(root) for root in result.solutions]
    for root in reported:
        assert_is_root(polynomial, root)
    theirs = [complex(z) for z in sympy.Poly(polynomial, X).nroots(n=30)]
    theirs = list({(round(z.real, 9), round(z.imag, 9)): z for z in theirs}.values())
    ours = [numeric(root) for root in reported]
    assert set(roots) <= set(reported)
    if result.result_type == "multiple":
        assert_same_roots(ours, theirs)
    else:
        # Only a quartic whose resolvent cubic has no rational root stays unsolved.
        assert result.result_type == "partial" and len(rest) == 5
        assert set(reported) == set(roots)


@pytest.mark.parametrize("seed", range(6))
def test_rational_roots_whose_candidates_cannot_be_listed(seed):
    """Roots p/q with p and q products of two primes near 2^70: the end coefficients cannot be factored
    cheaply, so the roots are lifted from roots modulo a prime; every rational root SymPy finds is found."""
    rng = random.Random(3000 + seed)
    big = lambda: sympy.nextprime(rng.getrandbits(70)) * sympy.nextprime(rng.getrandbits(70))
    roots = [Fraction(rng.choice([-1, 1]) * big(), big()) for _ in range(2)] + [Fraction(rng.randint(-5, 5), 3)]
    other = [rng.randint(1, 5)] + [rng.randint(-9, 9) for _ in range(rng.randint(2, 6))]
    coefficients = expand([other] + [[r.denominator, -r.numerator] for r in roots])
    result = solve("polynomial", polynomial_text(coefficients))
    reported = [value_of(root) for root in result.solutions]
    rational = {r for r in reported if isinstance(r, Fraction)}
    expected = {Fraction(int(q.p), int(q.q)) for q in sympy.Poly(coefficients, X).ground_roots()}
    assert rational == expected
    assert all(evaluate(coefficients, r) == 0 for r in rational)


@pytest.mark.parametrize("text", [
    "x^3 - 2", "x^3 + x + 1", "2*x^3 + 3*x - 5/7", "x^3 - 3*x + 1", "x^4 + 1", "x^4 - 2", "x^4 - 10*x^2 + 1",
    "x^5 - 1", "x^6 - 64", "x^4 + 4*x^3 + 2*x^2 - 4*x - 2",
])
def test_closed_forms_match_sympy(text):
    polynomial = sympy.sympify(text.replace("^", "**"))
    result = zentrope.parse(text).solve_with_steps("x")
    assert result.result_type == "multiple"
    reported = [value_of(root) for root in result.solutions]
    for root in reported:
        assert_is_root(polynomial, root)
    assert_same_roots([numeric(r) for r in reported], [complex(sympy.N(z, 30)) for z in sympy.solve(polynomial, X)])


TOP = 2**63


def large_coefficient(rng):
    return rng.choice([-1, 1]) * rng.randint(TOP - 2**20, TOP - 1) if rng.random() < 0.9 else -TOP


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
    polynomial = a * X**2 + b * X + c
    reported = [value_of(root) for root in result.solutions]
    for root in reported:
        assert_is_root(polynomial, root)
    # The + root first, as the quadratic formula gives them: (-b + √Δ)/(2a).
    expected = [(-b + sign * sympy.sqrt(b * b - 4 * a * c)) / (2 * a) for sign in (1, -1)]
    assert_same_roots([numeric(r) for r in reported], [complex(sympy.N(z, 30)) for z in set(expected)])
    assert abs(numeric(reported[0]) - complex(sympy.N(expected[0], 30))) <= 1e-9 * abs(complex(sympy.N(expected[0], 30)))
