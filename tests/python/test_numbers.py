"""Numbers keep their value: no tolerance drops a term, undefined stays
undefined, one form per exact number, and every result is canonical.

SymPy is the oracle for values: a text is read by SymPy with its decimals as
exact fractions, and our result (printed as simple text) is read the same way.
"""

import math
import random

import pytest
import sympy

import zentrope
from zentrope import PyExpression as E

parse = zentrope.parse
x, y, z = zentrope.symbols("x y z")
nan = E.float(math.nan)
POINT = {sympy.Symbol("x"): sympy.Rational(3, 7), sympy.Symbol("y"): sympy.Rational(-5, 4),
         sympy.Symbol("z"): sympy.Rational(11, 3)}


def sympy_of(text):
    """A text in our notation (or our printed result) as an exact SymPy value."""
    return sympy.sympify(text.replace("^", "**"), locals={"undefined": sympy.nan, "NaN": sympy.nan}, rational=True)


def value_at(expr, point):
    v = expr.evalf(30, subs=point)
    if v.has(sympy.nan, sympy.zoo, sympy.oo, -sympy.oo):
        return None
    return complex(v)


def close(a, b, rel=1e-9):
    return abs(a - b) <= rel * max(1.0, abs(a), abs(b))


def is_undefined(e):
    return str(e) in ("undefined", "NaN")


def assert_value(e, reference, rel=1e-9):
    """`e` has the value of the SymPy `reference` at POINT (and keeps it when its text is parsed back)."""
    expected = value_at(reference, POINT)
    assert isinstance(expected, complex), (str(reference), "has no finite value at", POINT)
    ours = value_at(sympy_of(str(e)), POINT)
    assert ours is not None and close(ours, expected, rel), (str(e), ours, expected)
    assert close(value_at(sympy_of(str(parse(str(e)))), POINT), expected, rel)


# ---- Small floats are not zero ----

@pytest.mark.parametrize("build, reference", [
    (lambda: parse("0.00000000001*100000000000000000000"), "0.00000000001*100000000000000000000"),
    (lambda: parse("x + 0.00000000001"), "x + 0.00000000001"),
    (lambda: parse("1.00000000001*x - x"), "1.00000000001*x - x"),
    (lambda: parse("2^64") * 2.0**-64, "2**64 * 2**-64"),
    (lambda: E.float(6.626e-34) * x, "6.626e-34*x"),
    (lambda: x * 1e-6 * y * 1e-6, "1e-12*x*y"),
    (lambda: parse("0.1 + 0.2 - 0.3") * 10**20, "(0.1 + 0.2 - 0.3)*10**20"),
    (lambda: (x + 1e-11) - x, "1e-11"),
])
def test_small_floats_keep_their_value(build, reference):
    e = build()
    assert e.simplify() == e
    # Float arithmetic rounds 1.00000000001 - 1 and 0.1 + 0.2 - 0.3: the
    # value is kept to that rounding, and never dropped to zero.
    exact = sympy_of(reference)
    if exact == 0:
        assert str(e) != "0"
    else:
        assert_value(e, exact, rel=1e-6)


@pytest.mark.parametrize("e, text", [
    (lambda: E.float(-1.00000000001) * x, "-1.00000000001 * x"),
    (lambda: x * y ** E.float(-1.00000000001), "x * y^(-1.00000000001)"),
    (lambda: E.float(1.00000000001) * x, "1.00000000001 * x"),
])
def test_numbers_near_one_print_as_themselves(e, text):
    assert str(e()) == text


# ---- Undefined stays undefined ----

@pytest.mark.parametrize("build, printed, reference", [
    (lambda: parse("1/0 - 1/0"), "undefined", "1/0 - 1/0"),
    (lambda: parse("(1/0)/(1/0)"), "undefined", "(1/0)/(1/0)"),
    (lambda: parse("0*undefined"), "undefined", "0*nan"),
    (lambda: parse("0^(-2)*0"), "undefined", "0^(-2)*0"),
    (lambda: parse("x + 1/0"), "undefined", "x + 1/0"),
    (lambda: parse("x*y/0"), "undefined", "x*y/0"),
    (lambda: parse("0/0"), "undefined", "0/0"),
    (lambda: parse("infinity - infinity"), "undefined", "oo - oo"),
    (lambda: parse("0*infinity"), "undefined", "0*oo"),
    (lambda: parse("infinity/infinity"), "undefined", "oo/oo"),
    (lambda: nan - nan, "NaN", "nan - nan"),
    (lambda: nan * 0, "NaN", "nan*0"),
    (lambda: x + nan, "NaN", "x + nan"),
    (lambda: x * nan * y, "NaN", "x*nan*y"),
    (lambda: E.float(math.inf) * 0, "NaN", "oo*0"),
    (lambda: E.float(math.inf) - E.float(math.inf), "NaN", "oo - oo"),
])
def test_undefined_absorbs_sums_and_products(build, printed, reference):
    e = build()
    assert str(e) == printed
    assert printed == "NaN" or e.simplify() == e  # a NaN is unequal even to itself
    assert sympy_of(reference).has(sympy.nan, sympy.zoo)


