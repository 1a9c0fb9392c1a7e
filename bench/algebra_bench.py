"""Expansion and the multivariate gcd beside SymPy and SymEngine, as ratios.

With f = expand((x + y + z + 1)^10) (286 terms): expanding f·(f + 1)
(1771 terms) and the gcd of the expanded products f·(f + 1) and f·(f + 2)
(the answer is f).  SymPy and SymEngine are only needed here, never by the
library; install them into a separate environment and point it at a built
module, e.g.:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install sympy symengine
    PYTHONPATH=build/python build/bench-venv/bin/python bench/algebra_bench.py

SymPy's cache is cleared before every timed call, so repeated runs do not
time cache look-ups.  SymEngine's Python wrapper has no gcd of polynomial
expressions; its gcd row stays empty.  A library that is not installed is
left out of the table.  Every row hashes its result inside the timed region,
for every library, so work a library defers until the result is read is
timed too.
"""

import importlib
import time

POWER = "(x + y + z + 1)^10"


def load(name):
    try:
        return importlib.import_module(name)
    except ImportError:
        return None


def zentrope_cases(zentrope):
    P = zentrope.PyExpression
    f = zentrope.parse(POWER).expand()
    g1, g2 = (f * (f + 1)).expand(), (f * (f + 2)).expand()
    return {
        "expand (x+y+z+1)^10": lambda: hash(zentrope.parse(POWER).expand()),
        "expand f*(f+1)": lambda: hash((f * (f + 1)).expand()),
        "gcd f(f+1), f(f+2)": lambda: hash(P.multivariate_gcd(g1, g2, ["x", "y", "z"])),
    }


def sympy_cases(sympy):
    from sympy.core.cache import clear_cache

    x, y, z = sympy.symbols("x y z")
    f = sympy.expand((x + y + z + 1) ** 10)
    g1, g2 = sympy.expand(f * (f + 1)), sympy.expand(f * (f + 2))

    def uncached(run):
        def timed():
            clear_cache()
            return run()
        return timed

    return {
        "expand (x+y+z+1)^10": uncached(lambda: hash(sympy.expand((x + y + z + 1) ** 10))),
        "expand f*(f+1)": uncached(lambda: hash(sympy.expand(f * (f + 1)))),
        "gcd f(f+1), f(f+2)": uncached(lambda: hash(sympy.gcd(g1, g2))),
    }


def symengine_cases(symengine):
    x, y, z = symengine.symbols("x y z")
    f = symengine.expand((x + y + z + 1) ** 10)
    return {
        "expand (x+y+z+1)^10": lambda: hash(symengine.expand((x + y + z + 1) ** 10)),
        "expand f*(f+1)": lambda: hash(symengine.expand(f * (f + 1))),
    }


def best_seconds(function, repeat=3):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    zentrope = importlib.import_module("zentrope")
    libraries = {"zentrope": zentrope_cases(zentrope)}
    for name, cases in (("sympy", sympy_cases), ("symengine", symengine_cases)):
        module = load(name)
        if module is not None:
            libraries[name] = cases(module)
    others = [name for name in libraries if name != "zentrope"]

    print("ratio = zentrope time / that library's time (below 1: zentrope is faster)\n")
    header = f"{'case':<22}{'zentrope':>12}" + "".join(f"{n:>12}{'ratio':>8}" for n in others)
    print(header)
    print("-" * len(header))
    for case in libraries["zentrope"]:
        ours = best_seconds(libraries["zentrope"][case])
        row = f"{case:<22}{ours * 1e3:>10.1f}ms"
        for name in others:
            if case not in libraries[name]:
                row += f"{'-':>12}{'-':>8}"
                continue
            theirs = best_seconds(libraries[name][case])
            row += f"{theirs * 1e3:>10.1f}ms{ours / theirs:>7.2f}x"
        print(row)


if __name__ == "__main__":
    main()
