"""Parsing, the formatting methods, the notebook hook, init_printing and pprint."""

import contextlib
import os
import subprocess
import sys
import textwrap

import pytest

import zentrope
from zentrope import PyExpression as E

x, y = zentrope.symbols("x y")


def hooked(build, simple, wolfram):
    """A row whose expression only a private test hook builds: skipped where the module has none."""
    if not hasattr(zentrope, "_calculus"):
        without_hooks = pytest.mark.skip(reason="the module was built without test hooks")
        return pytest.param(None, simple, wolfram, marks=without_hooks)
    return build(), simple, wolfram


def nested(depth):
    expression = x
    for _ in range(depth):
        expression = E.function("f", [expression])
    return expression


class Recorder:
    """Stands in for sys.stdout and records what reaches it."""

    def __init__(self):
        self.written = []
        self.flushes = 0

    def write(self, text):
        self.written.append(text)

    def flush(self):
        self.flushes += 1


@contextlib.contextmanager
def recorded_stdout():
    recorder = Recorder()
    with contextlib.redirect_stdout(recorder):
        yield recorder


@pytest.fixture
def default_printing():
    yield
    zentrope.init_printing()


@pytest.mark.parametrize("expression, simple, latex", [
    (x, "x", "x"),
    (E.integer(-3), "-3", "-3"),
    (E.function("f", [x]), "f(x)", "f(x)"),
    (x * y, "x * y", "x \\cdot y"),
])
def test_renderings(expression, simple, latex):
    assert str(expression) == simple
    assert expression.to_simple() == simple
    assert repr(expression) == f"PyExpression({simple})"
    assert expression.to_latex() == latex
    assert expression._repr_latex_() == f"${latex}$"


# The operators whose LaTeX the parser reads back (\sin(x), \ln(x), ...).
READABLE_OPERATORS = ["sin", "cos", "tan", "sec", "csc", "cot", "sinh", "cosh", "tanh",
                      "arcsin", "arccos", "arctan", "ln", "log"]
NEGATIVE_EXPONENTS = [E.integer(-1), E.integer(-2), E.integer(-3), E.rational(-1, 2), E.rational(-2, 3),
                      E.float(-0.5), -y, E.integer(-2) * y]


@pytest.mark.parametrize("name", READABLE_OPERATORS)
@pytest.mark.parametrize("exponent", NEGATIVE_EXPONENTS, ids=str)
def test_negative_function_powers_read_back_as_written(name, exponent):
    # \sin^{-1}(x) is arcsin(x) to every reader and to the parser: a negative
    # power is written as a power of the bracketed call.
    power = E.function(name, [x]) ** exponent
    latex = power.to_latex()
    assert latex.startswith("\\left(")
    assert zentrope.parse(latex) == power


@pytest.mark.parametrize("exponent, latex", [(E.integer(2), "\\sin^{2}(x)"), (y, "\\sin^{y}(x)"),
                                             (E.rational(2, 3), "\\sin^{\\frac{2}{3}}(x)")])
def test_other_function_powers_keep_the_operator_form(exponent, latex):
    assert (E.function("sin", [x]) ** exponent).to_latex() == latex


@pytest.mark.parametrize("value, digits", [
    (1e308, "1" + "0" * 308),
    (-3.605551275463989e300, "-3605551275463989" + "0" * 285),
    (1.5e20, "150000000000000000000"),
    (2.0**60, "1152921504606847000"),
    (1e16, "10000000000000000"),
    (123.25, "123.25"),
    (1e-5, "0.00001"),
])
def test_a_float_is_written_with_its_shortest_digits(value, digits):
    # A large whole float shows the digits that read back as it, then zeros:
    # never its binary value's exact expansion, which claims digits it has not.
    f = E.float(value)
    assert str(f) == f.to_latex() == digits
    assert f.to_wolfram() == digits + ("" if "." in digits else ".0")
    assert float(digits) == value


def test_renderings_of_a_too_deep_tree_are_error_texts():
    deep = nested(1001)
    message = "Error: Recursion limit exceeded: 1001 > 1000"
    assert str(deep) == message
    assert deep.to_simple() == message
    assert repr(deep) == f"PyExpression({message})"
    assert deep.to_latex().startswith("Error: Recursion limit exceeded: ")
    assert deep._repr_latex_().startswith("${Function { name: \"f\", args: [Function")
    assert deep._repr_latex_().endswith("}$")


