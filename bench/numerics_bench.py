"""Numerical integration and ODE steppers beside SciPy and a NumPy loop.

ODEs: fourth-order Runge-Kutta with 10^5 fixed steps and the adaptive
Runge-Kutta-Fehlberg method (tolerance 1e-12) on y' = -y and y' = sin(x)*y
over [0, 10], beside scipy.integrate.solve_ivp (RK45 and DOP853 at rtol =
atol = 1e-12) with a Python right-hand side, and a plain Python RK4 loop
(math.sin, as a scalar loop would call it) with the same 10^5 steps.
Integrals: the Gauss (5 points), Romberg (20 rows) and Simpson (tolerance
1e-10, or looser where ten halvings cannot reach it) rules on five
integrands, beside scipy.integrate.quad.  Each row prints the time, the
number of right-hand-side or integrand evaluations and the time per
evaluation; rows that compare two systems print the ratio zentrope time /
peer time (below 1: zentrope is faster): the Python loop against zentrope's
RK4, solve_ivp against zentrope's RKF45, each integration rule against quad.
Every row is the best of the same number of runs (ODE_REPEATS for the ODEs,
INTEGRAL_REPEATS for the integrals), whichever system it times.

zentrope's adaptive rules do not report how often they sample; their counts
are found by running the same rules in Python on the same integrand (marked
"~": a count could differ where a stopping test falls within rounding).

zentrope compiles the expression once per call into a straight-line program
over doubles (core/expression/compiled_evaluation.hpp); an expression
outside that form, or a point the program leaves to the reference (an
infinity on the way, an argument at the edge of a function's domain), is
evaluated the long way (substitute, then evaluate), which shows here as a
much slower time per evaluation.  The compiling (a few evaluations the long
way among them, to check the program) is part of every call's time, which
is what dominates the five-point Gauss rows.

The peers are only needed here, never by the library:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install scipy
    PYTHONPATH=build/py build/bench-venv/bin/python bench/numerics_bench.py
"""

import math
import time

from scipy import integrate

import zentrope

STEPS = 100_000
X_END = 10.0
TOL = 1e-12
ODE_REPEATS = 5
INTEGRAL_REPEATS = 20


def best_of(runs, action):
    best, result = math.inf, None
    for _ in range(runs):
        start = time.perf_counter()
        result = action()
        best = min(best, time.perf_counter() - start)
    return best, result


def row(label, seconds, ratio, evaluations, value):
    """`ratio` is zentrope's time over the peer's, or None on a row that is
    not compared."""
    shown = f"{ratio:9.3f}" if ratio is not None else f"{'':9}"
    count = int(str(evaluations).lstrip("~"))
    per_evaluation = f"{seconds / count * 1e9:9.0f} ns" if count else ""
    print(f"  {label:<34} {seconds * 1e3:9.3f} ms  {shown}  {evaluations:>9}  {per_evaluation}  {value}")


# ---- The rules replayed in Python, to count the samples ----

def counted(f):
    def g(*args):
        g.calls += 1
        return f(*args)
    g.calls = 0
    return g


def simpson_samples(f, a, b, eps):
    f = counted(f)

    def panel(a, b, eps, whole, fa, fb, depth):
        if depth > 10:
            raise ArithmeticError("maximum depth")
        m = (a + b) * 0.5
        fm = f(m)
        left = (m - a) / 6.0 * (fm + (fa + 4.0 * f((a + m) * 0.5)))
        right = (b - m) / 6.0 * (fb + (fm + 4.0 * f((b + m) * 0.5)))
        d = left + right - whole
        if abs(d) < 15.0 * eps:
            return
        panel(a, m, eps / 2, left, fa, fm, depth + 1)
        panel(m, b, eps / 2, right, fm, fb, depth + 1)

    fa, fb, fm = f(a), f(b), f((a + b) * 0.5)
    panel(a, b, eps, (b - a) / 6.0 * (fb + (fa + 4.0 * fm)), fa, fb, 0)
    return f.calls


def romberg_samples(f, a, b, rows):
    f = counted(f)
    h = b - a
    r = [h * 0.5 * (f(a) + f(b))]
    for i in range(1, rows):
        k = 2 ** (i - 1)
        step = h / k
        s = sum(f(a + step * (2 * j + 1) * 0.5) for j in range(k))
        row_i = [r[0] * 0.5 + step * s * 0.5]
        for j in range(1, i + 1):
            row_i.append((4**j * row_i[j - 1] - r[j - 1]) / (4**j - 1))
        if i >= 2 and abs(row_i[i] - r[i - 1]) < 1e-10:
            break
        r = row_i
    return f.calls


