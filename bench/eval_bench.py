"""Evaluates one expression of about 1 000 nodes at 10 000 points and prints
zentrope's time beside SymPy's lambdify + NumPy and SymEngine's Lambdify.

zentrope evaluates point by point (substitution, simplification and numeric
evaluation through an EvalContext); the peers compile the expression once
into a vectorised function and call it on a NumPy array, so their rows show
both the compile step and the call.  SymPy's own point-by-point evaluation
(subs + evalf) is timed on a sample of points and scaled.

The peers are only needed here, never by the library.  Install them into a
separate environment and point it at a built module, e.g.:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install sympy symengine numpy
    PYTHONPATH=build/py build/bench-venv/bin/python bench/eval_bench.py

A library that is not installed is left out of the table.
"""

import importlib
import math
import time

POINTS = 10_000
SYMPY_SUBS_SAMPLE = 50


def load(name):
    try:
        return importlib.import_module(name)
    except ImportError:
        return None


def expression_text(terms):
    """A sum of `terms` terms mixing powers, quotients, roots and elementary
    functions of x; every term has a real value for x in [0.1, 2].  Written
    for zentrope's parser ("^", and "ln" for the natural logarithm, since
    "log" is base 10 there); `peer_text` rewrites it for SymPy and SymEngine."""
    parts = []
    for k in range(1, terms + 1):
        parts.append(
            f"{k}/{k + 3}*x^{k % 5 + 1} + sin({k}*x)*exp(-x/{k}) - cos(x + {k})/(x^2 + {k})"
            f" + sqrt(x + {k})*ln(x + {k})")
    return " + ".join(parts)


def peer_text(text):
    return text.replace("^", "**").replace("ln(", "log(")


def sample_points():
    return [0.1 + 1.9 * i / (POINTS - 1) for i in range(POINTS)]


def timed(function):
    start = time.perf_counter()
    result = function()
    return time.perf_counter() - start, result


def main():
    zentrope = importlib.import_module("zentrope")
    sympy, symengine, numpy = load("sympy"), load("symengine"), load("numpy")
    text = expression_text(28)
    points = sample_points()

    expression = zentrope.parse(text)
    make_float = zentrope.PyExpression.float
    numeric = zentrope.EvalContext.numeric

    def ours():
        return [expression.evaluate_with_context(numeric({"x": make_float(v)})) for v in points]

    ours_time, values = timed(ours)
    rows = [("zentrope evaluate_with_context", ours_time)]
    check = values[POINTS // 2]

    if sympy is not None:
        x = sympy.Symbol("x")
        sym = sympy.sympify(peer_text(text))
        nodes = sum(1 for _ in sympy.preorder_traversal(sym))
        print(f"expression: {nodes} nodes (SymPy's count), {POINTS} points")
        print(f"zentrope at x = {points[POINTS // 2]:.6f}: {check}")
        print(f"SymPy    at x = {points[POINTS // 2]:.6f}: {float(sym.subs(x, points[POINTS // 2]))}\n")
        sample = points[:SYMPY_SUBS_SAMPLE]
        subs_time, _ = timed(lambda: [sym.subs(x, v).evalf() for v in sample])
        rows.append(("sympy subs+evalf (scaled)", subs_time * POINTS / SYMPY_SUBS_SAMPLE))
        if numpy is not None:
            array = numpy.array(points)
            compile_time, function = timed(lambda: sympy.lambdify(x, sym, "numpy"))
            call_time, _ = timed(lambda: function(array))
            rows.append(("sympy lambdify (compile)", compile_time))
            rows.append(("sympy lambdify (call)", call_time))
            rows.append(("sympy lambdify (both)", compile_time + call_time))
    if symengine is not None and numpy is not None:
        x = symengine.Symbol("x")
        sym = symengine.sympify(peer_text(text))
        array = numpy.array(points)
        compile_time, function = timed(lambda: symengine.Lambdify([x], [sym]))
        call_time, _ = timed(lambda: function(array))
        rows.append(("symengine Lambdify (compile)", compile_time))
        rows.append(("symengine Lambdify (call)", call_time))
        rows.append(("symengine Lambdify (both)", compile_time + call_time))

    print("ratio = zentrope time / that row's time (below 1: zentrope is faster)\n")
    print(f"{'case':<32}{'time':>12}{'ratio':>10}")
    print("-" * 54)
    for name, seconds in rows:
        print(f"{name:<32}{seconds * 1e3:>10.2f}ms{ours_time / seconds:>9.3f}x")
    print(f"zentrope per point: {ours_time / POINTS * 1e6:.1f} us")


if __name__ == "__main__":
    main()
