"""Exact values at the edges of the double range.

A function of exact arguments gives a float only where a normal double holds
its value; beyond the range (or below the normal doubles) the call stays,
with its arguments exactly as given.  Floats keep their IEEE values.  Exact
numbers that meet floats in a sum or product fold exactly where doubles
would overflow or underflow, exp of exact numbers multiply as powers of e,
and 0 to a positive exponent is 0.

mpmath is the oracle for function values, SymPy (reading our printed result,
decimals as exact fractions) for exact values.
"""

import random
import sys
from fractions import Fraction

import mpmath
import pytest
import sympy

import zentrope
from zentrope import PyExpression as E

parse = zentrope.parse
mpmath.mp.dps = 60

SMALLEST_NORMAL = mpmath.mpf(2.2250738585072014e-308)
LARGEST_DOUBLE = mpmath.mpf(1.7976931348623157e308)

SYMPY_NAMES = {
    "e": sympy.E, "π": sympy.pi, "γ": sympy.EulerGamma, "undefined": sympy.nan, "NaN": sympy.nan,
    "inf": sympy.oo, "bessel_j": sympy.besselj, "bessel_y": sympy.bessely, "gamma": sympy.gamma,
    "beta": sympy.beta, "digamma": sympy.digamma, "polygamma": sympy.polygamma, "zeta": sympy.zeta,
    "factorial": sympy.factorial, "erf": sympy.erf, "erfc": sympy.erfc,
}


def sympy_of(text):
    """Our notation (or our printed result) as an exact SymPy expression."""
    return sympy.sympify(text.replace("^", "**"), locals=SYMPY_NAMES, rational=True)


def is_normal_double(value):
    return mpmath.isfinite(value) and SMALLEST_NORMAL <= abs(value) <= LARGEST_DOUBLE


def simplified(text):
    return parse(text).simplify()


# ---- The lines of the report ----

@pytest.mark.parametrize("text, before, after", [
    ("exp(710) - exp(710)", "NaN", "0"),
    ("exp(-800)*exp(800)", "NaN", "1"),
    ("0^1.5", "0^1.5", "0"),
    ("(x - x)^1.5", "0^1.5", "0"),
])
def test_reported_lines(text, before, after):
    result = simplified(text)
    assert str(result) == after != before
    assert str(parse(text).derivative("x")) == "0"


def test_a_product_below_the_doubles_keeps_its_value():
    # 2^2000·e^-2000 is about 2.96e-267; exp(-2000) alone is no double.
    result = simplified("2^2000*exp(-2000)")
    assert str(result).endswith(" * exp(-2000)")
    value = mpmath.mpf(str(sympy_of(str(result)).evalf(40)))
    assert abs(value / (mpmath.mpf(2) ** 2000 * mpmath.exp(-2000)) - 1) < 1e-30
    assert str(simplified("exp(-800)")) == "exp(-800)"


# ---- Function values: computed where a double holds them, else the call ----

FUNCTIONS = {
    "exp": mpmath.exp, "sinh": mpmath.sinh, "cosh": mpmath.cosh, "tanh": mpmath.tanh, "erf": mpmath.erf,
    "erfc": mpmath.erfc, "zeta": mpmath.zeta, "sin": mpmath.sin, "cos": mpmath.cos, "tan": mpmath.tan,
    "bessel_j": mpmath.besselj, "bessel_y": mpmath.bessely,
}


def mp_value(text):
    """mpmath's value of an exact number written in our notation."""
    q = sympy_of(text)
    return mpmath.mpf(q.p) / q.q


