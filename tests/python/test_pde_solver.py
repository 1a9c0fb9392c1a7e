"""PyPDESolver: automatic selection of the heat, wave or Laplace solver,
and the three series called directly."""

import pytest

import zentrope
from zentrope import PyExpression as E, PyPDESolver, parse, symbol

solver = PyPDESolver()
u, t, x, y = symbol("u"), symbol("t"), symbol("x"), symbol("y")
# ∂u/∂t - ∂²u/∂x²: a sum at the top.
heat = E.function("pdiff", [u, t]) - E.function("pdiff", [u, x, x])
# ∂²u/∂t² · (…) as a product at the top.
product = E.function("pdiff", [u, t, t]) * E.function("pdiff", [u, x, x])


def written(text):
    """The expression of a text in which every name is one symbol (no implicit products)."""
    return E.parse_with_config(text, False)


def heat_series(space, time, alpha="1"):
    return written(" + ".join(f"A_{n}*sin({n}^(1/2)*{space})*exp(-{n}*{alpha}*{time})" for n in range(1, 11)))


def wave_series(space, time, c="1"):
    return written(" + ".join(f"(A_{n}*cos({n}*{c}*{time}) + B_{n}*sin({n}*{c}*{time}))*sin({n}*{space})"
                            for n in range(1, 11)))


LAPLACE = parse("C_1*sin(pi*x)*sinh(pi*y)")


def test_class_and_methods():
    assert PyPDESolver.__module__ == "builtins"
    assert PyPDESolver.__doc__.splitlines()[0] == "Series solutions of the heat, wave and Laplace equations"
    assert PyPDESolver.__text_signature__ == "()"
    with pytest.raises(TypeError):
        PyPDESolver(1)
    for name, signature, summary in [
        ("solve", "($self, equation, dependent_var, independent_vars)", "Solve a PDE using automatic solver selection"),
        ("solve_heat_equation", "($self, alpha, spatial_var, time_var, _domain_length)",
         "Solve heat equation using separation of variables"),
        ("solve_wave_equation", "($self, wave_speed, spatial_var, time_var, _domain_length)",
         "Solve wave equation using separation of variables"),
        ("solve_laplace_equation", "($self, variables)", "Solve Laplace equation"),
    ]:
        method = getattr(PyPDESolver, name)
        assert method.__text_signature__ == signature
        assert method.__doc__.splitlines()[0] == summary


@pytest.mark.parametrize("equation, variables, expected", [
    (heat, ["x", "t"], heat_series("x", "t")),
    # The caller's order decides which variable is space.
    (heat, ["t", "x"], heat_series("t", "x")),
    (product, ["t", "x"], wave_series("t", "x")),
    (product, ("time", "space"), wave_series("time", "space")),
    (heat, ["x", "y"], LAPLACE),
    (product, ["x", "y"], heat_series("x", "y")),
    (parse("u"), ["u", "v"], heat_series("u", "v")),
])
def test_solve_picks_the_solver_by_names_and_shape(equation, variables, expected):
    assert solver.solve(equation, "u", variables) == expected


# Where no solver takes the equation, the message says why after the
# structural text: the type comes from the names, and every solver wants two
# variables.
NOT_TWO = (" independent variables: the heat, wave and Laplace solvers each take exactly 2; the type follows"
           " from the variable names and the top of the equation, not from its derivatives)")


@pytest.mark.parametrize("equation, variables, message", [
    (heat, ["x"], 'ClassificationFailed { reason: "Only second-order PDEs can be classified by type" }'),
    (heat, [], 'ClassificationFailed { reason: "Only second-order PDEs can be classified by type" }'),
    (heat, ["x", "y", "z"], "NoSolverAvailable { pde_type: Elliptic } (3" + NOT_TWO),
    (heat, ["a", "b", "c"], "NoSolverAvailable { pde_type: Parabolic } (3" + NOT_TWO),
    # The heat equation in two space dimensions: x and y with a sum name it
    # elliptic, and no solver takes three variables.
    (parse("u_t - u_xx - u_yy"), ["x", "y", "t"], "NoSolverAvailable { pde_type: Elliptic } (3" + NOT_TWO),
    (product, ["t", "x", "y", "z"], "NoSolverAvailable { pde_type: Parabolic } (4" + NOT_TWO),
])
def test_solve_errors(equation, variables, message):
    with pytest.raises(RuntimeError) as error:
        solver.solve(equation, "u", variables)
    assert str(error.value) == "PDE solving failed: " + message


