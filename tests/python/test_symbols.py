"""symbol and symbols: separated names, numbered ranges and their errors."""

import pytest

import zentrope
from zentrope import symbol, symbols


def named(*names):
    return [symbol(name) for name in names]


@pytest.mark.parametrize("text, names", [
    ("x y z", ["x", "y", "z"]),
    ("x,y,z", ["x", "y", "z"]),
    (" x , y , z ", ["x", "y", "z"]),
    ("a,b c", ["a", "b c"]),
    ("a,\u00a0b\t,\nc", ["a", "b", "c"]),  # pieces are trimmed of Unicode white space
    ("x\ty", ["x\ty"]),  # only the space separates
    ("x x", ["x", "x"]),
    ("x1:4", ["x1", "x2", "x3"]),
    ("x0:3", ["x0", "x1", "x2"]),
    ("x:3", ["x0", "x1", "x2"]),
    ("x:+2", ["x0", "x1"]),
    ("x5:3", []),
    ("x3:3", []),
    (":3", ["0", "1", "2"]),
    (" x1:3", [" x1", " x2"]),
    ("x1a:3", ["x0", "x1", "x2"]),  # the start text "1a" does not read: count from 0
    ("αx2:4", ["αx2", "αx3"]),
    ("θ1:3", ["θ1", "θ2"]),
    ("a٣:2", ["a0", "a1"]),  # an Arabic-Indic digit starts the number but does not read
    ("x99:101", ["x99", "x100"]),
])
def test_symbols(text, names):
    made = symbols(text)
    assert isinstance(made, list)
    assert made == named(*names)


@pytest.mark.parametrize("text, message", [
    ("x:-2", "Range end must be an integer"),
    ("x: 2", "Range end must be an integer"),
    ("x:", "Range end must be an integer"),
    ("x:2.5", "Range end must be an integer"),
    ("x:18446744073709551616", "Range end must be an integer"),
    ("x1:4:7", "Range syntax must be 'prefix:count' (e.g., 'x1:4')"),
    ("x:1:2", "Range syntax must be 'prefix:count' (e.g., 'x1:4')"),
    ("", "No symbol names provided"),
    ("   ", "No symbol names provided"),
    (",,,", "No symbol names provided"),
])
def test_symbols_errors(text, message):
    with pytest.raises(ValueError) as raised:
        symbols(text)
    assert str(raised.value) == message


@pytest.mark.parametrize("text", ["x0:18446744073709551615", "x:9223372036854775807"])
def test_a_range_too_large_to_build_is_refused_up_front(text):
    with pytest.raises(MemoryError) as raised:
        symbols(text)
    assert "too large" in str(raised.value)


def test_symbol_takes_the_exact_text():
    assert symbol("x + 1") == zentrope.PyExpression.symbol("x + 1")
    assert symbol("x + 1") != symbol("x") + 1
    assert symbol("") == symbol("")
    assert symbol(" x") != symbol("x")
    with pytest.raises(TypeError):
        symbol(5)
