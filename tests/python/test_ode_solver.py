"""PyODESolver: Euler, fourth-order Runge-Kutta and Runge-Kutta-Fehlberg."""

import math

import pytest

import zentrope
from zentrope import PyODESolver

parse = zentrope.parse
solver = PyODESolver()


def euler(text, x0, y0, x_end, step, names=("x", "y")):
    return solver.euler(parse(text), *names, x0, y0, x_end, step)


def rk4(text, x0, y0, x_end, step, names=("x", "y")):
    return solver.runge_kutta_4(parse(text), *names, x0, y0, x_end, step)


def rk45(text, x0, y0, x_end, tolerance=None, initial_step=None, names=("x", "y")):
    return solver.runge_kutta_45(parse(text), *names, x0, y0, x_end, tolerance, initial_step)


STEPPERS = [
    lambda text, x0, y0, x_end: euler(text, x0, y0, x_end, 0.1),
    lambda text, x0, y0, x_end: rk4(text, x0, y0, x_end, 0.1),
    lambda text, x0, y0, x_end: rk45(text, x0, y0, x_end),
]


def test_class():
    assert PyODESolver.__module__ == "builtins"
    assert PyODESolver.__doc__.splitlines()[0] == "Numerical solutions of a first-order ODE y' = f(x, y)"
    assert PyODESolver.__text_signature__ == "()"
    with pytest.raises(TypeError):
        PyODESolver(1)


def test_result_is_a_list_of_float_pairs_from_the_start():
    points = euler("x", 0, 0, 1, 0.1)
    assert type(points) is list and len(points) == 11
    assert points[0] == (0.0, 0.0)
    assert all(type(p) is tuple and len(p) == 2 and all(type(v) is float for v in p) for p in points)
    assert points[-1][1] == pytest.approx(sum(0.1 * 0.1 * k for k in range(10)))


def test_exponential_growth():
    points = euler("y", 0.0, 1.0, 1.0, 0.1)
    assert len(points) == 11
    assert points[-1] == pytest.approx((1.0, 2.5937424601), abs=1e-10)
    points = rk4("y", 0.0, 1.0, 1.0, 0.1)
    assert len(points) == 11
    assert points[-1][0] == 0.9999999999999999
    assert math.e - points[-1][1] == pytest.approx(2.1e-6, rel=0.05)
    points = rk45("y", 0.0, 1.0, 1.0)
    assert len(points) == 7
    assert points[-1][0] == 1.0
    assert points[-1][1] == pytest.approx(math.e, abs=1e-6)


def test_last_step():
    assert [round(x, 12) for x, _ in euler("1", 0.0, 0.0, 1.0, 0.3)] == [0.0, 0.3, 0.6, 0.9, 1.2]
    points = rk4("1", 0.0, 0.0, 1.0, 0.3)
    assert [round(x, 12) for x, _ in points[:-1]] == [0.0, 0.3, 0.6, 0.9]
    assert points[-1] == (1.0, pytest.approx(1.0))


def test_large_initial_step_is_limited_to_one_and_rejected():
    points = rk45("y", 0.0, 1.0, 1.0, None, 5.0)
    assert points[1][0] == pytest.approx(0.236, abs=0.01)


@pytest.mark.parametrize("stepper", STEPPERS)
def test_known_solutions_forward_and_backward(stepper):
    # y' = -y: y = exp(-x); the logistic y' = y(1 - y): y = 1/(1 + exp(-x)).
    for x_end in [2.0, -2.0]:
        x, y = stepper("-y", 0.0, 1.0, x_end)[-1]
        assert x == pytest.approx(x_end)
        assert y == pytest.approx(math.exp(-x), rel=0.15 if stepper is STEPPERS[0] else 1e-5)
        x, y = stepper("y*(1 - y)", 0.0, 0.5, x_end)[-1]
        assert y == pytest.approx(1 / (1 + math.exp(-x)), rel=0.05 if stepper is STEPPERS[0] else 1e-5)


@pytest.mark.parametrize("stepper", STEPPERS[1:])
def test_right_hand_sides_with_functions_and_constants(stepper):
    # y' = sin(x)·y: y = exp(1 - cos x); y' = -pi·x·y: y = exp(-pi·x²/2).
    for x_end in [3.0, -3.0]:
        x, y = stepper("sin(x)*y", 0.0, 1.0, x_end)[-1]
        assert y == pytest.approx(math.exp(1 - math.cos(x)), rel=1e-5)
        x, y = stepper("-pi*x*y", 0.0, 1.0, x_end / 3)[-1]
        assert y == pytest.approx(math.exp(-math.pi * x * x / 2), rel=1e-4)


@pytest.mark.parametrize("stepper", STEPPERS)
def test_no_interval_or_no_step_gives_the_start(stepper):
    assert stepper("y", 0.5, 2.0, 0.5) == [(0.5, 2.0)]
    for step in [0.0, -0.1]:
        assert euler("y", 0.0, 1.0, 1.0, step) == [(0.0, 1.0)]
        assert rk4("y", 0.0, 1.0, 1.0, step) == [(0.0, 1.0)]
        assert rk45("y", 0.0, 1.0, 1.0, None, step) == [(0.0, 1.0)]


def test_equal_variable_names_both_mean_y():
    assert euler("x", 0.0, 1.0, 1.0, 0.1, names=("x", "x")) == euler("y", 0.0, 1.0, 1.0, 0.1)


