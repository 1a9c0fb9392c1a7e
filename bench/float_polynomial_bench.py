"""Expanded polynomials with float coefficients: the sum of c_k·x^k for k
below 400 to 1 600 (c_k = ±(1 + k mod 7)/8), with x = 0.9 substituted,
evaluated by evaluate() and by evaluate_with_context(), beside another
build's figures in the same run.

Each term is a float times a power of a float, a product of numbers that
folds in one step once its power is a double: evaluation must grow with the
number of terms (4× from 400 to 1 600), not with the sum of their powers (a
build that worked out every product from its exact value grew 16× and more).

Every cell is the best of the same number of runs on a polynomial built and
substituted outside the timer, for both builds; each result is checked
against the exact value of the substituted polynomial (✗ marks one more
than 1e-12 away, relative to the sum of the terms' sizes).  The other
build runs this same file in a child process with its own interpreter,
which imports that build's module:

    .venv/bin/python bench/float_polynomial_bench.py [--beside OTHER_PYTHON]

OTHER_PYTHON is the interpreter of the other build's venv (for a build of
an older commit: a worktree of it, built there with its own scripts/test).
Ratios are ours over the other's (below 1: this build is faster).
"""

import json
import os
import subprocess
import sys
from fractions import Fraction
from pathlib import Path

import zentrope

sys.path.insert(0, str(Path(__file__).parent))
from timing import best_of  # noqa: E402

TERMS = [400, 800, 1600]
RUNS = 5
X = 0.9
COLUMNS = ("evaluate", "evaluate_with_context")


def coefficient(k):
    return (-1) ** k * (1 + k % 7) / 8


def polynomial(terms):
    text = " + ".join(f"{coefficient(k)!r}*x^{k}" for k in range(terms))
    return zentrope.parse(text).substitute({"x": zentrope.PyExpression.float(X)})


def is_close(result, terms):
    """Within 1e-12 of the exact value, relative to the sum of the terms'
    sizes (each term rounds once)."""
    exact = sum(Fraction(coefficient(k)) * Fraction(X) ** k for k in range(terms))
    size = sum(abs(coefficient(k)) * X**k for k in range(terms))
    return abs(Fraction(float(str(result))) - exact) <= Fraction(1e-12) * Fraction(size)


def figures():
    """{terms: {column: [seconds, right]}} of the module this interpreter
    imports."""
    context = zentrope.EvalContext()
    runs = {"evaluate": lambda e: e.evaluate(), "evaluate_with_context": lambda e: e.evaluate_with_context(context)}
    out = {}
    for n in TERMS:
        e = polynomial(n)
        out[n] = {}
        for column in COLUMNS:
            seconds, result = best_of(RUNS, lambda: runs[column](e))
            out[n][column] = [seconds, is_close(result, n)]
    return out


def other_figures(python):
    env = {key: value for key, value in os.environ.items() if key != "PYTHONPATH"}
    child = subprocess.run([python, __file__, "--figures"], capture_output=True, text=True, env=env,
                           cwd=Path(__file__).parent, check=True)
    return {int(n): cells for n, cells in json.loads(child.stdout).items()}


def cell(seconds, right, first):
    return f"{seconds * 1e3:9.3f}{' ' if right else '✗'}({seconds / first:5.2f}×)"


def main():
    arguments = sys.argv[1:]
    if arguments == ["--figures"]:
        print(json.dumps(figures()))
        return
    other = other_figures(arguments[1]) if arguments[:1] == ["--beside"] and len(arguments) > 1 else None
    ours = figures()
    print(f"milliseconds, best of {RUNS} (growth over {TERMS[0]} terms); ✗ marks a wrong result")
    if other is not None:
        print(f"other build: {arguments[1]}; ratio = ours / other's")
    header = f"{'terms':>6}"
    for column in COLUMNS:
        header += f"{column + ' ours':>30}"
        if other is not None:
            header += f"{'other':>22}{'ratio':>8}"
    print(header)
    for n in TERMS:
        row = f"{n:>6}"
        for column in COLUMNS:
            seconds, right = ours[n][column]
            row += f"{cell(seconds, right, ours[TERMS[0]][column][0]):>30}"
            if other is not None:
                their_seconds, their_right = other[n][column]
                row += f"{cell(their_seconds, their_right, other[TERMS[0]][column][0]):>22}"
                row += f"{seconds / their_seconds:>8.2f}"
        print(row)


if __name__ == "__main__":
    main()
