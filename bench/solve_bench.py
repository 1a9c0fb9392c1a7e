"""Solves 1 000 random quadratics and 1 000 random cubics with integer roots
and prints zentrope's `solve` time beside SymPy's `solve`, as a ratio.

Each polynomial is lead·(x - r1)(x - r2)… expanded, with roots drawn from
-30 … 30 and a leading coefficient from ±1, ±2, ±3 (fixed seed).  Both
libraries get their equations built beforehand, so only solving is timed;
the roots each one finds are compared with the roots the polynomial was made
from.

SymPy is only needed here, never by the library.  Install it into a separate
environment and point it at a built module, e.g.:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install sympy
    PYTHONPATH=build/py build/bench-venv/bin/python bench/solve_bench.py
"""

import random
import time

import sympy

import zentrope

COUNT = 1000


def polynomials(degree, rng):
    """(expanded integer coefficients, highest first; the distinct roots)."""
    out = []
    for _ in range(COUNT):
        roots = [rng.randint(-30, 30) for _ in range(degree)]
        coefficients = [rng.choice([1, 2, 3, -1, -2, -3])]
        for r in roots:  # multiply by (x - r)
            coefficients = [a - r * b for a, b in zip(coefficients + [0], [0] + coefficients)]
        out.append((coefficients, sorted(set(roots))))
    return out


def text(coefficients):
    degree = len(coefficients) - 1
    return " + ".join(f"({c})*x^{degree - i}" for i, c in enumerate(coefficients))


def timed(solve_all):
    start = time.perf_counter()
    found = solve_all()
    return time.perf_counter() - start, found


def roots_of(expressions):
    return sorted(set(int(str(e)) for e in expressions))


def main():
    rng = random.Random(20240601)
    X = sympy.Symbol("x")
    print("ratio = zentrope time / SymPy time (below 1: zentrope is faster); roots right: zentrope / SymPy\n")
    print(f"{'equations':<22}{'zentrope (ms)':>14}{'SymPy (ms)':>12}{'ratio':>9}{'roots right':>14}")
    for degree, name in [(2, "quadratics"), (3, "cubics")]:
        cases = polynomials(degree, rng)
        ours_in = [zentrope.parse(text(c)) for c, _ in cases]
        theirs_in = [sympy.Poly(c, X).as_expr() for c, _ in cases]
        ours_time, ours = timed(lambda: [zentrope.solve(e, "x") for e in ours_in])
        theirs_time, theirs = timed(lambda: [sympy.solve(e, X) for e in theirs_in])
        right = sum(roots_of(found) == roots for found, (_, roots) in zip(ours, cases))
        sympy_right = sum(sorted(set(found)) == roots for found, (_, roots) in zip(theirs, cases))
        print(f"{f'{COUNT} {name}':<22}{ours_time * 1e3:>14.1f}{theirs_time * 1e3:>12.1f}"
              f"{ours_time / theirs_time:>9.4f}{f'{right} / {sympy_right}':>14}")


if __name__ == "__main__":
    main()
