"""Times PyGroebnerBasis (compute, then reduce) beside SymPy's groebner.

SymPy is only needed here and in the tests, never by the library.  Install it
into a separate environment and point that at the built module, e.g.:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install sympy
    PYTHONPATH=$(echo .venv/lib/python3.12/site-packages) build/bench-venv/bin/python bench/groebner_bench.py [limit]

Systems: cyclic-4, cyclic-5, katsura-4 and katsura-5 (katsura-n in n
variables, as SymPy's own benchmarks name them), in grevlex.  Each time is
the best of several runs for fast cases, one run otherwise.  Our run stops
after `limit` seconds (default 600, by a timer signal, which the computation
honours like Ctrl-C); a run that stops so, or that exhausts the pair budget,
is printed as such.  Every basis we finish is checked against SymPy's
reduced basis, up to making its elements monic.
"""

import signal
import sys
import time

import zentrope

try:
    import sympy
except ImportError:
    sys.exit("sympy is not installed in this environment (see the docstring)")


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


SYSTEMS = [("cyclic-4", cyclic(4)), ("cyclic-5", cyclic(5)), ("katsura-4", katsura(4)), ("katsura-5", katsura(5))]


class TimeLimit(Exception):
    pass


def on_alarm(signum, frame):
    raise TimeLimit


def best_time(run, budget=1.0):
    """Runs `run` until `budget` seconds are spent (at least once); the best time and the last result."""
    best, spent, result = float("inf"), 0.0, None
    while spent < budget:
        start = time.perf_counter()
        result = run()
        elapsed = time.perf_counter() - start
        best, spent = min(best, elapsed), spent + elapsed
        if elapsed > budget / 3:
            break
    return best, result


def ours(polys, variables, limit):
    """(seconds, basis) or (None, why it has no result)."""
    def run():
        b = zentrope.PyGroebnerBasis([zentrope.parse(p) for p in polys], variables, "grevlex")
        b.compute()
        b.reduce()
        return b.get_basis()

    signal.signal(signal.SIGALRM, on_alarm)
    signal.setitimer(signal.ITIMER_REAL, limit)
    try:
        return best_time(run)
    except TimeLimit:
        return None, f"stopped after {limit:g} s"
    except RuntimeError as error:
        return None, "pair cap" if "MaxIterationsReached" in str(error) else str(error)
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)


def monic_set(polys, gens):
    return {sympy.Poly(p, *gens, domain="QQ").monic().as_expr() for p in polys}


def main():
    sys.set_int_max_str_digits(0)  # the bases of cyclic-5 carry coefficients of thousands of digits
    limit = float(sys.argv[1]) if len(sys.argv) > 1 else 600.0
    print("ratio = zentrope time / SymPy time (below 1: zentrope is faster)\n")
    print(f"{'system':<11}{'zentrope':>13}{'buchberger':>13}{'f5b':>13}{'ratio b':>9}{'ratio f5b':>10}  note")
    print("-" * 80)
    for name, (polys, variables) in SYSTEMS:
        gens = sympy.symbols(variables)
        exprs = [sympy.sympify(p) for p in polys]
        theirs = {}
        for method in ("buchberger", "f5b"):
            theirs[method], reference = best_time(
                lambda: sympy.groebner(exprs, *gens, order="grevlex", method=method, domain="QQ"))
        seconds, basis = ours(polys, variables, limit)
        if seconds is None:
            print(f"{name:<11}{'-':>13}{theirs['buchberger']:>12.4f}s{theirs['f5b']:>12.4f}s{'-':>9}{'-':>10}  {basis}")
            continue
        found = [sympy.sympify(str(e).replace("^", "**")) for e in basis]
        note = "same reduced basis" if monic_set(found, gens) == monic_set(reference.exprs, gens) else "BASES DIFFER"
        print(f"{name:<11}{seconds:>12.4f}s{theirs['buchberger']:>12.4f}s{theirs['f5b']:>12.4f}s"
              f"{seconds / theirs['buchberger']:>9.2f}{seconds / theirs['f5b']:>10.2f}  {note}")


if __name__ == "__main__":
    main()
