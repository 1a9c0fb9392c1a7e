"""Times zentrope's Taylor polynomials beside SymEngine's and SymPy's series
and prints the ratios (zentrope time / peer time):

- exp(sin(x)) about 0 to orders 10 and 30;
- tan(x) and 1/(1 - x - x^2) about 0 to order 30.

SymPy and SymEngine are only needed here, never by the library.  Run it
from an environment that has them, pointed at a built module, e.g.:

    PYTHONPATH=$PWD/.venv/lib/python3.12/site-packages \\
        /work/bench-venv/bin/python bench/taylor_bench.py

zentrope and SymEngine get the same work: each call gets an input built
anew outside the timer, and a run is the mean of CALLS timed calls (each
returns a complete expression, read only after the timing); the best of RUNS runs counts.  SymPy, shown for
reference, takes from a tenth of a second to many minutes per call
(exp(sin(x)) to order 30): its runs are of one call each, its cache
cleared with every input, in a child process that is given SYMPY_LIMIT
seconds in all (a case past it is printed as such).  After the timing, the
coefficients of x^0 … x^order of every library's last result are compared
exactly with SymEngine's; a difference is printed and fails the run.
"""

import importlib
import multiprocessing
import sys
import time

CASES = [  # (name, text in zentrope's notation, order)
    ("exp(sin(x)) 10", "exp(sin(x))", 10),
    ("exp(sin(x)) 30", "exp(sin(x))", 30),
    ("tan(x) 30", "tan(x)", 30),
    ("1/(1-x-x^2) 30", "1/(1 - x - x^2)", 30),
]
RUNS = 3
CALLS = {"zentrope": 200, "symengine": 200, "sympy": 1}
SYMPY_LIMIT = 120


def load(name):
    try:
        return importlib.import_module(name)
    except ImportError:
        return None


def zentrope_case(zentrope, text, order):
    zero = zentrope.parse("0")
    return lambda: zentrope.parse(text), lambda f: f.taylor_series("x", zero, order)


def sympy_case(sympy, text, order):
    x = sympy.Symbol("x")

    def build():
        sympy.core.cache.clear_cache()
        return sympy.sympify(text.replace("^", "**"))
    return build, lambda f: f.series(x, 0, order + 1).removeO()


def symengine_case(symengine, text, order):
    x = symengine.Symbol("x")
    return lambda: symengine.sympify(text.replace("^", "**")), lambda f: symengine.series(f, x, 0, order + 1)


def best_time(case, calls):
    """The best of RUNS runs of `calls` calls, in seconds per call, and the
    last result."""
    build, run = case
    best, result = float("inf"), None
    for _ in range(RUNS):
        total = 0.0
        for _ in range(calls):
            f = build()
            start = time.perf_counter()
            result = run(f)
            total += time.perf_counter() - start
        best = min(best, total / calls)
    return best, result


def sympy_in_child(text, order, connection):
    import sympy
    best, result = best_time(sympy_case(sympy, text, order), CALLS["sympy"])
    connection.send((best, str(result)))


def sympy_time(text, order):
    """SymPy's best time and result text, or (None, None) past SYMPY_LIMIT."""
    receiver, sender = multiprocessing.Pipe(duplex=False)
    child = multiprocessing.Process(target=sympy_in_child, args=(text, order, sender))
    child.start()
    answered = receiver.poll(SYMPY_LIMIT)
    outcome = receiver.recv() if answered else (None, None)
    child.kill()
    child.join()
    return outcome


def coefficients(sympy, result, order):
    """The exact coefficients of x^0 … x^order, read through SymPy."""
    x = sympy.Symbol("x")
    text = str(result).replace("π", "pi").replace("^", "**")
    polynomial = sympy.Poly(sympy.expand(sympy.sympify(text)), x)
    return [polynomial.coeff_monomial(x ** k) for k in range(order + 1)]


def main():
    import zentrope
    sympy = load("sympy")
    symengine = load("symengine")
    if sympy is None or symengine is None:
        sys.exit("taylor_bench needs SymPy and SymEngine in the running environment")
    libraries = {"zentrope": (zentrope, zentrope_case), "symengine": (symengine, symengine_case)}
    print(f"best of {RUNS} runs of {CALLS['zentrope']} calls (SymPy: of {CALLS['sympy']}); "
          "ratio = zentrope time / peer time (below 1: zentrope is faster)\n")
    print(f"{'case':<17}{'zentrope':>12}{'symengine':>12}{'ratio':>8}{'sympy':>12}{'ratio':>8}")
    failures = 0
    for name, text, order in CASES:
        times, results = {}, {}
        for library, (module, make_case) in libraries.items():
            times[library], results[library] = best_time(make_case(module, text, order), CALLS[library])
        times["sympy"], results["sympy"] = sympy_time(text, order)
        ours = times["zentrope"]
        row = f"{name:<17}{ours * 1e6:>10.1f}us{times['symengine'] * 1e6:>10.1f}us{ours / times['symengine']:>8.2f}"
        if times["sympy"] is None:
            row += f"{'> ' + str(SYMPY_LIMIT) + ' s':>12}{'':>8}"
        else:
            row += f"{times['sympy'] * 1e6:>10.0f}us{ours / times['sympy']:>8.4f}"
        print(row, flush=True)
        reference = coefficients(sympy, results["symengine"], order)
        for library in ("zentrope", "sympy"):
            if results[library] is not None and coefficients(sympy, results[library], order) != reference:
                failures += 1
                print(f"  {library}'s coefficients differ from SymEngine's")
    print("\ncoefficients: " + ("all agree with SymEngine's" if not failures else f"{failures} differ"))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
