"""Solving equations from Python: the module function solve, the classes
PyMathSolver and PySolverResult, and PyExpression.solve_with_steps.

Roots of random polynomials with integer roots are checked against SymPy."""

import random
import re

import pytest
import sympy

import zentrope
from wolfram_forms import sympy_form
from zentrope import PyExpression as E, PyMathSolver, PySolverResult, parse, solve, symbol

x = symbol("x")


def texts(expressions):
    return [str(e) for e in expressions]


def metadata_of(equation, variable="x"):
    return PyMathSolver().solve(equation, variable).metadata


# ---- The module function ----

@pytest.mark.parametrize("equation, solutions", [
    (x**2 - 4, ["2", "-2"]),
    (parse("2*x - 4"), ["2"]),
    (parse("3*x - 1"), ["1/3"]),
    (E.equation(x, E.integer(3)), ["3"]),
    (E.equation(x**2, E.integer(9)), ["3", "-3"]),
    (parse("x^3 - 6*x^2 + 11*x - 6"), ["1", "2", "3"]),
    # (x - 1)(x^4 + x + 1): the root found of a quintic whose other roots were not.
    (parse("(x - 1)*(x^4 + x + 1)"), ["1"]),
    (parse("x + y"), ["-1 * y"]),
])
def test_solve_returns_the_solutions_in_order(equation, solutions):
    result = solve(equation, "x")
    assert type(result) is list and all(type(s) is E for s in result)
    assert texts(result) == solutions


def test_solutions_are_exact_numbers():
    (two,) = solve(parse("2*x - 4"), "x")
    assert two == E.integer(2)
    (third,) = solve(parse("3*x - 1"), "x")
    assert third == E.rational(1, 3)


@pytest.mark.parametrize("equation", [
    parse("x - x"),                        # 0 = 0: every value
    E.equation(x, x),
    parse("5"),                            # 5 = 0: no value
    E.equation(E.integer(1), E.integer(2)),
    parse("x^4 + x + 1"),                  # no root reached: none reported
    parse("sin(x)"),
    parse("x < 3"),                        # not an equation
])
def test_no_solutions_give_the_empty_list(equation):
    assert solve(equation, "x") == []


@pytest.mark.parametrize("call, parameter", [
    (lambda: solve("x - 3", "x"), "equation"),
    (lambda: solve(3, "x"), "equation"),
    (lambda: solve(x, x), "variable"),
    (lambda: solve(equation=x, variable=1), "variable"),
    (lambda: PyMathSolver().solve(3, "x"), "equation"),
    (lambda: PyMathSolver().solve(x, symbol("x")), "variable"),
])
def test_argument_types_are_checked(call, parameter):
    with pytest.raises(TypeError, match=f"argument '{parameter}'"):
        call()


def test_binding_errors():
    with pytest.raises(TypeError):
        solve(x)
    with pytest.raises(TypeError):
        solve(x, "x", "y")
    with pytest.raises(TypeError):
        PyMathSolver().solve(equation=x)
    # An argument error before the second is looked at.
    with pytest.raises(TypeError, match="argument 'equation'"):
        solve(1, 2)


@pytest.mark.parametrize("degree", [2, 3])
def test_random_polynomials_with_integer_roots_match_sympy(degree):
    rng = random.Random(degree)
    X = sympy.Symbol("x")
    for _ in range(40):
        roots = [rng.randint(-3, 3) if degree == 3 else rng.randint(-50, 50) for _ in range(degree)]
        lead = rng.choice([1, 2, -3])
        polynomial = sympy.expand(lead * sympy.prod([X - r for r in roots]))
        found = solve(parse(str(polynomial).replace("**", "^")), "x")
        assert sorted(int(str(s)) for s in found) == sorted(sympy.solve(polynomial, X)), polynomial


def written(coefficients):
    """An integer polynomial (coefficients highest first) as text."""
    degree = len(coefficients) - 1
    return "(" + " + ".join(f"({c})*x^{degree - i}" for i, c in enumerate(coefficients)) + ")"


