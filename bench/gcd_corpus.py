"""A differential corpus for the multivariate gcd and rational_simplify.

Prints one line per call: the call and str() of its result (or the
exception).  Run it against two builds and compare the outputs byte for
byte, e.g. the module as it was and the one built here:

    PYTHONPATH=/path/to/old/module .venv/bin/python bench/gcd_corpus.py > old.txt
    .venv/bin/python bench/gcd_corpus.py > new.txt
    cmp old.txt new.txt

The inputs are seeded: random polynomials in one to four variables, written
expanded and unexpanded; products with common factors; rational, big and
negative coefficients; high exponents near the expansion limits; operands
that are no polynomials (functions, constants, floats, symbols left out of
the variable list); and the inputs of the tests.  Variable lists come in
several orders, with names missing and extra.
"""

import random
import sys
import time

import zentrope

E = zentrope.PyExpression
NAMES = ["x", "y", "z", "w"]

FIXED_PAIRS = [
    ("x^2*y + x*y^2", "x*y^2 + y^3"), ("x^2 - 1", "x - 1"), ("6", "4"), ("x", "x"), ("0", "x"), ("x", "1"),
    ("0", "x*y"), ("2*x", "4*y"), ("x^2 - 1", "2*x - 2"), ("x^2 + 1", "x + 1"),
    ("x^2 + 2*x + x^2*y + 2*x*y", "x*y^2 + 4*x*y + 3*x"), ("x*y + x*z", "x"),
    ("2305843009213693953*x + 2", "x"), ("x", "2305843009213693953*x + 2"),
    ("2^70*x + 2^70", "2^80*x^2 - 2^80"), ("sin(x)", "sin(x)^2"), ("x^2 + 2*x", "2*x + 4"),
    ("x*y + y", "-x - 1"), ("x/2 + 1/2", "x^2 - 1"), ("(x + y*z)*(x - z)", "(x + y*z)*(y + 3)"),
    ("sin(x)*2", "sin(x)*4"), ("2*x + 2", "4*x + 4"), ("-24*x^2*y^3 + 6*y^4", "8*x^3*y^3 - 2*x*y^4"),
    ("39*x^4 + 3*x^2", "-13/36*x^4 - 1/36*x^2"), ("pi*x^2", "pi*x"), ("x + 2^(1/2)", "x^2 - 2"),
    ("x + pi", "x^2 - 2"), ("2^70*x + pi/3", "x^2 - 2"), ("x*3^(1/3) - 1", "x^2 - 2"),
    ("4*x^3 + 6", "4*x^2 + 6"), ("x^10001", "x^2"), ("x^6000*y^6000", "x*y"), ("x^10000 - 1", "x - 1"),
    ("(x + y + z + 1)^3", "(x + y + z + 1)^2*(x - y)"), ("(x + 1)^200", "x + 1"), ("x^-1", "x"),
    ("1.5*x", "x"), ("x*y - y*x", "x"), ("2.0", "4"), ("x + 0.0", "x"), ("-x - 1", "x + 1"),
    ("x*y*z*w", "x*w"), ("3*x^2*y - 5*y^3 + 7", "x^3 + 2*y - 1"), ("x^7 - 1", "x^3 - 1"),
    ("1/2", "1/3"), ("-4", "6"), ("x^2*y^2 - 1", "x*y + 1"), ("e*x", "e"), ("x^(1/2)", "x"),
]

RATIONAL_TEXTS = [
    "(x^2 - 1)/(x - 1)", "(x^2 - y^2)/(x + y)", "(x^2*y + x*y^2)/(x*y^2 + y^3)", "(2*x + 2)/(4*x + 4)",
    "(x/2 + 1/2)/(x^2 - 1)", "(x^2 + 1)/(x + 1)", "x/(x^2)", "(x + 1)^2/(x + 1)", "sin(x)/x", "(x^2 - 2)/(x - 2^(1/2))",
    "1/(x - 1)", "(x - 1)/3", "(6*x^2 - 6)/(4*x - 4)", "(x^3 - 1)/(x^2 - 1)/(x + 1)", "x^2*y/(x*y^2)",
    "(1.5*x + 1.5)/(x + 1)", "(pi*x + pi)/(x + 1)", "(x^2 - 1)*(x - 1)^-1", "(x^2 - 1)*(x - 1)^-2",
]


def random_monomial(rng, names, max_exponent):
    factors = []
    for name in names:
        e = rng.choice([0, 0, 1, 1, 2, 3, rng.randint(0, max_exponent)])
        if e == 1:
            factors.append(name)
        elif e > 1:
            factors.append(f"{name}^{e}")
    return factors


def random_coefficient(rng):
    kind = rng.random()
    if kind < 0.6:
        return str(rng.randint(-20, 20))
    if kind < 0.75:
        return f"{rng.randint(-20, 20)}/{rng.randint(1, 12)}"
    if kind < 0.9:
        return str(rng.choice([-1, 1]) * rng.randint(1, 2**rng.randint(30, 90)))
    return str(rng.choice([1, -1, 2, 7]))


