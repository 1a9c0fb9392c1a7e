"""The argument rules, error texts, signatures and depth limits of the
calculus methods (derivatives, limits, Taylor series, sums and products)."""

import pytest

import zentrope
from zentrope import PyExpression as E

parse = zentrope.parse
x = zentrope.symbol("x")
zero = parse("0")

UNSIGNED_32 = "out of range integral type conversion attempted"


@pytest.mark.parametrize("call, error, message", [
    (lambda: x.derivative(1), TypeError, "argument 'variable': 'int' object cannot be converted to 'PyString'"),
    (lambda: x.derivative(), TypeError, "derivative() missing required argument 'variable' (pos 1)"),
    (lambda: x.nth_derivative(None, 1), TypeError,
     "argument 'variable': 'NoneType' object cannot be converted to 'PyString'"),
    (lambda: x.nth_derivative("x", -1), OverflowError, UNSIGNED_32),
    (lambda: x.nth_derivative("x", 2 ** 32), OverflowError, UNSIGNED_32),
    (lambda: x.partial_derivative("xy"), TypeError,
     "argument 'variables': 'str' object cannot be converted to 'Sequence'"),
    (lambda: x.partial_derivative(5), TypeError,
     "argument 'variables': 'int' object cannot be converted to 'Sequence'"),
    (lambda: x.partial_derivative(["x", 1]), TypeError,
     "argument 'variables': 'int' object cannot be converted to 'PyString'"),
    (lambda: x.is_differentiable(x), TypeError,
     "argument 'variable': 'PyExpression' object cannot be converted to 'PyString'"),
    (lambda: x.limit("x", 0), TypeError, "argument 'value': 'int' object cannot be converted to 'PyExpression'"),
    (lambda: x.limit(0, zero), TypeError, "argument 'variable': 'int' object cannot be converted to 'PyString'"),
    (lambda: x.limit("x"), TypeError, "limit() missing required argument 'value' (pos 2)"),
    (lambda: x.limit_at_infinity(None), TypeError,
     "argument 'variable': 'NoneType' object cannot be converted to 'PyString'"),
    (lambda: x.taylor_series("x", 0, 3), TypeError,
     "argument 'point': 'int' object cannot be converted to 'PyExpression'"),
    (lambda: x.taylor_series(1, zero, 3), TypeError,
     "argument 'variable': 'int' object cannot be converted to 'PyString'"),
    (lambda: x.taylor_series("x", zero, -1), OverflowError, UNSIGNED_32),
    (lambda: x.taylor_series("x", zero, 2 ** 32), OverflowError, UNSIGNED_32),
    (lambda: x.taylor_series("x", zero), TypeError, "taylor_series() missing required argument 'order' (pos 3)"),
    (lambda: x.finite_sum("k", 1, parse("5")), TypeError,
     "argument 'start': 'int' object cannot be converted to 'PyExpression'"),
    (lambda: x.finite_sum("k", zero, 5), TypeError,
     "argument 'end': 'int' object cannot be converted to 'PyExpression'"),
    (lambda: x.infinite_sum(x, zero), TypeError,
     "argument 'variable': 'PyExpression' object cannot be converted to 'PyString'"),
    (lambda: x.finite_product("k", 1, parse("5")), TypeError,
     "argument 'start': 'int' object cannot be converted to 'PyExpression'"),
    (lambda: x.infinite_product("k", "1"), TypeError,
     "argument 'start': 'str' object cannot be converted to 'PyExpression'"),
])
def test_argument_errors(call, error, message):
    with pytest.raises(error) as raised:
        call()
    assert str(raised.value) == message


@pytest.mark.parametrize("call", [
    lambda: x.nth_derivative("x", 2 ** 70),
    lambda: x.taylor_series("x", zero, 2 ** 70),
])
def test_orders_beyond_64_bits_raise_the_interpreters_overflow(call):
    with pytest.raises(OverflowError):
        call()


@pytest.mark.parametrize("name, signature, summary", [
    ("derivative", "($self, variable)", "Compute the derivative with respect to a variable"),
    ("nth_derivative", "($self, variable, order)", "Compute the nth derivative with respect to a variable"),
    ("is_differentiable", "($self, variable)", "Check if the expression is differentiable"),
    ("limit", "($self, variable, value)", "Compute limit of expression as variable approaches a value"),
    ("limit_at_infinity", "($self, variable)", "Compute limit as variable approaches infinity"),
    ("taylor_series", "($self, variable, point, order)", "Taylor series expansion around a point"),
    ("partial_derivative", "($self, variables)",
     "Mixed partial derivative (differentiate with respect to variables in sequence)"),
    ("finite_sum", "($self, variable, start, end)", "Finite summation"),
    ("infinite_sum", "($self, variable, start)", "Infinite summation"),
    ("finite_product", "($self, variable, start, end)", "Finite product"),
    ("infinite_product", "($self, variable, start)", "Infinite product"),
])
def test_signatures_and_docstrings(name, signature, summary):
    method = getattr(E, name)
    assert method.__text_signature__ == signature
    assert method.__doc__.splitlines()[0] == summary


NESTED_CALLS = "sin(" * 50000 + "x" + ")" * 50000
HORNER = "(" * 50000 + "x" + " + 1)*x" * 50000


@pytest.mark.parametrize("text, call", [
    (NESTED_CALLS, lambda e: e.derivative("x")),
    (NESTED_CALLS, lambda e: e.limit("x", zero)),
    (NESTED_CALLS, lambda e: e.taylor_series("x", parse("1"), 2)),
    (HORNER, lambda e: e.limit_at_infinity("x")),
])
def test_deep_expressions_raise_recursion_error(text, call):
    with pytest.raises(RecursionError, match="^Expression is nested too deeply to process$"):
        call(parse(text))


def test_deep_expressions_are_searched_without_recursion():
    assert parse(NESTED_CALLS).is_differentiable("x") is True