def random_polynomial_text(rng):
    """A random integer polynomial with some rational roots, written factored, expanded or mixed."""
    factors = []
    for _ in range(rng.randint(0, 4)):
        p, q = rng.randint(-9, 9), rng.randint(1, 4)
        factors.append(([q, -p], rng.choice([1, 1, 1, 2])))
    other = [rng.randint(1, 5)] + [rng.randint(-9, 9) for _ in range(rng.randint(0, 4))]
    if len(other) > 1 or not factors:
        factors.append((other, 1))
    rng.shuffle(factors)
    product = sympy.prod(sympy.Poly(c, X).as_expr() ** m for c, m in factors)
    form = rng.choice(["factored", "expanded", "mixed"])
    if form == "expanded":
        return written(sympy.Poly(product, X).all_coeffs()), product
    texts_of = [f"{written(c)}^{m}" if m > 1 else written(c) for c, m in factors]
    if form == "mixed" and len(factors) > 1:
        # The first two factors multiplied out, the rest as written.
        head = sympy.Poly(sympy.Poly(factors[0][0], X).as_expr() ** factors[0][1] *
                          sympy.Poly(factors[1][0], X).as_expr() ** factors[1][1], X)
        texts_of = [written(head.all_coeffs())] + texts_of[2:]
    return "*".join(texts_of), product


X = sympy.Symbol("x")


def test_random_polynomials_give_every_rational_root_and_never_no_solution():
    rng = random.Random(20240611)
    for _ in range(500):
        text, polynomial = random_polynomial_text(rng)
        poly = sympy.Poly(polynomial, X)
        if poly.degree() < 1:
            continue
        rational_roots = set(poly.ground_roots())
        result = parse(text).solve_with_steps("x")
        # Never "no solution" (a polynomial of degree 1 or more always has a root).
        assert result.result_type != "no_solution", text
        found = {sympy.Rational(str(s)) for s in result.solutions if re.fullmatch(r"-?\d+(/\d+)?", str(s))}
        assert rational_roots <= found, text
        assert all(poly.eval(r) == 0 for r in found), text
        # The module function returns the same roots, simplified.
        assert len(solve(parse(text), "x")) == len(result.solutions), text


# ---- PyMathSolver and PySolverResult ----

def test_classes():
    assert PyMathSolver.__module__ == "builtins"
    assert PyMathSolver.__doc__.splitlines()[0] == "Python wrapper for MathSolver"
    assert PyMathSolver.__text_signature__ == "()"
    assert PySolverResult.__doc__.splitlines()[0] == "The solutions PyMathSolver.solve found, with a line on how"
    with pytest.raises(TypeError):
        PyMathSolver(1)
    with pytest.raises(TypeError):
        PySolverResult()
    solve_method = PyMathSolver.solve
    assert solve_method.__text_signature__ == "($self, equation, variable)"
    assert solve_method.__doc__.splitlines()[0] == "Solve an equation and return structured results"
    assert PySolverResult.count.__text_signature__ == "($self)"
    assert PySolverResult.has_solutions.__doc__.splitlines()[0] == "Check if any solutions were found"
    assert PySolverResult.count.__doc__.splitlines()[0] == "Get number of solutions"
    assert PySolverResult.solutions.__doc__ == "List of solution expressions"
    assert PySolverResult.metadata.__doc__ == "Optional metadata about the solving process"


def test_single_solution():
    result = PyMathSolver().solve(E.equation(x, E.integer(5)), "x")
    assert texts(result.solutions) == ["5"]
    assert result.solutions[0] == E.integer(5)
    assert result.metadata == "Single solution for variable: x"
    assert result.count() == 1 and result.has_solutions() is True
    assert str(result) == "Solutions: [5]"
    assert repr(result) == 'PySolverResult(solutions=1, metadata=Some("Single solution for variable: x"))'


def test_multiple_solutions():
    y = symbol("y")
    result = PyMathSolver().solve(y**2 - 9, "y")
    assert result.metadata == "Found 2 solutions for variable: y"
    assert str(result) == "Solutions: [3, -3]"
    assert result.count() == 2


@pytest.mark.parametrize("equation, metadata", [
    (parse("7"), "No solution found"),
    (parse("x - x"), "Infinite solutions exist"),
    (E.equation(x, x), "Infinite solutions exist"),
    (parse("x < 3"), "No solution found: only equations (=) are solved, not relations with <"),
    (parse("x <= 3"), "No solution found: only equations (=) are solved, not relations with \u2264"),
    (parse("x != 3"), "No solution found: only equations (=) are solved, not relations with \u2260"),
])
def test_results_without_solutions(equation, metadata):
    result = PyMathSolver().solve(equation, "x")
    assert result.metadata == metadata
    assert result.solutions == [] and result.count() == 0 and result.has_solutions() is False
    assert str(result) == "No solutions found"


