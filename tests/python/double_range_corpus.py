"""Random mixes of exact numbers, floats, exp, sinh, cosh, tanh, sqrt and
powers near the limits of the double range, checked against mpmath at 50
digits.

Each case is a small tree (a product, a sum of products, or a quotient)
whose text zentrope parses; mpmath evaluates the same tree, every float at
its exact binary value.  The result of zentrope is read back from its
Wolfram-language text (floats print there so that they read back exactly)
and judged:

- "inf/nan/0": an infinity or a NaN in the result, or a value of 0 where the
  true value is finite and not 0;
- "made exact": an exact number in the result that no exact arithmetic of
  the case's exact numbers gives, that is a float's binary value turned into
  an integer or a rational.  The exact inputs are 7-smooth (their numerators
  and denominators have no prime factor above 7), and so is every product of
  them; the exact terms of a sum add up to a known value.  A double's
  mantissa is never 7-smooth in the cases drawn here (no float such as 1.5);
- "wrong": a value that differs from mpmath's by more than the floats'
  rounding allows (relative 1e-12 of the sum of the terms' sizes).

simplify() must give the double where one holds the value and an
unevaluated form (a call, a power, the numbers kept apart) elsewhere.
evaluate() must give the double within a few units in the last place where
the value lies inside the double range, however far a factor or a partial
product lies outside it (a subnormal value to the unit in its last place),
and report the overflow (ValueError "Numeric overflow ...") where it lies
beyond it and the underflow ("Numeric underflow ...") where it is not 0 but
rounds to 0.

A float plus a term made only of numbers (a float times a power of a float,
a product of floats kept apart) near half a unit in the float's last place
is judged as IEEE addition rounds it: the term goes exactly where the sum
rounds to the float, and stays, the value exact, where it does not.

Run as a script for the full differential:

    .venv/bin/python tests/python/double_range_corpus.py [cases] [seed]

A second differential (RoundingGenerator, judge_rounding) draws sums of a
float and two or three terms made only of numbers (c·0.5^k, ±0.5^k, two
floats whose product no double holds, a term that cancels the float)
near half a unit in the float's last place, both sides of it, beside float
parts that are powers of two, negative, subnormal or at the edge of the
normal doubles, and judges each against exact fractions: the sum evaluates
to the double nearest to its exact value, or to the one nearest once like
terms merged (c·0.5^k + d·0.5^k is (c + d)·0.5^k, c + d rounded as a sum
of the two rounds), or, where it is written without parentheses and is
simplified one addition at a time, to IEEE addition in the written order;
and the parsed sum is its own simplification:

    .venv/bin/python tests/python/double_range_corpus.py --rounding [cases] [seed]

test_double_range.py runs a small seeded sample of both.
"""

import math
import random
import re
import sys
from fractions import Fraction

import mpmath

import zentrope
from wolfram_text import fold_wolfram

mpmath.mp.dps = 50

LARGEST = mpmath.mpf(1.7976931348623157e308)
SMALLEST_NORMAL = mpmath.mpf(2.2250738585072014e-308)
# Half the least subnormal: a value at most this far from 0 rounds to 0.
HALF_LEAST_SUBNORMAL = mpmath.mpf(2) ** -1075

# ---- The cases ----
#
# A tree is ("int", Fraction), ("float", float), ("call", name, tree),
# ("pow", tree, tree), ("mul", [trees]), ("add", [trees]), ("div", tree, tree).

EXACT = [("3", Fraction(3)), ("-2", Fraction(-2)), ("1/7", Fraction(1, 7)), ("10^400", Fraction(10**400)),
         ("1/10^400", Fraction(1, 10**400)), ("2^2000", Fraction(2**2000)), ("3^(-700)", Fraction(1, 3**700)),
         ("10^300", Fraction(10**300)), ("1/10^300", Fraction(1, 10**300)), ("2^1100", Fraction(2**1100)),
         ("2^(-1100)", Fraction(1, 2**1100)), ("7^400", Fraction(7**400)), ("10^308", Fraction(10**308)),
         ("-5/3", Fraction(-5, 3)), ("10^(-320)", Fraction(1, 10**320))]
FLOATS = [1e308, 1.7976931348623157e308, 2.2250738585072014e-308, 1e-300, 1e300, 0.1, 1.7, -3.3, -2.7e-5,
          1e-200, 1e200, 1e150, 6.02e23, 1.1e-250, -9.9e307]
