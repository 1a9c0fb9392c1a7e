"""A function of a small exact number (sin(1/3), exp(1/3), atan(2/3), ...)
under an evaluation context and under evaluate, beside the same function of
the float nearest to the number: microseconds per call.

A function of an exact number is worked out from the number itself where
its double could mislead; at a small fraction that must stay cheap, about
twice the time of today's call at most.  Each cell is the best of RUNS
runs of CALLS calls, each call on a node of its own built outside the
timer (a node keeps what simplification made of it, and evaluating it
again costs a fraction of the first time); a call that raises is counted
(evaluate raises for none of these), and every float result is checked
against mpmath's value at the row's own arguments (✗ marks one more than
1e-12 relative away; a call kept is not checked).  With --beside the same file
runs in child interpreters, this build's and the other's (its module found
on OTHER_PYTHONPATH, e.g. /work/base/build/mod), taking turns ROUNDS times;
each cell is its best over the rounds, and the ratio is this build's time
over the other's (below 1: this build is faster):

    PYTHONPATH=build/mod .venv/bin/python bench/exact_arguments_bench.py [--beside OTHER_PYTHONPATH] [--rounds R]
"""

import argparse
import json
import math
import os
import subprocess
import sys
import time

RUNS = 5
CALLS = 2000
# (function, arguments): the exact arguments as text; the float row takes
# each argument's nearest double.
ROWS = [
    ("sin", ["1/3"]), ("exp", ["1/3"]), ("atan", ["2/3"]), ("arcsin", ["1/3"]), ("arccos", ["2/3"]),
    ("ln", ["7/5"]), ("log", ["7/5", "2"]), ("sqrt", ["2/3"]), ("cosh", ["2/3"]), ("atanh", ["1/3"]),
    ("gamma", ["3/2"]), ("digamma", ["1/3"]), ("zeta", ["1/3"]), ("erf", ["1/3"]), ("beta", ["1/3", "2"]),
    ("bessel_j", ["0", "1/3"]), ("polygamma", ["1", "1/3"]),
    # Where the double misleads: steep next to 1, next to zeta's pole.
    ("arccos", ["999999999999/1000000000000"]), ("zeta", ["1000000000001/1000000000000"]),
]
INDEX_ARGUMENTS = {"bessel_j": 0, "polygamma": 0}  # integer orders stay integers in the float row
MPMATH = {"sin": "sin", "exp": "exp", "atan": "atan", "arcsin": "asin", "arccos": "acos", "ln": "log",
          "sqrt": "sqrt", "cosh": "cosh", "atanh": "atanh", "gamma": "gamma", "digamma": "digamma", "zeta": "zeta",
          "erf": "erf", "beta": "beta", "bessel_j": "besselj", "polygamma": "polygamma"}
COLUMNS = ("exact, context", "exact, evaluate", "float, context", "float, evaluate")


def build(zentrope, name, texts):
    # Built by name: the parser reads gamma(x) as the Euler constant times x.
    return zentrope.PyExpression.function(name, [zentrope.parse(t) for t in texts])


def float_texts(name, texts):
    from fractions import Fraction
    return [t if INDEX_ARGUMENTS.get(name) == i else repr(float(Fraction(t))) for i, t in enumerate(texts)]


def reference(name, texts):
    """mpmath's value at the arguments as written, exactly (a float at its
    binary value)."""
    import mpmath
    from fractions import Fraction
    exact = [Fraction(float(t)) if "." in t or "e" in t else Fraction(t) for t in texts]
    with mpmath.workprec(300):
        args = [mpmath.mpf(q.numerator) / q.denominator for q in exact]
        if name == "log":
            return float(mpmath.log(args[0]) / mpmath.log(args[1]))
        if name in INDEX_ARGUMENTS:
            args[INDEX_ARGUMENTS[name]] = int(args[INDEX_ARGUMENTS[name]])
        return float(getattr(mpmath, MPMATH[name])(*args))


def as_float(result):
    try:
        return float(result.to_wolfram())
    except ValueError:
        return None


def best_over_fresh_nodes(make, act):
    """(seconds, last result): the fastest of RUNS timed runs of act on
    CALLS nodes that make() built before the run."""
    best, result = math.inf, None
    for _ in range(RUNS):
        nodes = [make() for _ in range(CALLS)]
        start = time.perf_counter()
        for node in nodes:
            result = act(node)
        best = min(best, time.perf_counter() - start)
    return best, result


