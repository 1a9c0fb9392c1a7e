"""The multivariate gcd beside python-flint's fmpz_mpoly (and SymPy for reference).

Rows, each the gcd of two expanded products g·a and g·b:
- dense bivariate: g, a and b dense in x and y of total degree d with random
  coefficients in [-99, 99] (seeded), so the products have C(2d + 2, 2)
  terms: 231, 861 and 2556 for d = 10, 20 and 35;
- f = expand((x + y + z + 1)^10), the gcd of f·(f + 1) and f·(f + 2)
  (1771 terms each; the answer is f).
Rows where the heuristic gives up and the modular gcd answers (SymPy is
left out of them: it takes minutes):
- monomial gcd: the gcd y^6·z^40·a^16 of that monomial times a quadratic
  in five variables and times x^36·z^20 + z^8·b^34;
- sparse n=k: g, a and b of 8 terms in k variables, partial degrees up to
  40, coefficients up to 100 digits (seeded);
- sparse coprime n=6: a·g and b alone, the same shapes (the answer is 1);
- dense trivariate 100 digits: g, a and b dense of total degree 6 in x, y,
  z with coefficients up to 100 digits.
Every library gets the same prebuilt inputs (parsed or built before timing:
our PyExpression, flint's fmpz_mpoly, SymPy's Poly).  Each time is the best
of three runs; a run repeats the call until 50 ms have passed and counts the
time per call.  After timing, our gcd is checked against flint's up to the
sign (both normalise to a positive leading coefficient), and SymPy's too.
The growth row is the slope of log(time) over log(terms) from d = 10 to
d = 35 (1 is linear in the number of terms).

A second table cancels the same pairs as quotients: our rational_simplify
of the parsed (g·a)/(g·b) beside flint's gcd followed by the two exact
quotients, the same work; its result is checked the same way.

python-flint and SymPy are only needed here, never by the library; run it
from an environment that has them, pointed at a built module:

    PYTHONPATH=$PWD/.venv/lib/python3.12/site-packages /work/bench-venv/bin/python bench/gcd_bench.py

Ratios are zentrope's time over the peer's (below 1: zentrope is faster).
"""

import importlib
import math
import random
import re
import sys
import time
from fractions import Fraction

DEGREES = (10, 20, 35)
REPEATS = 3
MIN_RUN_SECONDS = 0.05


def load(name):
    try:
        return importlib.import_module(name)
    except ImportError:
        return None


def dense_bivariate(rng, degree):
    """The terms of a dense polynomial in x and y of total degree `degree`."""
    return {(i, j): rng.choice([c for c in range(-99, 100) if c != 0])
            for i in range(degree + 1) for j in range(degree + 1 - i)}


def text_of(terms, names):
    parts = []
    for exponents, c in sorted(terms.items(), reverse=True):
        factors = [str(c)] + [f"{n}^{e}" for n, e in zip(names, exponents) if e]
        parts.append("*".join(factors))
    return " + ".join(parts).replace("+ -", "- ") or "0"


def sparse_terms(rng, n, terms, max_degree, digits):
    """The terms of a sparse polynomial in n variables."""
    return {tuple(rng.randint(0, max_degree) for _ in range(n)): rng.choice([-1, 1]) * rng.randint(1, 10 ** digits)
            for _ in range(terms)}


def dense_terms(rng, n, degree, digits):
    """The terms of a dense polynomial in n variables of total degree `degree`."""
    def monomials(k, left):
        if k == 0:
            yield ()
            return
        for e in range(left + 1):
            for rest in monomials(k - 1, left - e):
                yield (e,) + rest
    return {m: rng.choice([-1, 1]) * rng.randint(1, 10 ** digits) for m in monomials(n, degree)}