def rkf45_samples(f, x0, y0, x_end, tol):
    f = counted(f)
    h, x, y = min(0.1, 1.0), x0, y0
    while x < x_end:
        h = max(h, 1e-10)
        if x + h > x_end:
            h = x_end - x
        k1 = f(x, y)
        k2 = f(x + h / 4.0, y + h * k1 / 4.0)
        k3 = f(x + 3.0 * h / 8.0, y + h * (3.0 * k1 + 9.0 * k2) / 32.0)
        k4 = f(x + 12.0 * h / 13.0, y + h * (1932.0 * k1 - 7200.0 * k2 + 7296.0 * k3) / 2197.0)
        k5 = f(x + h, y + h * (439.0 * k1 / 216.0 - 8.0 * k2 + 3680.0 * k3 / 513.0 - 845.0 * k4 / 4104.0))
        k6 = f(x + h / 2.0, y + h * (-8.0 * k1 / 27.0 + 2.0 * k2 - 3544.0 * k3 / 2565.0 + 1859.0 * k4 / 4104.0
                                     - 11.0 * k5 / 40.0))
        y5 = y + h * (16.0 * k1 / 135.0 + 6656.0 * k3 / 12825.0 + 28561.0 * k4 / 56430.0 - 9.0 * k5 / 50.0
                      + 2.0 * k6 / 55.0)
        y4 = y + h * (25.0 * k1 / 216.0 + 1408.0 * k3 / 2565.0 + 2197.0 * k4 / 4104.0 - k5 / 5.0)
        err = y5 - y4
        if err != 0.0:
            c = min(max(0.9 * (tol / abs(err)) ** 0.2, 0.1), 4.0)
            s = max(abs(h * c), 1e-10)
        else:
            s = 2.0 * abs(h)
        if abs(err) <= tol or abs(h) <= 1e-10:
            x, y = x + h, y5
        h = min(s, 1.0)
    return f.calls


# ---- The tables ----

def python_rk4(f, y0, h, steps):
    x, y = 0.0, y0
    for _ in range(steps):
        k1 = f(x, y)
        k2 = f(x + h / 2, y + h * k1 * 0.5)
        k3 = f(x + h / 2, y + h * k2 * 0.5)
        k4 = f(x + h, y + h * k3)
        y = y + h / 6 * (k4 + ((k1 + 2 * k2) + 2 * k3))
        x += h
    return y


def ode_table():
    solver = zentrope.PyODESolver()
    problems = [("-y", lambda x, y: -y), ("sin(x)*y", lambda x, y: math.sin(x) * y)]
    h = X_END / STEPS
    print(f"ODEs on [0, {X_END}]: time, zentrope/peer, evaluations, time per evaluation, y(10)")
    for text, f in problems:
        ode = zentrope.parse(text)
        print(f" y' = {text}")
        t_rk4, points = best_of(ODE_REPEATS, lambda: solver.runge_kutta_4(ode, "x", "y", 0.0, 1.0, X_END, h))
        row("zentrope runge_kutta_4", t_rk4, None, 4 * (len(points) - 1), points[-1][1])
        t, y = best_of(ODE_REPEATS, lambda: python_rk4(f, 1.0, h, STEPS))
        row("Python loop RK4 (math.sin)", t, t_rk4 / t, 4 * STEPS, y)
        t_rkf, points = best_of(ODE_REPEATS, lambda: solver.runge_kutta_45(ode, "x", "y", 0.0, 1.0, X_END, TOL, None))
        samples = rkf45_samples(f, 0.0, 1.0, X_END, TOL)
        row("zentrope runge_kutta_45", t_rkf, None, f"~{samples}", points[-1][1])
        for method in ["RK45", "DOP853"]:
            t, sol = best_of(ODE_REPEATS, lambda: integrate.solve_ivp(lambda x, y: [f(x, y[0])], (0.0, X_END), [1.0],
                                                                      method=method, rtol=TOL, atol=TOL))
            row(f"scipy solve_ivp {method}", t, t_rkf / t, sol.nfev, sol.y[0][-1])


INTEGRANDS = [
    ("x^4 - 3*x^2 + 2", lambda t: t**4 - 3 * t**2 + 2, -1.0, 2.0, 1e-10),
    ("1/(1 + 100*x^2)", lambda t: 1 / (1 + 100 * t**2), -1.0, 1.0, 1e-7),
    ("x^(1/2)", math.sqrt, 0.0, 1.0, 1e-4),
    ("exp(-x^2)", lambda t: math.exp(-t * t), 0.0, 2.0, 1e-10),
    ("sin(10*x)", lambda t: math.sin(10 * t), 0.0, 3.0, 1e-10),
]


def integral_table():
    print("\nIntegrals: time per call, zentrope/quad, evaluations, time per evaluation, value")
    for text, f, a, b, tol in INTEGRANDS:
        e = zentrope.parse(text)
        print(f" {text} on [{a}, {b}]")
        t_quad, (value, _, info) = best_of(INTEGRAL_REPEATS, lambda: integrate.quad(f, a, b, full_output=1)[:3])
        row("scipy quad", t_quad, None, info["neval"], value)
        t, v = best_of(INTEGRAL_REPEATS, lambda: e.integrate_gaussian("x", a, b, 5))
        row("zentrope integrate_gaussian (5)", t, t / t_quad, 5, v)
        t, v = best_of(INTEGRAL_REPEATS, lambda: e.integrate_romberg("x", a, b, 20))
        row("zentrope integrate_romberg (20)", t, t / t_quad, f"~{romberg_samples(f, a, b, 20)}", v)
        t, v = best_of(INTEGRAL_REPEATS, lambda: e.integrate_simpson("x", a, b, tol))
        row(f"zentrope integrate_simpson ({tol:g})", t, t / t_quad, f"~{simpson_samples(f, a, b, tol)}", v)


if __name__ == "__main__":
    print("ratio = zentrope time / peer time (below 1: zentrope is faster); every row the best of the same "
          "number of runs\n")
    ode_table()
    integral_table()
