"""A differential of the multivariate gcd against python-flint's fmpz_mpoly.

Random pairs in 2 to 6 variables, coefficients of 1 to 100 digits, partial
degrees up to 40, in several families (seeded):
- sparse: g, a and b of 1 to 8 terms with exponents up to 40 each; the
  pair is g·a and g·b;
- dense: g, a and b dense in 2 or 3 variables of total degree up to 6, the
  pair g·a and g·b;
- power: g²·a and g·b (a repeated factor);
- monomial: g·a and g·b, each times a monomial of its own;
- coprime: a and b alone.
Each pair is built in flint, printed, and parsed by zentrope; our
multivariate_gcd over the variables in order is compared with flint's gcd up
to the sign.  Our time is one call (a case over the limit is stopped by a
timer, through the same path as Ctrl-C, and counted), flint's the best of
three.  The slowest cases are listed with the ratio of the times.

python-flint is only needed here, never by the library; run it from an
environment that has it, pointed at a built module:

    PYTHONPATH=$PWD/.venv/lib/python3.12/site-packages /path/to/venv-with-flint/bin/python \\
        bench/gcd_differential.py [cases] [seed]
"""

import random
import signal
import sys
import time

import flint
import zentrope

E = zentrope.PyExpression
NAMES = ("x", "y", "z", "a", "b", "c")
LIMIT_SECONDS = 2.0


def coefficient(rng, digits):
    value = rng.randint(1, 10 ** rng.randint(1, digits))
    return value if rng.random() < 0.5 else -value


def sparse_polynomial(ctx, rng, n, terms, max_degree, digits):
    return ctx.from_dict({tuple(rng.randint(0, max_degree) if rng.random() < 0.7 else 0 for _ in range(n)):
                          coefficient(rng, digits) for _ in range(terms)})


def dense_polynomial(ctx, rng, n, degree, digits):
    terms = {}

    def walk(prefix, left):
        if len(prefix) == n:
            terms[tuple(prefix)] = coefficient(rng, digits)
            return
        for e in range(left + 1):
            walk(prefix + [e], left - e)

    walk([], degree)
    return ctx.from_dict(terms)


def nonconstant(make):
    while True:
        p = make()
        if p.total_degree() > 0:
            return p


def case(rng, index):
    family = ("sparse", "sparse", "dense", "power", "monomial", "coprime")[index % 6]
    n = rng.randint(2, 3) if family == "dense" else rng.randint(2, 6)
    ctx = flint.fmpz_mpoly_ctx.get(NAMES[:n], "lex")
    digits = rng.choice([2, 2, 10, 40, 100])
    if family == "dense":
        degree = rng.randint(1, 6 if n == 2 else 4)
        make = lambda: dense_polynomial(ctx, rng, n, rng.randint(1, degree), digits)
    else:
        max_degree = rng.choice([3, 10, 40])
        make = lambda: sparse_polynomial(ctx, rng, n, rng.randint(1, 8), max_degree, digits)
    g, a, b = nonconstant(make), nonconstant(make), nonconstant(make)
    if family == "coprime":
        p1, p2 = a, b
    elif family == "power":
        p1, p2 = g * g * a, g * b
    elif family == "monomial":
        m1 = ctx.from_dict({tuple(rng.randint(0, 20) for _ in range(n)): 1})
        m2 = ctx.from_dict({tuple(rng.randint(0, 20) for _ in range(n)): 1})
        p1, p2 = m1 * g * a, m2 * g * b
    else:
        p1, p2 = g * a, g * b
    return family, ctx, p1, p2


class Timeout(Exception):
    pass


def on_alarm(signum, frame):
    raise Timeout


def flint_seconds(p1, p2):
    best = float("inf")
    for _ in range(3):
        start = time.perf_counter()
        p1.gcd(p2)
        best = min(best, time.perf_counter() - start)
    return best


def as_flint(text, ctx):
    namespace = dict(zip(ctx.names(), ctx.gens()))
    return eval(text.replace("^", "**"), {"__builtins__": {}}, namespace)


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 2000
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 52
    rng = random.Random(seed)
    signal.signal(signal.SIGALRM, on_alarm)
    wrong, over, rows = [], [], []
    by_family = {}
    for index in range(count):
        family, ctx, p1, p2 = case(rng, index)
        ours_1, ours_2 = zentrope.parse(str(p1)), zentrope.parse(str(p2))
        names = list(ctx.names())
        signal.setitimer(signal.ITIMER_REAL, 10 * LIMIT_SECONDS)
        start = time.perf_counter()
        try:
            ours = E.multivariate_gcd(ours_1, ours_2, names)
            seconds = time.perf_counter() - start
        except Timeout:
            ours, seconds = None, time.perf_counter() - start
        finally:
            signal.setitimer(signal.ITIMER_REAL, 0)
        expected = p1.gcd(p2)
        peer = flint_seconds(p1, p2)
        label = f"#{index} {family} n={len(names)} terms={len(p1)},{len(p2)} gcd terms={len(expected)}"
        if ours is None or seconds > LIMIT_SECONDS:
            over.append((seconds, label))
        if ours is not None:
            got = as_flint(str(ours), ctx)
            if got != expected and got != -expected:
                wrong.append(label)
                print(f"WRONG {label}\n  p1 = {p1}\n  p2 = {p2}\n  ours = {ours}\n  flint = {expected}", flush=True)
        rows.append((seconds, peer, label))
        by_family.setdefault(family, []).append(seconds)
    rows.sort(reverse=True)
    print(f"{count} cases (seed {seed}): {len(wrong)} wrong, {len(over)} over {LIMIT_SECONDS} s")
    for family, times in sorted(by_family.items()):
        times.sort()
        print(f"  {family:<9} {len(times):>5} cases  median {times[len(times) // 2] * 1e3:8.2f} ms"
              f"  max {times[-1] * 1e3:9.2f} ms")
    total_ours = sum(r[0] for r in rows)
    total_flint = sum(r[1] for r in rows)
    print(f"total: zentrope {total_ours:.2f} s, flint {total_flint:.2f} s, ratio {total_ours / total_flint:.1f}")
    print("slowest cases (zentrope, flint, ratio):")
    for seconds, peer, label in rows[:10]:
        print(f"  {seconds * 1e3:9.2f} ms {peer * 1e3:9.3f} ms {seconds / peer:8.1f}x  {label}")
    sys.exit(1 if wrong or over else 0)


if __name__ == "__main__":
    main()
