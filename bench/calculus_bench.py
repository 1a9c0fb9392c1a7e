"""Times zentrope's derivative and Taylor series beside SymPy and SymEngine
and prints the ratios.

- the derivative of the sum over k = 1 … 200 of sin(k·x)·e^(x^k)·ln(1 + k·x);
- the Taylor polynomial of exp(sin(x)) about 0 to order 12;
- the derivatives of a 300-deep nested square root sqrt(1 + sqrt(1 + … x))
  and of a 500-deep chain sin(sin(… x)): the chain rule multiplies one
  new factor in per level, so the work should grow with the size of the
  result, not faster.

SymPy and SymEngine are only needed here, never by the library.  Install
them into a separate environment and point it at a built module, e.g.:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install sympy symengine
    PYTHONPATH=<directory holding the built zentrope module> \\
        build/bench-venv/bin/python bench/calculus_bench.py

Each case builds its input anew before every timed call (so no library
answers from a cache built by an earlier run: SymPy's cache is cleared too)
and keeps the fastest of several runs; the result is hashed inside the timed
region, so work a library defers until the result is read is timed too.  A
library that is not installed is left out of the table.
"""

import importlib
import time

TERMS = 200
TAYLOR_ORDER = 12
SQRT_DEPTH = 300
SIN_DEPTH = 500
RUNS = 7


def load(name):
    try:
        return importlib.import_module(name)
    except ImportError:
        return None


def derivative_text(power, log):
    return " + ".join(f"sin({k}*x)*exp(x{power}{k})*{log}(1 + {k}*x)" for k in range(1, TERMS + 1))


def nested(x, depth, step):
    f = x
    for _ in range(depth):
        f = step(f)
    return f


def zentrope_cases(zentrope):
    text = derivative_text("^", "ln")
    x = zentrope.PyExpression.symbol("x")
    return {
        "derivative": (lambda: zentrope.parse(text), lambda f: f.derivative("x")),
        "taylor": (lambda: zentrope.parse("exp(sin(x))"),
                   lambda f: f.taylor_series("x", zentrope.parse("0"), TAYLOR_ORDER)),
        "nested sqrt": (lambda: nested(x, SQRT_DEPTH, lambda f: zentrope.sqrt(f + 1)), lambda f: f.derivative("x")),
        "sin chain": (lambda: nested(x, SIN_DEPTH, zentrope.sin), lambda f: f.derivative("x")),
    }


def sympy_cases(sympy):
    x = sympy.Symbol("x")
    text = derivative_text("**", "log")

    def fresh(build):
        def make():
            sympy.core.cache.clear_cache()
            return build()
        return make
    return {
        "derivative": (fresh(lambda: sympy.sympify(text)), lambda f: f.diff(x)),
        "taylor": (fresh(lambda: sympy.exp(sympy.sin(x))), lambda f: f.series(x, 0, TAYLOR_ORDER + 1)),
        "nested sqrt": (fresh(lambda: nested(x, SQRT_DEPTH, lambda f: sympy.sqrt(f + 1))), lambda f: f.diff(x)),
        "sin chain": (fresh(lambda: nested(x, SIN_DEPTH, sympy.sin)), lambda f: f.diff(x)),
    }


def symengine_cases(symengine):
    x = symengine.Symbol("x")
    text = derivative_text("**", "log")
    return {
        "derivative": (lambda: symengine.sympify(text), lambda f: f.diff(x)),
        "taylor": (lambda: symengine.exp(symengine.sin(x)),
                   lambda f: symengine.series(f, x, 0, TAYLOR_ORDER + 1)),
        "nested sqrt": (lambda: nested(x, SQRT_DEPTH, lambda f: symengine.sqrt(f + 1)), lambda f: f.diff(x)),
        "sin chain": (lambda: nested(x, SIN_DEPTH, symengine.sin), lambda f: f.diff(x)),
    }


def fastest(case):
    """The best time over RUNS calls, or None when a call fails (SymPy's
    recursive walks exceed Python's recursion limit on the deep nestings)."""
    build, run = case
    best = float("inf")
    for _ in range(RUNS):
        try:
            f = build()
            start = time.perf_counter()
            hash(run(f))
        except (RecursionError, ValueError, TypeError, MemoryError):
            return None
        best = min(best, time.perf_counter() - start)
    return best


def main():
    import zentrope

    ours = {name: fastest(case) for name, case in zentrope_cases(zentrope).items()}
    peers = {}
    for name, cases in (("sympy", sympy_cases), ("symengine", symengine_cases)):
        module = load(name)
        if module is not None:
            peers[name] = {case: fastest(c) for case, c in cases(module).items()}
    print("ratio = zentrope time / peer time (below 1: zentrope is faster)\n")
    header = f"{'case':<13}{'zentrope':>12}" + "".join(f"{name:>14}{'ratio':>8}" for name in peers)
    print(header)
    for case, seconds in ours.items():
        row = f"{case:<13}" + (f"{seconds * 1e3:>10.2f}ms" if seconds is not None else f"{'failed':>12}")
        for times in peers.values():
            peer = times[case]
            if peer is None:
                row += f"{'failed':>14}{'-':>8}"
            else:
                ratio = f"{seconds / peer:>8.2f}" if seconds is not None else f"{'-':>8}"
                row += f"{peer * 1e3:>12.2f}ms{ratio}"
        print(row)


if __name__ == "__main__":
    main()
