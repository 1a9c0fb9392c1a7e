"""Long sums whose new terms meet like terms already there, beside SymEngine.

Two ways of building a polynomial of n terms in which every power of x occurs
twice (n = 2 000, 4 000, 8 000):

- parse: the text "1*x^0 + 2*x^1 + ... + n*x^(n/2 - 1)" parsed in one call;
- loop:  acc = acc + (k + 1)*x**(k % (n/2)) for k in range(n), from Python.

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
REPEATS = int(sys.argv[1]) if len(sys.argv) > 1 else 3


def powers(n):
    """The (coefficient, exponent) of each term, in the order they are added."""
    return [(k + 1, k % (n // 2)) for k in range(n)]


def exact_value_at_2(n):
    return sum(c * 2**e for c, e in powers(n))


def text(n, power_sign):
    return " + ".join(f"{c}*x{power_sign}{e}" for c, e in powers(n))


def zentrope_cases(zentrope):
    x = zentrope.symbol("x")

    def parse(n):
        source = text(n, "^")
        return lambda: zentrope.parse(source)

    def loop(n):
        terms = powers(n)

        def run():
            acc = 0 * x
            for c, e in terms:
                acc = acc + c * x**e
            return acc

        return run

    def value_at_2(result):
        return int(str(result.substitute({"x": zentrope.parse("2")})))

    return parse, loop, value_at_2


def symengine_cases(symengine):
    x = symengine.Symbol("x")

    def parse(n):
        source = text(n, "**")
        return lambda: symengine.sympify(source)

    def loop(n):
        terms = powers(n)

        def run():
            acc = 0 * x
            for c, e in terms:
                acc = acc + c * x**e
            return acc

        return run

    def value_at_2(result):
        return int(result.subs({x: 2}))

    return parse, loop, value_at_2


def best_time(make_run, value_at_2, expected):
    """The best of REPEATS forced runs, and how many of them failed."""
    best = float("inf")
    failures = 0
    for _ in range(REPEATS):
        try:
            start = time.perf_counter()
            result = make_run()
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
    libraries = {"zentrope": zentrope_cases(importlib.import_module("zentrope"))}
    try:
        libraries["symengine"] = symengine_cases(importlib.import_module("symengine"))
    except ImportError:
        print("symengine is not installed: zentrope alone\n")
    names = list(libraries)
    header = f"{'case':<12}{'terms':>7}" + "".join(f"{n:>12}{'growth':>8}{'fails':>6}" for n in names)
    if "symengine" in names:
        header += f"{'ratio':>8}"
    print(f"best of {REPEATS} runs; ratio = zentrope's time / SymEngine's (at most 1: zentrope is as fast or faster)")
    print(header)
    print("-" * len(header))
    for case in ("parse", "loop"):
        first = {}
        for n in SIZES:
            expected = exact_value_at_2(n)
            row = f"{case:<12}{n:>7}"
            times = {}
            for name in names:
                parse, loop, value_at_2 = libraries[name]
                make = parse if case == "parse" else loop
                seconds, failures = best_time(make(n), value_at_2, expected)
                growth = f"{seconds / first[name]:.2f}" if name in first else "-"
                first.setdefault(name, seconds)
                times[name] = seconds
                row += f"{seconds * 1e3:>10.1f}ms{growth:>8}{failures:>6}"
            if "symengine" in times:
                row += f"{times['zentrope'] / times['symengine']:>8.2f}"
            print(row)
            sys.stdout.flush()


if __name__ == "__main__":
    main()
