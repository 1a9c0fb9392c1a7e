"""The ODE steppers and the numerical integration rules beside the same
algorithms as plain Python loops and beside SciPy.

ODEs, over [0, 10] with y(0) = 1: y' = -y + sin(x), y' = -y and
y' = sin(x)*y.  zentrope's fourth-order Runge-Kutta with 10^5 fixed steps
of 1e-4 beside the same RK4 as a plain Python loop; zentrope's adaptive
Runge-Kutta-Fehlberg method (tolerance 1e-12) beside the same RKF45 as a
plain Python loop and beside scipy.integrate.solve_ivp (RK45 and DOP853 at
rtol = atol = 1e-12).  Integrals: zentrope's Gauss-Legendre (5 points),
Romberg (20 rows) and adaptive Simpson (tolerance 1e-10, or looser where
ten halvings cannot reach it) rules on five integrands, each beside the same
rule as a plain Python loop and beside scipy.integrate.quad.

The Python loops do the same work as zentrope: the same steps, stages,
panels and rows in the same order, the right-hand side or integrand written
with the math module (math.sin, math.exp, math.sqrt, as a scalar loop calls
them), and the steppers collect the same list of (x, y) points zentrope
returns.  SciPy's right-hand sides and integrands are the same Python
functions.

Each zentrope row prints its time, the number of right-hand-side or
integrand evaluations, the time per evaluation and the evaluations per
second; the peer rows below it print the same and the ratio zentrope time /
peer time (below 1: zentrope is faster).  Every row is the best of the same
number of runs (ODE_REPEATS for the ODEs, INTEGRAL_REPEATS for the
integrals), whichever system it times; the result of one run is released
before the next one starts, outside the timed region.

zentrope's adaptive rules do not report how often they sample; their counts
are those of the Python loops of the same rules on the same integrand
(marked "~": a count could differ where a stopping test falls within
rounding).  zentrope compiles the expression once per call into a
straight-line program over doubles (evaluation/compiled_evaluation.hpp)
and checks it against the reference evaluation at two points; that
compiling is part of every call's time, which is what dominates the
five-point Gauss rows.

The peers are only needed here, never by the library:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install scipy
    PYTHONPATH=build/py build/bench-venv/bin/python bench/numerics_bench.py
"""

import math

from scipy import integrate

import zentrope

from timing import best_of

STEPS = 100_000
X_END = 10.0
TOL = 1e-12
ODE_REPEATS = 5
INTEGRAL_REPEATS = 20


def row(label, seconds, ratio, evaluations, value):
    """`ratio` is zentrope's time over this row's, or None on a zentrope row."""
    shown = f"{ratio:9.3f}" if ratio is not None else f"{'':9}"
    count = int(str(evaluations).lstrip("~"))
    per_evaluation = f"{seconds / count * 1e9:8.0f} ns  {count / seconds / 1e6:8.2f}" if count else ""
    print(f"  {label:<36} {seconds * 1e3:9.3f} ms  {shown}  {evaluations:>9}  {per_evaluation}  {value}")


def counted(f):
    def g(*args):
        g.calls += 1
        return f(*args)
    g.calls = 0
    return g


def sample_count(rule, f, *args):
    """How often `rule` calls f (the rule run once more on a counting f)."""
    f = counted(f)
    rule(f, *args)
    return f.calls


# ---- The steppers and rules as plain Python loops ----

def python_rk4(f, y0, h, steps):
    x, y = 0.0, y0
    points = [(x, y)]
    for _ in range(steps):
        k1 = f(x, y)
        k2 = f(x + h / 2, y + h * k1 * 0.5)
        k3 = f(x + h / 2, y + h * k2 * 0.5)
        k4 = f(x + h, y + h * k3)
        y = y + h / 6 * (k4 + ((k1 + 2 * k2) + 2 * k3))
        x += h
        points.append((x, y))
    return points


def python_rkf45(f, x0, y0, x_end, tol):
    h, x, y = min(0.1, 1.0), x0, y0
    points = [(x, y)]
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
            points.append((x, y))
        h = min(s, 1.0)
    return points


def python_simpson(f, a, b, eps):
    def panel(a, b, eps, whole, fa, fb, depth):
        if depth > 10:
            raise ArithmeticError("maximum depth")
        m = (a + b) * 0.5
        fm = f(m)
        left = (m - a) / 6.0 * (fm + (fa + 4.0 * f((a + m) * 0.5)))
        right = (b - m) / 6.0 * (fb + (fm + 4.0 * f((b + m) * 0.5)))
        d = left + right - whole
        if abs(d) < 15.0 * eps:
            return left + right + d / 15.0
        return panel(a, m, eps / 2, left, fa, fm, depth + 1) + panel(m, b, eps / 2, right, fm, fb, depth + 1)

    fa, fb, fm = f(a), f(b), f((a + b) * 0.5)
    return panel(a, b, eps, (b - a) / 6.0 * (fb + (fa + 4.0 * fm)), fa, fb, 0)


