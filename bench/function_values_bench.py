"""Float throughput of gamma, zeta, erf, erfc, J_2 and polygamma of order 3 (at positive and at
negative arguments) beside SciPy and mpmath, like with like.

Two tables, each comparing the same work on the same points:

- a native loop over all points, no Python per point: the engine's C++ loop
  (the benchmark binary calls evaluate_function on each point) beside SciPy's
  vectorised call on an array of the same points;
- one call per point through Python: the module's call built and simplified
  (`zentrope.gamma(x).simplify()`, which evaluates it) beside SciPy's scalar
  call and mpmath at its default 15 digits, on the first `per_call` points.

Every rate is the best of three runs, for every system.  Results are kept
(forced) and checked after the timed runs: a point whose value is no finite
number counts as a failure of that system.

SciPy and mpmath are only needed here, never by the library:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install scipy mpmath numpy
    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTROPE_BUILD_BENCH=ON -DZENTROPE_BUILD_PYTHON=OFF
    cmake --build build/bench
    PYTHONPATH=build/python build/bench-venv/bin/python bench/function_values_bench.py [points [per_call]]
"""

import math
import pathlib
import subprocess
import sys

import mpmath
import numpy as np
import scipy.special as sc

from timing import best_of

ROOT = pathlib.Path(__file__).resolve().parents[1]
BINARY = ROOT / "build" / "bench" / "function_values_bench"
RUNS = 3

# name: (low, high, SciPy vectorised, SciPy scalar, mpmath), on the same ranges as the C++ side's own points.
FAMILIES = {
    "gamma": (0.1, 50.0, sc.gamma, sc.gamma, mpmath.gamma),
    "zeta": (1.1, 20.0, lambda x: sc.zeta(x, 1), lambda x: sc.zeta(x, 1), mpmath.zeta),
    "erf": (-5.0, 5.0, sc.erf, sc.erf, mpmath.erf),
    "erfc": (0.0, 26.0, sc.erfc, sc.erfc, mpmath.erfc),
    "bessel_j": (0.1, 100.0, lambda x: sc.jv(2, x), lambda x: sc.jv(2, x), lambda x: mpmath.besselj(2, x)),
    "polygamma": (0.1, 50.0, lambda x: sc.polygamma(3, x), lambda x: sc.polygamma(3, x),
                  lambda x: mpmath.polygamma(3, x)),
    "polygamma_negative": (-30.0, -0.1, lambda x: sc.polygamma(3, x), lambda x: sc.polygamma(3, x),
                           lambda x: mpmath.polygamma(3, x)),
}


def engine_times(points_by_name):
    """The C++ loop over exactly these points: {name: (seconds, failures)}."""
    text = "".join(f"{name} {len(xs)}\n" + "\n".join(repr(float(x)) for x in xs) + "\n"
                   for name, xs in points_by_name.items())
    out = subprocess.run([str(BINARY), "-"], input=text, capture_output=True, text=True, check=True).stdout
    return {name: (float(s), int(f)) for name, _, s, f in (line.split() for line in out.splitlines())}


def zentrope_call(name):
    import zentrope
    if name == "bessel_j":
        return lambda x: zentrope.bessel_j(2, x).simplify()
    if name.startswith("polygamma"):
        return lambda x: zentrope.polygamma(3, x).simplify()
    build = getattr(zentrope, name)
    return lambda x: build(x).simplify()


def is_finite_number(value):
    try:
        return math.isfinite(float(str(value)))
    except ValueError:
        return False


def failures(values):
    return sum(not is_finite_number(v) for v in values)


def main():
    points = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    per_call = int(sys.argv[2]) if len(sys.argv) > 2 else 10_000
    rng = np.random.default_rng(12345)
    xs_by_name = {name: rng.uniform(low, high, points) for name, (low, high, *_) in FAMILIES.items()}
    engine = engine_times(xs_by_name)
    rate = lambda n, s: n / s / 1e6
    print("ratio = zentrope time / peer time (below 1: zentrope is faster); rates in million points per second;")
    print(f"best of {RUNS} runs each; failures: points without a finite number")
    print()
    print(f"Native loops, {points} points: the C++ loop over evaluate_function beside SciPy's vectorised call")
    print(f"{'function':18} {'zentrope':>10} {'SciPy[]':>10} {'ratio':>8} {'failures':>12}")
    for name, (low, high, vectorised, scalar, reference) in FAMILIES.items():
        xs = xs_by_name[name]
        ours, our_failures = engine[name]
        theirs, values = best_of(RUNS, lambda: vectorised(xs))
        print(f"{name:18} {rate(points, ours):10.3f} {rate(points, theirs):10.3f} {ours / theirs:8.2f} "
              f"{our_failures:5d} /{int(np.sum(~np.isfinite(values))):5d}")
    print()
    print(f"One call per point through Python, {per_call} points: zentrope's call simplified beside SciPy's "
          "scalar call and mpmath")
    print(f"{'function':18} {'zentrope':>10} {'SciPy()':>10} {'mpmath':>10} {'/SciPy()':>9} {'/mpmath':>9} "
          f"{'failures z/S/m':>16}")
    for name, (low, high, vectorised, scalar, reference) in FAMILIES.items():
        xs = xs_by_name[name][:per_call].tolist()
        call = zentrope_call(name)
        ours, our_values = best_of(RUNS, lambda: [call(x) for x in xs])
        scipy_time, scipy_values = best_of(RUNS, lambda: [scalar(x) for x in xs])
        mp_time, mp_values = best_of(RUNS, lambda: [reference(x) for x in xs])
        counts = f"{failures(our_values)}/{failures(scipy_values)}/{failures(mp_values)}"
        print(f"{name:18} {rate(per_call, ours):10.3f} {rate(per_call, scipy_time):10.3f} "
              f"{rate(per_call, mp_time):10.4f} {ours / scipy_time:9.2f} {ours / mp_time:9.3f} {counts:>16}")


if __name__ == "__main__":
    main()
