"""The explained operations of PyExpression: explain_simplification and
derivative_with_steps, as a student reads them."""

import pytest

import zentrope
from zentrope import PyExpression, PyPattern, parse


def titles(explanation):
    return [step.title for step in explanation.steps]


def replaced(expression, **values):
    """`expression` with symbols replaced and nothing simplified afterwards."""
    for name, value in values.items():
        expression = expression.replace(PyPattern.exact(zentrope.symbol(name)), PyPattern.exact(value))
    return expression


def assert_python_steps_follow_the_engine(explanation):
    for step in explanation.steps:
        assert step.after == ""
        assert isinstance(step.expression, PyExpression)


# ---- explain_simplification ----

def test_given_and_final_only_for_a_canonical_expression():
    explanation = parse("2*x + 3").explain_simplification()
    assert titles(explanation) == ["Given Expression", "Final Simplified Form"]
    given, final = explanation.steps
    assert given.description == "Simplify: 3 + 2 * x"
    assert final.description == "Fully simplified: 3 + 2 * x"
    assert given.before == "3 + 2 * x" and given.expression == parse("2*x + 3")
    assert_python_steps_follow_the_engine(explanation)


def test_docstring_example_adds_two_integers():
    explanation = PyExpression.integer(2).add(PyExpression.integer(3)).explain_simplification()
    assert [(s.title, s.description) for s in explanation.steps] == [
        ("Given Expression", "Simplify: 5"), ("Final Simplified Form", "Fully simplified: 5")]


@pytest.mark.parametrize("source, values, steps, result", [
    ("a + b", {"a": zentrope.symbol("x"), "b": zentrope.symbol("x")},
     [("Combine Like Terms", "Identify and combine like terms\nResult: 2 * x")], "2*x"),
    ("x^y", {"y": PyExpression.integer(1)},
     [("Power Rule: x^1 = x", "Any expression to the power of 1 equals itself\nResult: x")], "x"),
    ("a^y", {"a": PyExpression.integer(1)},
     [("Power Rule: 1^n = 1", "1 to any power equals 1\nResult: 1")], "1"),
    ("x*y", {"y": PyExpression.integer(0)},
     [("Zero Property", "Any expression multiplied by 0 equals 0\nResult: 0")], "0"),
    ("2*x*y^z", {"z": PyExpression.integer(1)},
     [("Simplify Power in Product", "Apply power rule in multiplication\nResult: 2 * x * y")], "2*x*y"),
])
def test_rewrites_of_trees_left_unsimplified(source, values, steps, result):
    explanation = replaced(parse(source), **values).explain_simplification()
    assert [(s.title, s.description) for s in explanation.steps[1:-1]] == steps
    final = explanation.steps[-1]
    assert final.expression == parse(result)
    assert final.description == "Fully simplified: " + final.before
    assert_python_steps_follow_the_engine(explanation)


# ---- derivative_with_steps ----

x, y = zentrope.symbol("x"), zentrope.symbol("y")


def value_at(expression, point):
    return float(str(expression.substitute({"x": PyExpression.float(point)}).evaluate()))


@pytest.mark.parametrize("expression, steps", [
    (PyExpression.integer(7), [
        ("Find Derivative of 7", "Differentiate 7 with respect to x"),
        ("Identify Constant", "7 is a constant (does not depend on x)"),
        ("Derivative of Constant", "The derivative of a constant is zero.\nd/dx(7) = 0"),
        ("Result", "0")]),
    (x, [
        ("Find Derivative of x", "Differentiate x with respect to x"),
        ("Differentiate Variable", "Differentiating x with respect to itself"),
        ("Derivative of Variable", "The derivative of x with respect to x is 1.\nd/dx(x) = 1"),
        ("Result", "1")]),
    (y, [
        ("Find Derivative of y", "Differentiate y with respect to x"),
        ("Different Variable", "y does not depend on x (treating as constant)"),
        ("Result", "0")]),
    (parse("x*sin(x)"), [
        ("Find Derivative of x * sin(x)", "Differentiate x * sin(x) with respect to x"),
        ("Identify Product", "Two functions multiplied:\nf(x) = x\ng(x) = sin(x)"),
        ("Product Rule", "Apply product rule: d/dx(u*v) = u'*v + u*v'\nFirst function: x\nSecond function: sin(x)"),
        ("State Product Rule", "d/dx[f*g] = f'*g + f*g'"),
        ("Differentiate First Function", "f'(x) = 1"),
        ("Differentiate Second Function", "g'(x) = cos(x)"),
        ("Apply Product Rule Formula", "f'*g + f*g' = sin(x) + x * cos(x)")]),
    (parse("x^3"), [
        ("Find Derivative of x^3", "Differentiate x^3 with respect to x"),
        ("Identify Power Function", "Function is a power: x^3"),
        ("Power Rule", "Apply power rule: d/dx(x^n) = n*x^(n-1)\nFor x^3, we have n = 3"),
        ("Apply Power Rule", "d/dx(x^n) = n*x^(n-1)"),
        ("Simplify", "3*x^(2)")]),
    (parse("sin(x^2)"), [
        ("Find Derivative of sin(x^2)", "Differentiate sin(x^2) with respect to x"),
        ("Identify Composite Function", "Outer function: sin(u)\nInner function: u = x^2"),
        ("Chain Rule", "Apply chain rule: d/dx(f(g(x))) = f'(g(x)) * g'(x)\nOuter function: sin\nInner function: x^2"),
        ("State Chain Rule", "d/dx[f(g(x))] = f'(g(x)) * g'(x)"),
        ("Differentiate Outer Function", "d/du[sin(u)] = cos(u)\nEvaluated at u = x^2: cos(x^2)"),
        ("Differentiate Inner Function", "d/dx[x^2] = 2 * x"),
        ("Multiply Results", "Result: 2 * x * cos(x^2)")]),
    (parse("x/(x+1)"), [
        ("Find Derivative of x / (1 + x)", "Differentiate x / (1 + x) with respect to x"),
        ("Identify Quotient", "Numerator: x\nDenominator: 1 + x"),
        ("Quotient Rule", "Apply quotient rule: d/dx(u/v) = (u'*v - u*v') / v^2\nNumerator: x\nDenominator: 1 + x"),
        ("State Quotient Rule", "d/dx[f/g] = (f'*g - f*g') / g^2"),
        ("Differentiate Numerator", "f'(x) = 1"),
        ("Differentiate Denominator", "g'(x) = 1"),
        ("Apply Quotient Rule Formula", "(f'*g - f*g') = 1"),
        ("Simplify", "Result: (1 + x)^(-2)")]),
])
def test_steps_of_each_rule(expression, steps):
    explanation = expression.derivative_with_steps("x")
    assert [(s.title, s.description) for s in explanation.steps] == steps
    assert_python_steps_follow_the_engine(explanation)
    assert explanation.steps[0].expression == expression


