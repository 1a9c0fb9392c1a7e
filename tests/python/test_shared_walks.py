"""Expressions share subtrees: a determinant by elimination is a small graph
whose tree, written out, takes gigabytes.  Walks that rebuild a tree
(derivative, substitution, evaluation, expand) handle each shared node once;
what must be written out in full (texts, the hash's structural text, an
expansion, the determinant's result) is measured first and refused, naming
its size, when memory cannot hold it."""

import math
import random
import textwrap
import time
from fractions import Fraction

import pytest
import sympy

import zentrope as z
from child_process import run_python
from test_memory import built_with_address_sanitizer
from tridiagonal_polynomials import FLOATS, INTEGERS, tridiagonal_characteristic_polynomial, tridiagonal_value

E = z.PyExpression


def chain(depth):
    """1/(1 + 1/(1 + ...x)): the derivative holds every level many times."""
    e = E.symbol("x")
    for _ in range(depth):
        e = 1 / (1 + e)
    return e


def symbols_matrix(n):
    return E.matrix([[E.symbol(f"a{i}_{j}") for j in range(n)] for i in range(n)])


def value_at(e, **values):
    return float(str(e.substitute({k: E.float(v) for k, v in values.items()}).evaluate()))


@pytest.mark.parametrize("e", [chain(60), chain(60).derivative("x"), symbols_matrix(12).determinant()],
                         ids=["chain", "derivative of a chain", "determinant"])
def test_a_derivative_in_an_absent_variable_is_zero(e):
    assert str(e.derivative("y")) == "0"


def test_the_derivative_of_a_deep_chain_matches_a_difference_quotient():
    e = chain(60)
    d = e.derivative("x")
    h = 1e-6
    quotient = (value_at(e, x=0.7 + h) - value_at(e, x=0.7 - h)) / (2 * h)
    assert value_at(d, x=0.7) == pytest.approx(quotient, rel=1e-6)
    assert value_at(d.derivative("x"), x=0.7) == pytest.approx(
        (value_at(d, x=0.7 + h) - value_at(d, x=0.7 - h)) / (2 * h), rel=1e-5)


def test_a_symbolic_determinant_substituted_evaluated_and_differentiated_is_exact():
    n = 9
    d = symbols_matrix(n).determinant()
    rng = random.Random(5)
    values = [[rng.randint(-9, 9) for _ in range(n)] for _ in range(n)]
    values[0][0] = 7  # a non-zero first pivot
    exact = sympy.Matrix(values).det()
    names = {f"a{i}_{j}": values[i][j] for i in range(n) for j in range(n)}
    substituted = d.substitute({k: E.integer(v) for k, v in names.items()}).simplify()
    assert Fraction(str(substituted)) == exact
    context = z.EvalContext(variables={k: E.float(float(v)) for k, v in names.items()})
    assert float(str(d.evaluate_with_context(context))) == pytest.approx(float(exact), rel=1e-9)
    # d det / d a_00 is the cofactor of a_00.
    cofactor = sympy.Matrix(values).minor(0, 0)
    derivative = d.derivative("a0_0").substitute({k: E.integer(v) for k, v in names.items()}).simplify()
    assert Fraction(str(derivative)) == cofactor


def test_float_values_in_a_shared_graph_give_its_value():
    e = tridiagonal_characteristic_polynomial(12)
    # Terms of up to 10^3 cancel to about 0.9, each rounded.
    reference = float(tridiagonal_value(12, Fraction(0.3), Fraction(0.7)))
    assert float(str(e.substitute(FLOATS).evaluate())) == pytest.approx(reference, rel=1e-9)
    assert float(str(e.evaluate_with_context(z.EvalContext(variables=FLOATS)))) == pytest.approx(reference, rel=1e-9)
    assert str(e.substitute(INTEGERS)) == str(tridiagonal_value(12, 3, 7))


def best_seconds(call, runs):
    best = math.inf
    for _ in range(runs):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return best


@pytest.mark.skipif(built_with_address_sanitizer(), reason="times of the unoptimised sanitized build")
def test_float_values_in_a_shared_graph_cost_what_its_graph_holds():
    small, large = tridiagonal_characteristic_polynomial(10), tridiagonal_characteristic_polynomial(20)
    context = z.EvalContext(variables=FLOATS)

    def growth(call):
        return best_seconds(lambda: call(large), 3) / best_seconds(lambda: call(small), 5)

    # From 10 to 20 rows substituting integers grows about 10×, floats about
    # 3× more (their sums hold more terms); a walk that simplified a shared
    # sum again at every use grew 16× more.
    integer_growth = growth(lambda e: e.substitute(INTEGERS))
    assert growth(lambda e: e.substitute(FLOATS)) < 8 * integer_growth
    assert growth(lambda e: e.evaluate_with_context(context)) < 8 * integer_growth


def test_expand_of_a_shared_graph_keeps_its_value():
    d = symbols_matrix(4).determinant()
    point = {f"a{i}_{j}": E.integer((3 * i + 5 * j) % 7 + 1 + (i == j) * 9) for i in range(4) for j in range(4)}
    assert str(d.expand().substitute(point).simplify()) == str(d.substitute(point).simplify())


@pytest.mark.parametrize("source, order, expected", [
    ("x^(10^18)", 200, f"{math.perm(10**18, 200)} * x^{10**18 - 200}"),
    ("3*x^5 - 2/3*x^-2 + 7", 4, "-80 * x^(-6) + 360 * x"),
    ("x^3 + x", 5, "0"),
])
def test_nth_derivative_of_a_polynomial(source, order, expected):
    assert str(z.parse(source).nth_derivative("x", order)) == expected