def random_polynomial(rng, names, terms, max_exponent=4):
    parts = []
    for _ in range(terms):
        c = random_coefficient(rng)
        factors = random_monomial(rng, names, max_exponent)
        parts.append("*".join([f"({c})"] + factors) if factors else f"({c})")
    return " + ".join(parts) if parts else "0"


def larger_pair(rng):
    """Expanded products of bigger factors with modest coefficients: dense in
    few variables, or sparse with higher degrees in more (where a division
    takes a heap, not an array).  Larger coefficients or degrees here send
    the gcd to its remainder sequence, which takes minutes."""
    count = rng.randint(2, 4)
    names = NAMES[:count]
    sparse = rng.random() < 0.5
    terms, degree = (rng.randint(2, 5), 8 if count < 4 else 5) if sparse else (rng.randint(5, 12), 4)

    def factor():
        parts = []
        for _ in range(terms):
            c = rng.choice([str(rng.randint(-30, 30)), f"{rng.randint(-9, 9)}/{rng.randint(1, 4)}"])
            parts.append("*".join([f"({c})"] + random_monomial(rng, names, degree)))
        return " + ".join(parts)

    g, a, b = factor(), factor(), factor()
    p1 = str(zentrope.parse(f"({g})*({a})").expand())
    p2 = str(zentrope.parse(f"({g})*({b})").expand())
    return names, p1, p2


def maybe_not_polynomial(rng, text):
    r = rng.random()
    if r < 0.04:
        return f"{text} + sin(x)"
    if r < 0.07:
        return f"({text})*pi"
    if r < 0.09:
        return f"{text} + 0.5"
    if r < 0.11:
        return f"{text} + q"  # a symbol that no variable list names
    if r < 0.12:
        return f"({text})^-1"
    return text


def random_pair(rng):
    count = rng.randint(1, 4)
    names = NAMES[:count]
    g = random_polynomial(rng, names, rng.randint(1, 4))
    a = random_polynomial(rng, names, rng.randint(1, 4))
    b = random_polynomial(rng, names, rng.randint(1, 4))
    style = rng.random()
    if style < 0.35:  # expanded products with a common factor
        p1 = str(zentrope.parse(f"({g})*({a})").expand())
        p2 = str(zentrope.parse(f"({g})*({b})").expand())
    elif style < 0.55:  # the same, left as products
        p1, p2 = f"({g})*({a})", f"({g})*({b})"
    elif style < 0.7:  # a power of the common factor
        p1 = str(zentrope.parse(f"({g})^2*({a})").expand())
        p2 = f"({g})*({b})"
    else:  # unrelated
        p1, p2 = a, b
    return names, maybe_not_polynomial(rng, p1), maybe_not_polynomial(rng, p2)


def variable_lists(rng, names):
    lists = [list(names), []]
    shuffled = list(names)
    rng.shuffle(shuffled)
    lists.append(shuffled)
    if len(names) > 1:
        lists.append(names[: len(names) - 1])
    lists.append(list(names) + ["v"])
    return lists


def show(run):
    try:
        return str(run())
    except Exception as error:  # the exception is part of the output compared
        return f"{type(error).__name__}: {error}"


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 800
    rng = random.Random(4848)
    lines = 0
    pairs = [(NAMES[:2], p1, p2) for p1, p2 in FIXED_PAIRS]
    pairs += [random_pair(rng) for _ in range(count)]
    pairs += [larger_pair(rng) for _ in range(count // 4)]
    timings = []
    for names, t1, t2 in pairs:
        start = time.perf_counter()
        p1, p2 = zentrope.parse(t1), zentrope.parse(t2)
        for variables in variable_lists(rng, names):
            print(f"gcd({t1}; {t2}; {variables}) = {show(lambda: E.multivariate_gcd(p1, p2, variables))}")
            lines += 1
        print(f"rational_simplify(({t1})/({t2})) = {show(lambda: (p1 / p2).rational_simplify())}")
        print(f"rational_simplify(({t2})/({t1})) = {show(lambda: zentrope.parse(f'({t2})/({t1})').rational_simplify())}")
        lines += 2
        timings.append((time.perf_counter() - start, t1[:60], t2[:60]))
    for text in RATIONAL_TEXTS:
        print(f"rational_simplify({text}) = {show(lambda: zentrope.parse(text).rational_simplify())}")
        lines += 1
    print(f"{lines} calls; the slowest pairs:", file=sys.stderr)
    for seconds, t1, t2 in sorted(timings, reverse=True)[:5]:
        print(f"  {seconds:8.3f} s  {t1} ... ; {t2} ...", file=sys.stderr)


if __name__ == "__main__":
    main()
