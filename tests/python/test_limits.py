"""limit and limit_at_infinity."""

import contextlib
import random
import re
import signal

import pytest
import sympy

import zentrope
from zentrope import PyExpression as E

parse = zentrope.parse
x = zentrope.symbol("x")
INFINITY = "∞"


def limit(text, point="0"):
    return parse(text).limit("x", parse(point))


def at_infinity(text):
    return parse(text).limit_at_infinity("x")


def unevaluated(text, point="0"):
    """The call limit(expression, x, point) for what was asked."""
    return f"limit({parse(text)}, x, {point})"


# ---- at a point ----

@pytest.mark.parametrize("text, point, expected", [
    ("x^2", "0", "0"),
    ("sin(x)/x", "0", "1"),
    ("(1 - cos(x))/x^2", "0", "1/2"),
    ("(x^2 - 1)/(x - 1)", "1", "2"),
    ("(exp(x) - 1)/x", "0", "1"),
    ("x*y + 3", "2", "3 + 2 * y"),
    ("sinh(x)/sin(x)", "0", "1"),
    ("x^4/(x^4 + x^5)", "0", "1"),
    ("x*ln(x)", "0", "0"),
    # Any product with negative powers is a quotient.
    ("sin(x)*y/x", "0", "y"),
])
def test_decided_limits(text, point, expected):
    assert str(limit(text, point)) == expected


@pytest.mark.parametrize("text, point, expected", [
    # Both sides agree in sign: the zero of the denominator has even order.
    ("(x + 1)/x^2", "0", INFINITY),
    ("(x - 1)/x^2", "0", "-" + INFINITY),
    ("(x - 3)/(x - 1)^2", "1", "-" + INFINITY),
    ("cos(x)/(1 - cos(x))", "0", INFINITY),
    ("x^(-2)", "0", INFINITY),
    ("-(x + 1)/x^2", "0", "-" + INFINITY),
])
def test_infinite_limits_carry_the_sign_of_both_sides(text, point, expected):
    assert str(limit(text, point)) == expected


@pytest.mark.parametrize("text, point", [
    ("1/x", "0"),  # a lone negative power: 0^-1 on substitution
    ("(x + 1)/x", "0"),  # +∞ from the right, −∞ from the left
    ("1/(x - 2)^3", "2"),
    ("ln(x)/x", "0"),  # ln(0) has no sign
    ("y/x^2", "0"),  # the sign of y is unknown
])
def test_undecided_limits_stay_unevaluated(text, point):
    assert str(limit(text, point)) == unevaluated(text, point)


def test_five_applications_of_lhopital_at_most():
    # sin(x)^6/x^6 needs six: the answer is the limit of the fifth derivatives' quotient.
    answer = limit("sin(x)^6/x^6")
    assert str(answer).startswith("limit(") and str(answer).endswith(", x, 0)")
    assert str(answer) != unevaluated("sin(x)^6/x^6")


def test_the_point_may_be_symbolic_or_infinite():
    assert limit("x^2 + 1", "y") == parse("y^2 + 1")
    assert str(limit("1/x", "infinity")) == "0"
    assert str(limit("(2*x + 1)/(x + 5)", "infinity")) == "2"


# ---- at infinity ----

@pytest.mark.parametrize("text, expected", [
    ("x^-1", "0"),
    ("(2*x^2 + 1)/(x^2 + 3)", "2"),
    ("x/(x^2 + 1)", "0"),
    ("x^3/(x + 1)", INFINITY),
    ("x", INFINITY),
    ("5", "5"),
    ("pi", "π"),
    ("ln(x)", INFINITY),
    ("log(x)", INFINITY),
    ("(1 + 1/x)^x", "e"),
    ("(1 + 2/x)^x", "e^2"),
    ("(1 + x^-2)^x", "1"),
    ("ln(x)/x", "0"),
    ("x/ln(x)", INFINITY),
    ("3*(2*x + 1)^2/(x^2 + 1)", "12"),
    ("x^2*(x + 1)^(-2)", "1"),
    ("3 + y", "3 + y"),
    ("x^2 + exp(x)", INFINITY),
    ("exp(x)/x", INFINITY),
    ("2^x", INFINITY),
    ("x^(1/2)", INFINITY),
])
def test_limits_at_infinity(text, expected):
    assert str(at_infinity(text)) == expected


