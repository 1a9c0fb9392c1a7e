"""Times PolyZp multiplication and gcd beside python-flint's nmod_poly.

python-flint is only needed here, never by the library.  Install it into a
separate environment and point that at the built module, e.g.:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install python-flint
    PYTHONPATH=$(echo .venv/lib/python3.12/site-packages) build/bench-venv/bin/python bench/polyzp_bench.py

Products of two random polynomials of n coefficients for n = 10^3 ... 10^6,
and the gcd of two random polynomials of 10^3 coefficients, for the moduli
998244353, 2013265921 and 2^61 - 1.  Each time is the best of several runs.
"""

import random
import sys
import timeit

import zentrope

try:
    import flint
except ImportError:
    sys.exit("python-flint is not installed in this environment (see the docstring)")

MODULI = [998244353, 2013265921, 2**61 - 1]
SIZES = [10**3, 10**4, 10**5, 10**6]
GCD_SIZE = 10**3


def best_time(function, largest):
    timer = timeit.Timer(function)
    if largest:
        return min(timer.repeat(repeat=3, number=1))
    calls, _ = timer.autorange()
    return min(timer.repeat(repeat=5, number=calls)) / calls


def operands(rng, n, p):
    a = [rng.randrange(p) for _ in range(n)]
    b = [rng.randrange(p) for _ in range(n)]
    return (zentrope.PolyZp(a, p), zentrope.PolyZp(b, p)), (flint.nmod_poly(a, p), flint.nmod_poly(b, p))


def row(label, ours, theirs):
    print(f"{label:<34}{ours * 1e3:>11.3f} ms{theirs * 1e3:>11.3f} ms{ours / theirs:>9.2f}")


def main():
    rng = random.Random(1)
    print("ratio = zentrope time / flint time (below 1: zentrope is faster; goal: at most 1.5)\n")
    print(f"{'case':<34}{'zentrope':>14}{'flint':>14}{'ratio':>9}")
    print("-" * 71)
    for p in MODULI:
        for n in SIZES:
            (a, b), (fa, fb) = operands(rng, n, p)
            assert (a * b).coefficients() == [int(c) for c in (fa * fb).coeffs()]
            row(f"mul  p={p} n={n}", best_time(lambda: a * b, n == SIZES[-1]),
                best_time(lambda: fa * fb, n == SIZES[-1]))
        (a, b), (fa, fb) = operands(rng, GCD_SIZE, p)
        assert a.gcd(b).coefficients() == [int(c) for c in fa.gcd(fb).coeffs()]
        row(f"gcd  p={p} n={GCD_SIZE}", best_time(lambda: a.gcd(b), False), best_time(lambda: fa.gcd(fb), False))


if __name__ == "__main__":
    main()
