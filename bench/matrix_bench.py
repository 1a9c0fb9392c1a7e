"""Times zentrope's matrix operations beside NumPy (LAPACK) and SymPy and
prints the ratios: 100 x 100 float LU, inverse and eigenvalues, a 30 x 30
determinant of exact rationals, and the eigenvalues of two integer matrices
(24-row tridiagonal, 30-row symmetric), which zentrope finds as the roots of
the exact characteristic polynomial, each to the nearest double, and NumPy
in doubles (eigvalsh).  Then the eliminations over symbols, which neither
peer does in reasonable time: QR and Cholesky of 20-, 30-, 40- and 60-row
matrices of distinct symbols (made symmetric for Cholesky) and of a 120-row
band of them (half-width 2), LU and the rank of the 30-row one and the
inverse of the 20-row one.

NumPy and SymPy are only needed here.  Install them into a separate
environment and point it at a built module, e.g.:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install numpy scipy sympy
    PYTHONPATH=build/python OPENBLAS_NUM_THREADS=1 build/bench-venv/bin/python bench/matrix_bench.py

(`pip install --target build/python .` builds the module into build/python.)
A library that is not installed is left out; a case a peer cannot finish in
reasonable time (SymPy's eigenvalues of a 100 x 100 float matrix, and of
the integer matrices, whose roots it would write in radicals) is shown
as "-".

With --beside OTHER_PYTHONPATH, zentrope's cases alone run in this build and
in another (its module found on OTHER_PYTHONPATH, e.g. the build directory
of an older commit), each in child interpreters that take turns ROUNDS
times (3 by default), each case in both builds back to back, and the table
shows each case's median and best time over the rounds in both builds and
their ratios.  --cases keeps the cases whose names contain one of its
comma-separated words:

    .venv/bin/python bench/matrix_bench.py --beside OTHER_PYTHONPATH [--rounds ROUNDS] [--cases QR,Cholesky]

Both builds run the same calls on the same inputs with the same statistic,
processor time (which the rest of a loaded machine stretches less than the
time that passes); a call that raises is counted, not timed.  The results
are the engine's matrices, built in full by each call.
"""

import argparse
import importlib
import json
import os
import random
import statistics
import subprocess
import sys
import time
import timeit
from fractions import Fraction

FLOAT_SIZE = 100
RATIONAL_SIZE = 30
TRIDIAGONAL_SIZE = 24
SYMMETRIC_SIZE = 30
DECOMPOSITION_SIZES = (20, 30, 40, 60)
LU_SIZE = 30
INVERSE_SIZE = 20
BAND_SIZE = 120


def load(name):
    try:
        return importlib.import_module(name)
    except ImportError:
        return None


def float_rows(seed):
    rng = random.Random(seed)
    return [[rng.uniform(-1, 1) for _ in range(FLOAT_SIZE)] for _ in range(FLOAT_SIZE)]


def rational_rows(seed):
    rng = random.Random(seed)
    return [[Fraction(rng.randint(-50, 50), rng.randint(1, 20)) for _ in range(RATIONAL_SIZE)]
            for _ in range(RATIONAL_SIZE)]


def tridiagonal_rows():
    n = TRIDIAGONAL_SIZE
    return [[2 if i == j else int(abs(i - j) == 1) for j in range(n)] for i in range(n)]


def symmetric_rows(seed):
    rng = random.Random(seed)
    n = SYMMETRIC_SIZE
    upper = [[rng.randint(-9, 9) for _ in range(n)] for _ in range(n)]
    return [[upper[min(i, j)][max(i, j)] for j in range(n)] for i in range(n)]


def symbol_matrix(E, n, symmetric=False):
    """n x n distinct symbols, a_i_j; a_i_j = a_j_i when symmetric."""
    return E.matrix([[E.symbol(f"a{min(i, j)}_{max(i, j)}" if symmetric else f"a{i}_{j}") for j in range(n)]
                     for i in range(n)])


def band_matrix(E, n):
    """The symmetric band of half-width 2 of distinct symbols, 0 outside."""
    return E.matrix([[E.symbol(f"b{min(i, j)}_{max(i, j)}") if abs(i - j) <= 2 else E.integer(0)
                      for j in range(n)] for i in range(n)])