@pytest.mark.parametrize("text, expected", [
    ("-x^2 + 1", "-" + INFINITY),
    ("-x", "-" + INFINITY),
    ("-x^3/(x + 1)", "-" + INFINITY),
    ("x^3/(1 - x)", "-" + INFINITY),
    ("x^4 - 100*x^5", "-" + INFINITY),
])
def test_the_sign_of_the_leading_coefficient_decides(text, expected):
    assert str(at_infinity(text)) == expected


@pytest.mark.parametrize("text", [
    "sin(x)",
    "x + sin(x)",  # a term without a limit
    "-x + exp(x)",  # ∞ − ∞
    "y*x^2",  # the sign of y is unknown
    "(x + 1)^2 - x^2",  # unexpanded top terms cancel
])
def test_undecided_limits_at_infinity_stay_unevaluated(text):
    assert str(at_infinity(text)) == unevaluated(text, INFINITY)


def test_keywords_and_receiver():
    f = parse("sin(x)/x")
    assert f.limit(value=parse("0"), variable="x") == E.integer(1)
    assert f == parse("sin(x)/x")
    assert str(x.limit_at_infinity(variable="y")) == f"limit(x, y, {INFINITY})"


# ---- nested expressions: the rules of each level ask about the levels below ----

class TookTooLong(Exception):
    pass


@contextlib.contextmanager
def at_most(seconds):
    """Interrupts the call once it has computed for `seconds` (the engine
    polls for signals): processor time, which a loaded machine does not
    stretch (CI shares its machines)."""
    def interrupt(signum, frame):
        raise TookTooLong

    previous = signal.signal(signal.SIGPROF, interrupt)
    signal.setitimer(signal.ITIMER_PROF, seconds)
    try:
        yield
    finally:
        signal.setitimer(signal.ITIMER_PROF, 0)
        signal.signal(signal.SIGPROF, previous)


def nested(step, depth):
    e = x
    for _ in range(depth):
        e = step(e)
    return e


# A call keeps what it learnt of each part, the sign of each value at the
# point and the size of its terms there too, so the cost is linear in the
# depth: about 15 ms for each of these optimised, under a second in the
# sanitized build (-O0, AddressSanitizer).  A cost per level that grows with
# the depth takes seconds here optimised and minutes sanitized, 2^depth
# walks at ∞ for ever.
# The bound is processor time, which a busy machine does not stretch, more
# than ten times what the sanitized build takes; the depth is half of what
# that build's stack allows.
@pytest.mark.parametrize("step, depth, point", [
    (lambda e: zentrope.sqrt(e + 2), 1000, "infinity"),
    (lambda e: zentrope.sqrt(e - 4), 1000, "infinity"),  # each level asks on which side of the cut it is
    (lambda e: zentrope.sqrt(e + 2), 1000, "0"),
    (lambda e: zentrope.sqrt(e + 2), 1000, "-2"),
    # each logarithm asks whether its argument vanishes, measured against its terms
    (lambda e: zentrope.ln(e + 2), 1000, "0"),
])
def test_nested_expressions_cost_what_their_nesting_costs(step, depth, point):
    f = nested(step, depth)
    with at_most(10):
        answer = f.limit("x", parse(point))
    if point == "infinity":
        assert str(answer) == INFINITY
    else:
        # Continuous there: the value at the point, evaluated where it holds
        # a float (the sums of logarithms fold to floats).
        value = f.substitute({"x": parse(point)})
        assert answer in (value, value.evaluate())


@pytest.mark.parametrize("point", ["0", "infinity"])
def test_a_tree_too_deep_for_the_rules_is_refused_at_once(point):
    deep = parse("sin(" * 100000 + "x" + ")" * 100000)
    with at_most(20), pytest.raises(RecursionError, match="^Expression is nested too deeply to process$"):
        deep.limit("x", parse(point))


