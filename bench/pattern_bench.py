"""Matches a pattern with four wildcards against sums of 10, 100 and 1 000
terms and prints zentrope's time beside SymPy's `match`, with the growth
from one size to the next.

The sum is c_2*x^2 + c_3*x^3 + ... with distinct integer coefficients; the
pattern asks for the coefficients of four of its powers and names every
other term exactly:

    a*x^m1 + b*x^m2 + c*x^m3 + d*x^m4 + (the other terms)

zentrope's pattern lists the four wildcard terms first and the exact terms
in reverse, so neither the in-order attempt nor the first choice of a
wildcard term succeeds and the search for a pairing does the work.  Sum
patterns are built by a private hook that only test builds carry (a build
with ZENTROPE_BUILD_TESTS, such as the one `scripts/test` makes in build/py).

SymPy is only needed here, never by the library.  Install it into a separate
environment and point it at a built module, e.g.:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install sympy
    PYTHONPATH=build/py build/bench-venv/bin/python bench/pattern_bench.py

A library that is not installed is left out of the table.
"""

import importlib
import time

SIZES = [10, 100, 1000]


def load(name):
    try:
        return importlib.import_module(name)
    except ImportError:
        return None


def terms(n):
    """(coefficient, exponent) of each term, and the four exponents asked for."""
    pairs = [(3 * k + 1, k) for k in range(2, n + 2)]
    asked = [pairs[n * j // 5][1] for j in range(1, 5)]
    return pairs, asked


def best_time(function, seconds=0.5):
    """The best of several runs (at least one, more while time is left)."""
    best = float("inf")
    spent = 0.0
    while spent < seconds or best == float("inf"):
        start = time.perf_counter()
        result = function()
        elapsed = time.perf_counter() - start
        best = min(best, elapsed)
        spent += elapsed
        if elapsed > seconds:
            break
    return best, result


def zentrope_case(z, n):
    E = z.PyExpression
    x = z.symbol("x")
    pairs, asked = terms(n)
    expression = z.parse(" + ".join(f"{c}*x^{k}" for c, k in pairs))
    exact = z.PyPattern.exact
    wildcards = [
        z._pattern_mul(z.PyPattern.wildcard(name), z._pattern_pow(exact(x), exact(E.integer(k))))
        for name, k in zip("abcd", asked)
    ]
    others = [exact(z.parse(f"{c}*x^{k}")) for c, k in reversed(pairs) if k not in asked]
    pattern = z._pattern_add(*wildcards, *others)

    def run():
        return expression.matches(pattern)

    expected = {name: str(c) for name, (c, k) in zip("abcd", [p for p in pairs if p[1] in asked])}
    return run, lambda result: result is not None and {name: str(v) for name, v in result.items()} == expected


def sympy_case(sympy, n):
    x = sympy.Symbol("x")
    pairs, asked = terms(n)
    expression = sympy.Add(*[c * x**k for c, k in pairs])
    wild = [sympy.Wild(name, exclude=[x]) for name in "abcd"]
    pattern = sympy.Add(*[w * x**k for w, k in zip(wild, asked)],
                        *[c * x**k for c, k in pairs if k not in asked])

    def run():
        return expression.match(pattern)

    expected = [c for c, k in pairs if k in asked]
    return run, lambda result: result is not None and [result[w] for w in wild] == expected


def main():
    zentrope = importlib.import_module("zentrope")
    if not hasattr(zentrope, "_pattern_add"):
        raise SystemExit("this zentrope build has no test hooks: build with ZENTROPE_BUILD_TESTS=ON")
    sympy = load("sympy")
    libraries = [("zentrope", lambda n: zentrope_case(zentrope, n))]
    if sympy is not None:
        libraries.append((f"SymPy {sympy.__version__}", lambda n: sympy_case(sympy, n)))

    times = {}
    for label, case in libraries:
        for n in SIZES:
            run, check = case(n)
            elapsed, result = best_time(run)
            if not check(result):
                raise SystemExit(f"{label} found the wrong bindings at {n} terms: {result}")
            times[label, n] = elapsed

    print("matching a*x^m1 + b*x^m2 + c*x^m3 + d*x^m4 + (the other terms) against a sum of n terms")
    print("ratio = zentrope time / peer time (below 1: zentrope is faster)\n")
    steps = list(zip(SIZES, SIZES[1:]))
    print(f"{'library':<16}" + "".join(f"{f'n = {n}':>14}" for n in SIZES) +
          "".join(f"{f'{a} -> {b}':>14}" for a, b in steps))
    for label, _ in libraries:
        print(f"{label:<16}" + "".join(f"{times[label, n] * 1e3:>12.3f}ms" for n in SIZES) +
              "".join(f"{times[label, b] / times[label, a]:>13.1f}x" for a, b in steps))
    for label, _ in libraries[1:]:
        print()
        for n in SIZES:
            print(f"n = {n:>5}: zentrope / {label} = {times['zentrope', n] / times[label, n]:.4f}")

if __name__ == "__main__":
    main()