def python_romberg(f, a, b, rows):
    h = b - a
    r = [h * 0.5 * (f(a) + f(b))]
    for i in range(1, rows):
        k = 2 ** (i - 1)
        step = h / k
        s = 0.0
        for j in range(k):
            s += f(a + step * (2 * j + 1) * 0.5)
        row_i = [r[0] * 0.5 + step * s * 0.5]
        power_of_four = 1.0
        for j in range(1, i + 1):
            power_of_four *= 4.0
            row_i.append((power_of_four * row_i[j - 1] - r[j - 1]) / (power_of_four - 1.0))
        if i >= 2 and abs(row_i[i] - r[i - 1]) < 1e-10:
            return row_i[i]
        r = row_i
    return r[rows - 1]


GAUSS_NODES = [-0.906179845938664, -0.538469310105683, 0.0, 0.538469310105683, 0.906179845938664]
GAUSS_WEIGHTS = [0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665,
                 0.2369268850561891]


def python_gauss(f, a, b):
    s = 0.0
    for node, weight in zip(GAUSS_NODES, GAUSS_WEIGHTS):
        s += weight * f(((a + b) + (b - a) * node) * 0.5)
    return (b - a) * 0.5 * s


# ---- The tables ----

ODES = [
    ("-y + sin(x)", lambda x, y: -y + math.sin(x)),
    ("-y", lambda x, y: -y),
    ("sin(x)*y", lambda x, y: math.sin(x) * y),
]


def ode_table():
    solver = zentrope.PyODESolver()
    h = X_END / STEPS
    print(f"ODEs on [0, {X_END}], y(0) = 1: time, zentrope/peer, evaluations, time per evaluation, "
          f"M evaluations/s, y(10)")
    for text, f in ODES:
        ode = zentrope.parse(text)
        print(f" y' = {text}")
        t_rk4, points = best_of(ODE_REPEATS, lambda: solver.runge_kutta_4(ode, "x", "y", 0.0, 1.0, X_END, h))
        row("zentrope runge_kutta_4", t_rk4, None, 4 * (len(points) - 1), points[-1][1])
        t, points = best_of(ODE_REPEATS, lambda: python_rk4(f, 1.0, h, STEPS))
        row("  Python loop RK4 (math)", t, t_rk4 / t, 4 * (len(points) - 1), points[-1][1])
        t_rkf, points = best_of(ODE_REPEATS, lambda: solver.runge_kutta_45(ode, "x", "y", 0.0, 1.0, X_END, TOL, None))
        samples = sample_count(python_rkf45, f, 0.0, 1.0, X_END, TOL)
        row("zentrope runge_kutta_45", t_rkf, None, f"~{samples}", points[-1][1])
        t, points = best_of(ODE_REPEATS, lambda: python_rkf45(f, 0.0, 1.0, X_END, TOL))
        row("  Python loop RKF45 (math)", t, t_rkf / t, samples, points[-1][1])
        for method in ["RK45", "DOP853"]:
            t, sol = best_of(ODE_REPEATS, lambda: integrate.solve_ivp(lambda x, y: [f(x, y[0])], (0.0, X_END), [1.0],
                                                                      method=method, rtol=TOL, atol=TOL))
            row(f"  scipy solve_ivp {method}", t, t_rkf / t, sol.nfev, sol.y[0][-1])


INTEGRANDS = [
    ("x^4 - 3*x^2 + 2", lambda t: t**4 - 3 * t**2 + 2, -1.0, 2.0, 1e-10),
    ("1/(1 + 100*x^2)", lambda t: 1 / (1 + 100 * t**2), -1.0, 1.0, 1e-7),
    ("x^(1/2)", math.sqrt, 0.0, 1.0, 1e-4),
    ("exp(-x^2)", lambda t: math.exp(-t * t), 0.0, 2.0, 1e-10),
    ("sin(10*x)", lambda t: math.sin(10 * t), 0.0, 3.0, 1e-10),
]


def integral_table():
    print("\nIntegrals: time per call, zentrope/peer, evaluations, time per evaluation, M evaluations/s, value")
    for text, f, a, b, tol in INTEGRANDS:
        e = zentrope.parse(text)
        print(f" {text} on [{a}, {b}]")
        t_quad, (quad_value, _, info) = best_of(INTEGRAL_REPEATS,
                                                lambda: integrate.quad(f, a, b, full_output=1)[:3])
        rules = [
            ("integrate_gaussian (5)", "Gauss-Legendre (5)", lambda: e.integrate_gaussian("x", a, b, 5),
             lambda g: python_gauss(g, a, b)),
            ("integrate_romberg (20)", "Romberg (20)", lambda: e.integrate_romberg("x", a, b, 20),
             lambda g: python_romberg(g, a, b, 20)),
            (f"integrate_simpson ({tol:g})", f"Simpson ({tol:g})", lambda: e.integrate_simpson("x", a, b, tol),
             lambda g: python_simpson(g, a, b, tol)),
        ]
        for ours, name, run, python_rule in rules:
            samples = sample_count(lambda g: python_rule(g), f)
            t, value = best_of(INTEGRAL_REPEATS, run)
            row(f"zentrope {ours}", t, None, samples if name.startswith("Gauss") else f"~{samples}", value)
            t_python, python_value = best_of(INTEGRAL_REPEATS, lambda: python_rule(f))
            row(f"  Python loop {name}", t_python, t / t_python, samples, python_value)
            row("  scipy quad", t_quad, t / t_quad, info["neval"], quad_value)


if __name__ == "__main__":
    print("ratio = zentrope time / peer time (below 1: zentrope is faster); every row the best of the same "
          "number of runs\n")
    ode_table()
    integral_table()
