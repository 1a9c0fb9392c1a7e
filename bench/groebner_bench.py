"""Times PyGroebnerBasis (compute, then reduce) beside SymPy's groebner and
python-flint's naive Buchberger (fmpz_mpoly_vec.buchberger_naive, then
autoreduction), and prints what our runs did.

The peers are only needed here and in the tests, never by the library.  Run
it from an environment that has them, pointed at the built module, e.g.:

    PYTHONPATH=$PWD/.venv/lib/python3.12/site-packages /work/bench-venv/bin/python bench/groebner_bench.py [limit]

Systems: katsura-4 to katsura-7 and cyclic-4, cyclic-5 (katsura-n in n
variables, as SymPy's own benchmarks name them), in grevlex.  Every library
gets the same inputs, built before timing, and the same statistic: the best
of three runs, or of one run for a row whose first run of ours takes longer
than 20 s (the row says so).  Our run stops after `limit` seconds (default
600, by a timer signal, which the computation honours like Ctrl-C); a run
that stops so, or that exhausts the pair budget, is printed as such.

After timing, every basis is checked against SymPy's reduced basis, up to
making its elements monic: ours after reduce, flint's after autoreduction.
The growth rows divide each library's time on katsura-(n+1) by its time on
katsura-n, and ours by SymPy's.

The statistics come from a private hook of a module built with the test hooks
(./scripts/test builds one), from one more run of ours under the same time
limit (a run that passes it shows how far it got): pairs taken, pairs
skipped by the coprime criterion, S-polynomials that were zero or reduced to
zero, basis elements before the inter-reduction, reduction steps, and the
largest integer coefficient of a primitive polynomial (an S-polynomial or a
remainder) the run made, in bits.
"""

import signal
import sys
import time

import zentrope

try:
    import flint
    import sympy
except ImportError:
    sys.exit("sympy and python-flint are needed in this environment (see the docstring)")

REPEATS = 3
LONG = 20.0


def cyclic(n):
    v = [f"x{i}" for i in range(n)]
    polys = [" + ".join("*".join(v[(i + j) % n] for j in range(d)) for i in range(n)) for d in range(1, n)]
    return polys + ["*".join(v) + " - 1"], v


def katsura(n):
    v = [f"u{i}" for i in range(n)]

    def u(i):
        return v[abs(i)] if abs(i) < n else None

    polys = [" + ".join([v[0]] + [f"2*{v[i]}" for i in range(1, n)]) + " - 1"]
    for m in range(n - 1):
        terms = [f"{u(l)}*{u(m - l)}" for l in range(-n + 1, n) if u(l) and u(m - l)]
        polys.append(" + ".join(terms) + f" - {v[m]}")
    return polys, v


SYSTEMS = [(f"katsura-{n}", katsura(n)) for n in (4, 5, 6, 7)] + [(f"cyclic-{n}", cyclic(n)) for n in (4, 5)]


class TimeLimit(Exception):
    pass


def on_alarm(signum, frame):
    raise TimeLimit


def timed(run):
    start = time.perf_counter()
    result = run()
    return time.perf_counter() - start, result


class Inputs:
    """The same system, prebuilt for each library."""

    def __init__(self, polys, variables):
        self.variables = variables
        self.ours = [zentrope.parse(p) for p in polys]
        self.gens = sympy.symbols(variables)
        self.exprs = [sympy.sympify(p) for p in polys]
        ctx = flint.fmpz_mpoly_ctx.get(tuple(variables), "degrevlex")
        self.flint = flint.fmpz_mpoly_vec([ctx.from_dict({k: int(c) for k, c in sympy.Poly(e, *self.gens).as_dict().items()}) for e in self.exprs],
                                          ctx)

    def run_ours(self):
        b = zentrope.PyGroebnerBasis(self.ours, self.variables, "grevlex")
        b.compute()
        b.reduce()
        return b.get_basis()

    def run_sympy(self):
        return sympy.groebner(self.exprs, *self.gens, order="grevlex", method="buchberger", domain="QQ")

    def run_flint(self):
        return self.flint.buchberger_naive().autoreduction()


def ours(inputs, limit):
    """(best seconds, runs, basis) or (None, why it has no result, None)."""
    signal.signal(signal.SIGALRM, on_alarm)
    best, basis, runs = float("inf"), None, 0
    try:
        for _ in range(REPEATS):
            signal.setitimer(signal.ITIMER_REAL, limit)
            seconds, basis = timed(inputs.run_ours)
            signal.setitimer(signal.ITIMER_REAL, 0)
            best, runs = min(best, seconds), runs + 1
            if seconds > LONG:
                break
    except TimeLimit:
        return None, f"stopped after {limit:g} s", None
    except RuntimeError as error:
        return None, "pair budget" if "MaxIterationsReached" in str(error) else str(error), None
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
    return best, runs, basis