@pytest.mark.parametrize("expression, wolfram", [
    (x + y, "Plus[x, y]"),
    (x - y, "Subtract[x, y]"),
    (x / y, "Divide[x, y]"),
    (x ** 2, "Power[x, 2]"),
    (E.rational(1, 2), "Times[1, Power[2, -1]]"),
    (E.function("sin", [x]), "Sin[x]"),
    (E.function("f", [x, y]), "f[x, y]"),
    (E.function("ln", [x]), "Log[x]"),
    (E.function("log", [x]), "Log[10, x]"),
    (E.function("log", [x, E.integer(2)]), "Log[2, x]"),
    (E.equation(x, y), "Equal[x, y]"),
    (E.complex(E.integer(3), E.integer(4)), "Complex[3, 4]"),
    (E.pi(), "Pi"),
    (E.float(3.0), "3.0"),
    (E.function("f", []), "f[]"),
])
def test_to_wolfram(expression, wolfram):
    assert expression.to_wolfram() == wolfram


def m(rows):
    return E.matrix([[E.integer(v) for v in row] for row in rows])


P = zentrope.parse
erf = E.function("erf", [x])


# One expression of every kind of node: none prints as "unknown", "matrix" or
# "interval", and the texts the parser reads are the forms it reads.
@pytest.mark.parametrize("expression, simple, wolfram", [
    (E.integer(7), "7", "7"),
    (x, "x", "x"),
    (x + 1, "1 + x", "Plus[1, x]"),
    (2 * x, "2 * x", "Times[2, x]"),
    (x ** E.rational(1, 2), "x^(1/2)", "Power[x, Times[1, Power[2, -1]]]"),
    (erf, "erf(x)", "erf[x]"),
    (P("-infinity"), "-∞", "-Infinity"),
    (P("{1, x}"), "{1, x}", "{1, x}"),
    (E.complex(E.integer(1), E.integer(2)), "1 + 2*i", "Complex[1, 2]"),
    (E.complex(E.float(-0.5), E.float(-1.5)), "-0.5 - 1.5*i", "Complex[-0.5, -1.5]"),
    (E.complex(x, y + 1), "x + (1 + y)*i", "Complex[x, Plus[1, y]]"),
    (m([[1, 2], [3, 4]]), "[[1, 2], [3, 4]]", "{{1, 2}, {3, 4}}"),
    (E.identity_matrix(2), "[[1, 0], [0, 1]]", "{{1, 0}, {0, 1}}"),
    (E.zero_matrix(0, 0), "[]", "{}"),
    (P("x <= 1"), "x <= 1", "LessEqual[x, 1]"),
    hooked(lambda: zentrope._piecewise([(P("x > 0"), E.integer(1))], E.integer(0)), "{1 if x > 0, 0 otherwise}",
           "Piecewise[{1, 0}, {Greater[x, 0], True}]"),
    (P("[0, 1)"), "[0, 1)", "Interval[{0, 1}]"),
    (P("exp(x^2)").integrate("x"), "integrate(exp(x^2), x)", "Integrate[Exp[Power[x, 2]], x]"),
    (P("exp(x^2)").integrate_definite("x", E.integer(0), E.integer(1)), "integrate(exp(x^2), x, 0, 1)",
     "Integrate[Exp[Power[x, 2]], {x, 0, 1}]"),
    hooked(lambda: zentrope._calculus("derivative", erf, "x", 1), "derivative(erf(x), x)", "D[erf[x], x]"),
    hooked(lambda: zentrope._calculus("derivative", erf, "x", 2), "derivative(erf(x), x, 2)", "D[erf[x], {x, 2}]"),
    hooked(lambda: zentrope._calculus("limit", erf, "x", E.integer(0)), "limit(erf(x), x, 0)",
           "Limit[erf[x], x -> 0]"),
    hooked(lambda: zentrope._calculus("sum", P("k^2"), "k", E.integer(1), P("n")), "sum(k^2, k, 1, n)",
           "Sum[Power[k, 2], {k, 1, n}]"),
    hooked(lambda: zentrope._calculus("product", P("k"), "k", E.integer(1), P("n")), "product(k, k, 1, n)",
           "Product[k, {k, 1, n}]"),
    (P("A.det()"), "A.det()", "A.det[]"),
])
def test_every_kind_of_node_has_a_text(expression, simple, wolfram):
    assert str(expression) == simple
    assert repr(expression) == f"PyExpression({simple})"
    assert expression.to_wolfram() == wolfram
    assert expression.to_latex() not in ("unknown", "matrix", "interval")


def test_what_users_read_shows_the_values():
    a = m([[1, 2], [3, 4]])
    assert [str(f) for f in a.lu_decomposition()] == ["[[1, 0], [3, 1]]", "[[1, 2], [0, -2]]", "[[1, 0], [0, 1]]"]
    assert str(P("erf(x)^2").derivative("x")) == "2 * derivative(erf(x), x) * erf(x)"
    roots = [str(r) for r in zentrope.solve(P("x^2 + 2*x + 5"), "x")]
    assert len(roots) == 2 and all("unknown" not in r and "i" in r for r in roots)
    steps = P("erf(x)^2").derivative_with_steps("x").steps
    assert "2 * derivative(erf(x), x) * erf(x)" in steps[-1].description


