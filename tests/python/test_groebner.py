"""PyGroebnerBasis: construction, the compute / reduce state machine, borrow
conflicts, failures, interrupts, and the bases of random small systems
checked against their defining properties and against SymPy."""

import inspect
import os
import random
import re
import signal
import subprocess
import sys

import pytest
import sympy

import zentrope
from zentrope import PyGroebnerBasis, parse


def basis(generators, variables, ordering="lex"):
    return PyGroebnerBasis([parse(g) for g in generators], variables, ordering)


def texts(b):
    return [str(e) for e in b.get_basis()]


def cyclic(n):
    v = [f"x{i}" for i in range(n)]
    polys = [" + ".join("*".join(v[(i + j) % n] for j in range(d)) for i in range(n)) for d in range(1, n)]
    return polys + ["*".join(v) + " - 1"], v


# ---- Construction ----

def test_constructor_signature_and_argument_names():
    assert str(inspect.signature(PyGroebnerBasis)) == "(polynomials, variables, ordering)"
    b = PyGroebnerBasis(ordering="grlex", variables=["x"], polynomials=(parse("x^2"),))
    assert texts(b) == ["x^2"]


@pytest.mark.parametrize("args, message", [
    (("x", ["x"], "lex"), "argument 'polynomials': 'str' object cannot be converted to 'Sequence'"),
    ((5, ["x"], "lex"), "argument 'polynomials': 'int' object cannot be converted to 'Sequence'"),
    (([1], ["x"], "lex"), "argument 'polynomials': 'int' object cannot be converted to 'PyExpression'"),
    (([], "x", "lex"), "argument 'variables': 'str' object cannot be converted to 'Sequence'"),
    (([], [parse("x")], "lex"), "argument 'variables': 'PyExpression' object cannot be converted to 'PyString'"),
    (([], ["x"], None), "argument 'ordering': 'NoneType' object cannot be converted to 'PyString'"),
])
def test_argument_errors(args, message):
    with pytest.raises(TypeError) as error:
        PyGroebnerBasis(*args)
    assert str(error.value) == message


@pytest.mark.parametrize("ordering", ["LEX", " lex", "grevlex ", "Grlex", "degrevlex", "", "lex\0"])
def test_unknown_ordering(ordering):
    with pytest.raises(ValueError) as error:
        PyGroebnerBasis([], ["x"], ordering)
    assert str(error.value) == f"Unknown monomial ordering: {ordering}. Use 'lex', 'grlex', or 'grevlex'"


@pytest.mark.parametrize("ordering, expected", [
    # x^2 - y and x*y - 1: lex eliminates x, the degree orders keep both.
    ("lex", ["x - y^2", "y^3 + -1"]),
    ("grlex", ["x^2 - y", "x * y + -1", "x - y^2"]),
    ("grevlex", ["x^2 - y", "x * y + -1", "x - y^2"]),
])
def test_orderings(ordering, expected):
    b = basis(["x^2 - y", "x*y - 1"], ["x", "y"], ordering)
    b.compute()
    assert texts(b) == expected
    for poly in ["x^3 - 1", "y^3 - 1", "x - y^2"]:
        assert b.contains(parse(poly))


# ---- The state machine ----

def test_created_computed_reduced():
    b = basis(["x^2 + y^2 - 1", "x - y"], ["x", "y"])
    assert texts(b) == ["-1 + x^2 + y^2", "x - y"]
    assert b.is_reduced() is False
    assert b.contains(parse("x^2 - 1/2")) is False  # the generators alone do not reduce it

    assert b.compute() is None
    assert texts(b) == ["x - y", "2 * y^2 + -1"]  # unsimplified nodes, not made monic
    assert b.get_basis()[1].simplify() == parse("2*y^2 - 1")
    assert b.is_reduced() is False
    assert b.contains(parse("x^2 - 1/2")) is True
    assert b.contains(parse("x^2 - 1")) is False

    assert b.reduce() is None
    assert b.is_reduced() is True
    assert texts(b) == ["x - y", "2 * y^2 + -1"]
    assert b.reduce() is None
    assert texts(b) == ["x - y", "2 * y^2 + -1"]

    b.compute()  # the basis as generators
    assert b.is_reduced() is False
    assert texts(b) == ["x - y", "2 * y^2 + -1"]


def test_results_are_copies():
    b = basis(["x"], ["x"])
    first = b.get_basis()
    first.append(parse("y"))
    assert texts(b) == ["x"]
    assert b.get_basis()[0] is not b.get_basis()[0]