def modular_cases(flint):
    """The rows where the heuristic gives up, as for cases()."""
    rng = random.Random(52)
    out = []
    names5 = ("x", "y", "z", "a", "b")
    ctx5 = flint.fmpz_mpoly_ctx.get(names5, "lex")
    x, y, z, a, b = ctx5.gens()
    q = (-x**2 - 5*x*y - 7*x*z - 9*x*a + x*b - 9*x - 8*y**2 - 4*y*z - 5*y*a + 3*y*b + 8*y + 6*z**2 - 7*z*a
         - 7*z*b + 3*a*b + 5*b**2 - 7)
    m = y**6 * z**40 * a**16
    out.append(("monomial gcd n=5", names5, m * q, m * (x**36 * z**20 + z**8 * b**34)))
    for n in (3, 6):
        ctx = flint.fmpz_mpoly_ctx.get(("x", "y", "z", "a", "b", "c")[:n], "lex")
        g, f1, f2 = (ctx.from_dict(sparse_terms(rng, n, 8, 40, 100)) for _ in range(3))
        out.append((f"sparse n={n} 100 digits", ctx.names(), g * f1, g * f2))
        if n == 6:
            out.append((f"sparse coprime n={n}", ctx.names(), g * f1, f2))
    ctx3 = flint.fmpz_mpoly_ctx.get(("x", "y", "z"), "lex")
    g, f1, f2 = (ctx3.from_dict(dense_terms(rng, 3, 6, 100)) for _ in range(3))
    out.append(("dense trivariate 100 digits", ctx3.names(), g * f1, g * f2))
    return [(label, tuple(names), p1, p2, (len(p1) + len(p2)) // 2) for label, names, p1, p2 in out]


def cases(flint):
    """(label, names, g·a, g·b, term count) with the operands as flint polynomials."""
    rng = random.Random(48)
    out = []
    ctx2 = flint.fmpz_mpoly_ctx.get(("x", "y"), "lex")
    for d in DEGREES:
        g, a, b = (ctx2.from_dict(dense_bivariate(rng, d)) for _ in range(3))
        p1, p2 = g * a, g * b
        out.append((f"dense bivariate d={d}", ("x", "y"), p1, p2, (len(p1) + len(p2)) // 2))
    ctx3 = flint.fmpz_mpoly_ctx.get(("x", "y", "z"), "lex")
    x, y, z = ctx3.gens()
    f = (x + y + z + 1) ** 10
    p1, p2 = f * (f + 1), f * (f + 2)
    out.append(("(x+y+z+1)^10 cofactors", ("x", "y", "z"), p1, p2, (len(p1) + len(p2)) // 2))
    return out


def seconds_per_call(function):
    best = math.inf
    for _ in range(REPEATS):
        calls, start = 0, time.perf_counter()
        while True:
            function()
            calls += 1
            elapsed = time.perf_counter() - start
            if elapsed >= MIN_RUN_SECONDS:
                break
        best = min(best, elapsed / calls)
    return best


def as_flint(text, ctx):
    namespace = dict(zip(ctx.names(), ctx.gens()))
    return eval(text.replace("^", "**"), {"__builtins__": {}}, namespace)


def value_at(text, point):
    """The exact value of a formula in our or flint's syntax at an integer point."""
    exact = re.sub(r"\d+", lambda m: f"F({m.group()})", text.replace("^", "**"))
    return eval(exact, {"__builtins__": {}, "F": Fraction}, {n: Fraction(v) for n, v in point.items()})


def same_up_to_sign(p, q):
    return p == q or p == -q


def main():
    zentrope = importlib.import_module("zentrope")
    flint = load("flint")
    if flint is None:
        sys.exit("python-flint is needed for this benchmark")
    sympy = load("sympy")
    E = zentrope.PyExpression

    print("ratio = zentrope time / that library's time (below 1: zentrope is faster)\n")
    header = f"{'case':<26}{'terms':>6}{'zentrope':>12}{'flint':>12}{'ratio':>8}"
    if sympy:
        header += f"{'sympy':>12}{'ratio':>8}"
    print(header)
    print("-" * len(header))
    growth = {}
    failures = 0
    heuristic_rows = cases(flint)
    all_rows = heuristic_rows + modular_cases(flint)
    for index, (label, names, p1, p2, terms) in enumerate(all_rows):
        if index == len(heuristic_rows):
            print("-- where the heuristic gives up: the modular gcd")
        with_sympy = sympy and index < len(heuristic_rows)
        ctx = p1.context()
        ours_1, ours_2 = zentrope.parse(str(p1)), zentrope.parse(str(p2))
        names_list = list(names)
        ours_result, flint_result, sympy_result = [], [], []

        t_ours = seconds_per_call(lambda: ours_result.append(E.multivariate_gcd(ours_1, ours_2, names_list)))
        t_flint = seconds_per_call(lambda: flint_result.append(p1.gcd(p2)))
        row = f"{label:<26}{terms:>6}{t_ours * 1e3:>10.2f}ms{t_flint * 1e3:>10.3f}ms{t_ours / t_flint:>7.1f}x"
        if with_sympy:
            symbols = sympy.symbols(names)
            s1 = sympy.Poly(sympy.sympify(str(p1).replace("^", "**")), *symbols)
            s2 = sympy.Poly(sympy.sympify(str(p2).replace("^", "**")), *symbols)
            t_sympy = seconds_per_call(lambda: sympy_result.append(s1.gcd(s2)))
            row += f"{t_sympy * 1e3:>10.2f}ms{t_ours / t_sympy:>7.2f}x"
        print(row, flush=True)

        expected = flint_result[-1]
        if not all(same_up_to_sign(as_flint(str(r), ctx), expected) for r in ours_result[-1:]):
            failures += 1
            print(f"  MISMATCH: zentrope's gcd differs from flint's for {label}")
        if with_sympy and not same_up_to_sign(as_flint(str(sympy_result[-1].as_expr()).replace("**", "^"), ctx),
                                              expected):
            failures += 1
            print(f"  MISMATCH: SymPy's gcd differs from flint's for {label}")
        if label.startswith("dense bivariate"):
            growth[terms] = (t_ours, t_flint)

    print(f"\n{'cancel (g*a)/(g*b)':<26}{'terms':>6}{'zentrope':>12}{'flint':>12}{'ratio':>8}")
    for label, names, p1, p2, terms in all_rows:
        ctx = p1.context()
        quotient = zentrope.parse(f"({p1})/({p2})")
        ours_result, flint_result = [], []

        def flint_cancel():
            g = p1.gcd(p2)
            return p1 / g, p2 / g

        t_ours = seconds_per_call(lambda: ours_result.append(quotient.rational_simplify()))
        t_flint = seconds_per_call(lambda: flint_result.append(flint_cancel()))
        top, bottom = flint_result[-1]
        print(f"{label:<26}{terms:>6}{t_ours * 1e3:>10.2f}ms{t_flint * 1e3:>10.3f}ms{t_ours / t_flint:>7.1f}x",
              flush=True)
        # c·P·Q^(-1) against g·a / g·b at two points, exactly.
        points = [dict(zip(names, values)) for values in ((3, -7, 11, 2, -3, 5), (-5, 13, 2, 7, 4, -2))]
        if not all(value_at(str(ours_result[-1]), pt) == value_at(str(p1), pt) / value_at(str(p2), pt)
                   for pt in points):
            failures += 1
            print(f"  MISMATCH: rational_simplify is not (g*a)/(g*b) for {label}")
        if p1 != top * p1.gcd(p2) or p2 != bottom * p1.gcd(p2):
            failures += 1
            print(f"  MISMATCH: flint's quotients for {label}")

    low, high = min(growth), max(growth)
    span = math.log(high / low)
    ours_slope = math.log(growth[high][0] / growth[low][0]) / span
    flint_slope = math.log(growth[high][1] / growth[low][1]) / span
    print(f"\ngrowth from {low} to {high} terms (slope of log time over log terms): "
          f"zentrope {ours_slope:.2f}, flint {flint_slope:.2f}, ratio {ours_slope / flint_slope:.2f}")
    print(f"{failures} result check(s) failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
