"""Numbers substituted into a deep Horner chain: time per depth and its
growth over the smallest depth.

The chain 1 + x·(1 + x·(… (1 + x·x))) of n levels, at x = 0.5, leaves at
every level a float part and a float times a power of 0.5 whose value
halves from level to level; once that term is below half a unit in the
last place of the float part, the sum drops it, and the chain folds to the
single number 2.  Every column must grow with the depth, not with its
square: substitution, numeric evaluation at the point, the three
integration rules on [0, 1/2] and the Euler and RKF45 steppers for
y' = chain(x), y(0) = 0 on [0, 1/2].  There is no peer: this is the engine
against its own growth (a build that kept those terms took 25 s for the
substitution alone at 8 000 levels).  Each cell is the best of three runs
on a chain built outside the timer, its result checked, with its growth
over the row before (the depth grows 4× and then 1.25×).

The rules and steppers sample through a compiled program up to a few
thousand levels; a chain deeper than the compiler's stack guard allows is
sampled point by point through substitution (evaluate_at_values), each
point linear in the depth, so the 2 000-level row and the deeper ones
differ by that constant step as well.

    .venv/bin/python bench/horner_chain_bench.py

To compare two builds, run it once with each on PYTHONPATH.
"""

import math
import sys
from pathlib import Path

import zentrope
from zentrope import EvalContext, PyExpression, PyODESolver

sys.path.insert(0, str(Path(__file__).parent))
sys.path.insert(0, str(Path(__file__).parent.parent / "tests" / "python"))
from double_range_corpus import horner_chain  # noqa: E402
from timing import best_of  # noqa: E402

DEPTHS = [2000, 8000, 10000]
RUNS = 3


def close(value, want, tolerance):
    return math.isfinite(value) and abs(value - want) <= tolerance * abs(want)


# The chain is 1 + x + … + x^(n+1): over [0, 1/2] its integral is that of
# 1/(1 - x) to far below the last place, ln 2.
def ode_end(points):
    return points[-1][1]


COLUMNS = {
    "substitute": (lambda e: e.substitute({"x": PyExpression.float(0.5)}), lambda r: str(r) == "2"),
    "evaluate": (lambda e: e.evaluate_with_context(EvalContext({"x": PyExpression.float(0.5)})),
                 lambda r: str(r) == "2"),
    "simpson": (lambda e: e.integrate_simpson("x", 0.0, 0.5, None), lambda r: close(r, math.log(2), 1e-9)),
    "gauss": (lambda e: e.integrate_gaussian("x", 0.0, 0.5, None), lambda r: close(r, math.log(2), 1e-4)),
    "romberg": (lambda e: e.integrate_romberg("x", 0.0, 0.5, None), lambda r: close(r, math.log(2), 1e-9)),
    "euler": (lambda e: ode_end(PyODESolver().euler(e, "x", "y", 0.0, 0.0, 0.5, 0.01)),
              lambda r: close(r, math.log(2), 2e-2)),
    "rk45": (lambda e: ode_end(PyODESolver().runge_kutta_45(e, "x", "y", 0.0, 0.0, 0.5, None, None)),
             lambda r: close(r, math.log(2), 1e-5)),
}


def main():
    print("seconds, best of", RUNS, "(growth over the row before); ✗ marks a wrong result")
    print(f"{'depth':>7}" + "".join(f"{name:>20}" for name in COLUMNS))
    before = {}
    for depth in DEPTHS:
        e = horner_chain(depth)
        cells = []
        for name, (run, check) in COLUMNS.items():
            seconds, result = best_of(RUNS, lambda: run(e))
            mark = " " if check(result) else "✗"
            cells.append(f"{seconds:>10.4f}{mark}({seconds / before.get(name, seconds):>5.2f}×)")
            before[name] = seconds
        print(f"{depth:>7}" + "".join(f"{c:>20}" for c in cells))


if __name__ == "__main__":
    main()
