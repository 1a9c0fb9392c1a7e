"""Products and quotients of numbers (floats, integers, fractions, powers of
floats), against Python's own evaluation of the same text and the fold rule
of a product.

A product of numbers folds left to right over its factors, as the parser
leaves them in canonical order, one IEEE operation per step: the floats,
a power of a float first evaluated to its double (the double nearest to its
exact value), multiplied in order, the integers and fractions exactly, and
the two parts multiplied at the end, where an exact part that is a
fraction is multiplied in exactly and the product rounded once (a float
times 1/n is a/n).  A factor that is a power of a float to a negative
exponent is a divisor: the other numbers of the product, folded so, are
divided by the double of its positive power in one IEEE division, as x/y
is computed, wherever it sorts; two divisors divide in the product's order.
A divisor with no number beside it is its own value, 1 divided by the
double of its positive power.  fold_rule() is that rule, worked out in Python from the parsed
tree.

The draws:

- "product": two to six factors: floats of a few decimal digits or random
  doubles, nonzero integers, fractions, powers of floats to exponents 2 to 4
  and -2 to -3; a product holding a fraction or a negative power has a
  divisor, and counts as a "product with a divisor";
- "quotient": a/b, a a float, an integer, a fraction or a power of a float,
  b a float, an integer or a power of a float (not both exact), which must
  be Python's a/b;
- "product with a divisor": a product with one or two divisors by floats
  written among its factors, or a product as above holding a fraction or a
  negative power.

Every value lies well inside the normal doubles.  The verdicts of a case:
the fold rule (always expected), Python's evaluation of the same text (the
factors in the written order, ^ as the power's double as the library
computes it, a fraction as float division), and, with --beside, the value
another build gave for the text.  Run as a script:

    .venv/bin/python tests/python/products_corpus.py [draws] [seed]
    # one line per case, text and value, for another build's run:
    .venv/bin/python tests/python/products_corpus.py --values [draws] [seed] > other.txt
    # the counts of this build beside those values:
    .venv/bin/python tests/python/products_corpus.py --beside other.txt [draws] [seed]

--values needs only the module, so another build's interpreter runs this
file as it is.  test_products.py runs a seeded sample.
"""

import math
import random
import re
import sys
from fractions import Fraction

import zentrope
from double_range_corpus import read_wolfram

KINDS = ("product", "quotient", "product with a divisor")


# ---- The draws ----
#
# A factor is (text, token): the text as written, and what it stands for.

def written_float(v):
    return f"({v!r})" if v < 0 else repr(v)


class ProductGenerator:
    def __init__(self, seed):
        self.rng = random.Random(seed)

    def decimal_float(self):
        """A float of one to four significant digits, as people write them."""
        digits = self.rng.randint(1, 4)
        mantissa = self.rng.randint(10 ** (digits - 1), 10**digits - 1)
        v = float(f"{mantissa}e{self.rng.randint(-digits - 2, 2)}")
        return -v if self.rng.random() < 0.2 else v

    def some_float(self):
        if self.rng.random() < 0.7:
            return self.decimal_float()
        return self.rng.uniform(-10, 10) or 1.5

    def float_factor(self):
        v = self.some_float()
        return written_float(v), ("float", v)

    def integer_factor(self):
        n = self.rng.choice([self.rng.randint(2, 30), -self.rng.randint(2, 30), self.rng.randint(31, 10**6)])
        return (f"({n})" if n < 0 else str(n)), ("exact", Fraction(n))

    def fraction_factor(self):
        while True:
            q = Fraction(self.rng.randint(-20, 20), self.rng.randint(2, 12))
            if q.denominator != 1:
                return f"({q.numerator}/{q.denominator})", ("exact", q)

    def power_factor(self):
        base = self.decimal_float()
        k = self.rng.choice([2, 2, 3, 4, -2, -3])
        return f"{written_float(base)}^{k if k > 0 else f'({k})'}", ("power", base, k)

    def factor(self):
        r = self.rng.random()
        if r < 0.4:
            return self.float_factor()
        if r < 0.6:
            return self.integer_factor()
        if r < 0.7:
            return self.fraction_factor()
        return self.power_factor()

    def divisor(self):
        v = self.decimal_float()
        return "/" + written_float(v), ("div", v)

    def product(self, divisors=0):
        factors = [self.factor() for _ in range(self.rng.randint(2, 6))]
        if divisors == 0 and all(token[0] == "exact" for _, token in factors):
            factors[self.rng.randrange(len(factors))] = self.float_factor()
        for _ in range(divisors):
            factors.insert(self.rng.randint(1, len(factors)), self.divisor())
        return factors

    def positive_power_factor(self):
        base = self.decimal_float()
        k = self.rng.choice([2, 2, 3, 4])
        return f"{written_float(base)}^{k}", ("power", base, k)

    def quotient_sides(self):
        """(a, b) as texts, for a/b: a a float, an integer, a fraction or a
        power of a float; b a float, an integer or a power of a float; one
        of them inexact.  A numerator of one is drawn too: it is no factor
        (1/b^k is the power b^-k itself), and the power divides alone."""
        while True:
            a_text, a = self.rng.choice([self.float_factor, self.float_factor, self.integer_factor,
                                         self.fraction_factor, self.positive_power_factor, self.one])()
            b_text, b = self.rng.choice([self.float_factor, self.integer_factor, self.positive_power_factor])()
            if a[0] != "exact" or b[0] != "exact":
                return a_text, b_text

    def one(self):
        return self.rng.choice([("1", ("exact", Fraction(1))), ("1.0", ("float", 1.0))])

    def case(self):
        """(kind, text)."""
        r = self.rng.random()
        if r < 0.5:
            factors = self.product()
            kind = "product"
        elif r < 0.75:
            return "quotient", "/".join(self.quotient_sides())
        else:
            factors = self.product(divisors=self.rng.choice([1, 1, 2]))
            kind = "product with a divisor"
        if any(token[0] == "exact" and token[1].denominator != 1 or token[0] == "power" and token[2] < 0
               for _, token in factors):
            kind = "product with a divisor"
        text = factors[0][0] + "".join(t if t.startswith("/") else "*" + t for t, _ in factors[1:])
        return kind, text


