"""The textbook corpus of the integration tests (tests/python/integration_corpus.py)
through PyExpression.integrate and through SymPy's integrate, part by part:
how many each solves (a result without an unevaluated integral that
differentiates back to the integrand at the corpus's three points) and the
total time each takes, side by side.

SymPy is only needed here and in the tests, never by the library.  Install it
into a separate environment and point it at a built module, e.g.:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install sympy
    PYTHONPATH=build/py build/bench-venv/bin/python bench/integration_corpus_bench.py

zentrope's time per integral is the best of five runs of parse and
integrate (its results are remembered only within one call); SymPy's is one
run of integrate with its cache cleared first.  The integrals SymPy solves in
the rational-function parts and zentrope does not are listed at the end; the
last part, integrals beyond zentrope's strategies, is shown apart and not
counted in the totals.
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "python"))

import sympy  # noqa: E402
from integration_corpus import BEYOND, CORPUS, POINTS, RATIONAL_PARTS, X, Y, Y_VALUE, to_sympy  # noqa: E402
from sympy.core.cache import clear_cache  # noqa: E402

import zentrope  # noqa: E402


def differentiates_back(antiderivative, integrand):
    derivative = sympy.diff(antiderivative, X)
    for point in POINTS:
        at = {X: point, Y: Y_VALUE}
        expected = complex(integrand.evalf(30, subs=at))
        actual = complex(derivative.evalf(30, subs=at))
        if abs(actual - expected) > 1e-9 * max(1.0, abs(expected)):
            return False
    return True


def ours(text):
    best = float("inf")
    for _ in range(5):
        start = time.perf_counter()
        result = zentrope.parse(text).integrate("x")
        best = min(best, time.perf_counter() - start)
    if "Integrate[" in result.to_wolfram():
        return False, best
    return differentiates_back(to_sympy(result), to_sympy(text)), best


def theirs(text):
    integrand = to_sympy(text)
    clear_cache()
    start = time.perf_counter()
    result = sympy.integrate(integrand, X)
    elapsed = time.perf_counter() - start
    if result.has(sympy.Integral):
        return False, elapsed
    return differentiates_back(result, integrand), elapsed


def main():
    print(f"{'part':34} {'count':>5} {'zentrope':>9} {'SymPy':>6} {'zentrope time':>14} {'SymPy time':>11} "
          f"{'SymPy/zentrope':>15}")
    totals = [0, 0, 0, 0.0, 0.0]
    missed = []
    for part, items in {**CORPUS, "beyond the strategies": BEYOND}.items():
        solved_ours = solved_theirs = 0
        time_ours = time_theirs = 0.0
        for text in items:
            ok_ours, t_ours = ours(text)
            ok_theirs, t_theirs = theirs(text)
            solved_ours += ok_ours
            solved_theirs += ok_theirs
            time_ours += t_ours
            time_theirs += t_theirs
            if part in RATIONAL_PARTS and ok_theirs and not ok_ours:
                missed.append(text)
        if part in CORPUS:
            for i, value in enumerate((len(items), solved_ours, solved_theirs, time_ours, time_theirs)):
                totals[i] += value
        print(f"{part:34} {len(items):5} {solved_ours:9} {solved_theirs:6} {time_ours * 1e3:12.2f}ms "
              f"{time_theirs:10.2f}s {time_theirs / time_ours:15.0f}")
    count, solved_ours, solved_theirs, time_ours, time_theirs = totals
    print(f"{'all but the last':34} {count:5} {solved_ours:9} {solved_theirs:6} {time_ours * 1e3:12.2f}ms "
          f"{time_theirs:10.2f}s {time_theirs / time_ours:15.0f}")
    print(f"success rate: zentrope {solved_ours / count:.1%}, SymPy {solved_theirs / count:.1%}")
    print("rational integrals SymPy solves and zentrope does not:", ", ".join(missed) if missed else "none")


if __name__ == "__main__":
    main()
