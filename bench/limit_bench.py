"""Times zentrope's limits beside SymPy's and prints the ratios.

- nested square roots (2 + (2 + … x)^(1/2))^(1/2), 26 deep at ∞ and 300 and
  400 deep at 0, and a chain sin(sin(… x)) 2 000 deep at 0: each level of a nested
  expression asks its rules about the levels below it, so the work should
  grow with the size of the expression, not faster;
- the limits the tests of limits take (tests/python/test_limits.py): 0/0
  quotients at exact, algebraic and inexact points, limits at ±∞, and the
  edge values (bounded factors, hidden zeros, branch cuts), each row one
  pass over its list;
- a seeded sample of 300 random expressions, at points and at ∞.

SymPy is only needed here, never by the library.  Run it from an
environment that has SymPy, pointed at a built module, e.g.:

    PYTHONPATH=<directory holding the built zentrope module> \\
        .venv/bin/python bench/limit_bench.py

Every library gets the same inputs, built anew before every timed call
(SymPy's cache cleared), the same number of runs (--runs, the fastest kept)
and the same time limit per run (--limit seconds: a run past it is
interrupted, as by Ctrl-C, and shown as such).  The answers are hashed
inside the timed region.  A list row counts the calls that failed (raised,
or, for SymPy, returned an unevaluated Limit).
"""

import argparse
import os
import random
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "python"))

INFINITY = "oo"


class TimeLimit(Exception):
    pass


def on_alarm(signum, frame):
    raise TimeLimit()


def nested_sqrt(depth):
    """(… (x + 2)^(1/2) + 2)^(1/2): what zentrope.sqrt builds."""
    text = "x"
    for _ in range(depth):
        text = f"({text} + 2)^(1/2)"
    return text


def random_sample(count):
    import test_limits
    rng = random.Random(53)
    points = ["0", "1", "-1", "1/2", "pi", "sqrt(2)", INFINITY, "-" + INFINITY]
    return [(test_limits.random_expression(rng, 4), rng.choice(points)) for _ in range(count)]


def cases():
    """name -> list of (expression text, point text); one row times the whole list."""
    import test_limits as t
    return {
        "sqrt 26 at ∞": [(nested_sqrt(26), INFINITY)],
        "sqrt 300 at 0": [(nested_sqrt(300), "0")],
        "sqrt 400 at 0": [(nested_sqrt(400), "0")],
        "sin 2000 at 0": [("sin(" * 2000 + "x" + ")" * 2000, "0")],
        "0/0 at points": [(text, point) for text, point, _ in t.ZERO_OVER_ZERO],
        "at ±∞": [(text, sign + INFINITY) for text in t.AT_INFINITY for sign in ("", "-")],
        "edge values": [(text, point.replace("infinity", INFINITY)) for text, point in t.EDGE_VALUES],
        "random 300": random_sample(300),
    }


class Zentrope:
    name = "zentrope"

    def __init__(self):
        import zentrope
        self.z = zentrope

    def prepare(self, text, point):
        return self.z.parse(text.replace(INFINITY, "infinity")), point

    def limit(self, prepared):
        f, point = prepared
        if point == INFINITY:
            answer = f.limit_at_infinity("x")
        else:
            answer = f.limit("x", self.z.parse(point.replace(INFINITY, "infinity")))
        hash(answer)
        return not str(answer).startswith("limit(")


class Sympy:
    name = "sympy"

    def __init__(self):
        import sympy
        self.sympy = sympy
        self.x = sympy.Symbol("x")
        self.names = {"x": self.x, "e": sympy.E, "pi": sympy.pi, "ln": sympy.log, "arctan": sympy.atan,
                      "arccot": sympy.acot, "arcsec": sympy.asec, "arccsc": sympy.acsc, "oo": sympy.oo,
                      "a": sympy.Symbol("a", real=True), "i": sympy.I, "sign": sympy.sign}

    def prepare(self, text, point):
        self.sympy.core.cache.clear_cache()
        parse = lambda s: self.sympy.parse_expr(s.replace("^", "**"), local_dict=self.names)  # noqa: E731
        return parse(text), parse(point)

    def limit(self, prepared):
        f, point = prepared
        answer = self.sympy.limit(f, self.x, point)
        hash(answer)
        return not answer.has(self.sympy.Limit)


def timed(library, pairs, limit):
    """Seconds for one pass over the pairs, and how many calls failed; None on a time-out."""
    prepared = []
    for text, point in pairs:
        try:
            prepared.append(library.prepare(text, point))
        except Exception:  # noqa: BLE001 - a peer that cannot read an input fails that call
            prepared.append(None)
    failures = 0
    signal.setitimer(signal.ITIMER_REAL, limit)
    try:
        start = time.perf_counter()
        for p in prepared:
            try:
                if p is None or not library.limit(p):
                    failures += 1
            except TimeLimit:
                raise
            except Exception:  # noqa: BLE001 - counted, as the docstring says
                failures += 1
        return time.perf_counter() - start, failures
    except TimeLimit:
        return None
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)


def fastest(library, pairs, runs, limit):
    best = None
    for _ in range(runs):
        result = timed(library, pairs, limit)
        if result is None:
            return None
        if best is None or result[0] < best[0]:
            best = result
    return best


def shown(result):
    if result is None:
        return f"{'time-out':>12}{'':>7}"
    seconds, failures = result
    return f"{seconds * 1e3:>10.2f}ms{failures:>7}"


def ratio(ours, peer, calls):
    """Our time over the peer's, where both answered some of the calls in time."""
    if ours is None or peer is None or ours[1] == calls or peer[1] == calls:
        return f"{'-':>8}"
    return f"{ours[0] / peer[0]:>8.2f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--limit", type=float, default=60.0)
    parser.add_argument("--only", help="zentrope: time zentrope alone (for a before/after comparison)")
    arguments = parser.parse_args()
    signal.signal(signal.SIGALRM, on_alarm)
    libraries = [Zentrope()]
    if arguments.only != "zentrope":
        try:
            libraries.append(Sympy())
        except ImportError:
            pass
    print("ratio = zentrope time / peer time (below 1: zentrope is faster); failed = calls without an answer\n")
    print(f"{'case':<16}" + "".join(f"{lib.name:>12}{'failed':>7}" for lib in libraries) +
          ("" if len(libraries) == 1 else f"{'ratio':>8}"))
    for name, pairs in cases().items():
        results = [fastest(lib, pairs, arguments.runs, arguments.limit) for lib in libraries]
        row = f"{name:<16}" + "".join(shown(r) for r in results)
        if len(results) > 1:
            row += ratio(results[0], results[1], len(pairs))
        print(row, flush=True)


if __name__ == "__main__":
    main()
