"""The complex-number methods: only a Complex node (PyExpression.complex) is complex, and I."""

import pytest

import zentrope
from zentrope import PyExpression as E

x = zentrope.symbol("x")
I = E.i()
pi = E.pi()


def c(real, imag):
    def part(value):
        return E.rational(*value) if isinstance(value, tuple) else E.integer(value) if isinstance(value, int) else value
    return E.complex(part(real), part(imag))


z = c(3, 4)


@pytest.mark.parametrize("result, expected", [
    (lambda: z.complex_conjugate(), lambda: c(3, -4)),
    (lambda: z.complex_modulus(), lambda: E.function("sqrt", [E.integer(25)])),  # not 5: left unevaluated
    (lambda: z.complex_argument(), lambda: E.function("atan2", [E.integer(4), E.integer(3)])),
    (lambda: c(1, 2).complex_add(c(3, -2)), lambda: c(4, 0)),  # the zero part stays
    (lambda: c(1, 2).complex_add(E.integer(5)), lambda: E.function("undefined", [])),
    (lambda: c(1, 2).complex_subtract(E.integer(5)), lambda: c(-4, 2)),
    (lambda: E.integer(5).complex_subtract(c(1, 2)), lambda: c(4, -2)),
    (lambda: c(1, 2).complex_subtract(other=c(1, 2)), lambda: c(0, 0)),
    (lambda: x.complex_subtract(E.integer(2)), lambda: x - 2),
    (lambda: c(1, 2).complex_multiply(c(3, 4)), lambda: c(-5, 10)),
    (lambda: E.integer(2).complex_multiply(E.integer(3)), lambda: E.integer(6)),
    (lambda: x.complex_multiply(c(1, 2)), lambda: E.complex(x, 2 * x)),
    (lambda: c(1, 2).complex_divide(c(3, 4)), lambda: c((11, 25), (2, 25))),
    (lambda: c(1, 2).complex_divide(E.integer(2)), lambda: c((1, 2), 1)),
    (lambda: E.integer(1).complex_divide(I.complex_conjugate()), lambda: E.integer(1) / (-1 * I)),
    (lambda: x.complex_divide(E.integer(2)), lambda: x / 2),
    (lambda: x.complex_conjugate(), lambda: x),
    (lambda: x.complex_modulus(), lambda: E.function("abs", [x])),
    (lambda: I.complex_modulus(), lambda: E.function("abs", [I])),
    (lambda: x.complex_argument(), lambda: E.integer(0)),
    # A real number's argument is 0 or pi; I's is pi/2 and its conjugate -I.
    (lambda: E.integer(-1).complex_argument(), lambda: pi),
    (lambda: E.integer(7).complex_argument(), lambda: E.integer(0)),
    (lambda: (-2 * pi).complex_argument(), lambda: pi),
    (lambda: I.complex_argument(), lambda: pi / 2),
    (lambda: I.complex_conjugate(), lambda: -I),
])
def test_complex_operations(result, expected):
    assert result() == expected()


def test_polar_form_is_modulus_then_argument():
    r, theta = z.to_polar_form()
    assert r == z.complex_modulus() and theta == z.complex_argument()
    assert type(z.to_polar_form()) is tuple


y = zentrope.symbol("y")


# An expression written with i is read as a + b·i, its symbols real: the
# argument is atan2(b, a), the same as for the complex number with those
# parts, and the modulus stays the call abs(e).
@pytest.mark.parametrize("text, real, imag", [
    ("1 + 2i", 1, 2), ("2i", 0, 2), ("-i", 0, -1), ("-1 - i", -1, -1), ("-3 + 4i", -3, 4), ("3 - 4i", 3, -4),
    ("i/2", 0, (1, 2)), ("1.5 + 2.5i", E.float(1.5), E.float(2.5)), ("i^3", 0, -1), ("(1 + i)^2", 0, 2),
    ("(2 + i)*(3 - i)", 7, 1), ("x + y*i", x, y), ("3 + x^2*i", 3, x ** 2),
])
def test_argument_of_an_expression_holding_i_is_atan2_of_its_parts(text, real, imag):
    e = zentrope.parse(text)
    r, theta = e.to_polar_form()
    assert theta == e.complex_argument() == c(real, imag).complex_argument()
    assert r == E.function("abs", [e])


# Where the parts cannot be read, no number is given: the call arg(e) stays.
# A value that reads as real keeps the rule of real numbers.
@pytest.mark.parametrize("text, expected", [
    ("exp(i)", None), ("e^(i*pi)", None), ("1/(1 + i)", None), ("sqrt(x) + i", None), ("ln(-2) + i", None),
    ("i^2 - 1", None),  # real, but its real part still holds i
    ("i^2", pi), ("i^4", E.integer(0)), ("-1", pi), ("x", E.integer(0)),
])
def test_argument_without_readable_parts_stays_the_call(text, expected):
    e = zentrope.parse(text)
    assert e.to_polar_form()[1] == e.complex_argument() == (E.function("arg", [e]) if expected is None else expected)


@pytest.mark.parametrize("value, real, imaginary, pure", [
    (lambda: c(1, 2).complex_add(c(3, -2)), True, False, False),
    (lambda: c(0, 5), False, True, True),
    (lambda: c(0, 0), True, False, False),
    (lambda: c(2, 5), False, True, False),
    (lambda: E.complex(x, x - x), True, False, False),
    (lambda: x, True, False, False),
    (lambda: E.integer(-3), True, False, False),
    (lambda: I, False, True, True),
])
def test_questions(value, real, imaginary, pure):
    v = value()
    assert (v.is_real(), v.is_imaginary(), v.is_pure_imaginary()) == (real, imaginary, pure)


@pytest.mark.parametrize("method", ["complex_add", "complex_subtract", "complex_multiply", "complex_divide"])
@pytest.mark.parametrize("other, type_name", [(2, "int"), (2.5, "float"), ("x", "str"), (None, "NoneType")])
def test_other_must_be_an_expression(method, other, type_name):
    with pytest.raises(TypeError) as raised:
        getattr(z, method)(other)
    assert str(raised.value) == f"argument 'other': '{type_name}' object cannot be converted to 'PyExpression'"


def test_operands_are_left_unchanged():
    a, b = c(1, 2), c(3, 4)
    a.complex_divide(b)
    assert a == c(1, 2) and b == c(3, 4)
