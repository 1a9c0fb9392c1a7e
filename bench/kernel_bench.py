"""The kernels users call most, each beside the fastest peer for it, in one run:

- the derivative of the sum over k = 1 … K of sin(k·x)·e^(x^k)·ln(1 + k·x),
  K = 50 and 200, beside SymEngine;
- expand (x + y + z + 1)^10, expand (x + 2y − 3z + w)^8·(x − y + 1)^2 and
  expand f·(f + 1) with f the expanded (1 + x + y + z + w)^6 (210 terms; the
  product of two expanded polynomials), beside SymEngine;
- the LU decomposition of a 100 × 100 Float matrix (three matrix results:
  zentrope's L, U, P beside SciPy's `scipy.linalg.lu`, which returns P, L, U)
  and the inverse of the same matrix beside `numpy.linalg.inv`.

Same work on both sides: the same inputs (same formulas, the same seeded
matrix), a fresh one for every timed call, built outside the timed region,
with expressions hashed once beforehand so that neither side times work left
over from building its input.  Every timed call forces its result: an
expression result is hashed inside the timed region, so work a library defers
until something reads the result is timed too; matrix results are matrices of
numbers already built (NumPy arrays, our matrices of Float nodes), read by
nothing further.  Each system makes the same number of timed calls, back to back on
inputs built beforehand and after one untimed warm-up call (so each call
meets the caches as a loop calling the kernel leaves them), and the table shows the best (smallest) time of each:
the run least disturbed by the rest of the machine.  Every result is
checked outside the timed region (derivatives at x = 0.3 against the peer's,
expansions at an integer point and free of brackets, L·U against P·A); a
call that raises or gives a wrong result is counted as a failure.

BLAS and LAPACK run on one thread (the variables below are set before NumPy
is imported): OpenBLAS's thread start-up can dominate matrices this small,
and zentrope is single-threaded.

The peers are only needed here, never by the library:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install symengine numpy scipy
    PYTHONPATH=build/py build/bench-venv/bin/python bench/kernel_bench.py [repeats]

The goal column is the ratio each kernel is meant to reach.
"""

import os

for _variable in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS", "BLIS_NUM_THREADS",
                  "VECLIB_MAXIMUM_THREADS"):
    os.environ[_variable] = "1"

import random  # noqa: E402
import re  # noqa: E402
import sys  # noqa: E402
import time  # noqa: E402

import numpy  # noqa: E402
import scipy  # noqa: E402
import scipy.linalg  # noqa: E402
import symengine  # noqa: E402

import zentrope  # noqa: E402

REPEATS = 9
MATRIX_SIZE = 100
POINT = 0.3
INTEGER_POINT = {"x": 3, "y": 5, "z": 7, "w": 11}

E = zentrope.PyExpression


# ---- Inputs ----

def derivative_text(terms, power, log):
    return " + ".join(f"sin({k}*x)*exp(x{power}{k})*{log}(1 + {k}*x)" for k in range(1, terms + 1))


def random_rows():
    rng = random.Random(1)
    return [[rng.uniform(-1, 1) for _ in range(MATRIX_SIZE)] for _ in range(MATRIX_SIZE)]


MATRIX_ROWS = random_rows()


def forced(expression):
    """The expression, hashed: whatever its library defers until the result is
    read is done by then."""
    hash(expression)
    return expression


# ---- Checks (outside the timed region) ----

def ours_value_at(expression, point):
    return float(str(expression.evaluate_with_context(zentrope.EvalContext.numeric({"x": E.float(point)}))))


def theirs_value_at(expression, point):
    return float(expression.subs({symengine.Symbol("x"): point}))


def close(a, b):
    return abs(a - b) <= 1e-9 * max(1.0, abs(b))


def ours_integer_at(expression):
    return int(str(expression.substitute({name: E.integer(v) for name, v in INTEGER_POINT.items()})))


def theirs_integer_at(expression):
    return int(expression.subs({symengine.Symbol(name): v for name, v in INTEGER_POINT.items()}))


def ours_expanded(expression, expected):
    return "(" not in str(expression) and ours_integer_at(expression) == expected


def theirs_expanded(expression, expected):
    return not any(isinstance(term, symengine.Pow) and isinstance(term.args[0], symengine.Add)
                   for term in symengine.Add.make_args(expression)) and theirs_integer_at(expression) == expected


def latex_matrix(expression):
    body = re.search(r"\\begin\{pmatrix\}(.*)\\end\{pmatrix\}", expression.to_latex(), re.S).group(1)
    return numpy.array([[float(entry) for entry in row.split("&")] for row in body.split(r"\\")])


def is_lu(p, l, u, a):
    """P·A = L·U or A = P·L·U, L unit lower and U upper triangular."""
    scale = numpy.abs(a).max() * MATRIX_SIZE * 1e-12
    triangular = (numpy.allclose(numpy.triu(l, 1), 0) and numpy.allclose(numpy.diag(l), 1)
                  and numpy.allclose(numpy.tril(u, -1), 0))
    return triangular and min(numpy.abs(p @ a - l @ u).max(), numpy.abs(a - p @ l @ u).max()) <= scale


def is_inverse(inverse, a):
    return numpy.abs(a @ inverse - numpy.eye(MATRIX_SIZE)).max() <= 1e-9


# ---- The rows ----

