"""Float throughput of gamma, zeta, erf and J_2 beside SciPy and mpmath.

The engine's numbers come from the C++ benchmark binary (evaluate_function on
float points, no Python in the loop); SciPy is timed both vectorised (one
call on an array) and per point (a Python loop of scalar calls, the way the
engine is called); mpmath per point at its default 15 digits.  Each rate is
the best of three runs (mpmath and the Python API: one run).  When the
module's simplifier evaluates function calls, the per-call cost through the
Python API (build the call, simplify it) is shown too.

SciPy and mpmath are only needed here, never by the library:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install scipy mpmath numpy
    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTROPE_BUILD_BENCH=ON -DZENTROPE_BUILD_PYTHON=OFF
    cmake --build build/bench
    PYTHONPATH=build/python build/bench-venv/bin/python bench/function_values_bench.py [points]
"""

import pathlib
import subprocess
import sys
import time

import mpmath
import numpy as np
import scipy.special as sc

ROOT = pathlib.Path(__file__).resolve().parents[1]
BINARY = ROOT / "build" / "bench" / "function_values_bench"

# name: (low, high, SciPy vectorised, scalar SciPy, mpmath) on the same ranges as the C++ side.
FAMILIES = {
    "gamma": (0.1, 50.0, sc.gamma, sc.gamma, mpmath.gamma),
    "zeta": (1.1, 20.0, lambda x: sc.zeta(x, 1), lambda x: sc.zeta(x, 1), mpmath.zeta),
    "erf": (-5.0, 5.0, sc.erf, sc.erf, mpmath.erf),
    "bessel_j": (0.1, 100.0, lambda x: sc.jv(2, x), lambda x: sc.jv(2, x), lambda x: mpmath.besselj(2, x)),
}


def seconds(function, runs=3):
    """The best of `runs` timings: the least disturbed by the rest of the machine."""
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        function()
        best = min(best, time.perf_counter() - start)
    return best


def engine_times(points):
    out = subprocess.run([str(BINARY), str(points)], capture_output=True, text=True, check=True).stdout
    return {name: float(s) for name, _, s in (line.split() for line in out.splitlines())}


def python_api_call(name):
    try:
        import zentrope
    except ImportError:
        return None
    if name == "bessel_j":
        build = lambda x: zentrope.bessel_j(2, x)
    else:
        build = getattr(zentrope, name)
    value = build(0.5).simplify()
    if str(value).startswith(name):  # the simplifier does not evaluate calls yet
        return None
    return lambda x: build(x).simplify()


def main():
    points = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    engine = engine_times(points)
    rng = np.random.default_rng(12345)
    print(f"{points} float points per function; million points per second (higher is better)")
    print("ratio = zentrope time / peer time (below 1: zentrope is faster), against SciPy's scalar calls and mpmath")
    header = f"{'function':10} {'zentrope':>10} {'API':>8} {'SciPy[]':>9} {'SciPy()':>9} {'mpmath':>9}   zentrope / SciPy() / mpmath"
    print(header)
    for name, (low, high, vectorised, scalar, reference) in FAMILIES.items():
        xs = rng.uniform(low, high, points)
        scalars = xs.tolist()
        rate = lambda s: points / s / 1e6
        ours = rate(engine[name])
        scipy_vector = rate(seconds(lambda: vectorised(xs)))
        scipy_scalar = rate(seconds(lambda: [scalar(x) for x in scalars]))
        mp = rate(seconds(lambda: [reference(x) for x in scalars], runs=1))
        api_call = python_api_call(name)
        api = f"{rate(seconds(lambda: [api_call(x) for x in scalars], runs=1)):8.3f}" if api_call else f"{'-':>8}"
        print(f"{name:10} {ours:10.3f} {api} {scipy_vector:9.3f} {scipy_scalar:9.3f} {mp:9.4f}   "
              f"x{scipy_scalar / ours:.2f} SciPy(), x{mp / ours:.4f} mpmath")


if __name__ == "__main__":
    main()