# ---- against SymPy ----

SX = sympy.Symbol("x")
SYMPY_NAMES = {"x": SX, "e": sympy.E, "pi": sympy.pi, "ln": sympy.log, "arctan": sympy.atan, "arccot": sympy.acot,
               "arcsec": sympy.asec, "arccsc": sympy.acsc, "infinity": sympy.oo}


def sympy_of(text):
    return sympy.parse_expr(text.replace("^", "**"), local_dict=SYMPY_NAMES)


def assert_agrees_with(ours, expected):
    """±∞ exactly; a value to the rounding of an inexact point (exact values exactly)."""
    if expected in (sympy.oo, -sympy.oo):
        assert str(ours) == ("" if expected > 0 else "-") + INFINITY
        return
    assert not str(ours).startswith("limit(") and INFINITY not in str(ours)
    value = float(sympy.N(sympy_of(str(ours).replace("π", "pi")), 30))
    assert value == pytest.approx(float(expected), rel=1e-12, abs=1e-15)


# 0/0 at exact, algebraic and inexact points: (expression, point, the exact point SymPy is given).
ZERO_OVER_ZERO = [
    ("(x^2 - 1)/(x - 1)", "1", None),
    ("2*sin(3*x)/x", "0", None),
    ("(tan(x) - x)/x^3", "0", None),
    ("(x^2 - 4)/(x^2 - 5*x + 6)", "2", None),
    ("(x - 1/3)/(3*x - 1)", "1/3", None),
    ("sin(x)/(x - pi)", "pi", None),
    ("(cos(x) - 1/2)/(x - pi/3)", "pi/3", None),
    # Algebraic points, exact (2^(1/2)) and made Floats by the simplifier (sqrt(3)).
    ("(x - 2^(1/2))/(x^2 - 2)", "2^(1/2)", None),
    ("(x - 1 - 2^(1/2))/(x^2 - 2*x - 1)", "1 + 2^(1/2)", None),
    ("(x - sqrt(3))/(x^2 - 3)", "sqrt(3)", None),
    ("(x^2 - 2)/(x - sqrt(2))", "sqrt(2)", None),
    ("(x^4 - 4)/(x^2 - 2)", "sqrt(2)", None),
    ("(x - 1 - sqrt(2))/(x^2 - 2*x - 1)", "1 + sqrt(2)", None),
    # Float points and float constants: each the rounding of an exact point.
    ("(exp(x) - e)/(x - 1)", "1", None),
    ("(exp(x) - 2)/(x - ln(2))", "ln(2)", None),
    ("(x - 0.5)/(x^2 - 0.25)", "0.5", None),
    ("(x^3 - 8)/(x - 2)", "2.0", None),
    ("(x^2 - 0.01)/(x - 0.1)", "0.1", "1/10"),
    ("sin(x)/(x - 3.141592653589793)", "3.141592653589793", "pi"),
]


@pytest.mark.parametrize("text, point, exact_point", ZERO_OVER_ZERO)
def test_zero_over_zero_against_sympy(text, point, exact_point):
    expected = sympy.limit(sympy_of(text.replace("3.141592653589793", "pi").replace("0.1", "1/10")), SX,
                           sympy_of(exact_point or point))
    ours = limit(text, point)
    assert_agrees_with(ours, expected)
    if "." not in text + point and "sqrt" not in text + point and "e" not in text.replace("exp", ""):
        # Exact in, exact out.
        assert sympy.simplify(sympy_of(str(ours).replace("π", "pi")) - expected) == 0


AT_INFINITY = [
    # Polynomials and rational functions.
    "x^3", "-x^3 + x", "x^4 - x", "(2*x^2 + 1)/(x^2 + 3)", "(x^3 + 1)/x^2", "x/(x^2 + 1)", "(x + 1)^2",
    # Exponentials.
    "exp(x)", "exp(-x)", "e^x", "2^x", "x*exp(x)", "x^2*exp(-x)", "exp(x)/x", "exp(x) + 1", "exp(-x^2)",
    "(1 + 1/x)^x",
    # Inverse trigonometric and hyperbolic functions.
    "arctan(x)", "arccot(x)", "arcsec(x)", "arccsc(x)", "arctan(x^2)", "arctan(1/x)", "x*arctan(1/x)",
    "asinh(x)", "tanh(x)",
]