class Side:
    """One system's part of a row: builds a fresh input, runs the kernel on it
    (forcing its result), and tells whether a result is right."""

    def __init__(self, name, build, run, check):
        self.name, self.build, self.run, self.check = name, build, run, check


def derivative_row(terms):
    ours_text, theirs_text = derivative_text(terms, "^", "ln"), derivative_text(terms, "**", "log")
    x = symengine.Symbol("x")
    reference = theirs_value_at(symengine.sympify(theirs_text).diff(x), POINT)
    return (f"derivative, K = {terms}", 1,
            Side("zentrope", lambda: forced(zentrope.parse(ours_text)),
                 lambda f: forced(f.derivative("x")), lambda d: close(ours_value_at(d, POINT), reference)),
            Side("SymEngine", lambda: forced(symengine.sympify(theirs_text)),
                 lambda f: forced(f.diff(x)), lambda d: close(theirs_value_at(d, POINT), reference)))


def expand_row(label, ours_input, theirs_input):
    expected = theirs_integer_at(symengine.expand(theirs_input()))
    return (label, 1,
            Side("zentrope", lambda: forced(ours_input()), lambda f: forced(f.expand()),
                 lambda r: ours_expanded(r, expected)),
            Side("SymEngine", lambda: forced(theirs_input()), lambda f: forced(symengine.expand(f)),
                 lambda r: theirs_expanded(r, expected)))


def product_of_expanded(parse, expand):
    def build():
        f = expand(parse("(1 + x + y + z + w)^6"))
        return f * (f + 1)
    return build


def symengine_parse(text):
    return symengine.sympify(text.replace("^", "**"))


def expand_rows():
    powers = ["(x + y + z + 1)^10", "(x + 2*y - 3*z + w)^8*(x - y + 1)^2"]
    rows = [expand_row(f"expand {text}", lambda text=text: zentrope.parse(text),
                       lambda text=text: symengine_parse(text)) for text in powers]
    rows.append(expand_row("expand f*(f+1), f = (1+x+y+z+w)^6",
                           product_of_expanded(zentrope.parse, lambda e: e.expand()),
                           product_of_expanded(symengine_parse, symengine.expand)))
    return rows


def ours_matrix():
    return E.matrix([[E.float(v) for v in row] for row in MATRIX_ROWS])


def matrix_kernel_rows():
    a = numpy.array(MATRIX_ROWS)

    def ours_lu_right(result):
        l, u, p = (latex_matrix(m) for m in result)
        return is_lu(p, l, u, a)

    lu = ("LU 100x100 Float", 8,
          Side("zentrope", ours_matrix, lambda m: m.lu_decomposition(), ours_lu_right),
          Side("SciPy", lambda: numpy.array(MATRIX_ROWS), scipy.linalg.lu,
               lambda result: is_lu(result[0], result[1], result[2], a)))
    inverse = ("inverse 100x100 Float", 4,
               Side("zentrope", ours_matrix, lambda m: m.inverse(), lambda r: is_inverse(latex_matrix(r), a)),
               Side("NumPy", lambda: numpy.array(MATRIX_ROWS), numpy.linalg.inv, lambda r: is_inverse(r, a)))
    return [lu, inverse]


# ---- Timing ----

class Tally:
    def __init__(self):
        self.times, self.failures = [], 0

    def best(self):
        return min(self.times) if self.times else float("nan")


def timed_call(side, given):
    """(seconds, result) of one call, or None if it raised."""
    try:
        start = time.perf_counter()
        result = side.run(given)
        return time.perf_counter() - start, result
    except Exception:  # a failing call is counted, not fatal
        return None


def right(side, result):
    try:
        return side.check(result)
    except Exception:
        return False


def measure(side, repeats):
    """One untimed warm-up call, then `repeats` timed calls back to back on
    inputs built beforehand, so that each call meets the caches as a loop
    calling the kernel leaves them; the results are checked after the last
    call."""
    inputs = [side.build() for _ in range(repeats + 1)]
    timed_call(side, inputs.pop())
    tally, results = Tally(), []
    for given in inputs:
        outcome = timed_call(side, given)
        if outcome is None:
            tally.failures += 1
            continue
        tally.times.append(outcome[0])
        results.append(outcome[1])
    tally.failures += sum(not right(side, result) for result in results)
    return tally


def main():
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else REPEATS
    print(f"zentrope beside SymEngine {symengine.__version__}, SciPy {scipy.__version__}, "
          f"NumPy {numpy.__version__} (BLAS on one thread)")
    print(f"best of {repeats} runs for every system; fails: calls that raised or gave a wrong result, "
          f"out of {repeats}")
    print("ratio = zentrope time / peer time (below 1: zentrope is faster)\n")
    header = (f"{'kernel':<44}{'zentrope':>12}{'fails':>6}  {'peer':<10}{'time':>12}{'fails':>6}"
              f"{'ratio':>9}{'goal':>7}")
    print(header)
    print("-" * len(header))
    rows = [derivative_row(50), derivative_row(200), *expand_rows(), *matrix_kernel_rows()]
    for label, goal, ours, theirs in rows:
        mine, peer = measure(ours, repeats), measure(theirs, repeats)
        print(f"{label:<44}{mine.best() * 1e3:>10.3f}ms{mine.failures:>6}  {theirs.name:<10}"
              f"{peer.best() * 1e3:>10.3f}ms{peer.failures:>6}{mine.best() / peer.best():>9.2f}{f'<= {goal}':>7}")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
