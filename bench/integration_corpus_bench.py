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

Every integrand tried is counted, the ones a system declines (an answer
that still holds an integral), gets wrong (it does not differentiate back)
or fails on (an exception) included, and each part prints the success rate
of both systems beside their times.  Both systems get the same repeats and
statistic: the best of REPEATS runs of integrate per integral, each on an
integrand parsed afresh outside the timed region (zentrope remembers
results only within one call; SymPy's cache is cleared before every run).
The integrals SymPy solves in the rational-function parts and zentrope does
not are listed at the end.  The last part, integrals beyond zentrope's
strategies, counts in the totals like every other part.
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "python"))

import sympy  # noqa: E402
from integration_corpus import BEYOND, CORPUS, POINTS, RATIONAL_PARTS, X, Y, Y_VALUE, to_sympy  # noqa: E402
from sympy.core.cache import clear_cache  # noqa: E402

import zentrope  # noqa: E402

REPEATS = 3


def differentiates_back(antiderivative, integrand):
    derivative = sympy.diff(antiderivative, X)
    for point in POINTS:
        at = {X: point, Y: Y_VALUE}
        expected = complex(integrand.evalf(30, subs=at))
        actual = complex(derivative.evalf(30, subs=at))
        if abs(actual - expected) > 1e-9 * max(1.0, abs(expected)):
            return False
    return True


def best_of(build, run):
    """(the first run's result or None if it raised, the best time of REPEATS
    runs); each run gets an integrand built afresh outside the timed region."""
    best, first = float("inf"), None
    for attempt in range(REPEATS):
        integrand = build()
        start = time.perf_counter()
        try:
            result = run(integrand)
        except Exception:  # counted as not solved
            result = None
        best = min(best, time.perf_counter() - start)
        if attempt == 0:
            first = result
    return first, best


def ours(text):
    result, seconds = best_of(lambda: zentrope.parse(text), lambda integrand: integrand.integrate("x"))
    if result is None or "Integrate[" in result.to_wolfram():
        return False, seconds
    return differentiates_back(to_sympy(result), to_sympy(text)), seconds


def theirs(text):
    def run(integrand):
        clear_cache()
        return sympy.integrate(integrand, X)

    result, seconds = best_of(lambda: to_sympy(text), run)
    if result is None or result.has(sympy.Integral):
        return False, seconds
    return differentiates_back(result, to_sympy(text)), seconds


class Tally:
    def __init__(self):
        self.count = self.solved_ours = self.solved_theirs = 0
        self.time_ours = self.time_theirs = 0.0

    def add(self, other):
        for name, value in vars(other).items():
            setattr(self, name, getattr(self, name) + value)

    def row(self, label):
        return (f"{label:34} {self.count:5} {self.solved_ours / self.count:>9.0%} {self.solved_theirs / self.count:>6.0%}"
                f" {self.time_ours * 1e3:12.2f}ms {self.time_theirs:10.2f}s {self.time_ours / self.time_theirs:15.5f}")


def main():
    print(f"best of {REPEATS} runs per integral for both; solved: share of the part's integrands each answers right")
    print("ratio = zentrope time / SymPy time (below 1: zentrope is faster)\n")
    print(f"{'part':34} {'count':>5} {'zentrope':>9} {'SymPy':>6} {'zentrope time':>14} {'SymPy time':>11} "
          f"{'zentrope/SymPy':>15}")
    total, missed = Tally(), []
    for part, items in {**CORPUS, "beyond the strategies": BEYOND}.items():
        tally = Tally()
        for text in items:
            ok_ours, t_ours = ours(text)
            ok_theirs, t_theirs = theirs(text)
            tally.count += 1
            tally.solved_ours += ok_ours
            tally.solved_theirs += ok_theirs
            tally.time_ours += t_ours
            tally.time_theirs += t_theirs
            if part in RATIONAL_PARTS and ok_theirs and not ok_ours:
                missed.append(text)
        total.add(tally)
        print(tally.row(part))
    print(total.row("all"))
    print(f"success rate over all {total.count} integrands: zentrope {total.solved_ours / total.count:.1%} "
          f"({total.solved_ours}), SymPy {total.solved_theirs / total.count:.1%} ({total.solved_theirs})")
    print("rational integrals SymPy solves and zentrope does not:", ", ".join(missed) if missed else "none")


if __name__ == "__main__":
    main()