@pytest.mark.parametrize("sign", [1, -1])
@pytest.mark.parametrize("text", AT_INFINITY)
def test_limits_at_both_infinities_against_sympy(text, sign):
    # At −∞ SymPy takes f(−x) at ∞ too (its own −∞ limit of 2^x is ∞).
    f = sympy_of(text).subs(SX, sign * SX)
    expected = sympy.limit(f, SX, sympy.oo)
    point = "infinity" if sign > 0 else "-infinity"
    assert_agrees_with(limit(text, point), expected)
    if sign > 0:
        assert_agrees_with(at_infinity(text), expected)


SINGULAR_LOGARITHMS = [
    ("ln(x)", "0"), ("ln(x^2)", "0"), ("ln(abs(x))", "0"), ("ln(sin(x))", "0"), ("abs(ln(x))", "0"),
    ("ln(x)^2", "0"), ("1/ln(x)", "0"), ("x*ln(x)", "0"), ("x^2*ln(x)", "0"), ("sin(x)*ln(x)", "0"),
    ("x*ln(x^2)*sin(x + 1)", "0"), ("ln(1 + x)/x", "0"), ("ln(x)", "infinity"), ("ln(x)/x", "infinity"),
    ("ln(x)^5/x", "infinity"), ("exp(1/x^2)", "0"), ("exp(-1/x^2)", "0"),
]


@pytest.mark.parametrize("text, point", SINGULAR_LOGARITHMS)
def test_singular_logarithms_against_sympy(text, point):
    expected = sympy.limit(sympy_of(text), SX, sympy_of(point), dir="+-" if point == "0" else "+")
    assert_agrees_with(limit(text, point), expected)


@pytest.mark.parametrize("text, point", [
    ("1/x", "0"), ("tan(x)", "pi/2"), ("exp(1/x)", "0"),  # the two sides differ
    ("ln(x)/x", "0"), ("(x^2 - 3)/(x - sqrt(3))^2", "sqrt(3)"),
    ("ln(-x^2)", "0"), ("ln(ln(x))", "0"), ("ln(x)", "-infinity"), ("x^(1/2)", "-infinity"),  # no real values
    ("sin(x)", "infinity"), ("x - exp(x)", "infinity"),
    ("(x - 2)^(-3)", "2"),
])
def test_limits_without_a_value_stay_unevaluated(text, point):
    answer = str(limit(text, point))
    assert answer.startswith("limit(") and answer.endswith(f", x, {parse(point)})")


# ---- no answer holds ∞ arithmetic, ln(0) or 0 to a negative power ----

FORBIDDEN = re.compile(r"ln\(0\)|log(10)?\(0[,)]|(?<![\d.])0\^\(-|undefined|NaN|\binf\b")


def random_expression(rng, depth):
    if depth == 0 or rng.random() < 0.2:
        return rng.choice(["x", "x", "x", "x", "0", "1", "2", "-1", "1/2", "pi", "e", "0.5"])
    sub = lambda: random_expression(rng, depth - 1)  # noqa: E731
    kind = rng.randrange(7)
    if kind == 0:
        return f"({sub()} + {sub()})"
    if kind == 1:
        return f"({sub()} - {sub()})"
    if kind == 2:
        return f"({sub()} * {sub()})"
    if kind == 3:
        return f"({sub()} / {sub()})"
    if kind == 4:
        return f"({sub()})^{rng.choice(['2', '3', '-1', '-2', '(1/2)', '(-1/2)'])}"
    name = rng.choice(["sin", "cos", "tan", "exp", "ln", "sqrt", "abs", "atan", "sinh", "tanh", "sec", "csc", "cot",
                       "asin", "arccot", "log", "arcsec", "coth", "csch"])
    return f"{name}({sub()})"


