"""Random elementary functions for Taylor series at rational points, in the
notation of zentrope.parse.  Each case is (text, point, order).

Most calls are centred where their coefficients are exact rationals (the
argument of exp, sin, … is 0 at the point, that of ln is 1, that of sqrt a
square), so that taylor_series reads them off power series; the rest (a
sin(1), an ln(2), a sqrt(1/4), a pole) go through derivatives.  The tests
(test_taylor_routes.py) compare the two routes byte for byte;
bench/taylor_corpus_compare.py compares a larger corpus with another build."""

import random
from fractions import Fraction

POINTS = ["0", "0", "0", "1", "-1", "1/2", "-2/3", "3", "5/4"]
# Their value at the point: exactly 0, 1, … once the argument is centred.
CENTRED_AT_ZERO = {"exp": 1, "sin": 0, "cos": 1, "tan": 0, "sec": 1, "sinh": 0, "cosh": 1, "tanh": 0,
                   "sech": 1, "arctan": 0, "arcsin": 0, "asinh": 0, "atanh": 0}
# Calls that the power series do not take at such points, for the other route.
ELSEWHERE = ["cot", "csc", "log", "arccos", "arccot", "atan", "acosh", "coth"]
EXPONENTS = ["2", "3", "-1", "-2", "4", "1/2", "-1/2", "3/2", "1/3", "7"]


def fraction_text(value):
    if value.denominator == 1:
        return str(value.numerator)
    return f"({value.numerator}/{value.denominator})"


class Generator:
    """Random expressions in x with their exact value at the point, where
    the generator can tell it (None otherwise)."""

    def __init__(self, rng, point):
        self.rng = rng
        self.point = Fraction(point)

    def leaf(self):
        r = self.rng.random()
        if r < 0.45:
            return "x", self.point
        if r < 0.65:
            return f"(x - {fraction_text(self.point)})", Fraction(0)
        if r < 0.85:
            n = self.rng.choice([1, 2, 3, -1, 5])
            return str(n), Fraction(n)
        value = Fraction(self.rng.choice([1, -1, 3, 2]), self.rng.choice([2, 3, 7]))
        return fraction_text(value), value

    def centred(self, text, value, target):
        """The argument moved so that its value is `target` (when known)."""
        if value is None or value == target:
            return text
        return f"({text} - {fraction_text(value - target)})"

    def call(self, depth):
        text, value = self.expression(depth - 1)
        r = self.rng.random()
        if r < 0.6:
            name = self.rng.choice(sorted(CENTRED_AT_ZERO))
            if self.rng.random() < 0.9:
                return f"{name}({self.centred(text, value, 0)})", Fraction(CENTRED_AT_ZERO[name])
            return f"{name}({text})", None
        if r < 0.72:
            if self.rng.random() < 0.85:
                return f"ln({self.centred(text, value, 1)})", Fraction(0)
            return f"ln({text})", None
        if r < 0.84:
            root = self.rng.choice([1, 2, 3, Fraction(1, 2)])
            return f"sqrt({self.centred(text, value, root * root)})", Fraction(root)
        if r < 0.92:
            return f"abs({text})", abs(value) if value is not None else None
        return f"{self.rng.choice(ELSEWHERE)}({text})", None

    def power(self, depth):
        text, value = self.expression(depth - 1)
        exponent = self.rng.choice(EXPONENTS)
        e = Fraction(exponent)
        if value is None or e.denominator != 1 or (e < 0 and value == 0):
            return f"({text})^({exponent})", None
        return f"({text})^({exponent})", value ** int(e)

    def expression(self, depth):
        if depth <= 0:
            return self.leaf()
        r = self.rng.random()
        if r < 0.15:
            return self.leaf()
        if r < 0.45:
            return self.call(depth)
        if r < 0.6:
            return self.power(depth)
        (a, va), (b, vb) = self.expression(depth - 1), self.expression(depth - 1)
        op = self.rng.choice("+-*/")
        known = va is not None and vb is not None
        if op == "+":
            return f"{a} + {b}", va + vb if known else None
        if op == "-":
            return f"{a} - ({b})", va - vb if known else None
        if op == "*":
            return f"({a})*({b})", va * vb if known else None
        return f"({a})/({b})", va / vb if known and vb != 0 else None


def random_cases(seed, count, max_order, max_depth=3):
    """`count` cases: (expression text, point text, order)."""
    rng = random.Random(seed)
    cases = []
    for _ in range(count):
        point = rng.choice(POINTS)
        text, _ = Generator(rng, point).expression(rng.randint(1, max_depth))
        cases.append((text, point, rng.randint(0, max_order)))
    return cases


# Coefficients of every kind: 1 (a bare power), -1, big integers (which sort
# as 0), big rationals, zeros between, a single term, none.
FIXED_CASES = [
    ("1/(1 - x)", "0", 12), ("1/(1 - 10*x)", "0", 30), ("1/(1 + x)^2", "0", 9), ("(1 + x)^40", "0", 30),
    ("x^3 + x", "0", 5), ("x^3", "0", 2), ("x - x", "0", 3), ("7", "0", 4), ("exp(x^2) - 1", "0", 6),
    ("tan(x)", "0", 30), ("exp(sin(x))", "0", 30), ("1/(1 - x - x^2)", "0", 30), ("sin(x)*cos(x)", "0", 9),
    ("-exp(-x)", "0", 8), ("(1 - x)^(1/2)", "0", 10), ("x*exp(x)", "1", 4), ("1/(x^2 + 1)", "1/2", 6),
    ("sqrt(x + 3)", "1", 5), ("ln(x)", "2", 4), ("arctan(x)", "1", 4), ("sin(x - 1)", "1", 7),
    ("e^(x - 1)", "1", 5), ("(x - 1)^3*(x + 2)", "1", 6), ("abs(x - 2)", "0", 3), ("sqrt(x + 1/4)", "0", 3),
    ("(x + 1/4)^(1/2)", "0", 4), ("1/x", "0", 2), ("sqrt(x)", "0", 2), ("ln(1 + x)", "0", 25),
    ("sinh(x)/cosh(x)", "0", 11), ("sech(2*x)", "0", 8), ("arcsin(x)/sqrt(1 - x^2)", "0", 9),
    ("atanh(x/2)", "0", 7), ("asinh(3*x)", "0", 7), ("sec(x)^2 - tan(x)^2", "0", 6), ("x^(-2)", "2", 5),
    ("(2*x + 1)^(-3)", "1", 6), ("exp(sin(x))", "0", 1), ("cos(x)", "0", 0),
]