def test_sum_steps_follow_the_terms_in_stored_order():
    explanation = parse("x^2 + sin(x)").derivative_with_steps("x")
    assert titles(explanation)[1:] == ["Identify Sum", "Apply Sum Rule", "Differentiate Term 1", "Differentiate Term 2",
                                       "Combine Results"]
    assert explanation.steps[1].description == "Function is a sum of 2 terms"
    assert [s.description for s in explanation.steps[3:5]] == ["d/dx(x^2) = 2 * x", "d/dx(sin(x)) = cos(x)"]


@pytest.mark.parametrize("expression, title", [
    (parse("x^x"), "Apply General Power Rule"),
    (PyExpression.function("f", [x, y]), "Apply Function Derivative"),
    (PyExpression.function("f", [parse("x^2")]), "Apply Function Derivative"),
    (parse("x*y*sin(x)"), "Apply General Product Rule"),
    (PyExpression.function("f", [x]).derivative("x"), "Compute Derivative"),
])
def test_forms_explained_in_one_step(expression, title):
    explanation = expression.derivative_with_steps("x")
    assert titles(explanation)[1:] == [title]
    last = explanation.steps[-1]
    assert last.expression == expression.derivative("x")
    assert last.description.startswith("d/dx(")


CORPUS = ["x^2 + 3*x + 1", "x*sin(x)", "sin(x)*cos(x)", "x/(x+1)", "(x^2+1)/(x-1)", "2/x", "x^3", "x^(1/2)", "x^(-2)",
          "x^2.5", "x^x", "2^x", "e^x", "(x+1)^3", "1/(x^2+1)", "sin(x^2)", "exp(2*x)", "ln(x^2+1)", "sqrt(1 + x^2)",
          "tan(x)", "arctan(x)", "cos(x)^2", "log(x)", "sinh(x)/x", "x*exp(x)*sin(x)", "x^y", "pi*x", "3", "y", "x"]


@pytest.mark.parametrize("source", CORPUS)
def test_last_step_shows_the_derivative(source):
    expression = parse(source)
    explanation = expression.derivative_with_steps("x")
    last, expected = explanation.steps[-1].expression, expression.derivative("x")
    if titles(explanation)[1] == "Identify Quotient":
        # The quotient rule writes (f'g - fg')/g^2: the same function, another form.
        for point in (0.3, 0.7, 2.5):
            assert value_at(last, point) == pytest.approx(value_at(expected, point), rel=1e-12)
    else:
        assert last == expected


def test_quotient_branch_form_equals_the_derivative_in_value():
    explanation = parse("x/(x^2+3)").derivative_with_steps("x")
    last = explanation.steps[-1]
    assert (last.title, last.description) == ("Simplify", "Result: (3 + x^2)^(-2) * (3 - x^2)")
    assert value_at(last.expression, 1.5) == pytest.approx((3 - 1.5 ** 2) / (1.5 ** 2 + 3) ** 2, rel=1e-12)


def test_tree_past_the_formatter_limits_still_explains():
    deep = y
    for _ in range(1100):
        deep = PyExpression.function("sin", [deep])
    expression = x.add(deep)
    assert expression.to_latex().startswith("Error: ")
    explanation = expression.derivative_with_steps("x")
    assert titles(explanation)[1:3] == ["Identify Sum", "Apply Sum Rule"]
    assert explanation.steps[-1].expression == PyExpression.integer(1)
    assert_python_steps_follow_the_engine(explanation)


def test_variable_name_is_taken_as_written():
    explanation = parse("t^2").derivative_with_steps("t")
    assert explanation.steps[-1].expression == parse("2*t")
    assert parse("t^2").derivative_with_steps(variable="x").steps[-1].expression == PyExpression.integer(0)


@pytest.mark.parametrize("call, message", [
    (lambda: x.derivative_with_steps(1), "argument 'variable': 'int' object cannot be converted to 'PyString'"),
    (lambda: x.derivative_with_steps(), "derivative_with_steps() missing required argument 'variable' (pos 1)"),
])
def test_argument_errors(call, message):
    with pytest.raises(TypeError) as error:
        call()
    assert str(error.value) == message