def test_variable_text_is_copied_unchanged_and_escaped_in_repr():
    named = PyMathSolver().solve(E.symbol('a"b') - E.integer(1), 'a"b')
    assert named.metadata == 'Single solution for variable: a"b'
    assert repr(named) == 'PySolverResult(solutions=1, metadata=Some("Single solution for variable: a\\"b"))'
    odd = PyMathSolver().solve(E.symbol("\t\\\u0301\u00e9") - E.integer(1), "\t\\\u0301\u00e9")
    assert repr(odd) == ('PySolverResult(solutions=1, metadata=Some("Single solution for variable: '
                         '\\t\\\\\\u{301}\u00e9"))')


def test_every_read_of_solutions_copies():
    result = PyMathSolver().solve(x**2 - 4, "x")
    first, second = result.solutions, result.solutions
    assert first == second and first is not second
    assert all(a is not b for a, b in zip(first, second))
    first.clear()
    assert result.count() == 2


def test_solver_is_reusable_and_results_are_read_only():
    solver = PyMathSolver()
    assert texts(solver.solve(x - 1, "x").solutions) == texts(solver.solve(x - 1, "x").solutions) == ["1"]
    result = solver.solve(x - 1, "x")
    with pytest.raises(AttributeError):
        result.metadata = "changed"
    with pytest.raises(AttributeError):
        result.solutions = []


# ---- solve_with_steps ----

def step_texts(result):
    return [(s.title, s.description) for s in result.steps]


def test_solve_with_steps_quadratic():
    result = parse("x^2 - 4").solve_with_steps("x")
    assert result.result_type == "multiple"
    assert texts(result.solutions) == ["2", "-2"]
    assert step_texts(result)[:2] == [
        ("Equation Analysis", "Detected quadratic equation (highest degree: 2)"),
        ("Solver Selection", "Using quadratic equation solver (quadratic formula)"),
    ]
    for step in result.steps:
        assert step.after == "" and step.expression == E.integer(0) and step.before == "0"


@pytest.mark.parametrize("text, result_type, count, last", [
    ("2*x - 4", "single", 7, None),
    ("x + y", "single", 7, None),
    # Nothing found proves nothing: the roots found (none), never "no solution".
    ("sin(x)", "partial", 3, ("Status", "This equation type is not yet fully implemented")),
    ("x + 1/x", "partial", 4, ("Result", "No roots are reported; this does not mean that there are none.")),
    ("x^5 - 1", "multiple", 11, None),
    ("x - x", "infinite", 3, ("Status", "The equation reduces to 0 = 0, which holds for every value of x")),
    ("3", "no_solution", 3, ("Status", "The equation reduces to 3 = 0, which holds for no value of x")),
    # Partial: the solutions as the solver returned them.
    ("(x - 1)*(x^4 + x + 1)", "partial", None, None),
])
def test_solve_with_steps_routes(text, result_type, count, last):
    result = parse(text).solve_with_steps("x")
    assert result.result_type == result_type
    if count is not None:
        assert len(result.steps) == count
    if last is not None:
        assert step_texts(result)[-1] == last
    assert (result.solutions == []) == (result_type in ("no_solution", "infinite") or text in ("sin(x)", "x + 1/x"))


def test_solve_with_steps_of_relations():
    equality = E.equation(x, E.integer(3)).solve_with_steps("x")
    assert equality.result_type == "single" and texts(equality.solutions) == ["3"]
    inequality = parse("x < 3").solve_with_steps("x")
    assert inequality.result_type == "no_solution"
    assert step_texts(inequality) == [
        ("Equation Analysis", "Detected a relation with <, not an equation"),
        ("Solver Selection", "No solver: only equations (=) are solved, not relations with <"),
        ("Status", "No solution is reported for a relation other than equality"),
    ]


def test_solve_with_steps_solutions_are_not_simplified_further():
    # The symbolic quotient stays as the linear solver built it.
    raw = parse("a*x + b").solve_with_steps("x").solutions[0]
    (simplified,) = solve(parse("a*x + b"), "x")
    assert raw.simplify() == simplified


def test_solve_with_steps_arguments():
    with pytest.raises(TypeError, match="argument 'variable'.*PyString"):
        x.solve_with_steps(1)
    with pytest.raises(TypeError):
        x.solve_with_steps()
    assert texts(x.solve_with_steps(variable="x").solutions) == ["0"]