@pytest.mark.parametrize("name, args", [
    ("exp", ["709"]), ("exp", ["710"]), ("exp", ["-708"]), ("exp", ["-709"]), ("exp", ["-745"]), ("exp", ["-800"]),
    ("exp", ["4611686018427387904"]),
    ("sinh", ["710"]), ("sinh", ["-711"]), ("cosh", ["-710"]), ("cosh", ["711"]), ("tanh", ["-800"]),
    ("erf", ["30"]), ("erfc", ["26"]), ("erfc", ["27"]), ("erfc", ["-30"]),
    ("zeta", ["3"]), ("zeta", ["-259"]), ("zeta", ["-261"]), ("zeta", ["-301"]),
    ("bessel_j", ["100", "1"]), ("bessel_j", ["149", "1"]), ("bessel_j", ["150", "1"]), ("bessel_j", ["300", "1"]),
    ("bessel_y", ["100", "1"]), ("bessel_y", ["160", "1"]), ("bessel_y", ["300", "1"]), ("bessel_y", ["2", "-1"]),
    ("sin", ["1/10^300"]), ("sin", ["1/10^400"]), ("tan", ["1/10^400"]), ("cos", ["1/10^400"]),
    ("sin", ["10^400/3"]), ("cos", ["-10^400/7"]), ("tan", ["2^1100/3"]),
])
def test_exact_arguments_give_a_normal_double_or_keep_the_call(name, args):
    text = f"{name}({', '.join(args)})"
    call = parse(text)
    result = call.simplify()
    arguments = [mp_value(a) for a in args]
    # sin(10^400/3) needs the argument to 400 digits and more.
    with mpmath.workdps(1200 if name in ("sin", "cos", "tan") else 60):
        value = FUNCTIONS[name](*arguments)
    real = not isinstance(value, mpmath.mpc) or value.imag == 0
    value = mpmath.re(value)
    arguments_are_doubles = all(a == 0 or is_normal_double(a) for a in arguments)
    if str(result) == str(call):
        # Declined: no double stands for an argument or for the value.
        assert not (real and is_normal_double(value) and arguments_are_doubles), (text, value)
        return
    assert real and is_normal_double(value), (text, str(result), value)
    ours = sympy_of(str(result))
    assert ours.is_Number, (text, str(result))
    assert abs(mpmath.mpf(ours.p) / ours.q / value - 1) < 1e-13, (text, str(result), value)


@pytest.mark.parametrize("text, printed", [
    ("exp(710.0)", "inf"), ("exp(-800.0)", "0"), ("cosh(-711.0)", "inf"), ("erfc(30.0)", "0"),
    ("zeta(-301.0)", "-inf"), ("bessel_y(300, 1.0)", "-inf"),
])
def test_float_arguments_keep_their_ieee_values(text, printed):
    assert str(simplified(text)) == printed


def test_module_constructors_keep_the_exact_argument():
    assert str(zentrope.exp(parse("10^400")).simplify()) == "exp(1" + "0" * 400 + ")"
    assert str(zentrope.sinh(E.integer(-800)).simplify()) == "sinh(-800)"
    assert str(zentrope.erfc(E.integer(30)).simplify()) == "erfc(30)"


# ---- exp of exact numbers multiply as powers of e ----

@pytest.mark.parametrize("text, printed", [
    ("exp(-800)*exp(800)", "1"),
    ("exp(1000)*exp(-999)", "e"),
    ("exp(800)*exp(800)", "e^1600"),
    ("exp(1/2)*exp(1/2)", "e"),
    ("exp(1/2)*exp(-1/2)", "1"),
    ("e^2*exp(800)*x", "x * e^802"),
    ("exp(800)*x*y*exp(-800)", "x * y"),
    ("2*exp(710) - exp(710)", "exp(710)"),
    ("exp(x)*exp(-x)", "exp(x) * exp(-1 * x)"),
])
def test_exp_of_exact_numbers_multiply_as_powers_of_e(text, printed):
    result = simplified(text)
    assert str(result) == printed
    assert result.simplify() == result
    point = {sympy.Symbol("x"): sympy.Rational(3, 7), sympy.Symbol("y"): sympy.Rational(-5, 4)}
    difference = (sympy_of(printed) - sympy_of(text)).subs(point)
    assert abs(difference.evalf(50)) <= 1e-40 * abs(sympy_of(text).subs(point).evalf(50))


# ---- Exact numbers meeting floats ----

def exact_text(value):
    """A Fraction in our notation."""
    return str(value.numerator) if value.denominator == 1 else f"{value.numerator}/{value.denominator}"