INTEGER_ARGUMENTS = [1, 2, 3, -28, 49, 50, 300, 700, 701, 709, 710, 711, 745, 760, 800, -700, -709, -745, -760,
                     -800, 1000, -1000]
FLOAT_ARGUMENTS = [709.5, 710.0, -745.5, 800.0, -800.0, 0.7, -3.1, 49.5, 700.3, 1000.1, -1000.1, 1e-5]
SQRT_ARGUMENTS = ["13", "14", "2", "1e308", "10^401", "1e-310", "3.3", "10^(-401)", "7^401"]
# Float parts of sums that absorb terms below half their last place:
# powers of two among them, where the doubles below lie twice as close.
ABSORBING_FLOATS = [2.0, 1.0, -4.0, 1.7, -3.3, 0.1, 1e300, -6.02e23, 1e-300, 2.2250738585072014e-308, 1e-250]
POWERS = ["0.5^2000", "1.5^(-2000)", "2.0^1023", "2.0^1024", "1.1^7000", "10.0^(-330)", "(1e200)^2",
          "0.9^(-7000)", "2^0.5", "10^0.5", "3.3^(-620)", "1.7^1500", "(1/10^400)^0.5", "(10^400)^1.5"]


def leaf_int(value):
    return ("int", Fraction(value))


def parse_exact(text):
    for t, v in EXACT:
        if t == text:
            return ("int", v)
    raise KeyError(text)


def power_tree(text):
    """The tree of one of POWERS."""
    base, exponent = text.rsplit("^", 1)
    return ("pow", number_tree(base.strip("()")), number_tree(exponent.strip("()")))


def number_tree(text):
    if any(c in text for c in ".e") and "^" not in text:
        return ("float", float(text))
    if "/" in text and not text.startswith("("):
        n, d = text.split("/", 1)
        return ("int", number_tree(n)[1] / number_tree(d)[1])
    if "^" in text:
        base, exponent = text.split("^", 1)
        b, x = number_tree(base.strip("()")), number_tree(exponent.strip("()"))
        if b[0] == "int" and x[0] == "int" and x[1].denominator == 1:
            return ("int", b[1] ** int(x[1]))
        return ("pow", b, x)
    if "/" in text:
        n, d = text.split("/", 1)
        return ("int", Fraction(number_tree(n)[1]) / number_tree(d)[1])
    return ("int", Fraction(int(text)))


class Generator:
    def __init__(self, seed):
        self.rng = random.Random(seed)

    def call(self):
        r = self.rng.random()
        name = self.rng.choice(["exp", "sinh", "cosh", "tanh", "exp", "sinh"])
        if r < 0.25:
            return ("call", "sqrt", number_tree(self.rng.choice(SQRT_ARGUMENTS)))
        if r < 0.7:
            return ("call", name, leaf_int(self.rng.choice(INTEGER_ARGUMENTS)))
        return ("call", name, ("float", self.rng.choice(FLOAT_ARGUMENTS)))

    def factor(self):
        r = self.rng.random()
        if r < 0.35:
            return self.call()
        if r < 0.6:
            return ("float", self.rng.choice(FLOATS))
        if r < 0.8:
            return parse_exact(self.rng.choice(EXACT)[0])
        return power_tree(self.rng.choice(POWERS))

    def product(self):
        return ("mul", [self.factor() for _ in range(self.rng.choice([1, 2, 2, 3, 3, 4]))])

    def subnormal_product(self):
        """A product scaled by a power of two into the subnormal doubles
        (or just below them)."""
        tree = self.product()
        value = mp_value(tree)
        if value is None or value == 0 or not mpmath.isfinite(value):
            return tree
        target = self.rng.randint(-1080, -1020)
        shift = target - int(mpmath.floor(mpmath.log(abs(value), 2)))
        return ("mul", tree[1] + [("int", Fraction(2) ** shift)])

    def vanishing_term(self, part):
        """A term of numbers with a float whose value lies near half a unit
        in the last place of the float `part`, on either side of it."""
        # |value| = m·2^-k with m in [1, 2), within a few halvings of the gap.
        m = self.rng.uniform(1, 2)
        k = -(math.frexp(math.ulp(part))[1] - 1) + self.rng.randint(-1, 3)
        sign = self.rng.choice([1, -1])
        if self.rng.random() < 0.6 or k <= 1022:
            # c·0.5^k: a float times a power the simplifier leaves.
            return ("mul", [("float", sign * m), ("pow", ("float", 0.5), leaf_int(k))])
        # Two floats whose product no normal double holds: kept apart.
        a = math.ldexp(self.rng.uniform(1, 2), -self.rng.randint(100, 200))
        return ("mul", [("float", sign * a), ("float", math.ldexp(m, -k) / a)])

    def case(self):
        """(mode, tree): "simplify" of a product or a sum of products,
        "evaluate" of a product, a quotient or a product with a subnormal
        value, or "absorb": a float plus a term near half its last place."""
        r = self.rng.random()
        if r < 0.35:
            return "simplify", self.product()
        if r < 0.55:
            return "simplify", ("add", [self.product() for _ in range(self.rng.choice([2, 2, 3]))])
        if r < 0.7:
            return "evaluate", self.product()
        if r < 0.8:
            return "evaluate", ("div", self.product(), self.product())
        if r < 0.9:
            return "evaluate", self.subnormal_product()
        part = self.rng.choice(ABSORBING_FLOATS)
        return "absorb", ("add", [("float", part), self.vanishing_term(part)])


