"""PyExpression: constructors, operators in both orders, equality and hashing."""

import math
import os
import subprocess
import sys

import pytest

import zentrope
from zentrope import PyExpression as E

x, y = zentrope.symbols("x y")
two = E.integer(2)


@pytest.mark.parametrize("operator_form, method_form", [
    (lambda: x + 2, lambda: x.add(2)),
    (lambda: 2 + x, lambda: x.add(2)),  # a sum puts the expression first
    (lambda: x * 2, lambda: x.multiply(2)),
    (lambda: 2 * x, lambda: x.multiply(2)),
    (lambda: x - 2, lambda: x.subtract(2)),
    (lambda: 2 - x, lambda: two.subtract(x)),  # still 2 - x
    (lambda: x / 2, lambda: x.divide(2)),
    (lambda: 2 / x, lambda: two.divide(x)),
    (lambda: x ** 2, lambda: x.pow(2)),
    (lambda: 2 ** x, lambda: two.pow(x)),
    (lambda: pow(x, 2, 5), lambda: x.pow(2)),  # the modulus is ignored
    (lambda: -x, lambda: x.negate()),
    (lambda: x + "y", lambda: x.add(y)),
    (lambda: "y" - x, lambda: y.subtract(x)),
])
def test_operators_match_the_named_methods(operator_form, method_form):
    assert operator_form() == method_form()


@pytest.mark.parametrize("built, expected", [
    (lambda: x.subtract(2), lambda: x.add(E.integer(-1).multiply(2))),
    (lambda: two.subtract(x), lambda: two.add(E.integer(-1).multiply(x))),
    (lambda: two.divide(x), lambda: two.multiply(x.pow(-1))),
    (lambda: x.negate(), lambda: E.integer(-1).multiply(x)),
])
def test_derived_operations_are_built_from_sums_products_and_powers(built, expected):
    assert built() == expected()


def test_numbers_fold_from_either_side():
    three = E.integer(3)
    assert three + 2 == E.integer(5)
    assert 2 + three == E.integer(5)
    assert (x + 1) - 1 == x


def test_operations_leave_their_operands_unchanged():
    before = x + 1
    alias = before
    before += 1
    assert alias == x + 1 and before is not alias
    assert bool(x) is True


@pytest.mark.parametrize("operation", [
    lambda: abs(x), lambda: x // 2, lambda: x % 2, lambda: +x, lambda: x @ x, lambda: x < y, lambda: x >= 2,
])
def test_missing_operations_raise_type_error(operation):
    with pytest.raises(TypeError):
        operation()


def test_constructors_build_exact_nodes():
    assert E.rational(6, 4) == E.rational(3, 2)
    assert E.rational(1, -2) == E.rational(-1, 2)
    assert E.rational(4, 2) == E.integer(2)  # a whole rational is the integer
    assert hash(E.rational(4, 2)) == hash(E.integer(2))
    assert E.integer(1) != E.float(1.0)
    assert E.float(math.inf) == E.float(math.inf)
    assert E.symbol("x") == zentrope.symbol("x")
    assert E.function("sin", [E.integer(0)]) != E.integer(0)  # not evaluated
    assert E.function("f", (x, y)) == E.function("f", [x, y])
    assert E.equation(x, y) != E.equation(y, x)
    assert E.complex(x, y) != E.complex(y, x)
    constants = [E.pi(), E.e(), E.i(), E.golden_ratio(), E.euler_gamma()]
    assert len(set(constants)) == 5


def test_simplify_returns_a_new_expression():
    unsimplified = E.function("f", [x.add(0)])
    assert unsimplified.simplify() == E.function("f", [x])
    assert unsimplified == E.function("f", [x.add(0)])


def test_equality_and_hash_are_structural():
    a = E.function("f", [x, E.rational(1, 3)])
    b = E.function("f", [zentrope.symbol("x"), E.rational(2, 6)])
    assert a == b and hash(a) == hash(b)
    assert not (a != b)
    assert {a: 1}[b] == 1
    assert len({x, zentrope.symbol("x"), y}) == 2
    assert x != 2 and not (x == 2)
    assert (2 == x) is False and (2 != x) is True


@pytest.mark.parametrize("one, other", [
    ("x*y + x*z", "x*z + x*y"),
    ("3*x0 + 3*x3", "3*x3 + 3*x0"),
    ("2*a*c + 2*a*b + 1", "1 + 2*a*b + 2*a*c"),
    ("(x + y)*(x + z)", "(x + z)*(x + y)"),
    ("sin(x + 1) + sin(x + 2)", "sin(x + 2) + sin(x + 1)"),
])
def test_equal_sums_and_products_built_in_any_order_are_equal(one, other):
    a, b = zentrope.parse(one), zentrope.parse(other)
    assert a == b and hash(a) == hash(b) and str(a) == str(b)


def symbol_text(name):
    return f'Symbol(Symbol {{ name: "{name}", symbol_type: Scalar }})'


# A long text is hashed in pieces as it is written: 3 000 arguments make
# about 150 kB, many pieces, none ending on a block boundary of its own.
@pytest.mark.parametrize("arguments", [0, 3000])
def test_hash_is_siphash13_with_zero_keys_over_the_structural_text(arguments):
    # CPython's bytes hash is SipHash-1-3 too; PYTHONHASHSEED=0 zeroes its keys.
    if sys.hash_info.algorithm != "siphash13":
        pytest.skip("interpreter hashes bytes with another algorithm")
    names = [f"v{k}" for k in range(arguments)]
    if arguments:
        expression = E.function("f", [zentrope.symbol(name) for name in names])
        text = 'Function { name: "f", args: [' + ", ".join(map(symbol_text, names)) + "] }"
    else:
        expression, text = x, symbol_text("x")
    reference = subprocess.run([sys.executable, "-c", "import sys; print(hash(sys.stdin.buffer.read()))"],
                               input=text.encode() + b"\xff", check=True, capture_output=True,
                               env={**os.environ, "PYTHONHASHSEED": "0"}).stdout
    assert hash(expression) == int(reference)


def test_hash_is_the_same_in_another_process():
    expression = E.function("f", [x.pow(2), E.float(0.1), E.rational(-7, 3), zentrope.symbol("αβ")])
    code = ("import zentrope; from zentrope import PyExpression as E; x = zentrope.symbol('x');"
            "print(hash(E.function('f', [x.pow(2), E.float(0.1), E.rational(-7, 3), zentrope.symbol('αβ')])))")
    other = subprocess.run([sys.executable, "-c", code], check=True, capture_output=True, text=True,
                           env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)}).stdout
    assert hash(expression) == int(other)


def nested(depth):
    expression = x
    for _ in range(depth):
        expression = E.function("f", [expression])
    return expression


def test_very_deep_trees_never_end_the_process():
    deep, twin = nested(100_000), nested(100_000)
    assert deep == twin and hash(deep) == hash(twin)
    assert str(deep).startswith("Error: ")
    try:
        deep.simplify()
    except RecursionError as error:
        assert str(error) == "Expression is nested too deeply to process"