# ---- What solve_with_steps says about the roots ----

VALUES = {sympy.Symbol("a"): sympy.Rational(3, 7), sympy.Symbol("y"): sympy.Rational(17, 10)}
MULTIPLICITY = re.compile(r" \(multiplicity (\d+)\)$")


def step(result, title):
    return next(s.description for s in result.steps if s.title == title)


def multiplicities(result):
    """Each solution's multiplicity as the steps give it: "(multiplicity m)" in the polynomial solver's list,
    2 for the one root of a quadratic whose discriminant is 0, otherwise 1."""
    titles = [s.title for s in result.steps]
    if "Polynomial Solutions" in titles:
        lines = [line for line in step(result, "Polynomial Solutions").split("\n") if line.startswith("x = ")]
        assert len(lines) == len(result.solutions)
        return [int(m.group(1)) if (m := MULTIPLICITY.search(line)) else 1 for line in lines]
    if result.result_type == "single" and step(result, "Discriminant Analysis").startswith("Δ = 0"):
        return [2]
    return [1] * len(result.solutions)


def numeric(value):
    return complex(sympy.N(sympy.sympify(value).subs(VALUES), 30))


@pytest.mark.parametrize("text, result_type", [
    # Repeated roots: listed once, counted as often as they repeat.
    ("(2*x - 8)^2*(x - 5)", "multiple"),
    ("(x - 2)^3", "multiple"),
    ("x^3*(x - 1)", "multiple"),
    ("(x^2 + 1)^2", "multiple"),
    ("(x + 3)^2*(2*x - 1)*(x^2 + x + 1)^2", "multiple"),
    ("(x - 1)*(x^2 + 1)^2*(x^2 - 2)", "multiple"),
    ("(x^2 - 2)^2", "multiple"),
    ("x^2 - 6*x + 9", "single"),
    # Cubics and quartics.
    ("x^3 - 8", "multiple"),
    ("x^3 - 2", "multiple"),
    ("x^3 - 3*x + 1", "multiple"),
    ("2*x^3 - x^2 + 2*x - 1", "multiple"),
    ("x^4 - 16", "multiple"),
    ("x^4 - 10*x^2 + 1", "multiple"),
    ("x^4 + x + 1", "partial"),
    ("(x - 1)*(x^4 + x + 1)", "partial"),
    # Other symbols in the coefficients.
    ("x^2 + y", "multiple"),
    ("(x - a)^2", "multiple"),
    ("x^3 + a*x - a - 1", "partial"),
    ("x^3 - 2*a*x^2 + a^2*x", "partial"),
    ("x^3 - a^3", "partial"),
])
def test_roots_and_result_type_match_sympy(text, result_type):
    """Every root found is one of SymPy's with SymPy's multiplicity (parameters compared at fixed values), and
    the result is complete exactly when the roots found, with their multiplicities, are all of SymPy's."""
    result = parse(text).solve_with_steps("x")
    theirs = {numeric(root): m for root, m in sympy.roots(sympy.sympify(text.replace("^", "**")), X).items()}
    found = {}
    for root, m in zip(result.solutions, multiplicities(result)):
        value = numeric(sympy_form(root))
        match = next((z for z in theirs if abs(z - value) < 1e-12 * (1 + abs(z))), None)
        assert match is not None, (text, str(root))
        found[match] = found.get(match, 0) + m
    assert all(found[z] == theirs[z] for z in found), (text, found, theirs)
    assert result.result_type == result_type
    assert (result_type in ("single", "multiple")) == (found == theirs), (text, found, theirs)