# Under an address-space limit, everything that cannot be written out is
# refused at once with its size; the rest answers, and memory stays flat.
CAPPED = textwrap.dedent('''
    import resource, time
    import zentrope as z
    E = z.PyExpression

    def symbols_matrix(n):
        return E.matrix([[E.symbol(f"a{i}_{j}") for j in range(n)] for i in range(n)])

    d14 = symbols_matrix(14).determinant()
    twin = symbols_matrix(14).determinant()  # equal to d14, sharing no node with it
    entries = [[E.symbol(f"a{i}_{j}") for j in range(14)] for i in range(14)]
    entries[13][13] = E.symbol("b")
    other = E.matrix(entries).determinant()  # differs from d14 in the last pivot only
    a00, two = E.symbol("a0_0"), E.integer(2)
    # 100 products of two sums of 512 terms: 100 · 2^18 terms multiplied out.
    a = z.parse(" + ".join(f"a{i}" for i in range(512)))
    b = z.parse(" + ".join(f"b{i}" for i in range(512)))
    products = E.integer(0)
    for k in range(100):
        products = products + E.symbol(f"c{k}") * a * b
    limit = 1 << 30
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    CALLS = {
        "determinant 16": lambda: symbols_matrix(16).determinant(),
        "str": lambda: str(d14),
        "to_latex": lambda: d14.to_latex(),
        "to_wolfram": lambda: d14.to_wolfram(),
        "repr_latex": lambda: d14._repr_latex_(),
        "hash": lambda: hash(d14),
        "expand": lambda: products.expand(),
        "nth_derivative": lambda: z.parse("x^(10^18)").nth_derivative("x", 2**32 - 1),
        "derivative": lambda: d14.derivative("a0_0").derivative("y"),
        "equal": lambda: (d14 == twin, d14 != twin, d14 == other, d14 - twin),
        "hash of the difference": lambda: hash(d14 - twin) == hash(E.integer(0)),
        "degree": lambda: (z.degree(d14, "a0_0"), z.degree(d14, "y")),
        # Replaced everywhere: nothing is left to differentiate.
        "replace": lambda: d14.replace(z.PyPattern.exact(a00), z.PyPattern.exact(two)).derivative("a0_0"),
        "matches": lambda: d14.matches(z.PyPattern.wildcard("w"))["w"] == twin,
        "collect": lambda: d14.collect("y") == d14,
        "limit": lambda: type(d14.limit("a0_0", E.integer(0))).__name__,
        "limit at infinity": lambda: type(d14.limit_at_infinity("a0_0")).__name__,
        "derivative_with_steps": lambda: d14.derivative_with_steps("a0_0"),
        "explain_simplification": lambda: d14.explain_simplification(),
    }
    for name, call in CALLS.items():
        before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
        start = time.perf_counter()
        try:
            outcome = str(call())
        except MemoryError as error:
            outcome = "MemoryError: " + str(error)
        seconds = time.perf_counter() - start
        grown_mib = (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) // 1024
        print(f"{name}|{outcome[:300]}|{grown_mib}|{seconds:.2f}")
''')

EXPECTED = {
    "determinant 16": "MemoryError: determinant of a 16 × 16 matrix needs the text of its result: at least ",
    "str": "Error: Memory limit exceeded during formatting: the text needs at least ",
    "to_latex": "Error: Memory limit exceeded during formatting: the text needs at least ",
    "to_wolfram": "Error: Memory limit exceeded during formatting: the text needs at least ",
    "repr_latex": "None",
    "hash": "MemoryError: hash needs the structural text, streamed into the hash and not held: at least ",
    "expand": "MemoryError: expand needs a list of up to 26214400 terms: at least ",
    "nth_derivative": "MemoryError: nth_derivative of order 4294967295 needs coefficients of about ",
    "derivative": "0",
    "equal": "(True, False, False, PyExpression(0))",
    "hash of the difference": "True",
    "degree": "(PyExpression(1), PyExpression(0))",
    "replace": "0",
    "matches": "True",
    "collect": "True",
    "limit": "PyExpression",
    "limit at infinity": "PyExpression",
    "derivative_with_steps": "MemoryError: the plain display of an expression needs its text: at least ",
    "explain_simplification": "MemoryError: the plain display of an expression needs its text: at least ",
}


@pytest.mark.skipif(built_with_address_sanitizer(), reason="AddressSanitizer cannot run under RLIMIT_AS")
def test_what_cannot_be_written_out_is_refused_at_once_with_its_size():
    result = run_python(CAPPED)
    assert result.returncode == 0, result.stderr[-3000:]
    rows = {name: rest for name, *rest in (line.split("|") for line in result.stdout.splitlines())}
    assert rows.keys() == EXPECTED.keys()
    for name, (outcome, grown_mib, seconds) in rows.items():
        assert outcome.startswith(EXPECTED[name]), (name, outcome)
        if name == "hash":  # bounded by time, the text being streamed: on a machine of any size
            assert outcome.endswith("more than the 256 MiB of text that can be written in about a second"), outcome
        elif outcome.startswith(("MemoryError", "Error")):
            assert "this process can still allocate" in outcome, (name, outcome)
        assert int(grown_mib) < 128, (name, grown_mib)
        assert float(seconds) < 10, (name, seconds)


@pytest.mark.parametrize("levels", [60, 2000])
@pytest.mark.parametrize("write", [str, E.to_wolfram, E.to_latex], ids=["str", "to_wolfram", "to_latex"])
def test_a_text_too_large_is_refused_for_its_size_before_its_depth(write, levels):
    # 2^levels symbols long, a call of every argument: at 2000 levels deeper
    # than any text is written, and the size decides, whichever limit the
    # writer would meet first.
    e = E.symbol("x")
    for _ in range(levels):
        e = E.function("k", [e, e])
    assert write(e).startswith("Error: Memory limit exceeded during formatting: the text needs at least ")
