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
        assert step.expression is not None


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
