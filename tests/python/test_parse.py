"""parse and parse_with_config."""

import pytest

import zentrope
from zentrope import PyExpression as E

x, y = zentrope.symbols("x y")


@pytest.mark.parametrize("text, built", [
    ("x^2 + 2*x + 1", lambda: x**2 + 2 * x + 1),
    ("2x", lambda: 2 * x),
    ("x*y - 3", lambda: x * y - 3),
    ("x/2", lambda: x / 2),
])
def test_parse_builds_canonical_expressions(text, built):
    parsed = zentrope.parse(text)
    assert parsed == E.parse(text) == E.parse_with_config(text, True)
    assert parsed == built()
    assert parsed.simplify() == parsed


def test_parse_with_config_can_turn_implicit_multiplication_off(capfd):
    assert E.parse_with_config("2*x", False) == 2 * x
    with pytest.raises(ValueError) as raised:
        E.parse_with_config(input="2x", enable_implicit_multiplication=False)
    assert str(raised.value).startswith("Parse error: ")


@pytest.mark.parametrize("text", ["x +", "", "   ", "é", "(x"])
def test_parse_errors(text):
    with pytest.raises(ValueError) as raised:
        zentrope.parse(text)
    assert str(raised.value).startswith("Parse error: Syntax error: ")


@pytest.mark.parametrize("call, error, message", [
    (lambda: zentrope.parse(5), TypeError, "argument 'input': 'int' object cannot be converted to 'PyString'"),
    (lambda: zentrope.parse("\ud800"), UnicodeEncodeError, None),
    (lambda: E.parse_with_config("x"), TypeError,
     "parse_with_config() missing required argument 'enable_implicit_multiplication' (pos 2)"),
    (lambda: E.parse_with_config("x", 1), TypeError,
     "argument 'enable_implicit_multiplication': 'int' object cannot be converted to 'PyBool'"),
])
def test_parse_argument_errors(call, error, message):
    with pytest.raises(error) as raised:
        call()
    if message is not None:
        assert str(raised.value) == message


def test_deeply_nested_text_never_ends_the_process():
    deep = zentrope.parse("¬" * 100_000 + "x")
    assert str(deep) == "Error: Recursion limit exceeded: 1001 > 1000"
    assert deep == zentrope.parse("¬" * 100_000 + "x")
    hash(deep)
