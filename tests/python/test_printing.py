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
])
def test_to_wolfram(expression, wolfram):
    assert expression.to_wolfram() == wolfram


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