@pytest.mark.parametrize("build, printed", [
    # Folding a zero exponent does not make undefined defined (SymPy says 1).
    (lambda: parse("(1/0)^0"), "undefined"),
    (lambda: nan ** 0, "NaN"),
    (lambda: E.integer(1) ** nan, "NaN"),
    (lambda: parse("undefined^0"), "undefined"),
])
def test_undefined_survives_a_zero_exponent(build, printed):
    assert str(build()) == printed


def test_a_pole_is_kept_but_not_cancelled():
    pole = parse("0^(-2)")
    assert str(pole * x) == "x * 0^(-2)"
    assert is_undefined(pole - pole)
    assert is_undefined(pole * 0)
    assert pole ** -1 == E.integer(0)


# ---- One form per exact number ----

@pytest.mark.parametrize("a, b", [
    (lambda: parse("1/2 + 1/2"), lambda: parse("1")),
    (lambda: parse("(1/5)^(-1)"), lambda: E.integer(5)),
    (lambda: parse("(2^-64)^-1"), lambda: parse("18446744073709551616")),
    (lambda: E.rational(4, 2), lambda: E.integer(2)),
    (lambda: E.rational(-6, -3) * x, lambda: 2 * x),
    (lambda: parse("(2/3)*(3/2)"), lambda: E.integer(1)),
    (lambda: parse("2^70/2^69"), lambda: E.integer(2)),
    (lambda: parse("(3/2)^2 - 1/4"), lambda: E.integer(2)),
    (lambda: E.rational(1, 3) + E.rational(2, 3) + x, lambda: x + 1),
])
def test_equal_exact_numbers_are_equal_expressions(a, b):
    left, right = a(), b()
    assert left == right and hash(left) == hash(right)
    assert sympy_of(str(left)) == sympy_of(str(right))


# ---- Results are canonical ----

@pytest.mark.parametrize("text, printed", [
    ("(2^(1/2))^4", "4"),
    ("(3^(4/3))^3", "81"),
    ("(0^(-2))^(-1)", "0"),
    ("2/(z*6)^(-2)", "72 * z^2"),
    ("y/(y*2)^(-2)", "4 * y^3"),
    ("(x^(1/2))^2*x", "x^2"),
    ("y*(2*y)^2*3", "12 * y^3"),
    ("(x + x)*y", "2 * x * y"),
])
def test_results_are_fixed_points_of_simplify(text, printed):
    e = parse(text)
    assert str(e) == printed
    assert e.simplify() == e
    assert sympy.simplify(sympy_of(text) - sympy_of(printed)) == 0


@pytest.mark.parametrize("text, printed", [
    ("0^(1/2)", "0"), ("4^(1/2)", "2"), ("(9/4)^(1/2)", "3/2"), ("8^(2/3)", "4"), ("27^(-1/3)", "1/3"),
    ("(2/3)^-2", "9/4"), ("(4/9)^(-3/2)", "27/8"), ("(2^100)^(1/2)", str(2**50)), ("1024^(3/10)", "8"),
])
def test_exact_roots_of_perfect_powers_fold(text, printed):
    assert str(parse(text)) == printed
    assert sympy_of(text) == sympy_of(printed)


# No perfect power, a negative base (its principal root is not real), zero to a negative power.
@pytest.mark.parametrize("text", ["2^(1/2)", "(9/2)^(1/2)", "(-8)^(1/3)", "0^(-1/2)"])
def test_other_roots_stay_powers(text):
    assert str(parse(text)) == text


def test_square_roots_of_squares_from_python():
    assert str(zentrope.sqrt(E.integer(4))) == "2"
    assert str(zentrope.sqrt(E.rational(9, 4))) == "3/2"
    assert str(E.integer(4) ** E.rational(1, 2)) == "2"


def test_latex_brackets_a_compound_imaginary_part():
    assert E.complex(E.integer(3), parse("1 + x")).to_latex() == "3 + \\left(1 + x\\right) i"
    assert E.complex(E.integer(3), E.integer(4)).to_latex() == "3 + 4i"


# ---- Property: generated expressions ----

INTEGERS = ["0", "1", "2", "3", "5", "7", "12", "18446744073709551616", "100000000000000000000",
            "717897987691852588770249"]
DECIMALS = ["0.5", "1.5", "0.25", "2.75", "0.1", "3.2", "0.00000000001", "1.00000000001", "123456.789"]
EXPONENTS = ["2", "3", "-1", "-2", "(1/2)", "(-1/2)", "(4/3)", "0.5"]


OPERATIONS = {"+": lambda p, q: p + q, "-": lambda p, q: p - q, "*": lambda p, q: p * q, "/": lambda p, q: p / q,
              "^": lambda p, q: p ** q, "neg": lambda p: -p}