def test_solve_is_repeatable():
    assert solver.solve(heat, "u", ["x", "t"]) == solver.solve(heat, "u", ["x", "t"])


def test_heat_equation():
    alpha = E.float(0.01)
    result = solver.solve_heat_equation(alpha, "x", "t", E.integer(1))
    assert result == heat_series("x", "t", "0.01")
    assert solver.solve_heat_equation(alpha, "x", "t", E.integer(7)) == result
    assert solver.solve_heat_equation(symbol("k"), "x", "t", x) == heat_series("x", "t", "k")
    # √4 and √9 of the modes are written as the integers they are.
    text = str(solver.solve_heat_equation(E.integer(1), "x", "t", E.integer(1)))
    assert "sin(2 * x)" in text and "sin(3 * x)" in text and "4^(1/2)" not in text and "9^(1/2)" not in text


def test_wave_equation():
    assert solver.solve_wave_equation(E.integer(1), "x", "t", E.integer(1)) == wave_series("x", "t")
    assert solver.solve_wave_equation(symbol("c"), "s", "r", E.integer(2)) == wave_series("s", "r", "c")


def test_laplace_equation():
    assert solver.solve_laplace_equation(["x", "y"]) == LAPLACE
    assert solver.solve_laplace_equation(("y", "x")) == parse("C_1*sin(pi*y)*sinh(pi*x)")


@pytest.mark.parametrize("names", [["x"], ["x", "y", "z"], []])
def test_laplace_needs_two_variables(names):
    with pytest.raises(ValueError, match="^Laplace equation requires exactly 2 independent variables$"):
        solver.solve_laplace_equation(names)


@pytest.mark.parametrize("call, parameter", [
    (lambda: solver.solve_laplace_equation("xy"), "variables"),
    (lambda: solver.solve_laplace_equation(["x", 1]), "variables"),
    (lambda: solver.solve_heat_equation(E.float(0.01), "x", "t", 1), "_domain_length"),
    (lambda: solver.solve_heat_equation(0.01, "x", "t", x), "alpha"),
    (lambda: solver.solve_heat_equation(E.float(0.01), x, "t", x), "spatial_var"),
    (lambda: solver.solve_wave_equation(E.integer(1), "x", None, x), "time_var"),
    (lambda: solver.solve_wave_equation("c", "x", "t", x), "wave_speed"),
    (lambda: solver.solve("u", "u", ["x", "t"]), "equation"),
    (lambda: solver.solve(heat, u, ["x", "t"]), "dependent_var"),
    (lambda: solver.solve(heat, "u", "xt"), "independent_vars"),
])
def test_argument_types(call, parameter):
    with pytest.raises(TypeError, match=f"argument '{parameter}'"):
        call()


def test_missing_arguments():
    with pytest.raises(TypeError):
        solver.solve(heat, "u")
    with pytest.raises(TypeError):
        solver.solve_heat_equation(E.integer(1), "x", "t")


# ---- The PDE route of the equation solver ----

def test_equation_solver_routes_a_pde_to_the_registry():
    result = heat.solve_with_steps("u")
    assert result.result_type == "single"
    # Independent variables by name, time last: x is space and t time.
    assert result.solutions[0] == heat_series("x", "t")
    assert [s.title for s in result.steps] == [
        "Equation Analysis", "Solver Selection", "PDE Classification", "PDE Type Detected", "Solution Found",
        "General Solution"]
    assert result.steps[3].description == "This is a Parabolic PDE"
    assert zentrope.solve(heat, "u") == [heat_series("x", "t")]


def test_equation_solver_rejects_what_is_not_a_pde():
    result = E.symbol("partial_u").solve_with_steps("x")
    # Nothing found, nothing ruled out.
    assert result.result_type == "partial" and result.solutions == []
    assert (result.steps[-1].title, result.steps[-1].description) == (
        "Equation Analysis", "This equation does not appear to be a PDE")
