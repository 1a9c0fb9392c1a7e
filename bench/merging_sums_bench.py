"""Long sums whose new terms meet like terms already there, beside SymEngine.

Polynomials of n terms (n = 2 000, 4 000, 8 000) in which half of the new
terms meet a like term already in the sum:

- parse:  the text "1*x^0 + 2*x^1 + ... + n*x^(n/2 - 1)" (every power of x
          twice) parsed in one call;
- loop:   the same terms added from Python: acc = acc + (k + 1)*x**(k % (n/2));
- cancel: n/2 distinct terms added from Python, then subtracted again one by
          one (acc = acc - c*x**k), down to 0.

Both libraries do the same work on the same inputs: each case is run REPEATS
times and the best time is kept, and the result is forced by hashing it (for
zentrope that also makes the operand list of a sum grown term by term).
Every result is then checked outside the timed region by substituting x = 2
and comparing with the exact value; a run that raises or gives another value
counts as a failure.  The growth column is the time over the time for the
smallest size (near 4 at 8 000 terms is linear; 16 is quadratic).

SymEngine is only needed here, never by the library:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install symengine
    PYTHONPATH=build/py build/bench-venv/bin/python bench/merging_sums_bench.py [repeats]
"""

import importlib
import sys
import time

SIZES = [2_000, 4_000, 8_000]
CASES = ["parse", "loop", "cancel"]
REPEATS = int(sys.argv[1]) if len(sys.argv) > 1 else 3


def terms_of(case, n):
    """The (coefficient, exponent) of each term, in the order they come."""
    if case == "cancel":
        return [(k + 1, k) for k in range(n // 2)] * 2
    return [(k + 1, k % (n // 2)) for k in range(n)]


def exact_value_at_2(case, n):
    if case == "cancel":
        return 0
    return sum(c * 2**e for c, e in terms_of(case, n))


class Library:
    def __init__(self, name, x, parse, power_sign, value_at_2):
        self.name = name
        self.x = x
        self.parse = parse
        self.power_sign = power_sign
        self.value_at_2 = value_at_2

    def runner(self, case, n):
        terms = terms_of(case, n)
        if case == "parse":
            source = " + ".join(f"{c}*x{self.power_sign}{e}" for c, e in terms)
            return lambda: self.parse(source)
        x = self.x
        half = len(terms) // 2 if case == "cancel" else len(terms)

        def run():
            acc = 0 * x
            for c, e in terms[:half]:
                acc = acc + c * x**e
            for c, e in terms[half:]:
                acc = acc - c * x**e
            return acc

        return run


def zentrope_library():
    zentrope = importlib.import_module("zentrope")
    two = {"x": zentrope.parse("2")}
    return Library("zentrope", zentrope.symbol("x"), zentrope.parse, "^",
                   lambda result: int(str(result.substitute(two))))


def symengine_library():
    symengine = importlib.import_module("symengine")
    x = symengine.Symbol("x")
    return Library("symengine", x, symengine.sympify, "**", lambda result: int(result.subs({x: 2})))


def best_time(run, value_at_2, expected):
    """The best of REPEATS forced runs, and how many of them failed."""
    best = float("inf")
    failures = 0
    for _ in range(REPEATS):
        try:
            start = time.perf_counter()
            result = run()
            hash(result)
            elapsed = time.perf_counter() - start
        except Exception:  # a failure is counted, not timed
            failures += 1
            continue
        best = min(best, elapsed)
        if value_at_2(result) != expected:
            failures += 1
    return best, failures


def main():
    libraries = [zentrope_library()]
    try:
        libraries.append(symengine_library())
    except ImportError:
        print("symengine is not installed: zentrope alone\n")
    header = f"{'case':<10}{'terms':>7}" + "".join(f"{lib.name:>12}{'growth':>8}{'fails':>6}" for lib in libraries)
    if len(libraries) > 1:
        header += f"{'ratio':>8}"
    print(f"best of {REPEATS} runs; ratio = zentrope time / SymEngine time (below 1: zentrope is faster)")
    print(header)
    print("-" * len(header))
    for case in CASES:
        first = {}
        for n in SIZES:
            expected = exact_value_at_2(case, n)
            row = f"{case:<10}{n:>7}"
            times = []
            for lib in libraries:
                seconds, failures = best_time(lib.runner(case, n), lib.value_at_2, expected)
                growth = f"{seconds / first[lib.name]:.2f}" if lib.name in first else "-"
                first.setdefault(lib.name, seconds)
                times.append(seconds)
                row += f"{seconds * 1e3:>10.1f}ms{growth:>8}{failures:>6}"
            if len(times) > 1:
                row += f"{times[0] / times[1]:>8.2f}"
            print(row)
            sys.stdout.flush()


if __name__ == "__main__":
    main()