def random_tree(rng, depth):
    """A tree of ("sym" | "int" | "dec", text) leaves and (operation, operands...) nodes."""
    if depth == 0 or rng.random() < 0.25:
        r = rng.random()
        if r < 0.4:
            return ("sym", rng.choice("xyz"))
        return ("int", rng.choice(INTEGERS)) if r < 0.7 else ("dec", rng.choice(DECIMALS))
    op = rng.choice(["+", "-", "*", "/", "^", "neg"])
    if op == "^":
        return (op, random_tree(rng, depth - 1), ("exp", rng.choice(EXPONENTS)))
    if op == "neg":
        return (op, random_tree(rng, depth - 1))
    return (op, random_tree(rng, depth - 1), random_tree(rng, depth - 1))


def text_of(tree):
    op, *rest = tree
    if op in ("sym", "int", "dec", "exp"):
        return rest[0]
    if op == "neg":
        return f"-({text_of(rest[0])})"
    return f"({text_of(rest[0])}){op}({text_of(rest[1])})"


def built_of(tree):
    """The tree built through the Python operators."""
    op, *rest = tree
    if op == "sym":
        return zentrope.symbol(rest[0])
    if op == "int":
        return E.integer(0) + int(rest[0])  # beyond 64 bits through the conversion of a Python int
    if op == "dec":
        return E.float(float(rest[0]))
    if op == "exp":
        return parse(rest[0])
    return OPERATIONS[op](*(built_of(t) for t in rest))


def sympy_value_of(tree, exact, parts=None):
    """SymPy's value, with decimals read as exact fractions or as 53-bit floats.
    `parts` collects the value of every subtree."""
    op, *rest = tree
    if op == "sym":
        value = sympy.Symbol(rest[0])
    elif op == "int":
        value = sympy.Integer(rest[0])
    elif op == "dec":
        value = sympy.Rational(rest[0]) if exact else sympy.Float(rest[0], 15)
    elif op == "exp":
        value = sympy_of(rest[0])
    else:
        value = OPERATIONS[op](*(sympy_value_of(t, exact, parts) for t in rest))
    if parts is not None:
        parts.append(value)
    return value


def generated(count, seed):
    rng = random.Random(seed)
    return [random_tree(rng, 4) for _ in range(count)]


def test_every_parse_and_operator_result_is_canonical():
    for tree in generated(3000, seed=28):
        text = text_of(tree)
        for e in (parse(text), built_of(tree)):
            assert e.simplify() == e or is_undefined(e), text


def test_values_agree_with_sympy_and_survive_printing():
    points = [POINT, {s: sympy.Rational(n, d) for s, (n, d) in zip(POINT, [(-2, 3), (7, 5), (1, 9)])}]
    checked = 0
    for tree in generated(600, seed=1028):
        text = text_of(tree)
        parts = []
        # Float arithmetic rounds (10^20 + 0.5 is 10^20 in floats, as in
        # SymPy's): our value is that of the exact decimals or of the floats.
        references = [sympy_value_of(tree, exact=True, parts=parts), sympy_value_of(tree, exact=False, parts=parts)]
        for e in (parse(text), built_of(tree)):
            if is_undefined(e):
                # SymPy met no value on the way (nan, or a zoo such as 1/0,
                # which it may turn into 0 by 1/zoo; our 1/0 stays undefined).
                assert any(p.has(sympy.nan, sympy.zoo) for p in parts), text
                continue
            ours, back = sympy_of(str(e)), sympy_of(str(parse(str(e))))
            for point in points:
                expected = [v for v in (value_at(r, point) for r in references) if v is not None]
                if len(expected) < 2:
                    continue
                for v in (value_at(ours, point), value_at(back, point)):
                    assert v is not None and any(close(v, w) for w in expected), (text, str(e), v, expected)
                checked += 1
    assert checked > 1000


# Big numbers are refused only where they cannot fit or their work is beyond
# any use: sizes that were once fixed caps on one operation (2^23 bits for the
# smaller operand, 10^7 decimal digits) answer exactly.
def test_numbers_of_millions_of_digits_add_multiply_and_divide_exactly():
    a, b = parse("7" * 3_000_000 + "1"), parse("3" * 2_999_999 + "7")
    assert (a + b) - b == a and (a - b) + b == a
    product = a * b
    assert product / b == a
    assert zentrope.gcd(product, b * 3).simplify() == b
    text = str(product)
    # Its last digits, and its length, from the operands' own.
    assert text[-30:] == str(int("7" * 29 + "1") * int("3" * 29 + "7") % 10**30).zfill(30)
    assert len(text) == 6_000_001


def test_decimal_text_beyond_ten_million_digits_reads_and_writes():
    n = parse("9" * (10**7 + 1)) + 1
    assert n == parse("10") ** (10**7 + 1)
    text = str(n)
    assert len(text) == 10**7 + 2 and text.strip("0") == "1"


# Beyond the memory left, or beyond any use, exact powers and factorials stay
# as they are, at once.
@pytest.mark.parametrize("text", ["10^(10^12)", "(10^(10^6))^(10^6)", "2^(2^40)", "factorial(10^12)",
                                  "(3/7)^(10^13)"])
def test_results_out_of_reach_stay_unevaluated(text):
    assert parse(text).simplify().to_wolfram().split("[")[0] in ("Power", "factorial")
