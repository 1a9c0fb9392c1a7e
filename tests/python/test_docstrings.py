"""help() shows text for every public name: each name of __all__ and each
public method and attribute of the module's classes has a docstring, the
examples in the docstrings hold, and no docstring hides a signature."""

import doctest
import inspect

import pytest

import zentrope


def public_objects():
    """(dotted name, object) for each name of __all__ and each attribute of
    its classes not starting with "_", as getattr gives them: a static
    method as its function, a property as its descriptor."""
    for name in zentrope.__all__:
        owner = getattr(zentrope, name)
        yield name, owner
        if isinstance(owner, type):
            for attribute in vars(owner):
                if not attribute.startswith("_"):
                    yield f"{name}.{attribute}", getattr(owner, attribute)


PUBLIC = dict(public_objects())


def test_every_public_name_method_and_attribute_has_a_docstring():
    assert {"gamma", "PyPattern", "PyPattern.wildcard", "PyStep.title", "PolyZp.degree"} <= PUBLIC.keys()
    assert [name for name, obj in PUBLIC.items() if not (obj.__doc__ or "").strip()] == []


def test_signatures_are_read_from_the_docstrings_not_shown_in_them():
    # A docstring whose signature line is malformed keeps that line as text
    # and leaves inspect without a signature.
    callables = {name: obj for name, obj in PUBLIC.items() if callable(obj)}
    assert {"sin", "gcd", "PyODESolver", "PyStep", "PyExpression.simplify"} <= callables.keys()
    unreadable = []
    for name, obj in callables.items():
        try:
            inspect.signature(obj)
        except ValueError:
            unreadable.append(name)
    assert unreadable == []
    shown = [name for name, obj in callables.items() if obj.__doc__.startswith(name.split(".")[-1] + "(")]
    assert shown == []


def test_classes_without_a_constructor_have_no_text_signature():
    # Their docstrings start with prose, which must not read as a signature.
    for name in ["PyExpression", "PySolverResult", "PySolveWithStepsResult", "PyStep", "PyStepByStepExplanation",
                 "PyPattern"]:
        assert getattr(zentrope, name).__text_signature__ is None, name


EXAMPLES = {name: obj.__doc__ for name, obj in PUBLIC.items() if ">>>" in (obj.__doc__ or "")}


@pytest.mark.parametrize("name", sorted(EXAMPLES))
def test_docstring_examples_hold(name):
    # As a reader of help() runs them after `from zentrope import *`.
    names = {n: getattr(zentrope, n) for n in zentrope.__all__}
    test = doctest.DocTestParser().get_doctest(EXAMPLES[name], names, name, None, 0)
    report = []
    runner = doctest.DocTestRunner(verbose=False)
    runner.run(test, out=report.append)
    assert runner.failures == 0, "".join(report)