def peer(run, runs):
    best, result = float("inf"), None
    for _ in range(runs):
        seconds, result = timed(run)
        best = min(best, seconds)
    return best, result


def statistics(inputs, limit):
    hook = getattr(zentrope, "_groebner_statistics", None)
    if hook is None:
        return None
    return hook(inputs.ours, inputs.variables, "grevlex", int(limit))


def monic_set(polys, gens):
    return {sympy.Poly(p, *gens, domain="QQ").monic().as_expr() for p in polys}


def check(inputs, basis, reference, flint_basis):
    """Whether our basis and flint's are SymPy's reduced basis, up to monic elements."""
    gens = inputs.gens
    expected = monic_set(reference.exprs, gens)
    found = monic_set([sympy.sympify(str(e).replace("^", "**")) for e in basis], gens) if basis else None
    theirs = monic_set([sympy.sympify(str(p).replace("^", "**")) for p in flint_basis], gens)
    return found == expected, theirs == expected


def main():
    sys.set_int_max_str_digits(0)  # the bases of cyclic-5 carry coefficients of thousands of digits
    limit = float(sys.argv[1]) if len(sys.argv) > 1 else 600.0
    print("ratio = zentrope time / peer time (below 1: zentrope is faster); best of the runs shown, same for all\n")
    print(f"{'system':<11}{'runs':>5}{'zentrope':>12}{'SymPy':>11}{'flint':>11}{'÷SymPy':>9}{'÷flint':>9}  check")
    print("-" * 80)
    times, rows = {}, []
    for name, (polys, variables) in SYSTEMS:
        inputs = Inputs(polys, variables)
        seconds, runs, basis = ours(inputs, limit)
        peer_runs = runs if seconds is not None else 1
        sympy_time, reference = peer(inputs.run_sympy, peer_runs)
        flint_time, flint_basis = peer(inputs.run_flint, peer_runs)
        times[name] = (seconds, sympy_time, flint_time)
        if seconds is None:
            print(f"{name:<11}{'-':>5}{'-':>12}{sympy_time:>10.4f}s{flint_time:>10.4f}s{'-':>9}{'-':>9}  {runs}")
        else:
            ok_ours, ok_flint = check(inputs, basis, reference, flint_basis)
            note = ("same reduced basis" if ok_ours else "OUR BASIS DIFFERS") + ("" if ok_flint else "; flint's differs")
            print(f"{name:<11}{runs:>5}{seconds:>11.4f}s{sympy_time:>10.4f}s{flint_time:>10.4f}s"
                  f"{seconds / sympy_time:>9.2f}{seconds / flint_time:>9.2f}  {note}")
        rows.append((name, inputs))

    print("\ngrowth = time on the larger system / time on the smaller one")
    print(f"{'step':<22}{'zentrope':>10}{'SymPy':>9}{'flint':>9}{'ours÷SymPy':>12}")
    print("-" * 62)
    for small, large in [(4, 5), (5, 6), (6, 7)]:
        if f"katsura-{small}" not in times or f"katsura-{large}" not in times:
            continue
        a, b = times[f"katsura-{small}"], times[f"katsura-{large}"]
        growth = [b[i] / a[i] if a[i] and b[i] else None for i in range(3)]
        text = [f"{g:>9.1f}x" if g else f"{'-':>10}" for g in growth]
        relative = f"{growth[0] / growth[1]:>12.2f}" if growth[0] and growth[1] else f"{'-':>12}"
        print(f"{f'katsura-{small} -> {large}':<22}{text[0]}{text[1][1:]}{text[2][1:]}{relative}")

    print("\nour runs (untimed): pairs taken / skipped by the coprime criterion / zero remainders,"
          " elements before inter-reduction, reduction steps, largest coefficient")
    for name, inputs in rows:
        counts = statistics(inputs, limit)
        if counts is None:
            print(f"{name:<11} (module built without the test hooks)")
            continue
        note = "" if counts["finished"] else f"  (so far: stopped after {limit:g} s)"
        print(f"{name:<11} pairs {counts['pairs_taken']:>5} / {counts['pairs_skipped']:>4} / "
              f"{counts['zero_remainders']:>5}, elements {counts['elements']:>3}, "
              f"steps {counts['reduction_steps']:>7}, largest {counts['largest_coefficient_bits']:>6} bits{note}")


if __name__ == "__main__":
    main()
