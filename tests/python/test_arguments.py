"""Argument binding errors and the conversion of Python values to expressions."""

import math

import pytest

import zentrope
from zentrope import PyExpression as E

x = zentrope.symbol("x")


class Indexable:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class FloatLike:
    def __float__(self):
        return 2.5


class BrokenIndex:
    """__index__ fails, so the float form is used."""

    def __index__(self):
        raise ValueError("no index")

    def __float__(self):
        return 0.5


@pytest.mark.parametrize("call, error, message", [
    # missing, surplus, duplicated, unknown keyword
    (lambda: zentrope.symbol(), TypeError, "symbol() missing required argument 'name' (pos 1)"),
    (lambda: zentrope.pprint(use_unicode=True), TypeError, "pprint() missing required argument 'expr' (pos 1)"),
    (lambda: E.rational(1), TypeError, "rational() missing required argument 'denominator' (pos 2)"),
    (lambda: zentrope.symbol("x", "y"), TypeError, "symbol() takes exactly 1 positional argument (2 given)"),
    (lambda: zentrope.init_printing(True, "png", True, 1), TypeError,
     "init_printing() takes at most 3 positional arguments (4 given)"),
    (lambda: zentrope.symbol("x", name="y"), TypeError,
     "argument for symbol() given by name ('name') and position (1)"),
    (lambda: zentrope.symbol("x", nme="y"), TypeError, "'nme' is an invalid keyword argument for symbol()"),
    (lambda: x.add(1, others=2), TypeError, "'others' is an invalid keyword argument for add()"),
    # declared types, with their labels
    (lambda: zentrope.symbol(5), TypeError, "argument 'name': 'int' object cannot be converted to 'PyString'"),
    (lambda: zentrope.symbols(names=None), TypeError,
     "argument 'names': 'NoneType' object cannot be converted to 'PyString'"),
    (lambda: zentrope.init_printing(use_latex=1), TypeError,
     "argument 'use_latex': 'int' object cannot be converted to 'PyBool'"),
    (lambda: zentrope.init_printing(latex_mode=b"png"), TypeError,
     "argument 'latex_mode': 'bytes' object cannot be converted to 'PyString'"),
    (lambda: zentrope.pprint(5), TypeError, "argument 'expr': 'int' object cannot be converted to 'PyExpression'"),
    (lambda: E.equation(x, 1), TypeError, "argument 'right': 'int' object cannot be converted to 'PyExpression'"),
    (lambda: E.complex(1.5, x), TypeError, "argument 'real': 'float' object cannot be converted to 'PyExpression'"),
    (lambda: E.function("f", 3), TypeError, "argument 'args': 'int' object cannot be converted to 'Sequence'"),
    (lambda: E.function("f", "ab"), TypeError, "argument 'args': 'str' object cannot be converted to 'Sequence'"),
    (lambda: E.function("f", [x, 1]), TypeError,
     "argument 'args': 'int' object cannot be converted to 'PyExpression'"),
    (lambda: E.integer("7"), TypeError, "argument 'value': 'str' object cannot be interpreted as an integer"),
    (lambda: E.float("7"), TypeError, "argument 'value': must be real number, not str"),
    # errors other than TypeError pass without the prefix
    (lambda: E.integer(2**63), OverflowError, None),
    (lambda: E.rational(1, 0), ValueError, "denominator == 0"),
    # a receiver of the wrong class
    (lambda: E.simplify(5), TypeError, None),
])
def test_argument_errors(call, error, message):
    with pytest.raises(error) as raised:
        call()
    if message is not None:
        assert str(raised.value) == message


def test_arguments_bind_by_keyword():
    assert zentrope.symbol(name="x") == x
    assert E.rational(denominator=4, numerator=6) == E.rational(6, 4)
    assert x.add(other=1) == x.add(1)
    assert E.function(args=(x,), name="f") == E.function("f", [x])


@pytest.mark.parametrize("value, expected", [
    (7, E.integer(7)),
    (-1, E.integer(-1)),
    (True, E.integer(1)),
    (Indexable(-3), E.integer(-3)),
    (2**63 - 1, E.integer(2**63 - 1)),
    (2.5, E.float(2.5)),
    (FloatLike(), E.float(2.5)),
    (BrokenIndex(), E.float(0.5)),
    (float("inf"), E.float(float("inf"))),
    (float("nan"), E.float(float("nan"))),
    ("y", zentrope.symbol("y")),
    ("x + 1", zentrope.symbol("x + 1")),
    ("", zentrope.symbol("")),
    (zentrope.symbol("w"), zentrope.symbol("w")),
])
def test_values_convert_to_expressions(value, expected):
    assert x + value == x + expected


@pytest.mark.parametrize("value", [2**63, -(2**63) - 1, 2**70, 10**400, -(10**400), Indexable(2**80)])
def test_integers_beyond_64_bits_stay_exact(value):
    total = x + value
    exact = int(value.__index__()) if isinstance(value, Indexable) else value
    assert str(exact) in str(total)
    if abs(exact) < 2**1000:
        assert total != x + E.float(float(exact))


def test_integer_form_is_not_a_float():
    assert x + 1 != x + 1.0
    assert x + True != x + 1.0


@pytest.mark.parametrize("value, type_name", [
    (None, "NoneType"), ([1], "list"), (1j, "complex"), (object(), "object"), ("\ud800", "str"), ({}, "dict"),
])
def test_unconvertible_values_raise_type_error(value, type_name):
    message = f"Cannot convert {type_name} to Expression"
    for call in (lambda: x + value, lambda: value + x, lambda: x.multiply(value), lambda: x.pow(value)):
        with pytest.raises(TypeError) as raised:
            call()
        assert str(raised.value) == message



class HugeLength:
    """A sequence whose __len__ claims more items than any memory holds."""

    def __len__(self):
        return 2**62

    def __getitem__(self, i):
        if i >= 2:
            raise IndexError(i)
        return x


@pytest.mark.parametrize("call", [
    lambda: E.function("f", HugeLength()),
    lambda: E.multivariate_gcd(x, x, HugeLength()),
    lambda: x.partial_derivative(HugeLength()),
    lambda: E.matrix(HugeLength()),
    lambda: zentrope.PyPDESolver().solve(x, "u", HugeLength()),
    lambda: zentrope.PyPDESolver().solve_laplace_equation(HugeLength()),
    lambda: zentrope.PyGroebnerBasis(HugeLength(), ["x"], "lex"),
    lambda: zentrope.PyGroebnerBasis([x], HugeLength(), "lex"),
    lambda: zentrope.PolyZp(HugeLength(), 7),
])
def test_a_sequence_longer_than_memory_raises_memory_error(call):
    with pytest.raises(MemoryError, match=r"^argument '\w+': a sequence of 4611686018427387904 items needs about "):
        call()


class Raising:
    """Both number protocols raise the given exception."""

    def __init__(self, exception):
        self.exception = exception

    def __index__(self):
        raise self.exception

    def __float__(self):
        raise self.exception


@pytest.mark.parametrize("exception", [
    KeyboardInterrupt(), MemoryError(), SystemExit(3), ZeroDivisionError("own error of the caller's object"),
])
def test_exceptions_that_are_no_conversion_failure_reach_the_caller(exception):
    value = Raising(exception)
    for call in (lambda: x + value, lambda: value * x, lambda: x.pow(value), lambda: zentrope.sqrt(value)):
        with pytest.raises(type(exception)) as raised:
            call()
        assert raised.value is exception