@pytest.mark.parametrize("text, factored, roots_line", [
    # The quadratic rest and its roots.
    ("x^3 - 8", "(x - 2)(4 + x^2 + 2 \\cdot x)",
     "Roots of 4 + x^2 + 2 \\cdot x: x = -1 + \\sqrt{3}i, x = -1 + \\left(-1 \\cdot \\sqrt{3}\\right) i"),
    # Every rational root with its multiplicity, and the leading coefficient.
    ("(2*x - 8)^2*(x - 5)", "4(x - 4)^2(x - 5)", None),
    ("-x^3 + x^2 + 4*x - 4", "-(x + 2)(x - 1)(x - 2)", None),
    ("2*x^3 - x^2 + 2*x - 1", "2(x - 1/2)(1 + x^2)", "Roots of 1 + x^2: x = 0 + 1i, x = 0 + -1i"),
    # A rest with integer coefficients (its roots by Cardano's formula), repeated factors with their powers.
    ("(x - 1)*(3*x^3 + x + 1)", "(x - 1)(1 + x + 3 \\cdot x^3)", "Roots of 1 + x + 3 \\cdot x^3: x = -1 \\cdot "),
    ("(x - 1)*(x^2 + 1)^2*(x^2 - 2)", "(x - 1)(-2 + x^2)(1 + x^2)^2",
     "Roots of (-2 + x^2)(1 + x^2)^2: x = \\sqrt{2}, x = -1 \\cdot \\sqrt{2}, x = 0 + 1i, x = 0 + -1i"),
    # Rests whose roots are not found say so.
    ("(x - 1)*(x^4 + x + 1)", "(x - 1)(1 + x + x^4)", "Roots of 1 + x + x^4: not found by these methods"),
    ("x^3 + a*x - a - 1", "(x - 1)(1 + a + x + x^2)", "Roots of 1 + a + x + x^2: not found by these methods"),
    ("x^3 - 1.5*x^2 - 1.5*x + 2", "(x - 1)(-2 + x^2 + -0.5 \\cdot x)",
     "Roots of -2 + x^2 + -0.5 \\cdot x: not found by these methods"),
    ("x^3 - 4.0*x^2 + 5*x - 2", "(x - 1)^2(x - 2)", None),
])
def test_complete_factorization_shows_every_factor(text, factored, roots_line):
    """The factors after " = ", then the line with the roots of the factors that are not linear (its start
    where the roots are long), nothing more."""
    lines = step(parse(text).solve_with_steps("x"), "Complete Factorization").split("\n")
    assert lines[0] == "Complete factorization:" and lines[-1] == "Each factor gives a root"
    assert lines[1].endswith(" = " + factored)
    assert len(lines) == (3 if roots_line is None else 4)
    if roots_line is not None:
        assert lines[2].startswith(roots_line) and (lines[2] == roots_line or roots_line.endswith(" "))


@pytest.mark.parametrize("text, total, real", [
    ("x^3 - 8", "1 real and 2 complex", 1),
    ("(2*x - 8)^2*(x - 5)", "3", 3),
    ("x^4 + 16", "0 real and 4 complex", 0),
    ("(x - 1)*(x^2 + 1)^2*(x^2 - 2)", "3 real and 4 complex", 3),
    ("x^3*(x - 1)", "4", 4),
    ("(x - 1)*(x^4 + x + 1)", "1", 1),
])
def test_root_counts_agree_with_the_list(text, total, real):
    """Both counts count each root as often as it repeats, the real ones apart from the complex ones."""
    result = parse(text).solve_with_steps("x")
    listed = sum(multiplicities(result))
    complex_roots = sum(m for s, m in zip(result.solutions, multiplicities(result)) if not s.is_real())
    assert listed - complex_roots == real
    assert step(result, "Polynomial Solutions").endswith(f"\nTotal: {total} roots found")
    assert step(result, "Fundamental Theorem of Algebra").endswith(f"\nWe found {real} real roots")


@pytest.mark.parametrize("text, analysis", [
    ("x^2 - 5*x + 6", "Δ > 0: Equation has two distinct real solutions"),
    ("x^2 - 2*x + 1", "Δ = 0: Equation has one repeated real solution"),
    ("x^2 + 1", "Δ < 0: Equation has two complex conjugate solutions"),
    ("x^2 - 3/4", "Δ > 0: Equation has two distinct real solutions"),
    ("x^2 - 2.0", "Δ > 0: Equation has two distinct real solutions"),
    # Without symbols the value decides; with symbols the sign is not known.
    ("pi^2*x^2 - 1", "Δ > 0: Equation has two distinct real solutions"),
    ("x^2 + pi", "Δ < 0: Equation has two complex conjugate solutions"),
    ("x^2 + y", "Sign of Δ unknown: the kind of solutions depends on the sign of Δ"),
    ("x^2 + a*x + 1", "Sign of Δ unknown: the kind of solutions depends on the sign of Δ"),
    ("x^2 + y^2", "Sign of Δ unknown: the kind of solutions depends on the sign of Δ"),
])
def test_the_discriminant_states_only_a_known_sign(text, analysis):
    assert step(parse(text).solve_with_steps("x"), "Discriminant Analysis") == analysis