@pytest.mark.parametrize("generators, variables, expected", [
    ([], ["x"], ["0"]),
    (["0", "x"], ["x"], ["x"]),
    (["x", "x"], ["x"], ["x"]),
    (["x*y + 1"], ["y", "x"], ["y * x + 1"]),
    (["x*y + 1"], ["x", "x", "y", "unused"], ["x * y + 1"]),  # names are taken as given
])
def test_small_bases(generators, variables, expected):
    b = basis(generators, variables)
    b.compute()
    assert texts(b) == expected


def test_reduce_before_compute_inter_reduces_the_generators():
    b = basis(["x", "x*y"], ["x", "y"])
    b.reduce()
    assert texts(b) == ["x"] and b.is_reduced()
    b = basis(["x^2 + 1", "x"], ["x"])  # the whole ring
    b.reduce()
    assert texts(b) == ["1"]


# ---- Failures ----

@pytest.mark.parametrize("generator, cause", [
    ("sin(x)", "sin(x) is not a polynomial term"),
    ("2.5*x", "its number 2.5 is not exact"),
    ("(x + 1)^2", f"{parse('(x + 1)^2')} is a power of a sum"),
    ("(x + 1)*y", f"its factor {parse('x + 1')} is a sum"),
    ("x^(-1)", f"{parse('x^(-1)')} is not a variable to a positive integer power"),
    ("z*x", "z is not one of the variables"),
    ("x^y", "x^y is not a variable to a positive integer power"),
])
@pytest.mark.parametrize("operation", ["compute", "reduce"])
def test_generators_that_are_not_polynomials_are_refused(generator, cause, operation):
    b = basis(["x^2 - y", generator], ["x", "y"])
    before = texts(b)
    with pytest.raises(ValueError) as error:
        getattr(b, operation)()
    assert str(error.value).startswith(
        f"Generator {parse(generator)} is not a polynomial over Q in the variables [x, y]: {cause} (each term")
    assert texts(b) == before and not b.is_reduced()


def test_a_refused_generator_is_named_briefly():
    x = zentrope.symbol("x")
    deep = parse("sin(x)")
    for _ in range(1001):  # deeper than the formatters go
        deep = (deep + 1) * x
    long = parse(" + ".join(f"{k}*x^{k}" for k in range(1, 2000)) + " + sin(x)")
    for generator in (deep, long):
        with pytest.raises(ValueError) as error:
            PyGroebnerBasis([generator], ["x"], "lex").compute()
        message = str(error.value)
        name, rest = message.removeprefix("Generator ").split(" is not a polynomial over Q in the variables [x]: ")
        assert len(name) == 200 and name.endswith("…") and "Error" not in name, message
        assert rest.startswith(("its factor ", "sin(x) is not a polynomial term")), message
        assert len(message) < 1000


def mora(n):
    """Mora's example: the basis gains one element per unit of n."""
    return basis([f"x^{n + 1} - y*z^{n - 1}*w", f"x*y^{n - 1} - z^{n}", f"x^{n}*z - y^{n}*w"],
                 ["x", "y", "z", "w"], "grevlex")


def test_pair_budget():
    b = mora(150)
    before = texts(b)
    with pytest.raises(RuntimeError) as error:
        b.compute()
    assert str(error.value) == "Gröbner basis computation failed: MaxIterationsReached { max_iterations: 10000 }"
    assert texts(b) == before and not b.is_reduced()
    within = mora(30)
    within.compute()
    assert len(within.get_basis()) == 33


# The interpreter lock stays held while computing, so no Python thread can
# run meanwhile: the signals come from the kernel (a timer) or from another
# process, as Ctrl-C does.

def test_ctrl_c_stops_a_long_computation():
    polys, variables = cyclic(5)  # minutes to compute
    b = basis(polys, variables, "grevlex")
    before = texts(b)
    # A run started in the background of a shell inherits SIGINT ignored.
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    killer = subprocess.Popen([sys.executable, "-c",
                               f"import os, signal, time; time.sleep(0.5); os.kill({os.getpid()}, signal.SIGINT)"])
    try:
        with pytest.raises(KeyboardInterrupt):
            b.compute()
    finally:
        killer.wait()
        signal.signal(signal.SIGINT, previous)
    assert texts(b) == before
    b.reduce()  # the borrow was released
    assert b.is_reduced()


def test_borrow_conflicts_while_computing():
    """A signal handler runs inside compute, which holds the object exclusively."""
    polys, variables = cyclic(5)
    b = basis(polys, variables, "grevlex")
    seen = {}

    class Done(Exception):
        pass

    def handler(signum, frame):
        for name, call in [("get_basis", b.get_basis), ("is_reduced", b.is_reduced),
                           ("contains", lambda: b.contains(parse("x0"))),
                           ("compute", b.compute), ("reduce", b.reduce)]:
            try:
                call()
            except RuntimeError as error:
                seen[name] = str(error)
        other = basis(["x - 1"], ["x"])  # other objects are free
        other.compute()
        seen["other"] = texts(other)
        raise Done

    previous = signal.signal(signal.SIGALRM, handler)
    signal.setitimer(signal.ITIMER_REAL, 0.2)
    try:
        with pytest.raises(Done):
            b.compute()
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    assert seen == {"get_basis": "Already mutably borrowed", "is_reduced": "Already mutably borrowed",
                    "contains": "Already mutably borrowed", "compute": "Already borrowed",
                    "reduce": "Already borrowed", "other": ["x + -1"]}
    assert texts(b) == [str(parse(p)) for p in polys]