# ---- The references ----

def nearest_power(base, k):
    """The double nearest to the exact value of a float to a whole power."""
    return float(Fraction(base) ** k)


# A power as the draws write it: a float, or a negative one in parentheses,
# to a whole exponent, a negative one in parentheses.
WRITTEN_POWER = re.compile(r"(\(-[^()]+\)|[0-9.e+-]+)\^\(?(-?[0-9]+)\)?")


def python_value(text):
    """Python's evaluation of the same text, in the written order, a power
    of a float taken as its double as the library computes it (C's pow
    is not always the nearest)."""
    python_text = WRITTEN_POWER.sub(r"_power(\1, \2)", text)
    return float(eval(python_text, {"__builtins__": {}, "_power": nearest_power}))


def factor_tokens(tree):
    """The factors of a parsed product (a tree of read_tree below) as fold
    tokens, in their canonical order."""
    kind = tree[0]
    if kind == "int":
        return [("exact", tree[1])]
    if kind == "float":
        return [("float", tree[1])]
    if kind == "mul":
        tokens = []
        for t in tree[1]:
            tokens += factor_tokens(t)
        return tokens
    if kind == "div":
        numerator = factor_tokens(tree[1])
        return numerator + factor_tokens(("pow", tree[2], ("int", Fraction(-1))))
    if kind == "pow":
        base, exponent = tree[1], tree[2]
        if exponent[0] != "int" or exponent[1].denominator != 1:
            raise ValueError(tree)
        k = int(exponent[1])
        if base[0] == "int":
            return [("exact", base[1] ** k)]
        if base[0] == "float":
            if k < 0:
                # A divisor: the double of its positive power, and its own
                # value, 1 divided by that double.
                d = nearest_power(base[1], -k)
                return [("div", d, 1.0 / d)]
            return [("float", nearest_power(base[1], k))]
    raise ValueError(tree)


def folded(tokens):
    """The numbers of a product folded: the floats in order, the exact part
    exactly, then the two multiplied (a fraction exactly, rounded once);
    exact alone stays a Fraction."""
    floats = [v for kind, v in tokens if kind == "float"]
    exact = Fraction(1)
    for kind, v in tokens:
        if kind == "exact":
            exact *= v
    if not floats:
        return exact
    value = floats[0]
    for v in floats[1:]:
        value *= v
    if exact == 1:
        return value
    if exact.denominator == 1:
        return value * float(exact)
    return float(Fraction(value) * exact)


def fold_rule(tokens):
    """The value of a product of number tokens: the numbers folded, then
    divided by each divisor in turn; without numbers, the first divisor's
    own value divided by the others."""
    numbers = [token for token in tokens if token[0] != "div"]
    divisors = [token for token in tokens if token[0] == "div"]
    if not divisors:
        return folded(numbers)
    if numbers:
        value = float(folded(numbers))
    else:
        value, divisors = divisors[0][2], divisors[1:]
    for _, d, _ in divisors:
        value /= d
    return value