def text_of(tree):
    kind = tree[0]
    if kind == "int":
        v = tree[1]
        return f"({v.numerator})" if v.denominator == 1 else f"({v.numerator}/{v.denominator})"
    if kind == "float":
        return f"({tree[1]!r})"
    if kind == "call":
        return f"{tree[1]}({text_of(tree[2])})"
    if kind == "pow":
        return f"({text_of(tree[1])})^({text_of(tree[2])})"
    if kind == "mul":
        return "*".join(text_of(t) for t in tree[1])
    if kind == "add":
        return " + ".join(text_of(t) for t in tree[1])
    if kind == "div":
        return f"({text_of(tree[1])})/({text_of(tree[2])})"
    raise ValueError(kind)


MP_FUNCTIONS = {"exp": mpmath.exp, "sinh": mpmath.sinh, "cosh": mpmath.cosh, "tanh": mpmath.tanh,
                "sqrt": mpmath.sqrt, "ln": mpmath.log, "log": mpmath.log10, "log10": mpmath.log10}


def exact_mp(v):
    return mpmath.mpf(v.numerator) / v.denominator


def mp_value(tree):
    """mpmath's value of a case tree (None where it has no real value)."""
    kind = tree[0]
    if kind == "int":
        return exact_mp(tree[1])
    if kind == "float":
        return mpmath.mpf(tree[1])
    if kind == "const":
        return mpmath.e if tree[1] == "E" else mpmath.pi
    if kind == "call":
        a = mp_value(tree[2])
        if a is None or (tree[1] == "sqrt" and a < 0):
            return None
        return MP_FUNCTIONS[tree[1]](a)
    if kind == "pow":
        b, x = mp_value(tree[1]), mp_value(tree[2])
        if b is None or x is None or (b < 0 and x != int(x)):
            return None
        return mpmath.power(b, x)
    parts = [mp_value(t) for t in (tree[1] if kind in ("mul", "add") else tree[1:])]
    if any(p is None for p in parts):
        return None
    if kind == "mul":
        return mpmath.fprod(parts)
    if kind == "add":
        return mpmath.fsum(parts)
    if parts[1] == 0:
        return None
    return parts[0] / parts[1]


def magnitude(tree):
    """The sum of the sizes of a sum's terms: what its floats' rounding is
    measured against."""
    if tree[0] == "add":
        return mpmath.fsum(abs(mp_value(t)) for t in tree[1])
    return abs(mp_value(tree))


def is_exact_tree(tree):
    kind = tree[0]
    if kind == "int":
        return True
    if kind in ("float", "call"):
        return False
    if kind == "pow":
        return is_exact_tree(tree[1]) and tree[2][0] == "int" and tree[2][1].denominator == 1
    if kind == "div":
        return is_exact_tree(tree[1]) and is_exact_tree(tree[2])
    return all(is_exact_tree(t) for t in tree[1])


def exact_coefficient(term):
    """The product of a term's exact factors."""
    factors = term[1] if term[0] == "mul" else [term]
    value = Fraction(1)
    for f in factors:
        if is_exact_tree(f):
            value *= exact_fraction(f)
    return value


def is_float_one(factor):
    """Whether a factor holding a float has the double 1.0 as its value."""
    if is_exact_tree(factor):
        return False
    value = mp_value(factor)
    return value is not None and mpmath.isfinite(value) and float(value) == 1.0