def test_a_third_variable_gives_nan_slopes():
    for points in [euler("x + z", 0.0, 1.0, 1.0, 0.1), rk4("x + z", 0.0, 1.0, 1.0, 0.1)]:
        assert points[0] == (0.0, 1.0)
        assert len(points) == 11 and all(math.isnan(y) for _, y in points[1:])
    # The adaptive method cannot estimate an error: it stops where it is and says so.
    with pytest.raises(ValueError, match=r"^RKF45 stopped at x = 0 before reaching x_end = 1: the error estimate is NaN"):
        rk45("x + z", 0.0, 1.0, 1.0)


@pytest.mark.parametrize("stepper", STEPPERS)
def test_constant_slope_grows_linearly(stepper):
    for x, y in stepper("2", 0, 1, 1):
        assert y == pytest.approx(1 + 2 * x)


@pytest.mark.parametrize("stepper, close", [(lambda f: solver.runge_kutta_4(f, "x", "y", 0.0, 0.0, 1.0, 0.01), 1e-8),
                                             (lambda f: solver.runge_kutta_45(f, "x", "y", 0.0, 0.0, 1.0, 1e-9, None), 1e-7)])
def test_slopes_with_reciprocal_functions(stepper, close):
    # y' = sec(x)^2, the derivative of tan: y(1) = tan(1).
    points = stepper(parse("tan(x)").derivative("x"))
    assert points[-1][0] == pytest.approx(1.0)
    assert points[-1][1] == pytest.approx(math.tan(1.0), abs=close)


def test_arguments():
    assert euler("x", 0, 0, 1, 1) == [(0.0, 0.0), (1.0, 0.0)]
    with pytest.raises(TypeError, match="argument 'x0'"):
        euler("x", "0", 0, 1, 0.1)
    with pytest.raises(TypeError, match="argument 'ode'"):
        solver.euler(1, "x", "y", 0, 0, 1, 0.1)
    with pytest.raises(TypeError, match="argument 'y_var'"):
        solver.runge_kutta_4(parse("x"), "x", 2, 0, 0, 1, 0.1)
    with pytest.raises(TypeError, match="missing"):
        solver.runge_kutta_45(parse("y"), "x", "y", 0.0, 1.0, 1.0)
    assert solver.runge_kutta_45(ode=parse("y"), x_var="x", y_var="y", x0=0, y0=1, x_end=1, tolerance=None,
                                 initial_step=None) == rk45("y", 0.0, 1.0, 1.0, 1e-6, 0.1)


# ---- No input runs without end ----

@pytest.mark.parametrize("bad", [math.inf, -math.inf, math.nan])
@pytest.mark.parametrize("position", ["x0", "x_end", "step"])
def test_non_finite_inputs_are_refused(bad, position):
    args = {"x0": 0.0, "x_end": 1.0, "step": 0.1}
    args[position] = bad
    for method in [solver.euler, solver.runge_kutta_4]:
        with pytest.raises(ValueError, match=f"^{position} must be a finite number$"):
            method(parse("y"), "x", "y", args["x0"], 1.0, args["x_end"], args["step"])
    name = "initial_step" if position == "step" else position
    with pytest.raises(ValueError, match=f"^{name} must be a finite number$"):
        solver.runge_kutta_45(parse("y"), "x", "y", args["x0"], 1.0, args["x_end"], None, args["step"])
    with pytest.raises(ValueError, match="^tolerance must be a finite number$"):
        solver.runge_kutta_45(parse("y"), "x", "y", 0.0, 1.0, 1.0, bad, None)


def test_too_many_points_are_refused_before_stepping():
    for method in [solver.euler, solver.runge_kutta_4]:
        with pytest.raises(ValueError, match=r"more than 1000000 points"):
            method(parse("y"), "x", "y", 0.0, 1.0, 1.0, 1e-9)


def test_steps_too_small_to_move_x_end():
    # x + 1 == x at 1e20: the fixed count ends the run.
    points = rk4("1", 1e20, 0.0, 1e20 + 2e5, 1.0)
    assert len(points) <= 2e5 + 3


def test_adaptive_runs_that_stop_short_raise():
    # A negative tolerance forces steps of 1e-10: the run stops at the point limit.
    with pytest.raises(ValueError, match=r"^RKF45 stopped at x = 9\.99\d*e-05 before reaching x_end = 1: "
                                         r"more than 1000000 points would be needed; use a larger tolerance$"):
        rk45("y", 0.0, 1.0, 1.0, -1.0)
    # A stiff equation at a tight tolerance needs more points than the limit.
    with pytest.raises(ValueError, match=r"^RKF45 stopped at x = 3\.3\d* before reaching x_end = 10: more than"):
        rk45("-1000000*(y - cos(x))", 0.0, 0.0, 10.0, 1e-12)
    # An exact step (error 0) that the tolerance still rejects: rejected over and over.
    with pytest.raises(ValueError, match=r"^RKF45 stopped at x = 0 before reaching x_end = 1: "
                                         r"1000 steps in a row were rejected$"):
        rk45("1", 0.0, 0.0, 1.0, -1.0)
    # A slope that blows up part way: the run ends where y has no finite value.
    with pytest.raises(ValueError, match=r"error estimate is NaN"):
        rk45("y^2", 0.0, 1.0, 2.0)
