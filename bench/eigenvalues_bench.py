"""Exact eigenvalues of companion matrices beside python-flint's complex_roots.

Rows: the companion matrix of x^n + c_(n-1)·x^(n-1) + … + c_0 for n = 40,
60 and 100, the c_k random integers of 1 000 bits (seeded).  Our
`eigenvalues()` of the matrix works out its characteristic polynomial, its
square-free factors and each root's real and imaginary part as the double
nearest to it, proven so; flint's `fmpz_poly(c).complex_roots()` isolates
the roots of the same polynomial in balls.  The matrix and the polynomial
are built before timing; each time is the best of REPEATS calls, every call
computing its whole result.  After timing, every root of ours is checked
against flint's ball of the same root (sorted alike, multiplicities
expanded): a part more than a few units in the last place outside the ball
counts as a failure, and so does a missing or extra root.

python-flint is only needed here, never by the library; install it by hand
into an environment of its own and run this with the built module on the
path:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install python-flint
    PYTHONPATH=$PWD/.venv/lib/python3.12/site-packages build/bench-venv/bin/python bench/eigenvalues_bench.py

Ratios are zentrope's time over flint's (below 1: zentrope is faster).
"""

import random
import sys

import flint
import zentrope

from timing import best_of

REPEATS = 3
DEGREES = (40, 60, 100)
BITS = 1000


def coefficients(degree, seed=1):
    """c_0 … c_(n-1) and the leading 1: each c_k a signed integer drawn
    uniformly from [-2^(BITS-1), 2^(BITS-1)) by a generator seeded with seed."""
    g = random.Random(seed)
    return [g.getrandbits(BITS) - (1 << (BITS - 1)) for _ in range(degree)] + [1]


def companion(c):
    E = zentrope.PyExpression
    n = len(c) - 1
    return E.matrix([[E.integer(int(i == j + 1)) for j in range(n - 1)] + [zentrope.parse(str(-c[i]))]
                     for i in range(n)])


def as_complex(value):
    """An eigenvalue's text (a Float, or re ± im*i) as a Python complex."""
    return complex(str(value).replace(" ", "").replace("*i", "j"))


def flint_balls(roots):
    """(midpoint, radius) of each root, as often as its multiplicity."""
    out = []
    for ball, multiplicity in roots:
        midpoint = complex(float(ball.real.mid()), float(ball.imag.mid()))
        radius = float(ball.rad())
        out += [(midpoint, radius)] * multiplicity
    return out


def order(z):
    return (-z.real, -z.imag)


def disagreements(ours, theirs):
    """How many of our roots lie outside flint's ball of the same root by
    more than four units in the last place of their size."""
    if len(ours) != len(theirs):
        return max(len(ours), len(theirs))
    ours = sorted(map(as_complex, ours), key=order)
    theirs = sorted(flint_balls(theirs), key=lambda ball: order(ball[0]))
    wrong = 0
    for z, (midpoint, radius) in zip(ours, theirs):
        slack = radius + 4 * sys.float_info.epsilon * abs(midpoint)
        wrong += abs(z - midpoint) > slack
    return wrong


def main():
    sys.set_int_max_str_digits(0)
    failures = []
    print("zentrope's eigenvalues() of the companion matrix beside flint's fmpz_poly(c).complex_roots();")
    print(f"{BITS}-bit coefficients, best of {REPEATS}; ratio = zentrope / flint (below 1: zentrope faster)")
    print(f"{'degree':>6} {'zentrope s':>11} {'flint s':>10} {'ratio':>7}  check")
    for degree in DEGREES:
        c = coefficients(degree)
        matrix, polynomial = companion(c), flint.fmpz_poly(c)
        ours_seconds, ours = best_of(REPEATS, matrix.eigenvalues)
        flint_seconds, theirs = best_of(REPEATS, polynomial.complex_roots)
        wrong = disagreements(ours, theirs)
        if wrong:
            failures.append(degree)
        print(f"{degree:>6} {ours_seconds:>11.4f} {flint_seconds:>10.4f} {ours_seconds / flint_seconds:>7.2f}"
              f"  {'ok' if not wrong else f'{wrong} WRONG'}", flush=True)
    print(f"failures: {len(failures)} {failures}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