def assert_is_a_value_or_unevaluated(answer, head):
    text = str(answer)
    if text.startswith(head + "("):
        return
    assert text in (INFINITY, "-" + INFINITY) or INFINITY not in text, text
    assert not FORBIDDEN.search(text), text


def test_answers_are_values_or_unevaluated_on_a_random_sample():
    rng = random.Random(20240611)
    points = ["0", "1", "-1", "1/2", "2.5", "pi", "pi/2", "sqrt(2)", "infinity", "-infinity"]
    for _ in range(500):
        f = parse(random_expression(rng, 4))
        point = rng.choice(points)
        assert_is_a_value_or_unevaluated(f.limit("x", parse(point)), "limit")
        assert_is_a_value_or_unevaluated(f.limit_at_infinity("x"), "limit")
        about = parse(point if "infinity" not in point else "0")
        assert_is_a_value_or_unevaluated(f.taylor_series("x", about, rng.randrange(4)), "taylor_series")


# ---- bounded factors, zeros behind sin² + cos² = 1, branch cuts and 0 to a negative power ----

# Every symbol but the variable is a real number to the limits.
SA = sympy.Symbol("a", real=True)
EDGE_NAMES = {**SYMPY_NAMES, "a": SA, "i": sympy.I, "sign": sympy.sign, "oo": sympy.oo}


def edge_sympy_of(text):
    return sympy.parse_expr(text.replace("π", "pi").replace("∞", "oo").replace("^", "**"), local_dict=EDGE_NAMES)


class SympyCannotTell(Exception):
    pass


# SymPy's bounds of a limit that oscillates (sin(1/x) at 0); it gives them also
# for some limits that exist (sin(1/x)·x + 1).
OSCILLATES = "oscillates"


def sympy_one_sided(f, point, direction):
    try:
        value = sympy.limit(f, SX, point, dir=direction)
    except (ValueError, NotImplementedError, TypeError) as error:
        raise SympyCannotTell from error
    if value.has(sympy.Limit):
        raise SympyCannotTell
    return OSCILLATES if value.has(sympy.AccumBounds) else value


def sympy_two_sided(text, point):
    """SymPy's limit where both sides agree (the side towards the point at ±∞), None where they differ."""
    f, p = edge_sympy_of(text), edge_sympy_of(point)
    if p in (sympy.oo, -sympy.oo):
        return sympy_one_sided(f, p, "-" if p == sympy.oo else "+")
    right, left = sympy_one_sided(f, p, "+"), sympy_one_sided(f, p, "-")
    if OSCILLATES in (right, left):
        return OSCILLATES
    if right == left or (not right.has(sympy.oo, -sympy.oo, sympy.zoo) and sympy.simplify(right - left) == 0):
        return right
    return None


def assert_same_value(ours, expected):
    """±∞ exactly; any other value as a complex number, with a at two sample values."""
    text = str(ours)
    assert not text.startswith("limit("), text
    if expected in (sympy.oo, -sympy.oo):
        assert text == ("" if expected > 0 else "-") + INFINITY
        return
    assert INFINITY not in text
    for a in (sympy.Rational(7, 10), sympy.Rational(19, 10)):
        got = complex(sympy.N(edge_sympy_of(text).subs(SA, a), 30))
        want = complex(sympy.N(expected.subs(SA, a), 30))
        assert abs(got - want) <= 1e-12 * max(1, abs(want)), (text, expected)