def coefficient_choices(term):
    """The exact coefficients a term may leave: the product of its exact
    factors, and ±1 where its numbers fold to the float ±1.0, which a
    product drops as a coefficient of one (0.5·2 is 1)."""
    choices = {exact_coefficient(term)}
    factors = term[1] if term[0] == "mul" else [term]
    # Square roots of exact numbers that multiply to a square (sqrt(q)·sqrt(q)
    # is q) leave an exact coefficient, also beside floats that fold to 1.0
    # (tanh(800.0)), which a product drops beside an exact number.
    roots = [f[2] for f in factors if f[0] == "call" and f[1] == "sqrt"]
    if roots and all(r[0] == "int" and r[1] > 0 for r in roots) and \
            all(is_exact_tree(f) or (f[0] == "call" and f[1] == "sqrt") or is_float_one(f) for f in factors):
        radicand = Fraction(1)
        for r in roots:
            radicand *= r[1]
        n, d = math.isqrt(radicand.numerator), math.isqrt(radicand.denominator)
        if n * n == radicand.numerator and d * d == radicand.denominator:
            choices.add(exact_coefficient(term) * Fraction(n, d))
    floats = [f[1] for f in factors if f[0] == "float"]
    if floats and all(f[0] in ("int", "float") for f in factors):
        value = exact_coefficient(term)
        for f in floats:
            value *= Fraction(f)
        if abs(abs(value) - 1) < Fraction(1, 2**52):
            choices.add(Fraction(1 if value > 0 else -1))
    return choices


def exact_sums(tree):
    """What exact arithmetic makes of a case's exact numbers: the sums of
    the exact coefficients of any of its terms (like terms add up their
    coefficients; exact terms add up), besides the 7-smooth products."""
    terms = tree[1] if tree[0] == "add" else [tree]
    sums = {Fraction(0)}
    for term in terms:
        sums = sums | {s + c for s in sums for c in coefficient_choices(term)}
    return sums


def exact_fraction(tree):
    """The exact value of a tree of numbers, floats at their binary values."""
    kind = tree[0]
    if kind == "int":
        return tree[1]
    if kind == "float":
        return Fraction(tree[1])
    if kind == "pow":
        return exact_fraction(tree[1]) ** int(tree[2][1])
    if kind == "mul":
        v = Fraction(1)
        for t in tree[1]:
            v *= exact_fraction(t)
        return v
    if kind == "add":
        return sum((exact_fraction(t) for t in tree[1]), Fraction(0))
    if kind == "div":
        return exact_fraction(tree[1]) / exact_fraction(tree[2])
    raise ValueError(kind)


def horner_chain(depth):
    """1 + x·(1 + x·(… x)), `depth` levels: at a float x each level adds a
    term of numbers a level smaller, which a float part comes to absorb."""
    x = zentrope.symbol("x")
    e = x
    for _ in range(depth):
        e = 1 + x * e
    return e


# ---- Sums that round: a float and terms near half a unit in its last place ----

def half_unit_exponent(part):
    """e such that half a unit in the last place of the double `part` is
    2^e (away from 0)."""
    return math.frexp(math.ulp(part))[1] - 2


def nearest(value):
    """The double nearest to a Fraction, ties to even, subnormals included
    (CPython divides integers correctly rounded)."""
    return float(value)


def exact_product_term(a, b):
    """The value two floats written as a product leave in a sum: the double
    of their product where a normal double holds it (the product folds to
    it), else the exact product (the two are kept apart)."""
    product = a * b
    if math.isfinite(product) and abs(product) >= sys.float_info.min:
        return Fraction(product)
    return Fraction(a) * Fraction(b)


