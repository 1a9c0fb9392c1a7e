"""Solves random polynomial equations of degree 1 to 6 and prints zentrope's
`solve` time beside SymPy's `solve`, as a ratio.

Two families of inputs (fixed seed):
- integer roots: lead·(x - r1)(x - r2)… expanded, with roots drawn from
  -30 … 30 and a leading coefficient from ±1, ±2, ±3; the roots each library
  finds are compared with the roots the polynomial was made from;
- random coefficients (degrees 3 and 4): a leading coefficient from 1 … 3,
  the others from -9 … 9, so the roots come from Cardano's and Ferrari's
  formulas; a library is right when it gives as many distinct roots as
  SymPy's numerical roots count.
Both libraries get their equations built beforehand, so only solving is
timed; each time is the best of REPEATS runs over the whole family (SymPy's
cache cleared before each run), and every result is turned into text so
that nothing is left unevaluated.

SymPy is only needed here, never by the library.  Install it into a separate
environment and point it at a built module, e.g.:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install sympy
    PYTHONPATH=build/py build/bench-venv/bin/python bench/solve_bench.py
"""

import random
import time

import sympy
from sympy.core.cache import clear_cache

import zentrope

REPEATS = 3
NAMES = {1: "linear", 2: "quadratics", 3: "cubics", 4: "quartics", 5: "quintics", 6: "sextics"}
# Fewer equations where SymPy takes longest.
COUNTS = {1: 1000, 2: 1000, 3: 1000, 4: 300, 5: 300, 6: 300}
RANDOM_COUNT = 200


def with_integer_roots(degree, rng):
    """(expanded integer coefficients, highest first; the distinct roots)."""
    out = []
    for _ in range(COUNTS[degree]):
        roots = [rng.randint(-30, 30) for _ in range(degree)]
        coefficients = [rng.choice([1, 2, 3, -1, -2, -3])]
        for r in roots:  # multiply by (x - r)
            coefficients = [a - r * b for a, b in zip(coefficients + [0], [0] + coefficients)]
        out.append((coefficients, sorted(set(roots))))
    return out


def with_random_coefficients(degree, rng, X):
    """(integer coefficients, highest first; the number of distinct roots)."""
    out = []
    for _ in range(RANDOM_COUNT):
        coefficients = [rng.randint(1, 3)] + [rng.randint(-9, 9) for _ in range(degree)]
        distinct = sympy.degree(sympy.sqf_part(sympy.Poly(coefficients, X)), X)
        out.append((coefficients, distinct))
    return out


def text(coefficients):
    degree = len(coefficients) - 1
    return " + ".join(f"({c})*x^{degree - i}" for i, c in enumerate(coefficients))


def best_time(solve_all, before=lambda: None):
    """The least time of REPEATS runs and the results of the last."""
    best = float("inf")
    for _ in range(REPEATS):
        before()
        start = time.perf_counter()
        found = solve_all()
        best = min(best, time.perf_counter() - start)
    return best, found


def row(label, ours_time, theirs_time, right, sympy_right):
    print(f"{label:<28}{ours_time * 1e3:>14.1f}{theirs_time * 1e3:>12.1f}"
          f"{ours_time / theirs_time:>9.4f}{f'{right} / {sympy_right}':>14}")


def compare(cases, X):
    ours_in = [zentrope.parse(text(c)) for c, _ in cases]
    theirs_in = [sympy.Poly(c, X).as_expr() for c, _ in cases]
    ours_time, ours = best_time(lambda: [[str(s) for s in zentrope.solve(e, "x")] for e in ours_in])
    theirs_time, theirs = best_time(lambda: [[str(s) for s in sympy.solve(e, X)] for e in theirs_in],
                                    before=clear_cache)
    return ours_time, ours, theirs_time, theirs, theirs_in


def main():
    rng = random.Random(20240601)
    X = sympy.Symbol("x")
    print("ratio = zentrope time / SymPy time (below 1: zentrope is faster); roots right: zentrope / SymPy")
    print(f"best of {REPEATS} runs\n")
    print(f"{'equations':<28}{'zentrope (ms)':>14}{'SymPy (ms)':>12}{'ratio':>9}{'roots right':>14}")
    for degree in range(1, 7):
        cases = with_integer_roots(degree, rng)
        ours_time, ours, theirs_time, _, theirs_in = compare(cases, X)
        theirs = [sympy.solve(e, X) for e in theirs_in]
        right = sum(sorted(set(int(s) for s in found)) == roots for found, (_, roots) in zip(ours, cases))
        sympy_right = sum(sorted(set(found)) == roots for found, (_, roots) in zip(theirs, cases))
        row(f"{len(cases)} {NAMES[degree]}", ours_time, theirs_time, right, sympy_right)
    for degree in (3, 4):
        cases = with_random_coefficients(degree, rng, X)
        ours_time, ours, theirs_time, theirs, _ = compare(cases, X)
        right = sum(len(set(found)) == distinct for found, (_, distinct) in zip(ours, cases))
        sympy_right = sum(len(set(found)) == distinct for found, (_, distinct) in zip(theirs, cases))
        row(f"{len(cases)} {NAMES[degree]}, random coeff.", ours_time, theirs_time, right, sympy_right)


if __name__ == "__main__":
    main()