@pytest.mark.parametrize("text, reference, stays_exact", [
    ("10^400*1.0", Fraction(10**400), True),
    ("10^400 + 1.5", Fraction(10**400) + Fraction(3, 2), True),
    ("10^400*1e-300", Fraction(10**400) * Fraction(1e-300), False),
    ("1/10^400*2.0", Fraction(2, 10**400), True),
    ("1/10^400 + 2.0", Fraction(2) + Fraction(1, 10**400), False),
    ("1e308*10", Fraction(1e308) * 10, True),
    ("1e-300/10^100", Fraction(1e-300) / 10**100, True),
    ("1.7e308 + 10^308", Fraction(1.7e308) + 10**308, True),
])
def test_exact_numbers_meeting_floats_fold_exactly_beyond_the_range(text, reference, stays_exact):
    result = simplified(text)
    assert result.simplify() == result
    value = sympy_of(str(result))
    if stays_exact:
        assert value == sympy.Rational(reference.numerator, reference.denominator)
        assert str(result) == exact_text(reference)
    else:
        # The float nearest to the exact value.
        assert value == sympy.Rational(Fraction(float(reference)))


@pytest.mark.parametrize("text, printed", [
    ("1e308*1e10", "inf"), ("1e308 + 1e308", "inf"), ("1e-200*1e-200", "0"),
])
def test_floats_among_themselves_keep_their_ieee_arithmetic(text, printed):
    assert str(simplified(text)) == printed


# ---- 0 to a positive exponent ----

@pytest.mark.parametrize("text", [
    "0^1.5", "0^(1/3)", "0^(10^400)", "0^pi", "0^(pi/2)", "0^e", "0^(2^(1/2))", "0^infinity", "0.0^1.5",
    "(x - x)^1.5", "(x - x)^(1/3)", "(2*x - x - x)^pi",
])
def test_zero_to_a_positive_exponent_is_zero(text):
    result = simplified(text)
    assert str(result) == "0"
    assert str(parse(text).derivative("x")) == "0"
    assert sympy_of(text.replace("infinity", "oo")) == 0


@pytest.mark.parametrize("text, printed", [
    ("0^(-1)", "undefined"), ("0^(-1.5)", "0^(-1.5)"), ("0^(-1/2)", "0^(-1/2)"), ("0^x", "0^x"), ("0^i", "0^i"),
])
def test_zero_to_other_exponents_stays(text, printed):
    assert str(simplified(text)) == printed


def test_zero_to_positive_powers_from_python():
    zero = E.integer(0)
    assert str(zero ** 1.5) == "0"
    assert str(zero ** E.rational(2, 3)) == "0"
    assert str((zero ** E.float(0.5)).derivative("x")) == "0"


# ---- Property: generated expressions of exact arguments ----
#
# Sums of products of exact numbers, floats and special functions at big and
# small exact arguments: no result holds an infinity, a NaN or a zero that
# the value is not, and every value agrees with SymPy/mpmath's.

INTEGER_ARGUMENTS = [1, 2, 3, 5, 30, 100, 700, 708, 709, 710, 711, 745, 746, 800, 1000, 10**6,
                     -1, -2, -30, -700, -708, -709, -711, -745, -800, -1000, -10**6]
RATIONAL_ARGUMENTS = ["1/3", "-7/2", "10^400", "-10^400", "1/10^400", "10^400/3", "2^(-1100)"]
EXACT_FACTORS = ["3", "-2", "1/7", "10^400", "1/10^400", "2^2000", "3^(-700)", "10^300", "1/10^300"]
FLOAT_FACTORS = ["1.5", "0.25", "1e-290", "1e290"]


def function_call(rng):
    """(text, SymPy reference) of one call at exact arguments."""
    kind = rng.random()
    if kind < 0.45:
        name = rng.choice(["exp", "sinh", "cosh", "tanh", "erf", "erfc"])
        arg = str(rng.choice(INTEGER_ARGUMENTS)) if rng.random() < 0.7 else rng.choice(RATIONAL_ARGUMENTS)
        if name.startswith("erf") and "400" in arg:
            arg = "1/3"
        text = f"{name}({arg})"
    elif kind < 0.6:
        text = f"zeta({rng.choice([3, 5, 11, -1, -3, -9, -201, -259, -261, -301, -999])})"
    elif kind < 0.75:
        name = rng.choice(["gamma", "digamma", "factorial"])
        text = f"{name}({rng.choice([1, 2, 5, 20, 171, 172, 500, 2000])})"
    elif kind < 0.85:
        text = f"polygamma({rng.choice([0, 1, 2, 3])}, {rng.choice(['1', '2', '7', '1/3', '300'])})"
    elif kind < 0.93:
        text = f"beta({rng.choice([1, 3, 50, 300])}, {rng.choice([2, 7, 200, '1/2'])})"
    else:
        text = f"bessel_j({rng.choice([1, 100, 150, 300])}, {rng.choice([1, 3, -2])})"
    return text