def symbolic_cases(E):
    cases = {}
    for n in DECOMPOSITION_SIZES:
        cases[f"QR {n}x{n} symbols"] = symbol_matrix(E, n).qr_decomposition
        cases[f"Cholesky {n}x{n} symbols"] = symbol_matrix(E, n, symmetric=True).cholesky_decomposition
    band = band_matrix(E, BAND_SIZE)
    cases[f"QR {BAND_SIZE}-row band"] = band.qr_decomposition
    cases[f"Cholesky {BAND_SIZE}-row band"] = band.cholesky_decomposition
    eliminated, inverted = symbol_matrix(E, LU_SIZE), symbol_matrix(E, INVERSE_SIZE)
    cases[f"LU {LU_SIZE}x{LU_SIZE} symbols"] = eliminated.lu_decomposition
    cases[f"rank {LU_SIZE}x{LU_SIZE} symbols"] = eliminated.rank
    cases[f"inverse {INVERSE_SIZE}x{INVERSE_SIZE} symbols"] = inverted.inverse
    return cases


def zentrope_cases(zentrope):
    E = zentrope.PyExpression
    floats = E.matrix([[E.float(v) for v in row] for row in float_rows(1)])
    rationals = E.matrix([[E.rational(v.numerator, v.denominator) for v in row] for row in rational_rows(2)])
    tridiagonal = E.matrix([[E.integer(v) for v in row] for row in tridiagonal_rows()])
    symmetric = E.matrix([[E.integer(v) for v in row] for row in symmetric_rows(3)])
    return {
        "LU 100x100 float": floats.lu_decomposition,
        "inverse 100x100 float": floats.inverse,
        "eigenvalues 100x100": floats.eigenvalues,
        "det 30x30 rational": rationals.determinant,
        "eigenvalues 24x24 int": tridiagonal.eigenvalues,
        "eigenvalues 30x30 int": symmetric.eigenvalues,
        **symbolic_cases(E),
    }


def numpy_cases(numpy):
    floats = numpy.array(float_rows(1))
    rationals = numpy.array([[float(v) for v in row] for row in rational_rows(2)])
    tridiagonal = numpy.array(tridiagonal_rows(), dtype=float)
    symmetric = numpy.array(symmetric_rows(3), dtype=float)
    linalg = importlib.import_module("scipy.linalg") if load("scipy") else None
    return {
        # NumPy itself has no LU; SciPy's (LAPACK getrf) where it is installed.
        "LU 100x100 float": (lambda: linalg.lu(floats)) if linalg else None,
        "inverse 100x100 float": lambda: numpy.linalg.inv(floats),
        "eigenvalues 100x100": lambda: numpy.linalg.eigvals(floats),
        "det 30x30 rational": lambda: numpy.linalg.det(rationals),  # in doubles: not exact
        "eigenvalues 24x24 int": lambda: numpy.linalg.eigvalsh(tridiagonal),
        "eigenvalues 30x30 int": lambda: numpy.linalg.eigvalsh(symmetric),
    }


def sympy_cases(sympy):
    floats = sympy.Matrix(float_rows(1))
    rationals = sympy.Matrix([[sympy.Rational(v.numerator, v.denominator) for v in row] for row in rational_rows(2)])
    return {
        "LU 100x100 float": floats.LUdecomposition,
        "inverse 100x100 float": floats.inv,
        "eigenvalues 100x100": None,
        "det 30x30 rational": rationals.det,
        # Roots of degree 24 and 30 in radicals or CRootOf: not in reasonable time.
        "eigenvalues 24x24 int": None,
        "eigenvalues 30x30 int": None,
    }


def seconds_per_call(function, clock=time.perf_counter):
    function()  # warm up (thread pools, caches)
    start = clock()
    function()
    once = clock() - start
    if once > 1.0:
        return once
    timer = timeit.Timer(function, timer=clock)
    calls, _ = timer.autorange()
    return min(timer.repeat(repeat=3, number=calls)) / calls


def chosen(cases, words):
    """The cases whose names contain one of `words` (all of them when none)."""
    return {case: function for case, function in cases.items() if not words or any(w in case for w in words)}


def figures(cases):
    """The file of the module this interpreter imports, and {case: seconds
    per call in processor time, or None for a call that raised} for the
    cases named."""
    zentrope = importlib.import_module("zentrope")
    functions = zentrope_cases(zentrope)
    seconds = {}
    for case in cases:
        function = functions[case]
        try:
            seconds[case] = seconds_per_call(function, time.process_time)
        except Exception:  # noqa: BLE001 - a failure of either build is counted, whatever it is
            seconds[case] = None
    return {"module": zentrope.__file__, "seconds": seconds}