def test_a_huge_matrix_is_refused_at_once():
    # The entries are counted before any is written: the identity of size
    # 10^6 has 10^12.  Run with a capped address space, which a walk over the
    # entries would exhaust.
    script = textwrap.dedent("""
        import os, resource, zentrope
        if "libasan" not in os.environ.get("LD_PRELOAD", ""):  # AddressSanitizer maps terabytes of shadow
            resource.setrlimit(resource.RLIMIT_AS, (1 << 31, 1 << 31))
        m = zentrope.PyExpression.identity_matrix(10**6)
        for text in (str(m), repr(m), m.to_latex(), m.to_wolfram(), m._repr_latex_()):
            print(text)
        print(m.explain_simplification().steps[0].description)
        try:
            zentrope.pprint(m)
        except RuntimeError as error:
            print(error)
    """)
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                            env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)}, check=True)
    error = "Error: Too many terms: 1000000000000 > 10000"
    assert result.stdout.splitlines() == [
        error, f"PyExpression({error})", error, error,
        "${Matrix(Identity(IdentityMatrixData { size: 1000000 }))}$",
        "Simplify: Matrix(Identity(IdentityMatrixData { size: 1000000 }))",
        "Failed to format expression: TooManyTerms { count: 1000000000000, limit: 10000 }",
    ]


def test_to_wolfram_of_a_too_deep_tree_is_an_error_text():
    # Call arguments sit two levels below the call.
    assert nested(501).to_wolfram() == "Error: Recursion limit exceeded: 1002 > 1000"
    assert nested(500).to_wolfram().startswith("f[f[")


def test_to_wolfram_from_threads_in_a_fresh_process():
    # The first to_wolfram builds the function registry; threads arriving
    # meanwhile wait for it without holding the interpreter lock.
    script = textwrap.dedent("""
        import threading, zentrope
        x = zentrope.symbol("x")
        calls = [zentrope.PyExpression.function(name, [x]) for name in ("sin", "zeta", "ln", "arccot", "f")]
        start = threading.Barrier(8)
        results = []
        def work():
            start.wait()
            results.append([c.to_wolfram() for c in calls])
        threads = [threading.Thread(target=work) for _ in range(8)]
        for t in threads: t.start()
        for t in threads: t.join()
        print(len(results), all(r == results[0] for r in results), results[0])
    """)
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                            env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)}, check=True)
    assert result.stdout.strip() == "8 True ['Sin[x]', 'Zeta[x]', 'Log[x]', 'ArcCot[x]', 'f[x]']"


def test_init_printing_controls_repr_latex(default_printing):
    assert x._repr_latex_() == "$x$"
    assert zentrope.init_printing(use_latex=False) is None
    assert x._repr_latex_() is None
    zentrope.init_printing()
    assert x._repr_latex_() == "$x$"


@pytest.mark.parametrize("arguments", [{"latex_mode": "png"}, {"latex_mode": "svg"}, {"unicode": False},
                                       {"use_latex": True, "latex_mode": "mathjax", "unicode": True}])
def test_recorded_printing_settings_change_no_output(arguments, default_printing):
    zentrope.init_printing(**arguments)
    assert x._repr_latex_() == "$x$"
    with recorded_stdout() as stdout:
        zentrope.pprint(x * y)
    assert stdout.written == ["x × y\n"]


def test_unknown_latex_mode_leaves_settings_unchanged(default_printing):
    zentrope.init_printing(use_latex=False)
    with pytest.raises(ValueError) as raised:
        zentrope.init_printing(use_latex=True, latex_mode="PNG")
    assert str(raised.value) == "latex_mode must be 'mathjax', 'png', or 'svg'"
    assert x._repr_latex_() is None


@pytest.mark.parametrize("arguments, text", [({}, "x × y\n"), ({"use_unicode": True}, "x × y\n"),
                                             ({"use_unicode": False}, "x * y\n")])
def test_pprint_writes_through_sys_stdout(arguments, text, capfd):
    with recorded_stdout() as stdout:
        assert zentrope.pprint(x * y, **arguments) is None
    assert stdout.written == [text]
    assert stdout.flushes == 1
    assert capfd.readouterr().out == ""


def test_pprint_errors():
    with recorded_stdout() as stdout, pytest.raises(RuntimeError) as raised:
        zentrope.pprint(nested(1001))
    assert str(raised.value) == "Failed to format expression: RecursionLimitExceeded { depth: 1001, limit: 1000 }"
    assert stdout.written == []
    with pytest.raises(TypeError) as raised:
        zentrope.pprint(5)
    assert "argument 'expr'" in str(raised.value)
    with contextlib.redirect_stdout(None), pytest.raises(AttributeError):
        zentrope.pprint(x)
