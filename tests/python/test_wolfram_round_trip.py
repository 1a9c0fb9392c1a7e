"""Wolfram-language text reads back through parse.

Generated expressions of every kind the parser has a form for (numbers,
fractions, symbols, constants, sums, products, powers, calls, complex values,
sets, intervals) read back as the same expression.  Matrices and calculus
nodes have no form of their own in the grammar: they read back as what their
text spells, a list of row lists and the calls D, Integrate, Limit, Sum and
Product name.  Expressions with floats read back with the same numbers to
1e-15 (a whole float such as 3.0 is written "3" and reads back as an
integer).
"""

import math
import random
import re

import pytest

import zentrope
from zentrope import PyExpression as E
from zentrope import parse


@pytest.fixture(scope="module", autouse=True)
def hooks():
    # The generator builds unevaluated calculus nodes through a private hook.
    if not hasattr(zentrope, "_calculus"):
        pytest.skip("the module was built without test hooks")


NAMES = ["x", "y", "z", "a", "b", "theta", "k_1"]
UNARY = ["sin", "cos", "tan", "cot", "sec", "csc", "arcsin", "arccos", "arctan", "arcsec", "arccsc", "arccot",
         "sinh", "cosh", "tanh", "exp", "sqrt", "abs", "gamma", "zeta", "erf", "ln", "log", "log10", "erfc", "digamma"]
UNKNOWN = ["f", "h"]
CONSTANTS = ["pi", "e", "i", "infinity", "-infinity", "undefined", "GoldenRatio", "EulerGamma",
             "TribonacciConstant"]
FLOATS = [0.1, 2.5, -1.25, 3.0, 1e-7, 1e20, 6.02e23]


def template(text, **parts):
    """The text with the named symbols replaced by expressions (the parser is
    the only maker of sets and intervals)."""
    return E.parse_with_config(text, False).substitute(parts)


def set_of(*elements):
    slots = {f"slot{k}": element for k, element in enumerate(elements)}
    return template("{" + ", ".join(slots) + "}", **slots)


def interval_of(start, end, text):
    return template(text.format("start", "end"), start=start, end=end)


class Generator:
    def __init__(self, seed, with_floats):
        self.rng = random.Random(seed)
        self.with_floats = with_floats

    def pick(self, options):
        return self.rng.choice(options)

    def leaf(self):
        kind = self.rng.randrange(7 if self.with_floats else 6)
        if kind == 0:
            return E.integer(self.rng.randint(-12, 12))
        if kind == 1:
            return E.rational(self.rng.randint(-9, 9), self.rng.randint(1, 9))
        if kind == 2:
            return parse(str(self.rng.randint(10**19, 10**25)))  # beyond 64 bits: exact
        if kind == 3:
            return parse(self.pick(CONSTANTS))
        if kind == 6:
            return E.float(self.pick(FLOATS))
        return E.symbol(self.pick(NAMES))

    def scalar(self, depth):
        if depth == 0 or self.rng.random() < 0.25:
            return self.leaf()
        a, b = self.scalar(depth - 1), self.scalar(depth - 1)
        kind = self.rng.randrange(8)
        if kind == 0:
            return a + b
        if kind == 1:
            return a - b
        if kind == 2:
            return a * b
        if kind == 3:
            return a / b
        if kind == 4:
            return a ** b
        if kind == 5:
            return E.complex(a, b)
        if kind == 6:
            calls = [E.function(self.pick(UNARY), [a]), E.function("log", [a, b]), E.function("beta", [a, b]),
                     E.function("undefined", [])]
            if not self.with_floats:  # calls without a value only where nothing is evaluated
                calls += [E.function(self.pick(UNKNOWN), [a]), E.function("g", [])]
            return self.pick(calls)
        return -a

    def expression(self):
        """An expression and what its Wolfram text reads back as."""
        kind = self.rng.randrange(10)
        if kind == 0:
            elements = [self.scalar(2) for _ in range(self.rng.randint(2, 4))]
            e = set_of(*elements)
            return e, e
        if kind == 1:
            rows = [[self.scalar(1) for _ in range(self.rng.randint(2, 3))] for _ in range(self.rng.randint(2, 3))]
            width = len(rows[0])
            rows = [row[:width] + [self.scalar(1) for _ in range(width - len(row))] for row in rows]
            m = E.matrix(rows)
            return m, set_of(*[set_of(*row) for row in rows])
        if kind == 2:
            return self.calculus()
        if kind == 3:
            start, end = self.scalar(1), self.scalar(1)
            text = self.pick(["[{0}, {1}]", "({0}, {1})", "[{0}, {1})", "({0}, {1}]"])
            return interval_of(start, end, text), E.function("interval", [set_of(start, end)])
        e = self.scalar(3)
        return e, e

    def calculus(self):
        body = self.scalar(2)
        x, k = E.symbol("x"), E.symbol("k")
        kind = self.rng.randrange(6)
        if kind == 0:
            return zentrope._calculus("derivative", body, "x", 1), E.function("derivative", [body, x])
        if kind == 1:
            order = self.rng.randint(2, 5)
            return (zentrope._calculus("derivative", body, "x", order),
                    E.function("derivative", [body, set_of(x, E.integer(order))]))
        if kind == 2:
            return zentrope._calculus("integral", body, "x"), E.function("integrate", [body, x])
        lo, hi = self.scalar(1), self.scalar(1)
        if kind == 3:
            return (zentrope._calculus("integral", body, "x", lo, hi),
                    E.function("integrate", [body, set_of(x, lo, hi)]))
        if kind == 4:
            return (zentrope._calculus("limit", body, "x", lo),
                    E.function("limit", [body, E.function("approaches", [x, lo])]))
        name = self.pick(["sum", "product"])
        return zentrope._calculus(name, body, "k", lo, hi), E.function(name, [body, set_of(k, lo, hi)])


NUMBER = re.compile(r"\d+(?:\.\d+)?")


def close_texts(expected, actual):
    """The same text but for numbers, which agree to 1e-15."""
    if NUMBER.split(expected) != NUMBER.split(actual):
        return False
    pairs = zip(NUMBER.findall(expected), NUMBER.findall(actual))
    return all(math.isclose(float(a), float(b), rel_tol=1e-15) for a, b in pairs)


def test_exact_expressions_read_back_equal():
    generator = Generator(seed=2024, with_floats=False)
    for _ in range(2000):
        e, read_back = generator.expression()
        text = e.to_wolfram()
        assert parse(text) == read_back, (text, str(parse(text)), str(read_back))


def test_expressions_with_floats_read_back_to_within_1e_15():
    # A float reads back as the same double and -0.0 as 0: compared through
    # their texts, whose numbers agree to 1e-15.  A float infinity (an
    # overflow, "inf" in the simple text) reads back as the constant
    # Infinity, which the simplifier treats otherwise: left out.
    generator = Generator(seed=7, with_floats=True)
    for _ in range(2000):
        e, read_back = generator.expression()
        if "inf" in str(e):
            continue
        text = e.to_wolfram()
        again, expected = parse(text).to_wolfram(), read_back.to_wolfram()
        assert close_texts(expected, again), (text, again, expected)