# ---- Exponents of every size ----

# Under lex, raising z to a fixed power k maps the run onto itself: the same
# pairs, the same divisors, the same coefficients.  So the basis for z^k is
# the basis for z with z^k put in.  The run packs exponents into 8-bit
# fields first and starts again with wider ones when they outgrow them; for
# each k here the generators fit one width and the run outgrows it.
@pytest.mark.parametrize("k, exponent_bits", [(1, 8), (20, 16), (8000, 32), (2 ** 28, 64)])
def test_large_exponents_give_the_same_run(k, exponent_bits):
    system = ["x^2 + (2/3)*y^2*z - 1", "x*y - 5*z^2 + 7/2", "y^3 - x*z + 12345678901234567890"]
    raised = [re.sub(r"z(\^(\d+))?", lambda m: f"z^{int(m.group(2) or 1) * k}", g) for g in system]
    b = basis(raised, ["x", "y", "z"])
    b.compute()
    plain = basis(system, ["x", "y", "z"])
    plain.compute()
    z = sympy.Symbol("z")
    expected = [sympy.expand(to_sympy(e).subs(z, z ** k)) for e in plain.get_basis()]
    assert [sympy.expand(to_sympy(e)) for e in b.get_basis()] == expected
    if not hasattr(zentrope, "_groebner_statistics"):
        pytest.skip("the module was built without test hooks: the exponent width is not checked")
    counts = zentrope._groebner_statistics([parse(g) for g in raised], ["x", "y", "z"], "lex", 0)
    assert counts["exponent_bits"] == exponent_bits


# ---- Random small systems against their defining properties and SymPy ----

def random_system(rng):
    names = ["x", "y", "z"][:rng.choice([2, 3])]
    monomials = [(a, b, c) for a in range(3) for b in range(3) for c in range(3)
                 if a + b + c <= 2 and (len(names) == 3 or c == 0)]
    polys = []
    for _ in range(rng.choice([2, 3])):
        terms = rng.sample(monomials, rng.choice([2, 3]))
        polys.append(" + ".join(f"({rng.choice([-3, -2, -1, 1, 2, 3])})*" +
                                "*".join(f"{n}^{e}" for n, e in zip(names, m)) for m in terms))
    return polys, names


def to_sympy(expression):
    return sympy.sympify(str(expression).replace("^", "**"))


def from_sympy(expression):
    return parse(str(sympy.expand(expression)).replace("**", "^"))


def s_polynomial(f, g, gens, order):
    pf, pg = sympy.Poly(f, *gens), sympy.Poly(g, *gens)
    mf, mg = pf.LM(order=order), pg.LM(order=order)
    lcm = sympy.Mul(*[v ** max(a, b) for v, a, b in zip(gens, mf.exponents, mg.exponents)])
    lf, lg = pf.LT(order=order), pg.LT(order=order)
    return sympy.expand(lcm / (lf[0].as_expr() * lf[1]) * f - lcm / (lg[0].as_expr() * lg[1]) * g)


def monic_set(polys, gens, order):
    return {sympy.Poly(p, *gens, domain="QQ").monic().as_expr() for p in polys if p != 0}


@pytest.mark.parametrize("seed", range(12))
@pytest.mark.parametrize("ordering", ["lex", "grlex", "grevlex"])
def test_random_systems(seed, ordering):
    polys, names = random_system(random.Random(seed))
    gens = sympy.symbols(names)
    b = basis(polys, names, ordering)
    b.compute()
    result = [to_sympy(e) for e in b.get_basis()]
    for generator in polys:
        assert b.contains(parse(generator)), generator
    for i in range(len(result)):
        for j in range(i + 1, len(result)):
            assert b.contains(from_sympy(s_polynomial(result[i], result[j], gens, ordering)))

    b.reduce()
    reduced = [to_sympy(e) for e in b.get_basis()]
    expected = sympy.groebner([to_sympy(parse(p)) for p in polys], *gens, order=ordering, domain="QQ")
    assert monic_set(reduced, gens, ordering) == monic_set(expected.exprs, gens, ordering)
    # Each element keeps the leading coefficient it had.
    assert len(reduced) == len(expected.exprs)