class RoundingGenerator:
    """Sums of a float part and two or three terms of numbers with a float
    among them, near half a unit in the part's last place."""

    SHORT = [1.0, 1.5, 1.25, 1.75, 1.0000000000000002, 1.9999999999999998, 1.125]

    def __init__(self, seed):
        self.rng = random.Random(seed)

    def float_part(self):
        """(kind, part): a power of two, a random double, a subnormal one,
        one at the edge of the normal doubles or a large one; either sign."""
        rng = self.rng
        kind = rng.choice(["power of two", "random", "random", "subnormal", "edge", "large"])
        if kind == "power of two":
            part = math.ldexp(1.0, rng.choice([0, 1, -1, 2, rng.randint(-1020, 1000)]))
        elif kind == "random":
            part = math.ldexp(rng.uniform(1, 2), rng.choice([0, 0, 1, -3, rng.randint(-1000, 1000)]))
        elif kind == "subnormal":
            units = rng.choice([1, 2, 3, rng.randint(1, 2**20), rng.randint(1, 2**52 - 1), 2**51, 2**52 - 1])
            part = math.ldexp(float(units), -1074)
        elif kind == "edge":
            part = rng.choice([sys.float_info.min, math.nextafter(sys.float_info.min, 0),
                               math.nextafter(sys.float_info.min, 1), 2 * sys.float_info.min])
        else:
            part = math.ldexp(rng.uniform(1, 2), rng.randint(990, 1020))
        return kind, part if rng.random() < 0.6 else -part

    def term(self, part):
        """(text, exact value) of a term near half a unit in the last place
        of `part`, on either side of it."""
        rng = self.rng
        exponent = half_unit_exponent(part) + rng.choice([-3, -2, -1, -1, 0, 0, 0, 0, 1])
        sign = rng.choice([1, -1])
        c = rng.choice(self.SHORT) if rng.random() < 0.5 else rng.uniform(1, 2)
        r = rng.random()
        if r < 0.15:
            # A power alone: an exact power of two.
            text = f"(0.5)^({-exponent})" if exponent <= 0 else f"(2.0)^({exponent})"
            return (text if sign > 0 else f"-{text}"), sign * Fraction(2) ** exponent
        if r < 0.3 and exponent < -1022:
            # Two floats whose product no double holds: kept apart, exactly.
            a = math.ldexp(rng.uniform(1, 2), -rng.randint(100, 200))
            b = math.ldexp(sign * c, exponent) / a
            value = exact_product_term(a, b)
            if abs(a * b) < sys.float_info.min and Fraction(a * b) != value:
                return f"({a!r})*({b!r})", value
        power = f"(0.5)^({-exponent})" if exponent <= 0 else f"(2.0)^({exponent})"
        return f"({sign * c!r})*{power}", sign * Fraction(c) * Fraction(2) ** exponent

    def cancelling_term(self, part):
        """A term that cancels the float part: (-4·part)·0.5^2."""
        return f"({-4 * part!r})*(0.5)^(2)", -Fraction(part)

    def case(self):
        """(kind, part, terms, parenthesized): terms a list of (text, value)."""
        rng = self.rng
        kind, part = self.float_part()
        terms = [self.term(part) for _ in range(rng.choice([2, 3]))]
        if rng.random() < 0.12:
            terms[rng.randrange(len(terms))] = self.cancelling_term(part)
            kind += ", cancelling"
        return kind, part, terms, rng.random() < 0.75


def rounding_text(part, terms, parenthesized):
    inner = " + ".join(t for t, _ in terms)
    return f"{part!r} + ({inner})" if parenthesized else f"{part!r} + {inner}"


LIKE_TERM = re.compile(r"^(?:\((?P<c>[^()]+)\)\*|(?P<sign>-?))\((?P<base>0\.5|2\.0)\)\^\((?P<k>-?\d+)\)$")


def merged_like_terms(terms):
    """The exact value of the terms once like terms (c·0.5^k and ±0.5^k of
    one k) merged as the simplifier merges them: their coefficients added
    as a sum of them rounds, which for these floats is IEEE addition in
    the order written (a bare power counts ±1)."""
    groups, total = {}, Fraction(0)
    for text, value in terms:
        match = LIKE_TERM.match(text)
        if match is None:
            total += value
            continue
        c = float(match["c"]) if match["c"] is not None else (-1.0 if match["sign"] else 1.0)
        key = (match["base"], int(match["k"]))
        groups[key] = groups[key] + c if key in groups else c
    for (base, k), c in groups.items():
        total += Fraction(c) * Fraction(base) ** k
    return total


def rounding_references(part, terms, parenthesized):
    """The doubles a sum may give: the nearest to its exact value, the
    nearest once like terms merged, and IEEE addition in the written order,
    each term exact or rounded to a double first."""
    exact = Fraction(part) + sum((v for _, v in terms), Fraction(0))
    allowed = {"correctly rounded": nearest(exact),
               "correctly rounded, like terms merged": nearest(Fraction(part) + merged_like_terms(terms))}
    if parenthesized:
        inner = terms[0][1]
        rounded_inner = nearest(terms[0][1])
        for _, v in terms[1:]:
            inner = Fraction(nearest(inner + v))
            rounded_inner = rounded_inner + nearest(v)
        allowed["IEEE, written order"] = nearest(Fraction(part) + inner)
        allowed["IEEE, terms rounded first"] = part + rounded_inner
    else:
        total, rounded = part, part
        for _, v in terms:
            total = nearest(Fraction(total) + v)
            rounded = rounded + nearest(v)
        allowed["IEEE, written order"] = total
        allowed["IEEE, terms rounded first"] = rounded
    return exact, allowed