BUILDERS = {"exp": zentrope.exp, "sinh": zentrope.sinh, "cosh": zentrope.cosh, "tanh": zentrope.tanh,
            "erf": zentrope.erf, "erfc": zentrope.erfc, "zeta": zentrope.zeta, "gamma": zentrope.gamma,
            "digamma": zentrope.digamma, "factorial": zentrope.factorial, "polygamma": zentrope.polygamma,
            "beta": zentrope.beta, "bessel_j": zentrope.bessel_j}


def built(text):
    """A call built by the module's constructor (the parser reads "gamma" as Euler's constant)."""
    name, rest = text.split("(", 1)
    args = [parse(a) for a in rest[:-1].split(", ")]
    return BUILDERS[name](*args)


def random_term(rng, with_floats):
    """(our term, its text for SymPy).  Floats meet exact numbers only: a
    float times a function value near the edge of the range is float
    arithmetic, which keeps its IEEE value."""
    if rng.random() < 0.6:
        call = function_call(rng)
        numbers = [rng.choice(EXACT_FACTORS) for _ in range(rng.choice([0, 1, 1, 2]))]
        factors, texts = [built(call)] + [parse(n) for n in numbers], [call] + numbers
    else:
        first = rng.choice(FLOAT_FACTORS + EXACT_FACTORS if with_floats else EXACT_FACTORS)
        texts = [first] + [rng.choice(EXACT_FACTORS) for _ in range(rng.choice([0, 1, 2]))]
        factors = [parse(n) for n in texts]
    term = factors[0]
    for f in factors[1:]:
        term = term * f
    return term, "*".join(f"({t})" for t in texts)


def is_float(e):
    wolfram = e.to_wolfram()
    return "." in wolfram and "[" not in wolfram


@pytest.fixture
def long_integer_texts():
    """Exact values such as gamma(2000) print with more digits than Python
    converts by default."""
    limit = sys.get_int_max_str_digits()
    sys.set_int_max_str_digits(0)
    yield
    sys.set_int_max_str_digits(limit)


def test_exact_arguments_never_become_infinite_nan_or_a_flushed_zero(long_integer_texts):
    rng = random.Random(44)
    checked = float_sums_beyond_the_range = 0
    for case in range(300):
        terms = [random_term(rng, with_floats=case % 3 == 0) for _ in range(rng.choice([1, 2, 3]))]
        result = terms[0][0]
        for term, _ in terms[1:]:
            result = result + term
        result = result.simplify()
        text = " + ".join(t for _, t in terms)
        printed = str(result)
        assert result.simplify() == result, text
        term_values = [sympy_of(t).evalf(40) for _, t in terms]
        # Floats among themselves keep their IEEE arithmetic: two function
        # values near the top of the range (cosh(710) + sinh(710)) may add
        # up beyond it.
        floats = [v for (term, _), v in zip(terms, term_values) if is_float(term.simplify())]
        if len(floats) > 1 and sum(abs(v) for v in floats) > 1.7e308:
            float_sums_beyond_the_range += 1
            continue
        assert "inf" not in printed and "NaN" not in printed and "undefined" not in printed, (text, printed)
        ours = sympy_of(printed).evalf(40)
        reference = sympy_of(text).evalf(40)
        assert ours.is_finite, (text, printed)
        # Within the rounding of the terms' floats: a 0 only where terms
        # cancel to that (10^300 + tanh(-700)·10^300, with tanh(-700) the
        # float -1.0), never where the value is a number no double holds.
        tolerance = sympy.Float(1e-12) * sum(abs(v) for v in term_values)
        assert ours != 0 or abs(reference) <= tolerance, (text, printed)
        assert abs(ours - reference) <= tolerance, (text, printed[:200], ours, reference)
        checked += 1
    assert checked >= 280, (checked, float_sums_beyond_the_range)
