"""The step classes: PyStep, PyStepByStepExplanation, PySolveWithStepsResult.

The objects come from a private hook that test builds compile into the
module, which makes every kind the public methods may produce: engine steps (a bare step, one from
the message registry, steps showing expressions) and one solve result of each
kind."""

import os
import re
import subprocess
import sys
import textwrap

import pytest

import zentrope
from zentrope import PyExpression

# (class, first line of its documentation)
CLASSES = [
    ("PyStep", "One step of an explanation, read-only"),
    ("PyStepByStepExplanation", "The steps of an explained operation, read-only"),
    ("PySolveWithStepsResult", "Result from solve_with_steps containing both solutions and educational steps"),
]

# (title, description, before, expression) of the fixture's steps, in order.
STEPS = [
    ("", "", "0", PyExpression.integer(0)),
    ("Derivative of Constant", "The derivative of a constant is zero.\nd/dx(7) = 0", "0", PyExpression.integer(0)),
    ("Given Expression", "Differentiate x^3 + 7", "7 + x^3", zentrope.parse("x^3 + 7")),
    ("Power Rule", "line one\nline two", "3 * x^2", zentrope.parse("3*x^2")),
]

# One result per kind of solver result, in the fixture's order.
RESULTS = [
    ("single", [PyExpression.integer(3)]),
    ("multiple", [PyExpression.integer(-2), PyExpression.integer(2)]),
    ("no_solution", []),
    ("infinite", []),
    ("parametric", [zentrope.parse("x + 1"), zentrope.symbol("x")]),
    ("partial", [PyExpression.rational(1, 2)]),
]


@pytest.fixture(scope="module")
def fixtures():
    if not hasattr(zentrope, "_step_fixtures"):
        pytest.skip("the module was built without test hooks")
    return zentrope._step_fixtures()


@pytest.fixture
def explanation(fixtures):
    return fixtures[0]


@pytest.fixture
def results(fixtures):
    return fixtures[1]


def step_fields(step):
    return (step.title, step.description, step.before, step.after, step.expression)


def test_classes_are_registered_and_the_hook_is_private():
    names = zentrope.__all__
    for name, _ in CLASSES:
        assert name in names
    assert not any(name.startswith("_") for name in names)


@pytest.mark.parametrize("name, doc", CLASSES)
def test_class_identity_and_no_constructor(name, doc):
    cls = getattr(zentrope, name)
    assert cls.__module__ == "builtins"
    assert repr(cls) == f"<class 'builtins.{name}'>"
    assert cls.__doc__.splitlines()[0] == doc
    with pytest.raises(TypeError):
        cls()
    with pytest.raises(TypeError):
        cls.__new__(cls)


def test_steps_carry_title_description_display_and_expression(explanation):
    steps = explanation.steps
    assert type(steps) is list and all(type(s) is zentrope.PyStep for s in steps)
    assert [step_fields(s) for s in steps] == [(t, d, b, "", e) for t, d, b, e in STEPS]
    for step in steps:
        assert type(step.expression) is PyExpression
        assert not hasattr(step, "rule_applied") and not hasattr(step, "latex")
    assert not hasattr(explanation, "rules_used") and not hasattr(explanation, "total_steps")


@pytest.mark.parametrize("index", range(len(RESULTS)))
def test_solve_results_map_every_kind(results, index):
    result = results[index]
    result_type, solutions = RESULTS[index]
    assert type(result) is zentrope.PySolveWithStepsResult
    assert result.result_type == result_type
    assert type(result.solutions) is list and result.solutions == solutions
    assert all(type(s) is PyExpression for s in result.solutions)
    # The steps are a plain list of PyStep, not an explanation object.
    assert type(result.steps) is list
    assert [step_fields(s) for s in result.steps] == [(t, d, b, "", e) for t, d, b, e in STEPS]


def test_result_attribute_documentation():
    cls = zentrope.PySolveWithStepsResult
    assert cls.solutions.__doc__ == "List of solution expressions"
    assert cls.steps.__doc__ == "Step-by-step explanation of the solving process"
    assert cls.result_type.__doc__ == 'Result type: "single", "multiple", "no_solution", "infinite"'


def test_default_repr_equality_and_hash(explanation, results):
    step = explanation.steps[0]
    for obj, name in [(step, "PyStep"), (explanation, "PyStepByStepExplanation"),
                      (results[0], "PySolveWithStepsResult")]:
        assert re.fullmatch(rf"<builtins\.{name} object at 0x[0-9a-f]+>", repr(obj))
        assert str(obj) == repr(obj)
        assert hash(obj) == hash(obj)
    # Equality is identity: two reads give two objects that are not equal.
    assert explanation.steps[0] is not explanation.steps[0]
    assert explanation.steps[0] != explanation.steps[0]
    with pytest.raises(TypeError):
        step < step


def test_every_read_builds_new_objects(explanation, results):
    first, second = explanation.steps, explanation.steps
    assert first is not second
    assert [step_fields(s) for s in first] == [step_fields(s) for s in second]
    first.clear()
    assert len(explanation.steps) == len(STEPS)
    result = results[1]
    solutions = result.solutions
    assert solutions is not result.solutions
    solutions.append(PyExpression.integer(9))
    assert len(result.solutions) == 2
    step = explanation.steps[2]
    assert step.expression is not step.expression and step.title == step.title


@pytest.mark.parametrize("attribute", ["title", "description", "before", "after", "expression"])
def test_step_attributes_are_read_only(explanation, attribute):
    step = explanation.steps[2]
    before = getattr(step, attribute)
    with pytest.raises(AttributeError):
        setattr(step, attribute, "changed")
    with pytest.raises(AttributeError):
        delattr(step, attribute)
    assert getattr(step, attribute) == before


def test_objects_take_no_new_attributes(explanation, results):
    for obj, attribute in [(explanation.steps[0], "title"), (explanation, "steps"), (results[0], "result_type"),
                           (results[0], "solutions"), (results[0], "steps")]:
        with pytest.raises(AttributeError):
            setattr(obj, attribute, [])
        with pytest.raises(AttributeError):
            obj.extra = 1


def test_threads_meeting_the_first_registry_build_all_get_their_steps(fixtures):
    # In a fresh process, so the message registry is not built yet: every
    # thread asks for it at once, the first builds it, the others wait for it
    # with the interpreter lock released.
    script = textwrap.dedent("""
        import threading, zentrope
        barrier = threading.Barrier(8)
        seen = []
        def ask():
            barrier.wait()
            explanation, _ = zentrope._step_fixtures()
            seen.append(explanation.steps[1].title)
        threads = [threading.Thread(target=ask) for _ in range(8)]
        for t in threads: t.start()
        for t in threads: t.join()
        print(sorted(set(seen)), len(seen))
    """)
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60,
                            env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)}, check=True)
    assert result.stdout.strip() == "['Derivative of Constant'] 8"