def evaluated_double(expression):
    """(double, None) of an evaluation, or (None, message) where it raised."""
    try:
        result = expression.evaluate()
    except ValueError as error:
        return None, str(error)
    tree = read_wolfram(result.to_wolfram())
    if tree is None or tree[0] not in ("float", "int"):
        return None, result.to_wolfram()[:200]
    return float(tree[1]), None


def judge_rounding(case):
    """(verdict, detail): "correctly rounded", "correctly rounded, like
    terms merged", "IEEE, written order" (or with the terms rounded first)
    where only that holds, "wrong", or "not its own simplification"."""
    kind, part, terms, parenthesized = case
    text = rounding_text(part, terms, parenthesized)
    exact, allowed = rounding_references(part, terms, parenthesized)
    expression = zentrope.parse(text)
    if expression.simplify() != expression:
        return "not its own simplification", (kind, text, expression.to_wolfram()[:300])
    value, error = evaluated_double(expression)
    if value is None:
        # A value that is not 0 and rounds to 0 has no double: the
        # evaluation names the underflow where a reference is 0 (IEEE
        # addition in the written order may leave such a value where the
        # exact sum is 0).
        if error.startswith("Numeric underflow"):
            for verdict, reference in allowed.items():
                if reference == 0 and (exact != 0 or verdict.startswith("IEEE")):
                    return verdict, None
        return "wrong", (kind, text, error)
    for verdict, reference in allowed.items():
        if value == reference:
            return verdict, None
    return "wrong", (kind, text, repr(value), {k: repr(v) for k, v in allowed.items()})


def run_rounding(cases, seed):
    generator = RoundingGenerator(seed)
    counts, examples = {}, {}
    for _ in range(cases):
        case = generator.case()
        verdict, detail = judge_rounding(case)
        written = "parenthesized" if case[3] else "flat"
        counts[(written, verdict)] = counts.get((written, verdict), 0) + 1
        if detail is not None:
            examples.setdefault(verdict, []).append(detail)
    return counts, examples


# ---- Reading results ----

WOLFRAM_CALLS = {"Exp": "exp", "sinh": "sinh", "cosh": "cosh", "tanh": "tanh", "Sqrt": "sqrt", "Log": "ln",
                 "Log10": "log10"}


def read_wolfram(text):
    """A result's Wolfram text as a tree: numbers (("int", Fraction) or
    ("float", float)), Times, Plus, Power, Divide and the calls above.
    None for anything else (symbols, constants)."""
    def number(digits):
        return ("float", float(digits)) if "." in digits else ("int", Fraction(int(digits)))

    def name(word):
        if word in ("E", "Pi"):
            return ("const", word)
        raise ValueError(word)

    def call(head, args):
        if head == "Times":
            return ("mul", args)
        if head == "Plus":
            return ("add", args)
        if head == "Power":
            return ("pow", args[0], args[1])
        if head == "Divide":
            return ("div", args[0], args[1])
        if head == "Subtract":
            return ("add", [args[0], ("mul", [("int", Fraction(-1)), args[1]])])
        if head in WOLFRAM_CALLS and len(args) == 1:
            return ("call", WOLFRAM_CALLS[head], args[0])
        raise ValueError(head)

    return fold_wolfram(text, number, name, call)


def leaves(tree, out):
    kind = tree[0]
    if kind in ("int", "float", "const"):
        out.append(tree)
    elif kind == "call":
        leaves(tree[2], out)
    elif kind in ("pow", "div"):
        leaves(tree[1], out)
        leaves(tree[2], out)
    else:
        for t in tree[1]:
            leaves(t, out)
    return out


