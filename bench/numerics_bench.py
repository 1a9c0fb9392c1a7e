"""Numerical integration and ODE steppers beside SciPy and a NumPy loop.

ODEs: fourth-order Runge-Kutta with 10^5 fixed steps and the adaptive
Runge-Kutta-Fehlberg method (tolerance 1e-12) on y' = -y and y' = sin(x)*y
over [0, 10], beside scipy.integrate.solve_ivp (RK45 and DOP853 at rtol =
atol = 1e-12) with a Python right-hand side, and a plain Python/NumPy RK4
loop with the same 10^5 steps.  Integrals: the Gauss (5 points), Romberg
(20 rows) and Simpson (tolerance 1e-10, or looser where ten halvings cannot
reach it) rules on five integrands, beside scipy.integrate.quad.  Each row
prints the time, the ratio to zentrope and the number of right-hand-side or
integrand evaluations where it is known.

zentrope compiles the expression once per call into a straight-line program
(calculus/numeric_program.hpp); an expression outside that form, or a point
where the simplifier would take another turn, is evaluated the long way
(substitute, then evaluate), which shows here as a much slower row.  Calls
run through the function library: until it has values, sin and exp leave
their integrands without a value (NaN) and their rows time the long way.

The peers are only needed here, never by the library:

    python -m venv build/bench-venv
    build/bench-venv/bin/python -m pip install scipy numpy
    PYTHONPATH=build/py build/bench-venv/bin/python bench/numerics_bench.py
"""

import math
import time

import numpy as np
from scipy import integrate

import zentrope

STEPS = 100_000
X_END = 10.0
TOL = 1e-12


def best_of(runs, action):
    best, result = math.inf, None
    for _ in range(runs):
        start = time.perf_counter()
        result = action()
        best = min(best, time.perf_counter() - start)
    return best, result


def row(label, seconds, reference, evaluations, value):
    ratio = seconds / reference if reference else math.nan
    print(f"  {label:<34} {seconds * 1e3:10.2f} ms  x{ratio:7.2f}  {evaluations:>10}  {value}")


def numpy_rk4(f, y0, h, steps):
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
    problems = [("-y", lambda x, y: -y), ("sin(x)*y", lambda x, y: np.sin(x) * y)]
    h = X_END / STEPS
    print(f"ODEs on [0, {X_END}]: time, ratio to zentrope RK4, evaluations, y(10)")
    for text, f in problems:
        ode = zentrope.parse(text)
        print(f" y' = {text}")
        t_rk4, points = best_of(3, lambda: solver.runge_kutta_4(ode, "x", "y", 0.0, 1.0, X_END, h))
        row("zentrope runge_kutta_4", t_rk4, t_rk4, 4 * (len(points) - 1), points[-1][1])
        t, points = best_of(3, lambda: solver.runge_kutta_45(ode, "x", "y", 0.0, 1.0, X_END, TOL, None))
        row("zentrope runge_kutta_45", t, t_rk4, f">={6 * (len(points) - 1)}", points[-1][1])
        t, y = best_of(1, lambda: numpy_rk4(f, 1.0, h, STEPS))
        row("Python loop RK4 (NumPy sin)", t, t_rk4, 4 * STEPS, y)
        for method in ["RK45", "DOP853"]:
            t, sol = best_of(3, lambda: integrate.solve_ivp(lambda x, y: [f(x, y[0])], (0.0, X_END), [1.0],
                                                            method=method, rtol=TOL, atol=TOL))
            row(f"scipy solve_ivp {method}", t, t_rk4, sol.nfev, sol.y[0][-1])


INTEGRANDS = [
    ("x^4 - 3*x^2 + 2", lambda t: t**4 - 3 * t**2 + 2, -1.0, 2.0, 1e-10),
    ("1/(1 + 100*x^2)", lambda t: 1 / (1 + 100 * t**2), -1.0, 1.0, 1e-7),
    ("x^(1/2)", math.sqrt, 0.0, 1.0, 1e-4),
    ("exp(-x^2)", lambda t: math.exp(-t * t), 0.0, 2.0, 1e-10),
    ("sin(10*x)", lambda t: math.sin(10 * t), 0.0, 3.0, 1e-10),
]


def integral_table():
    print("\nIntegrals: time per call, ratio to scipy quad, evaluations, value")
    for text, f, a, b, tol in INTEGRANDS:
        e = zentrope.parse(text)
        print(f" {text} on [{a}, {b}]")
        t_quad, (value, _, info) = best_of(200, lambda: integrate.quad(f, a, b, full_output=1)[:3])
        row("scipy quad", t_quad, t_quad, info["neval"], value)
        t, v = best_of(200, lambda: e.integrate_gaussian("x", a, b, 5))
        row("zentrope integrate_gaussian (5)", t, t_quad, 5, v)
        t, v = best_of(20, lambda: e.integrate_romberg("x", a, b, 20))
        row("zentrope integrate_romberg (20)", t, t_quad, "<=524289", v)
        try:
            t, v = best_of(20, lambda: e.integrate_simpson("x", a, b, tol))
        except ValueError as error:
            t, v = math.nan, str(error)
        row(f"zentrope integrate_simpson ({tol:g})", t, t_quad, "", v)


if __name__ == "__main__":
    ode_table()
    integral_table()