EDGE_VALUES = [
    # A factor tending to 0 times a bounded factor without a limit.
    ("x*sin(1/x)", "0"), ("x*cos(1/x)", "0"), ("(x-2)*sin(1/(x-2))", "2"), ("x^2*cos(1/x)", "0"),
    ("(x-2)*sign(x-2)", "2"), ("x*(sin(1/x) + cos(1/x))*exp(x)", "0"), ("sin(x)*sin(1/x)^2 + 1", "0"),
    ("x^2*sin(1/x)/sin(x)", "0"), ("x*sign(x)*cos(1/x)", "0"),
    ("sin(x)/x", "infinity"), ("(2 + cos(x))/x^2", "infinity"), ("sign(x - 3)*exp(-x)", "infinity"),
    # Denominators that are 0 by sin² + cos² = 1, and an identity the simplifier does not know.
    ("x/(1 - sin(a)^2 - cos(a)^2*exp(x))", "0"), ("x^2/(2 - sin(a)^2 - cos(a)^2 - cos(x))", "0"),
    ("x + x^2/(2 - sin(a)^2 - cos(a)^2 - cos(x))", "0"), ("sin(x)/(3*sin(2)^2 + 3*cos(2)^2 - 3*exp(x))", "0"),
    ("1/(1 - sin(a)^2 - cos(a)^2 + x^2)", "0"), ("(1 - sin(a)^2 - cos(a)^2 + x^2)^(-1/2)", "0"),
    ("x/(sin(2*a) - 2*sin(a)*cos(a) + x)", "0"),
    # Branch cuts: the argument reaches the negative real axis from below or from above.
    ("sqrt(-4 - i*x^2)", "0"), ("sqrt(-4 + i*x^2)", "0"), ("ln(-1 - i*x^2)", "0"), ("ln(-1 + i*x^2)", "0"),
    ("(-8 - i*x^2)^(1/3)", "0"), ("(-8 + i*x^2)^(1/3)", "0"), ("(-4 - i*x^4)^(-1/2)", "0"),
    ("sqrt(-4 - i*sin(x)^2)*exp(x) + x", "0"), ("sqrt(-4 - x)", "0"), ("sqrt(-4 + i/x)", "infinity"),
    ("sqrt(-4 - i/x)", "infinity"), ("ln(-1 - i*exp(-x))", "infinity"), ("(-8 - i/x^2)^(2/3)", "infinity"),
    ("(-8 + i/x)^(1/3)", "infinity"),
    # 0 to a negative power: ∞ where the base stays positive.
    ("sin(1/x)^(-pi)", "infinity"), ("abs(x)^(-1/2)", "0"), ("(1 - cos(x))^(-3/2)", "0"),
    ("exp(-x)^(-pi)", "infinity"),
]


@pytest.mark.parametrize("text, point", EDGE_VALUES)
def test_edge_limits_against_sympy(text, point):
    assert_same_value(limit(text, point), sympy_two_sided(text, point))


NO_LIMIT = [
    ("sin(1/x)", "0"), ("(x + 1)*sin(1/x)", "0"), ("sin(1/x)/x", "0"),
    ("sign(x - 2)", "2"), ("sign(x - 2) + x", "2"), ("floor(x)", "1"), ("x*sign(x)/sin(x)", "0"),
    ("x*exp(1/x^2)", "0"),  # 0 times what grows without bound: not 0
    ("1/(1 - sin(a)^2 - cos(a)^2 + x)", "0"),  # ±∞ on the two sides
    ("sqrt(-4 - i*x)", "0"), ("ln(-1 - i*x^3)", "0"),  # across the cut
    ("x^(-pi)", "0"), ("sin(x)^(-1/2)", "0"),  # no real values on one side
    ("x*sin(i/x)", "0"), ("(-x^2)^(-1/2)", "0"),  # an infinity off the real line
]


@pytest.mark.parametrize("text, point", NO_LIMIT)
def test_limits_without_one_value_stay_unevaluated(text, point):
    expected = sympy_two_sided(text, point)
    assert expected in (None, OSCILLATES) or expected.has(sympy.oo, -sympy.oo)
    assert str(limit(text, point)) == unevaluated(text, point if point != "infinity" else INFINITY)


@pytest.mark.parametrize("text, point, expected", [
    ("x^pi", "0", "0"),  # not 0^π
    ("sign(x^2)", "0", "1"),
    ("floor(x)", "1/2", "0"),  # away from a jump, the value
    ("sqrt(a + i*x^2)", "0", "sqrt(a)"),  # from above: the principal value, whatever the sign of a
    ("x*sin(a/x)", "0", "0"),  # a is real: sin(a/x) is bounded
])
def test_values_next_to_the_point(text, point, expected):
    assert str(limit(text, point)) == expected


# Random expressions of the shapes above, seeded: every value given must be SymPy's.