def exact_numbers(tree, out):
    """The exact numbers of a result tree, a rational n·d^-1 read as one."""
    kind = tree[0]
    if kind == "int":
        out.append(tree[1])
    elif kind == "mul" and len(tree[1]) == 2 and tree[1][0][0] == "int" and tree[1][1][0] == "pow" \
            and tree[1][1][1][0] == "int" and tree[1][1][2] == ("int", Fraction(-1)):
        out.append(tree[1][0][1] / tree[1][1][1][1])
    elif kind == "pow":
        exact_numbers(tree[1], out)  # exponents and arguments are the inputs' own
    elif kind == "div":
        exact_numbers(tree[1], out)
        exact_numbers(tree[2], out)
    elif kind in ("mul", "add"):
        for t in tree[1]:
            exact_numbers(t, out)
    return out


def is_smooth(n, primes=(2, 3, 5, 7)):
    n = abs(n)
    if n == 0:
        return True
    for p in primes:
        while n % p == 0:
            n //= p
    return n == 1


def is_smooth_fraction(v):
    return is_smooth(v.numerator) and is_smooth(v.denominator)


def is_float_result(tree):
    return tree is not None and tree[0] == "float"


# ---- Judging ----

def in_double_range(value, slack=0):
    """Whether a double holds the value: 0, or inside the normal doubles
    (with `slack`, relative, for a value that rounds to their edge)."""
    return value == 0 or SMALLEST_NORMAL * (1 - slack) <= abs(value) <= LARGEST * (1 + slack)


def judge(mode, tree):
    """(verdict, detail) for one case: "ok", "inf/nan/0", "made exact",
    "wrong" or "no value" (mpmath has no real value: not judged)."""
    reference = mp_value(tree)
    if reference is None or not mpmath.isfinite(reference):
        return "no value", None
    text = text_of(tree)
    if mode == "evaluate":
        return judge_evaluation(text, tree, reference, is_exact_tree(tree))
    if mode == "absorb":
        return judge_absorption(text, tree, reference)
    verdict, detail, read = simplified_result(text)
    if verdict:
        return verdict, detail
    allowed = exact_sums(tree)
    for q in exact_numbers(read, []):
        if not is_smooth_fraction(q) and q not in allowed:
            return "made exact", detail
    value = mp_value(read)
    if value is None:
        return "wrong", detail
    scale = magnitude(tree)
    if value == 0 and abs(reference) > mpmath.mpf(1e-12) * scale:
        return "inf/nan/0", detail
    if abs(value - reference) > mpmath.mpf(1e-12) * scale:
        return "wrong", detail + (mpmath.nstr(value, 17), mpmath.nstr(reference, 17))
    return "ok", None


def simplified_result(text):
    """read_result of the simplified text, "wrong" too where simplifying
    the result again changes it."""
    result = zentrope.parse(text).simplify()
    verdict, detail, read = read_result(text, result)
    if not verdict and result.simplify() != result:
        verdict, detail = "wrong", detail + ("not a fixed point",)
    return verdict, detail, read


def read_result(text, result):
    """The verdict on a result that holds no number (None where it does), the
    detail to show, and the tree read back from its Wolfram text."""
    wolfram = result.to_wolfram()
    detail = (text, wolfram[:300])
    if any(word in wolfram for word in ("Infinity", "Indeterminate", "Undefined", "ComplexInfinity")):
        return "inf/nan/0", detail, None
    read = read_wolfram(wolfram)
    return ("wrong" if read is None else None), detail, read


def ulps_apart(ours, reference):
    """How many units in the last place of the double `ours` lies from the
    reference."""
    if ours == 0:
        return 0 if reference == 0 else float("inf")
    ulp = math.ulp(ours)
    return float(abs(mpmath.mpf(ours) - reference) / ulp)


def rounds_beyond_the_doubles(value):
    """Whether the double nearest to a value is ±inf (with the slack of the
    floats' rounding)."""
    return abs(value) >= LARGEST * (1 - mpmath.mpf(1e-12))


def rounds_to_zero(value):
    return value != 0 and abs(value) <= HALF_LEAST_SUBNORMAL * (1 + mpmath.mpf(1e-12))


def judge_absorption(text, tree, reference):
    """A float f plus a term t: the float f exactly where f + t rounds to f
    (|t| below half the gap to the next double on t's side); where t lies
    within a few units of f's last place, f + t rounded once, as IEEE
    addition gives it; else the two as they are, their value exact."""
    part = tree[1][0][1]
    term = mp_value(tree[1][1])
    gap = abs(mpmath.mpf(math.nextafter(part, math.inf if term > 0 else -math.inf)) - part)
    absorbed = abs(term) < gap / 2
    verdict, detail, read = simplified_result(text)
    if verdict:
        return verdict, detail
    if absorbed:
        return ("ok", None) if read == ("float", part) else ("wrong", detail + ("kept",))
    if read[0] == "float":
        within_a_few_units = abs(term) < 8 * math.ulp(part)
        rounded_once = read[1] == nearest(exact_fraction(tree))
        return ("ok", None) if within_a_few_units and rounded_once else ("wrong", detail + ("rounded in",))
    value = mp_value(read)
    if read[0] != "add" or value is None or abs(value - reference) > abs(reference) * mpmath.mpf(1e-40):
        return "wrong", detail + ("dropped",)
    return "ok", None


