"""Times zentrope's matrix operations beside NumPy (LAPACK) and SymPy and
prints the ratios: 100 x 100 float LU, inverse and eigenvalues, a 30 x 30
determinant of exact rationals, and the eigenvalues of two integer matrices
(24-row tridiagonal, 30-row symmetric), which zentrope finds as the roots of
the exact characteristic polynomial, each to the nearest double, and NumPy
in doubles (eigvalsh).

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
"""

import importlib
import random
import time
import timeit
from fractions import Fraction

FLOAT_SIZE = 100
RATIONAL_SIZE = 30
TRIDIAGONAL_SIZE = 24
SYMMETRIC_SIZE = 30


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


def seconds_per_call(function):
    function()  # warm up (thread pools, caches)
    start = time.perf_counter()
    function()
    once = time.perf_counter() - start
    if once > 1.0:
        return once
    timer = timeit.Timer(function)
    calls, _ = timer.autorange()
    return min(timer.repeat(repeat=3, number=calls)) / calls


def main():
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
            theirs_function = libraries[name][case]
            if theirs_function is None:
                row += f"{'-':>12}{'-':>10}"
                continue
            theirs = seconds_per_call(theirs_function)
            row += f"{theirs * 1e3:>10.3f}ms{ours / theirs:>9.3f}x"
        print(row)


if __name__ == "__main__":
    main()