def figures():
    """{"module": file, "rows": {row: {column: [µs per call or None, right]}}}
    of the module this interpreter imports."""
    import zentrope

    context = zentrope.EvalContext()
    actions = {"context": lambda e: e.evaluate_with_context(context), "evaluate": lambda e: e.evaluate()}
    rows = {}
    for name, texts in ROWS:
        label = f"{name}({', '.join(texts)})"
        arguments = {"exact": texts, "float": float_texts(name, texts)}
        values = {kind: reference(name, arguments[kind]) for kind in arguments}
        rows[label] = {}
        for column in COLUMNS:
            kind, path = column.split(", ")
            try:
                seconds, result = best_over_fresh_nodes(lambda: build(zentrope, name, arguments[kind]), actions[path])
            except Exception:  # noqa: BLE001 - a failure is counted, whatever it is
                rows[label][column] = [None, False]
                continue
            value = as_float(result)
            right = value is None or math.isclose(value, values[kind], rel_tol=1e-12)
            rows[label][column] = [seconds / CALLS * 1e6, right]
    return {"module": zentrope.__file__, "rows": rows}


def child_figures(pythonpath):
    env = dict(os.environ)
    if pythonpath is not None:
        env["PYTHONPATH"] = pythonpath
    child = subprocess.run([sys.executable, __file__, "--figures"], capture_output=True, text=True, env=env,
                           check=True)
    return json.loads(child.stdout)


def best_of_rounds(runs):
    best = {}
    for row in runs[0]["rows"]:
        best[row] = {}
        for column in COLUMNS:
            cells = [run["rows"][row][column] for run in runs]
            times = [t for t, _ in cells if t is not None]
            best[row][column] = [min(times) if len(times) == len(cells) else None, all(r for _, r in cells)]
    return best


def cell(t, right):
    return f"{'raised':>9}" if t is None else f"{t:8.2f}{' ' if right else '✗'}"


def print_one(figures_of):
    print(f"module: {figures_of['module']}")
    print(f"µs per call, best of {RUNS} runs of {CALLS} calls; ✗: not mpmath's value\n")
    print(f"{'call':40}" + "".join(f"{c:>17}" for c in COLUMNS))
    for row, cells in figures_of["rows"].items():
        print(f"{row:40}" + "".join(f"{cell(*cells[c]):>17}" for c in COLUMNS))


def print_beside(ours, theirs, rounds, modules):
    print(f"this build: {modules[0]}\nother build: {modules[1]}")
    print(f"µs per call, best of {RUNS} runs of {CALLS} calls, best over {rounds} rounds taken in turns; "
          "ratio = this build / the other (below 1: this build is faster); ✗: not mpmath's value\n")
    for column in COLUMNS:
        print(f"{column}:")
        print(f"  {'call':40}{'this build':>12}{'other':>12}{'ratio':>8}")
        for row in ours:
            (a, right_a), (b, right_b) = ours[row][column], theirs[row][column]
            ratio = f"{a / b:8.2f}" if a is not None and b is not None else f"{'-':>8}"
            print(f"  {row:40}{cell(a, right_a):>12}{cell(b, right_b):>12}{ratio}")
    print("\nexact beside float, this build (exact time / float time):")
    for row in ours:
        ratios = [ours[row][f"exact, {p}"][0] / ours[row][f"float, {p}"][0]
                  if None not in (ours[row][f"exact, {p}"][0], ours[row][f"float, {p}"][0]) else math.nan
                  for p in ("context", "evaluate")]
        print(f"  {row:40}  context {ratios[0]:6.2f}  evaluate {ratios[1]:6.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--beside", metavar="OTHER_PYTHONPATH", help="time this build beside another")
    parser.add_argument("--rounds", type=int, default=3, help="turns each build takes with --beside")
    parser.add_argument("--figures", action="store_true", help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    if arguments.figures:
        print(json.dumps(figures()))
        return 0
    if not arguments.beside:
        print_one(figures())
        return 0
    ours_runs, other_runs = [], []
    for _ in range(arguments.rounds):
        ours_runs.append(child_figures(None))
        other_runs.append(child_figures(arguments.beside))
    print_beside(best_of_rounds(ours_runs), best_of_rounds(other_runs), arguments.rounds,
                 (ours_runs[0]["module"], other_runs[0]["module"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