def judge_evaluation(text, tree, reference, exact_input):
    try:
        result = zentrope.parse(text).evaluate()
    except ValueError as error:
        if str(error).startswith("Numeric overflow") and rounds_beyond_the_doubles(reference):
            return "ok", None
        if str(error).startswith("Numeric underflow") and rounds_to_zero(reference):
            return "ok", None
        return "wrong", (text, str(error))
    verdict, detail, read = read_result(text, result)
    if verdict:
        return verdict, detail
    value = mp_value(read)
    if value is None:
        return "wrong", detail
    if value == 0 and reference != 0:
        return "inf/nan/0", detail
    if all(leaf[0] in ("int", "const") for leaf in leaves(read, [])):
        # Exact numbers stay exact under evaluate, constants stay constants
        # (exp(760)·exp(-760) is 1, exp(-745)·exp(760) is e^15), and a
        # float coefficient of one goes (1e300·10^-300 is 1).
        if exact_input:
            return ("ok", None) if exact_fraction(read) == exact_fraction(tree) else ("wrong", detail)
        close = abs(value - reference) <= mpmath.mpf(1e-12) * abs(reference)
        return ("ok", None) if close else ("wrong", detail)
    if any(leaf[0] == "const" for leaf in leaves(read, [])):
        # A float beside a constant: evaluate keeps the constant (0.5·π).
        close = abs(value - reference) <= mpmath.mpf(1e-12) * abs(reference)
        return ("ok", None) if close else ("wrong", detail + ("beside a constant",))
    if not is_float_result(read):
        # An unevaluated form: right where its value is, and where no double
        # holds the value (a form the evaluation could not read).
        if in_double_range(reference) or abs(value - reference) > mpmath.mpf(1e-12) * abs(reference):
            return "wrong", detail + ("no double",)
        return "ok", None
    # A double of the value, to a few units in its last place; a subnormal
    # one, whose last place is coarser, to the unit or to the same relative
    # error.
    allowed = 16 if abs(reference) >= SMALLEST_NORMAL else max(1, 16 * abs(reference) / SMALLEST_NORMAL)
    if ulps_apart(read[1], reference) > allowed:
        return "wrong", detail + (ulps_apart(read[1], reference),)
    return "ok", None


def run(cases, seed):
    generator = Generator(seed)
    counts = {}
    examples = {}
    for _ in range(cases):
        mode, tree = generator.case()
        verdict, detail = judge(mode, tree)
        counts[verdict] = counts.get(verdict, 0) + 1
        if verdict not in ("ok", "no value"):
            examples.setdefault(verdict, []).append(detail)
    return counts, examples


def main():
    sys.set_int_max_str_digits(0)
    arguments = sys.argv[1:]
    if arguments and arguments[0] == "--rounding":
        cases = int(arguments[1]) if len(arguments) > 1 else 3000
        seed = int(arguments[2]) if len(arguments) > 2 else 1
        counts, examples = run_rounding(cases, seed)
        print(f"{cases} sums (seed {seed}): " +
              ", ".join(f"{w} {v} {n}" for (w, v), n in sorted(counts.items())))
        for verdict, found in examples.items():
            print(f"-- {verdict}: {len(found)}")
            for detail in found[:8]:
                print("  ", detail)
        return
    cases = int(arguments[0]) if arguments else 6000
    seed = int(arguments[1]) if len(arguments) > 1 else 52
    counts, examples = run(cases, seed)
    print(f"{cases} cases (seed {seed}): " + ", ".join(f"{k} {v}" for k, v in sorted(counts.items())))
    for verdict, found in examples.items():
        print(f"-- {verdict}: {len(found)}")
        for detail in found[:8]:
            print("  ", [d if not isinstance(d, str) else re.sub(r"(\d{8})\d{30,}", r"\1…", d) for d in detail])


if __name__ == "__main__":
    main()