def random_edge_case(rng):
    shape = rng.randrange(5)
    if shape == 0:  # bounded times vanishing, or times what does not vanish
        c = rng.choice(["0", "1", "-2"])
        d = "x" if c == "0" else f"(x - {c})"
        bounded = rng.choice([f"sin(1/{d})", f"cos(3/{d})", f"sign({d})", f"sin(1/{d})^2", f"(2 + sin(1/{d}))",
                              f"sign({d})*cos(1/{d})", f"cos(1/{d}^2)"])
        other = rng.choice([d, f"{d}^2", f"sin({d})", f"tan({d})", f"(exp({d}) - 1)", f"abs({d})", f"(1 - cos({d}))",
                            f"{d}/(x + 5)", "(x + 7)", "exp(x)", f"{d}^(-1)"])
        extra = rng.choice(["", "", "*exp(x)", "*(1 + x^2)", " + cos(x)"])
        return f"{bounded}*{other}{extra}", c
    if shape == 1:  # sin² + cos² = 1 in a denominator
        a = rng.choice(["a", "2", "a + 1"])
        g = rng.choice(["exp(x)", "cos(x)", "(1 + x)", "(1 + x^2)", "1/(1 - x)"])
        den = rng.choice([f"(1 - sin({a})^2 - cos({a})^2*{g})", f"(sin({a})^2 + cos({a})^2*{g} - 1)",
                          f"(2*sin({a})^2 + 2*cos({a})^2 - 2*{g})", f"(2 - sin({a})^2 - cos({a})^2 - {g})"])
        return f"{rng.choice(['x', 'sin(x)', 'x^2', '1', '(exp(x) - 1)'])}/{den}", "0"
    if shape == 2:  # branch cuts at 0
        u = f"(-{rng.choice(['1', '4', '8', '1/4'])} {rng.choice(['+', '-'])} i*x^{rng.choice(['1', '2', '3', '4'])}" \
            f"{rng.choice(['', ' + x', ' - x^2'])})"
        return rng.choice([f"sqrt({u})", f"ln({u})", f"{u}^(1/3)", f"{u}^(-1/2)", f"{u}^(3/2)",
                           f"sqrt({u})*exp(x)", f"sqrt({u}) + ln({u})"]), "0"
    if shape == 3:  # 0 to a power
        base, point = rng.choice([("sin(1/x)", "infinity"), ("1/x", "infinity"), ("exp(-x)", "infinity"),
                                  ("x", "0"), ("x^2", "0"), ("sin(x)", "0"), ("abs(x)", "0"), ("(1 - cos(x))", "0"),
                                  ("-x^2", "0"), ("(x - 1)^2", "1")])
        return f"({base})^({rng.choice(['-pi', '-1/2', '-3/2', '-2', '-1', 'pi', '1/2'])})", point
    bounded = rng.choice(["sin(x)", "cos(2*x)", "sign(x - 3)", "(2 + cos(x))"])  # at infinity
    vanishing = rng.choice(["1/x", "x^(-2)", "exp(-x)", "x/(x^2 + 3)", "(x + 1)"])
    cut = rng.choice(["sqrt(-4 + i/x)", "sqrt(-4 - i/x)", "ln(-1 - i/x^2)", "(-8 + i*exp(-x))^(1/3)"])
    return rng.choice([f"{bounded}*{vanishing}", cut, f"{bounded}*{vanishing} + {cut}"]), "infinity"


def test_random_edge_limits_give_sympy_values_or_stay_unevaluated():
    rng = random.Random(44)
    decided = 0
    for _ in range(60):
        text, point = random_edge_case(rng)
        ours = limit(text, point)
        if str(ours).startswith("limit("):
            continue
        try:
            expected = sympy_two_sided(text, point)
        except SympyCannotTell:
            continue
        if expected == OSCILLATES:
            continue
        sides_agree = expected is not None  # sympy_two_sided's None: its one-sided limits differ
        assert sides_agree, ("a limit decided where the sides differ", text, point, str(ours))
        assert_same_value(ours, expected)
        decided += 1
    assert decided > 20  # most shapes have a limit that is found