# ---- Reading results ----

def read_tree(text):
    """The tree of a product's Wolfram text: numbers, Times, Power, Divide."""
    tree = read_wolfram(text)
    if tree is None:
        raise ValueError(text)
    return tree


def value_of(result):
    """The number a result is, read exactly: a float, or a Fraction."""
    tree = read_tree(result.to_wolfram())
    tokens = factor_tokens(tree)
    if len(tokens) == 1 and tokens[0][0] == "float":
        return tokens[0][1]
    if any(kind != "exact" for kind, _ in tokens):
        raise ValueError(result.to_wolfram())
    return folded(tokens)


def ours(text):
    """(evaluate, evaluate_with_context) of the parsed text, each read back
    exactly."""
    e = zentrope.parse(text)
    return value_of(e.evaluate()), value_of(e.evaluate_with_context(zentrope.EvalContext()))


def expected(text):
    """(fold rule, Python's value) of a text."""
    tokens = factor_tokens(read_tree(zentrope.parse(text).to_wolfram()))
    return fold_rule(tokens), python_value(text)


def judge(text):
    """(our value, the fold rule's, Python's, verdicts) of one case; the
    verdicts are a set of "fold rule" and "python" where our value is
    theirs, and "paths disagree" where the two evaluations differ."""
    evaluated, with_context = ours(text)
    rule, python = expected(text)
    verdicts = set()
    if evaluated != with_context:
        verdicts.add("paths disagree")
    if evaluated == rule:
        verdicts.add("fold rule")
    if evaluated == python:
        verdicts.add("python")
    return evaluated, rule, python, verdicts


def cases(draws, seed):
    generator = ProductGenerator(seed)
    return [generator.case() for _ in range(draws)]


# ---- The script ----

def print_values(draws, seed):
    for kind, text in cases(draws, seed):
        try:
            value = value_of(zentrope.parse(text).evaluate())
            shown = repr(float(value)) if isinstance(value, float) else str(value)
        except ValueError as error:
            shown = "error: " + str(error)
        print(f"{text}\t{shown}")


def read_values(path):
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            text, shown = line.rstrip("\n").split("\t")
            values[text] = None if shown.startswith("error") else (float(shown) if "." in shown or "e" in shown
                                                                 or "inf" in shown else Fraction(shown))
    return values


def run(draws, seed, other=None):
    counts = {kind: {} for kind in KINDS}
    examples = {}
    for kind, text in cases(draws, seed):
        evaluated, rule, python, verdicts = judge(text)
        if other is not None and other.get(text) == evaluated:
            verdicts.add("other build")
        key = ", ".join(sorted(verdicts)) or "none"
        counts[kind][key] = counts[kind].get(key, 0) + 1
        if "fold rule" not in verdicts or "paths disagree" in verdicts or (
                other is not None and not verdicts & {"python", "other build"}):
            examples.setdefault((kind, key), []).append((text, evaluated, rule, python,
                                                         other.get(text) if other else None))
    return counts, examples


def main():
    arguments = sys.argv[1:]
    if arguments and arguments[0] == "--values":
        draws = int(arguments[1]) if len(arguments) > 1 else 5000
        seed = int(arguments[2]) if len(arguments) > 2 else 1
        print_values(draws, seed)
        return
    other = None
    if arguments and arguments[0] == "--beside":
        other = read_values(arguments[1])
        arguments = arguments[2:]
    draws = int(arguments[0]) if arguments else 5000
    seed = int(arguments[1]) if len(arguments) > 1 else 1
    counts, examples = run(draws, seed, other)
    print(f"{draws} products (seed {seed}); each case counts where its value equals the fold rule's, Python's"
          + (", the other build's" if other is not None else ""))
    for kind in KINDS:
        total = sum(counts[kind].values())
        print(f"  {kind} ({total}):")
        for key, n in sorted(counts[kind].items(), key=lambda item: -item[1]):
            print(f"    {n:6}  {key}")
    for (kind, key), found in examples.items():
        print(f"-- {kind}: {key}: {len(found)}")
        for text, value, rule, python, theirs in found[:6]:
            print(f"   {text}: ours {value!r}, fold rule {rule!r}, Python {python!r}, other {theirs!r}")


if __name__ == "__main__":
    main()
