"""Float values put into a shared graph: the characteristic polynomial of a
tridiagonal matrix (x on the diagonal, 1 beside it) of 8 to 24 rows, with
x and lambda substituted, time per size and its growth over the row before.

The polynomial is a graph of shared sums and products.  Integer values fold
every node to one integer; symbols (y, w) rebuild every node as it is, which
is what the graph holds.  Float values keep the powers of the floats that no
double holds (0.3^2, 0.7^3) as terms, which merge as like terms, so each
sum holds a few more terms than with symbols: substitution and
evaluate_with_context (an EvalContext holding the float values) must grow
with the graph, as the other two columns do, not faster (a build that kept
like terms of numbers apart took 1.3 s at 13 rows and could not print the
result; one that simplified such sums again at every use took 13 s at 24
rows).  There is no peer: this is the engine against its own growth.  Each
cell is the best of three runs on a polynomial built outside the timer,
its result checked against the three-term recurrence (✗ marks a wrong
one), with its growth over the row before; the last column is the float
substitution over the integer one.

    .venv/bin/python bench/float_substitution_bench.py

To compare two builds, run it once with each on PYTHONPATH.
"""

import sys
from fractions import Fraction
from pathlib import Path

from zentrope import EvalContext, PyExpression

sys.path.insert(0, str(Path(__file__).parent))
sys.path.insert(0, str(Path(__file__).parent.parent / "tests" / "python"))
from timing import best_of  # noqa: E402
from tridiagonal_polynomials import (FLOATS, INTEGERS, tridiagonal_characteristic_polynomial,  # noqa: E402
                                     tridiagonal_value)

ROWS = [8, 12, 16, 20, 24]
RUNS = 3
SYMBOLS = {"x": PyExpression.symbol("y"), "lambda": PyExpression.symbol("w")}


def close_to(reference):
    # The float result adds terms of up to 10^6 that cancel to a value below
    # 1, each rounded: a few units of 10^-10 are the floats' own error.
    return lambda result: abs(float(str(result)) - reference) <= 1e-7 * max(1.0, abs(reference))


def columns(n):
    """name: (run on the polynomial, check of its result)."""
    at_floats = float(tridiagonal_value(n, Fraction(0.3), Fraction(0.7)))
    context = EvalContext(variables=FLOATS)
    return {
        "integers": (lambda e: e.substitute(INTEGERS), lambda r: str(r) == str(tridiagonal_value(n, 3, 7))),
        "symbols": (lambda e: e.substitute(SYMBOLS),
                    lambda r: str(r.substitute({"y": INTEGERS["x"], "w": INTEGERS["lambda"]}).simplify())
                    == str(tridiagonal_value(n, 3, 7))),
        "floats": (lambda e: e.substitute(FLOATS), lambda r: close_to(at_floats)(r.evaluate())),
        "evaluate_with_context": (lambda e: e.evaluate_with_context(context), close_to(at_floats)),
    }


def main():
    print("seconds, best of", RUNS, "(growth over the row before); ✗ marks a wrong result")
    names = list(columns(ROWS[0]))
    print(f"{'rows':>5}" + "".join(f"{name:>24}" for name in names) + f"{'floats/integers':>17}")
    before = {}
    for n in ROWS:
        e = tridiagonal_characteristic_polynomial(n)
        cells, seconds_of = [], {}
        for name, (run, check) in columns(n).items():
            seconds, result = best_of(RUNS, lambda: run(e))
            mark = " " if check(result) else "✗"
            cells.append(f"{seconds:>12.4f}{mark}({seconds / before.get(name, seconds):>6.2f}×)")
            before[name] = seconds_of[name] = seconds
        ratio = seconds_of["floats"] / seconds_of["integers"]
        print(f"{n:>5}" + "".join(f"{c:>24}" for c in cells) + f"{ratio:>16.1f}×")


if __name__ == "__main__":
    main()