def child_figures(pythonpath, cases):
    """figures() of `cases` in a child interpreter that imports the module
    this one does, or with `pythonpath` the one found there."""
    env = dict(os.environ)
    if pythonpath is not None:
        env["PYTHONPATH"] = pythonpath
    child = subprocess.run([sys.executable, __file__, "--figures", *(f"--case={case}" for case in cases)],
                           capture_output=True, text=True, env=env, check=True)
    return json.loads(child.stdout)


def over_rounds(runs, statistic):
    """Each case's statistic of its times over the rounds, None when any
    round raised."""
    cases = runs[0]["seconds"]
    return {case: None if any(run["seconds"][case] is None for run in runs)
            else statistic([run["seconds"][case] for run in runs]) for case in cases}


def time_cell(t):
    return f"{t * 1e3:>11.2f}ms" if t is not None else f"{'raised':>13}"


def ratio_cell(ours, theirs):
    return f"{ours / theirs:>8.3f}x" if None not in (ours, theirs) else f"{'-':>9}"


def beside(other, rounds, words):
    cases = list(chosen(zentrope_cases(importlib.import_module("zentrope")), words))
    ours_runs = [{"seconds": {}} for _ in range(rounds)]
    other_runs = [{"seconds": {}} for _ in range(rounds)]
    for turn in range(rounds):
        for index, case in enumerate(cases):
            # Each case runs in both builds back to back, each build going
            # first in every other pair, so that a change in the machine's
            # load between the two is short and favours neither.
            first, second = (None, ours_runs[turn]), (other, other_runs[turn])
            for pythonpath, run in (first, second) if (turn + index) % 2 == 0 else (second, first):
                figures_of_case = child_figures(pythonpath, [case])
                run["module"] = figures_of_case["module"]
                run["seconds"].update(figures_of_case["seconds"])
    ours = {name: over_rounds(ours_runs, f) for name, f in (("median", statistics.median), ("best", min))}
    theirs = {name: over_rounds(other_runs, f) for name, f in (("median", statistics.median), ("best", min))}
    print(f"this build: {ours_runs[0]['module']}\nother build: {other_runs[0]['module']}")
    print(f"processor time per call over {rounds} rounds taken in turns: the median and the best")
    print("ratio = this build's time / the other's (below 1: this build is faster)\n")
    header = (f"{'case':<26}{'this median':>13}{'other median':>13}{'ratio':>9}"
              f"{'this best':>13}{'other best':>13}{'ratio':>9}")
    print(header)
    print("-" * len(header))
    failures = 0
    for case in ours["median"]:
        row = f"{case:<26}"
        for name in ("median", "best"):
            row += time_cell(ours[name][case]) + time_cell(theirs[name][case])
            row += ratio_cell(ours[name][case], theirs[name][case])
        failures += (ours["median"][case] is None) + (theirs["median"][case] is None)
        print(row)
    print(f"\ncases in which a round raised: {failures}")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--beside", metavar="OTHER_PYTHONPATH", help="time this build beside another")
    parser.add_argument("--rounds", type=int, default=3, help="turns each build takes with --beside")
    parser.add_argument("--cases", default="", metavar="WORDS",
                        help="with --beside, the cases whose names contain one of these comma-separated words")
    parser.add_argument("--figures", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--case", action="append", default=[], help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    words = [w for w in arguments.cases.split(",") if w]
    if arguments.figures:
        print(json.dumps(figures(arguments.case)))
        return 0
    if arguments.beside:
        return beside(arguments.beside, arguments.rounds, words)
    return against_peers()


def against_peers():
    libraries = {"zentrope": zentrope_cases(importlib.import_module("zentrope"))}
    for name, cases in (("numpy", numpy_cases), ("sympy", sympy_cases)):
        module = load(name)
        if module is not None:
            libraries[name] = cases(module)
    others = [name for name in libraries if name != "zentrope"]

    print("ratio = zentrope time / that library's time (below 1: zentrope is faster)\n")
    header = f"{'case':<24}{'zentrope':>12}" + "".join(f"{n:>12}{'ratio':>10}" for n in others)
    print(header)
    print("-" * len(header))
    for case, ours_function in libraries["zentrope"].items():
        ours = seconds_per_call(ours_function)
        row = f"{case:<24}{ours * 1e3:>10.3f}ms"
        for name in others:
            theirs_function = libraries[name].get(case)  # none for the eliminations over symbols
            if theirs_function is None:
                row += f"{'-':>12}{'-':>10}"
                continue
            theirs = seconds_per_call(theirs_function)
            row += f"{theirs * 1e3:>10.3f}ms{ours / theirs:>9.3f}x"
        print(row)
    return 0


if __name__ == "__main__":
    sys.exit(main())
