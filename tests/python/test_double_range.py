"""Values at the edges of the double range.

A function value, at exact arguments and at float ones alike, is a float
only where a normal double holds it; beyond the range (or below the normal
doubles) the call stays, with its arguments exactly as given.  A sum or a
product of numbers whose value no double holds keeps its numbers apart (the
floats as they are, the exact part exact): no infinity, no flushed 0, and
no float turned into an exact number.  exp of exact numbers multiply as
powers of e, and 0 to a positive exponent is 0.

mpmath is the oracle for function values, SymPy (reading our printed result,
decimals as exact fractions) for exact values; double_range_corpus.py holds
the differential against mpmath, of which a seeded sample runs here.
"""

import math
import random
import sys
from fractions import Fraction

import mpmath
import pytest
import sympy

import zentrope
from double_range_corpus import (Generator, RoundingGenerator, exact_numbers, horner_chain, is_smooth_fraction, judge,
                                 judge_rounding, read_wolfram, rounding_text)
from double_range_corpus import mp_value as tree_value
from nearest_powers_corpus import in_range_exponent, small_fraction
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


# ---- Forms beyond the range that cancel to a number ----

@pytest.mark.parametrize("text, printed", [
    ("exp(710) - exp(710)", "0"),
    ("exp(-800)*exp(800)", "1"),
    ("0^1.5", "0"),
    ("(x - x)^1.5", "0"),
])
def test_forms_that_cancel_give_the_number_and_a_zero_derivative(text, printed):
    assert str(simplified(text)) == printed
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


@pytest.mark.parametrize("text", [
    "exp(710.0)", "exp(-800.0)", "cosh(-711.0)", "sinh(-711.0)", "sech(800.0)", "erfc(30.0)", "zeta(-301.0)",
    "bessel_y(300, 1.0)", "bessel_j(300, 1.0)",
])
def test_float_arguments_beyond_the_range_keep_the_call(text):
    call = parse(text)
    assert simplified(text).to_wolfram() == call.to_wolfram()


@pytest.mark.parametrize("build, printed", [
    # Poles, zeros and arguments without bound keep their IEEE values.
    (lambda: zentrope.gamma(E.float(-3.0)), "inf"),
    (lambda: zentrope.gamma(E.float(200.0)), "gamma(200)"),
    (lambda: parse("exp(1e400)"), "inf"),
    (lambda: parse("exp(-1e400)"), "0"),
    (lambda: parse("zeta(-4.0)"), "0"),
    (lambda: parse("sinh(0.0)"), "0"),
])
def test_float_arguments_at_poles_zeros_and_infinities(build, printed):
    assert str(build().simplify()) == printed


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
    # A power of such a call is a power of e too, so a quotient cancels.
    ("exp(800)/exp(800)", "1"),
    ("exp(1/2)/exp(1/2)", "1"),
    ("exp(1000)/exp(999)", "e"),
    ("exp(1/2)^2*exp(1/2)", "e^(3/2)"),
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


# ---- Numbers meeting beyond the double range ----

def numbers_of(result):
    """The numbers of a result read back from its Wolfram text (floats
    exactly), kinds kept: ("float", value) or ("int", Fraction)."""
    tree = read_wolfram(result.to_wolfram())
    assert tree is not None, result.to_wolfram()
    return tree


@pytest.mark.parametrize("text", [
    "10^400 + 1.5", "1/10^400*2.0", "1e308*10", "1e-300/10^100", "1.7e308 + 10^308",
    "1e308*2.0", "1e308*1e10", "1e308 + 1e308", "1e-200*1e-200", "2.0*3.0*1e308",
    "exp(-28)*10^400", "tanh(1)*10^400", "sqrt(14)*10^400", "sinh(701)*exp(49)",
])
def test_numbers_beyond_the_range_stay_apart(text):
    result = simplified(text)
    assert result.simplify() == result
    tree = numbers_of(result)
    assert tree[0] in ("mul", "add"), result.to_wolfram()
    # The floats are still floats, and the exact numbers are the exact
    # part: 7-smooth here (10^400, 1/10^400, 10) or their exact sum.
    assert any(leaf[0] == "float" for leaf in tree[1])
    assert all(is_smooth_fraction(q) for q in exact_numbers(tree, []))
    # The value is the one the floats and exact numbers make: no double holds it.
    value = tree_value(tree)
    assert value is not None and mpmath.isfinite(value) and value != 0
    assert not is_normal_double(value)


def test_numbers_apart_beside_symbols_and_like_terms():
    assert parse("1e308*2.0*x").to_wolfram() == "Times[2.0, 1" + "0" * 308 + ".0, x]"
    # Like terms whose coefficients would add up beyond the range stay as they are.
    twice = simplified("1e308*x + 1e308*x")
    assert twice.simplify() == twice and twice.to_wolfram().startswith("Plus[Times[")
    assert str(simplified("1e308*x + 1e308*x - 1e308*x")) == str(parse("1e308*x"))


@pytest.mark.parametrize("text, reference", [
    ("10^400*1e-300", Fraction(10**400) * Fraction(1e-300)),
    ("1/10^400 + 2.0", Fraction(2) + Fraction(1, 10**400)),
    ("1e300*1e300*1e-300", Fraction(1e300) ** 2 * Fraction(1e-300)),
    ("1e308 + 1e308 - 1e308", Fraction(1e308)),
    ("(10^400*0.3)/10^399", Fraction(0.3) * 10),
    ("sqrt(13)*1e300", None),
    ("1e308*2.0*(1/4)", Fraction(1e308) / 2),
])
def test_numbers_that_come_back_into_the_range_fold(text, reference):
    result = simplified(text)
    tree = numbers_of(result)
    assert tree[0] == "float", result.to_wolfram()
    if reference is not None:
        # The double nearest to their exact value.
        assert tree[1] == float(reference)


def test_a_float_coefficient_of_one_goes_in_and_beyond_the_range():
    # 0.1·10 folds to the float 1.0, and a coefficient of one is dropped.
    assert str(simplified("(10^400*0.1)/10^399")) == "1"
    assert str(simplified("(10^400*0.1)/10^399*x")) == "x"
    # Floats that fold to 1.0 beside an exact number no double holds.
    assert simplified("10^400*1.0") == parse("10^400")
    assert simplified("0.5*10^400*2.0*x") == parse("10^400*x")
    assert simplified("1.0/10^400") == parse("1/10^400")


# ---- evaluate returns every value a double holds ----

def nearest_double(value):
    """The double nearest to an mpmath value (ties to even)."""
    with mpmath.workdps(60):
        return float(mpmath.mpf(value))


@pytest.mark.parametrize("build, reference", [
    # Subnormal values, down to the least one.
    (lambda: parse("1e-300*1e-10"), lambda: mpmath.mpf(1e-300) * mpmath.mpf(1e-10)),
    (lambda: parse("0.5^1074"), lambda: mpmath.mpf(2) ** -1074),
    (lambda: parse("2.0^(-1030)"), lambda: mpmath.mpf(2) ** -1030),
    (lambda: parse("exp(-709)"), lambda: mpmath.exp(-709)),
    (lambda: parse("exp(-745.0)"), lambda: mpmath.exp(-745)),
    (lambda: parse("1e-300*1e-10*x").substitute({"x": E.float(1e-10)}), lambda: mpmath.mpf(1e-300) * mpmath.mpf(1e-10) ** 2),
    # gamma, erfc and negative float bases pass through the range.
    (lambda: zentrope.gamma(E.float(200.0)) * E.float(1e-300), lambda: mpmath.gamma(200) * mpmath.mpf(1e-300)),
    (lambda: zentrope.gamma(E.float(-200.5)) * E.float(1e300), lambda: mpmath.gamma(-200.5) * mpmath.mpf(1e300)),
    (lambda: zentrope.gamma(E.float(2000.25)) / parse("10^5700"), lambda: mpmath.gamma(2000.25) / mpmath.mpf(10) ** 5700),
    (lambda: zentrope.erfc(E.float(30.0)) * E.float(1e300), lambda: mpmath.erfc(30) * mpmath.mpf(1e300)),
    (lambda: zentrope.erfc(E.float(200.0)) * parse("10^17380"), lambda: mpmath.erfc(200) * mpmath.mpf(10) ** 17380),
    (lambda: parse("(-2.0)^1025.0*2^(-1000)"), lambda: -mpmath.mpf(2) ** 25),
    (lambda: parse("(-3.0)^1000.0*3^(-998)"), lambda: mpmath.mpf(9)),
])
def test_evaluate_returns_the_nearest_double_of_values_met_beyond_the_range(build, reference):
    with mpmath.workdps(60):
        want = reference()
    result = build().evaluate()
    tree = numbers_of(result)
    assert tree[0] == "float", result.to_wolfram()
    # Subnormals to the unit in their last place; the wide functions to two.
    assert abs(mpmath.mpf(tree[1]) - want) <= 2 * mpmath.mpf(math.ulp(nearest_double(want))), (tree[1], want)


# ---- Values through the wide range, to two units in their last place ----
#
# A value beyond the double range, brought back into it by a power of two,
# lies within two units in the last place of mpmath's however far out its
# argument is: erfc from where its double underflows (26.54) to where
# e^(-x²) leaves the exponents the wide reals keep (8.7e5), gamma up to
# 2.5e10 and down to -1e5, exp, sinh and cosh to 7e11, powers of floats, of
# constants and of exact numbers to exponents of 1e9, and the logarithms of
# such powers.  A seeded sweep of each family over bands of arguments.

def uniform(low, high):
    return lambda rng: rng.uniform(low, high)


def log_uniform(low, high):
    return lambda rng: math.exp(rng.uniform(math.log(low), math.log(high)))


def at_float(name):
    build = getattr(zentrope, name)
    return lambda x: build(E.float(x))


def power_band(base, exponent, text, reference):
    """Powers of a drawn base to a drawn exponent: `text` writes them for
    the parser, `reference` is mpmath's value."""
    return (lambda rng: (base(rng), exponent(rng)), lambda p: parse(text(*p)), lambda p: reference(*p))


def whole(low, high):
    return lambda rng: rng.randint(low, high)


M = mpmath.mpf
WIDE_RANGE_FAMILIES = {
    # family: [(draw an argument, our expression at it, mpmath's value at it), ...]
    "erfc": [(draw, at_float("erfc"), mpmath.erfc) for draw in (
        uniform(26.5434, 27.3), uniform(27.3, 100), uniform(100, 200), uniform(200, 1e3), log_uniform(1e3, 8.7e5))],
    "gamma": [(draw, at_float("gamma"), mpmath.gamma) for draw in (
        uniform(171.7, 1700), uniform(1700, 1e4), log_uniform(1e4, 2.5e10),
        lambda rng: rng.randint(-1700, -172) + rng.random(), lambda rng: -rng.randint(1700, 10**5) + rng.random())],
    "exponentials": [
        (uniform(709.8, 11000), at_float("exp"), mpmath.exp),
        (lambda rng: -log_uniform(708.4, 7e11)(rng), at_float("exp"), mpmath.exp),
        (log_uniform(11000, 7e11), at_float("exp"), mpmath.exp),
        (log_uniform(710.5, 1e6), at_float("sinh"), mpmath.sinh),
        (lambda rng: -log_uniform(710.5, 1e6)(rng), at_float("sinh"), mpmath.sinh),
        (lambda rng: -log_uniform(710.5, 1e6)(rng), at_float("cosh"), mpmath.cosh),
    ],
    "powers": [
        power_band(uniform(1.0001, 3.0), whole(1000, 10**7), lambda b, n: f"{b!r}^{n}", lambda b, n: M(b) ** n),
        power_band(uniform(0.3, 0.9999), whole(3000, 10**7), lambda b, n: f"{b!r}^{n}", lambda b, n: M(b) ** n),
        power_band(uniform(1 + 1e-6, 1 + 1e-3), whole(10**7, 10**9), lambda b, n: f"{b!r}^{n}",
                   lambda b, n: M(b) ** n),
        # A negative base to a whole float exponent, a base to a fractional one.
        power_band(uniform(1.0001, 3.0), whole(1000, 10**7), lambda b, n: f"(-{b!r})^{float(n)!r}",
                   lambda b, n: M(-b) ** n),
        power_band(uniform(1 + 1e-6, 3.0), whole(10**4, 10**9), lambda b, n: f"{b!r}^{n + 0.5!r}",
                   lambda b, n: M(b) ** (M(n) + M(0.5))),
        # Constants and exact numbers, which no long double holds exactly.
        power_band(lambda rng: "e", whole(1000, 10**9), lambda b, n: f"exp({n})*exp({n})",
                   lambda b, n: mpmath.exp(2 * n)),
        power_band(lambda rng: "pi", whole(1000, 10**8), lambda b, n: f"pi^{n + 0.5!r}",
                   lambda b, n: mpmath.pi ** (M(n) + M(0.5))),
        power_band(whole(2, 99), whole(1000, 10**9), lambda d, n: f"(-1/{d})^{n}", lambda d, n: (-1 / M(d)) ** n),
        power_band(whole(2, 99), whole(1000, 10**7), lambda d, n: f"({d - 1}/{d})^{n * d + 0.5!r}",
                   lambda d, n: (M(d - 1) / d) ** (M(n * d) + M(0.5))),
    ],
    "logarithms": [
        power_band(uniform(1.1, 100), whole(10**4, 10**9), lambda b, n: f"ln({b!r}^{n})",
                   lambda b, n: n * mpmath.log(M(b))),
        power_band(uniform(0.01, 0.9), whole(10**4, 10**9), lambda b, n: f"log10({b!r}^{n})",
                   lambda b, n: n * mpmath.log10(M(b))),
    ],
}


def worst_units(bands, seed, draws, value_and_reference):
    """The largest distance, in units in the last place, between our double
    and mpmath's value over `draws` seeded arguments of each band
    (draw, ours, reference); `value_and_reference(ours, reference, argument)`
    gives the two, our result read back as a float tree."""
    rng = random.Random(seed)
    worst = []
    for draw, ours, reference in bands:
        for _ in range(draws):
            argument = draw(rng)
            tree, want = value_and_reference(ours, reference, argument)
            assert tree[0] == "float", (argument, tree)
            units = abs(M(tree[1]) - want) / M(math.ulp(float(want)))
            worst.append((float(units), argument))
    return max(worst)


def scaled_into_the_range(ours, reference, argument):
    """Our value and mpmath's, both times the power of two that brings
    mpmath's into [1, 2)."""
    want = reference(argument)
    shift = int(mpmath.floor(mpmath.log(abs(want), 2)))
    tree = numbers_of((ours(argument) * parse(f"2.0^({-shift})")).evaluate())
    return tree, want * M(2) ** -shift


@pytest.mark.parametrize("family", WIDE_RANGE_FAMILIES)
def test_values_through_the_wide_range_are_within_two_units_of_mpmath(family):
    worst = worst_units(WIDE_RANGE_FAMILIES[family], 20240, 40, scaled_into_the_range)
    assert worst[0] <= 2, worst



# ---- Values inside the range, to two units in their last place ----
#
# erfc below where its double underflows, polygamma of orders 0 to 12 on both
# sides of 0 (at a negative half-integer the terms of its sum cancel to a
# value orders of magnitude below them: polygamma(10, -2.5) is -10!·zeta(11,
# 3.5)), and powers of two numbers of which one is exact but no double
# ((98/99)^13996.5, 2.5^(1/3)), under evaluate and evaluate_with_context:
# within two units in the last place of mpmath's value at the very
# arguments.  A seeded sweep of each family over bands of arguments.

def polygamma_band(low, high):
    return lambda rng: (rng.randint(0, 12), rng.uniform(low, high))


def negative_half_integer(rng):
    return rng.randint(0, 12), -rng.randint(0, 29) - 0.5


def fractional_exponent(rng):
    d = rng.randint(2, 99)
    return Fraction(rng.randint(-3 * d, 3 * d), d)


def integer_base(rng):
    return Fraction(rng.choice([rng.randint(2, 10**6), rng.randint(2**53, 2**64), rng.randint(10**20, 10**40)]))


# (base, exponent): exact operands as Fractions, floats as floats.
POWER_DRAWS = [
    lambda rng: (Fraction(98, 99), 13996.5),
    lambda rng: (base := small_fraction(rng), in_range_exponent(rng, base)),
    lambda rng: (base := integer_base(rng), in_range_exponent(rng, base)),
    lambda rng: (math.exp(rng.uniform(-230, 230)), fractional_exponent(rng)),
    lambda rng: (math.exp(rng.uniform(-700, 700)), rng.choice([Fraction(1, 2), Fraction(1, 3), Fraction(-1, 3)])),
]
# evaluate keeps a power of two exact numbers exact (2^(1/3)).
EXACT_POWER_DRAWS = [
    lambda rng: (base := small_fraction(rng), Fraction(7 * round(in_range_exponent(rng, base)) + 3, 7)),
]


def power_in(path):
    def written(v):
        return str(v) if isinstance(v, Fraction) else repr(v)

    def value(p):
        power = parse(f"({written(p[0])})^({written(p[1])})")
        return power.evaluate() if path == "evaluate" else power.evaluate_with_context(zentrope.EvalContext())
    return value


def power_reference(p):
    exact = [M(v.numerator) / v.denominator if isinstance(v, Fraction) else M(v) for v in p]
    return exact[0] ** exact[1]


def polygamma_at(p):
    return zentrope.polygamma(p[0], E.float(p[1])).evaluate()


IN_RANGE_FAMILIES = {
    # family: [(draw an argument, our value at it, mpmath's value at it), ...]
    # The first three arguments are where the C library's double erfc is
    # 2.3 to 2.5 units off.
    "erfc": [(draw, lambda x: zentrope.erfc(E.float(x)).evaluate(), mpmath.erfc) for draw in (
        lambda rng: rng.choice([1.1877661436805318, 5.20175708832356, 16.860164651282524]),
        uniform(-6, 0), uniform(0, 0.5), uniform(0.5, 5), uniform(5, 15), uniform(15, 26.54))],
    "erf": [(draw, lambda x: zentrope.erf(E.float(x)).evaluate(), mpmath.erf) for draw in (
        log_uniform(1e-300, 1e-8), uniform(1e-8, 0.5), uniform(0.5, 6))],
    "polygamma": [(draw, polygamma_at, lambda p: mpmath.polygamma(*p)) for draw in (
        lambda rng: (10, -2.5), negative_half_integer, polygamma_band(-30, 0), polygamma_band(0, 1),
        polygamma_band(1, 30))],
    "powers": [(draw, power_in(path), power_reference)
               for path in ("evaluate", "evaluate_with_context") for draw in POWER_DRAWS]
              + [(draw, power_in("evaluate_with_context"), power_reference) for draw in EXACT_POWER_DRAWS],
}


@pytest.mark.parametrize("family", IN_RANGE_FAMILIES)
def test_values_inside_the_range_are_within_two_units_of_mpmath(family):
    worst = worst_units(IN_RANGE_FAMILIES[family], 20250, 30,
                        lambda ours, reference, argument: (numbers_of(ours(argument)), reference(argument)))
    assert worst[0] <= 2, worst


# ---- A sum's float part absorbs what changes none of its digits ----

@pytest.mark.parametrize("text, printed", [
    # Below half a unit in the last place of the float part: gone.
    ("2.0 + 1e-200*1e-200", "2"),
    ("2.0 + 0.75*0.5^52", "2"),
    ("2.0 + 0.5^60", "2"),
    ("x + 2.0 + 1e-200*1e-200", "2 + x"),
    ("1e308*10 - 1e309", "-inf"),
    ("1e309 + 1e-300*1e-300", "inf"),
    # Within a few units of the last place the terms are rounded into the
    # float part once; towards 0 from a power of two the doubles lie twice
    # as close.
    ("2.0 - 0.75*0.5^52", "1.9999999999999998"),
    ("1.0 + 0.5^50", "1.0000000000000009"),
    # Small terms that meet the float part together round it together;
    # written one after another, each meets it alone, as in IEEE addition.
    ("1.0 + (1.5*0.5^54 + 1.5*0.25^27)", "1.0000000000000002"),
    ("1.0 + (0.75*0.5^54 + 0.75*0.25^27)", "1"),
    ("1.0 + 1.5*0.5^54 + 1.5*0.25^27", "1"),
    # Everything else stays as the sum keeps it.
    ("1.0 + 0.5^2", "1 + 0.5^2"),
    ("1.0 + 0.5^49", "1 + 0.5^49"),
    ("2 + 1e-200*1e-200", None),
    ("2.0 + 3^(1/2)/10^400", None),
    ("2.0 + x*1e-200*1e-200", None),
])
def test_a_sum_drops_the_terms_of_numbers_its_float_part_absorbs(text, printed):
    result = simplified(text)
    assert result.simplify() == result
    if printed is None:
        # An exact sum has no last place; exact and symbolic terms stay.
        assert result.to_wolfram() == parse(text).to_wolfram() and result.to_wolfram().startswith("Plus[")
    else:
        assert str(result) == printed


# ---- A sum of numbers rounds once, and drops only what changes none of its digits ----

def half(k):
    """2^-k exactly."""
    return Fraction(1, 2**k)


def evaluated_value(expression):
    """The double an evaluation gives, read back exactly from its text."""
    tree = numbers_of(expression.evaluate())
    assert tree[0] in ("float", "int"), tree
    return float(tree[1])


@pytest.mark.parametrize("text, exact, alone", [
    # A term that goes beside the float part takes every term of numbers
    # with a float along, or none goes.
    ("1.1591269220898192e-69 + (-0.5^282 + 1.5*0.5^283)",
     Fraction(1.1591269220898192e-69) - half(282) + Fraction(3, 2) * half(283), True),
    ("1.0 + (0.5^53 + 0.75*0.5^55)", 1 + half(53) + Fraction(3, 4) * half(55), True),
    # A term that cancels the float part never makes a tiny one vanish.
    ("1.0 - 3.0^2/9 + 1e-300*1e-10", Fraction(1e-300) * Fraction(1e-10), False),
    # What merging like terms leaves is judged again: 1 + 0.25·2^-53 is 1.
    ("1.0 + 1.5*0.5^53 - 1.25*0.5^53", 1 + Fraction(1, 4) * half(53), True),
    # Subnormal values round once, from the exact value.
    ("0.5^1040 + 1.0000000000009095*0.5^1075", half(1040) + Fraction(1.0000000000009095) * half(1075), False),
    # A negative float part, away from 0 and towards it (a power of two:
    # towards 0 the doubles lie twice as close).
    ("-1.0 + (-0.5^54 - 0.75*0.5^56)", -1 - half(54) - Fraction(3, 4) * half(56), True),
    ("-1.0 + (0.5^55 + 0.75*0.5^56)", -1 + half(55) + Fraction(3, 4) * half(56), True),
    ("-1.0 + (0.5^54 + 0.5^57)", -1 + half(54) + half(57), True),
    ("-1.7769976922420456 + (-1.5*0.5^53 + 1.1032650117071252*0.5^54)",
     Fraction(-1.7769976922420456) - Fraction(3, 2) * half(53) + Fraction(1.1032650117071252) * half(54), True),
    # Subnormal float parts: the last place is 2^-1074.  A subnormal double
    # takes in only terms whose exact sum it is; the others stay and are
    # rounded once on evaluation.  A normal one rounds them in.
    ("4.9406564584124654e-324 + (0.5^1075 + 0.5^1076)", half(1074) + half(1075) + half(1076), False),
    ("1.5e-323 + (-0.5^1075 - 0.25*0.5^1075)", Fraction(1.5e-323) - Fraction(5, 4) * half(1075), False),
    ("4.9406564584124654e-324 + (0.5^1074 + 0.5^1074)", 3 * half(1074), True),
    ("-2.2250738585072014e-308 + (0.5^1075 + 0.25*0.5^1074)", -half(1022) + half(1075) + half(1076), True),
    # Float parts that are powers of two.
    ("2.0 - 0.75*0.5^52", 2 - Fraction(3, 4) * half(52), True),
    ("2.0 + (0.5^53 + 0.5^54 + 0.5^55)", 2 + half(53) + half(54) + half(55), True),
    ("2.0 + (0.5^53 - 0.5^54)", 2 + half(53) - half(54), True),
    ("1.0 + (0.5^52 + 0.75*0.5^60)", 1 + half(52) + Fraction(3, 4) * half(60), True),
    ("0.1 + (0.5^57 + 0.5^58)", Fraction(0.1) + half(57) + half(58), True),
    # A term kept beside small ones keeps them too.
    ("1.0 + (0.5^49 + 0.5^53 + 0.75*0.5^60)", 1 + half(49) + half(53) + Fraction(3, 4) * half(60), False),
    # Terms that cancel the float part.
    ("2.5 + (-10.0*0.5^2 + 0.5^1070)", half(1070), False),
    ("1.0 + (-4.0*0.5^2 + 1.5*0.5^80 + 0.5^81)", Fraction(3, 2) * half(80) + half(81), False),
])
def test_a_sum_of_numbers_rounds_once(text, exact, alone):
    e = parse(text)
    assert e.simplify() == e, e.to_wolfram()
    # The double nearest to the exact value (Python rounds a Fraction once).
    assert evaluated_value(e) == float(exact), (text, float(exact))
    # The float part stands alone exactly where it is that double.
    assert (numbers_of(e)[0] == "float") == alone, e.to_wolfram()[:200]
    if alone:
        assert float(numbers_of(e)[1]) == float(exact)


def test_quotients_of_floats_are_ieee_division():
    rng = random.Random(67)
    x, y = zentrope.symbols("x y")
    quotient = x / y
    for _ in range(2000):
        a = rng.uniform(-1e3, 1e3) * 10.0 ** rng.randint(-20, 20)
        b = rng.uniform(-1e3, 1e3) * 10.0 ** rng.randint(-20, 20)
        put_in = quotient.substitute({"x": E.float(a), "y": E.float(b)})
        assert put_in.evaluate() == E.float(a / b), (a, b)


@pytest.mark.parametrize("text, ieee_in_written_order, exact", [
    # Simplified one addition at a time, each addition rounds as IEEE
    # addition does, where rounding once would give another double.
    ("1.0 + 0.5^53 + 0.75*0.5^55", 1.0, 1 + half(53) + Fraction(3, 4) * half(55)),
    ("1.0 + 0.5^54 + 0.5^54 + 0.5^54", 1.0, 1 + 3 * half(54)),
])
def test_a_sum_written_flat_rounds_each_addition(text, ieee_in_written_order, exact):
    e = parse(text)
    assert e.simplify() == e
    assert evaluated_value(e) == ieee_in_written_order != float(exact)


UNDERFLOW = "Numeric underflow in evaluation below the double range"
OVERFLOW = "Numeric overflow in evaluation beyond the double range"


@pytest.mark.parametrize("build, value, kept", [
    # A subnormal float part takes in only what it holds exactly, so a sum
    # written flat keeps its terms and rounds once, to the nearest double
    # (each addition rounded gives 1.697394035510004e-309, 0.0).
    (lambda: parse("1.69739403551e-309 + 3.0*0.5^1075 + (2/3)*0.5^1075"), 1.69739403551001e-309,
     str(E.float(1.69739403551e-309)) + " + 3.6666666666666665 * 0.5^1075"),
    (lambda: parse("5e-324 - 0.5^1075 + 0.5^1075"), 5e-324, None),
    # From a normal part on, each addition rounds until the part is
    # subnormal; the terms after it are rounded once.
    (lambda: parse("-2.2250738585072014e-308 + 1.25*0.5^1076 + 1.25*0.5^1075 + 1.5*0.5^1075"),
     -2.2250738585072004e-308, None),
    (lambda: parse("0.0 + 0.75*0.5^1074"), 5e-324, "0.75 * 0.5^1074"),
    (lambda: parse("4.9406564584124654e-324 + 0.5^1074 + 0.5^1074"), 1.5e-323, None),
    # A float zero of either sign keeps a term below the range, as the term
    # alone is kept: the evaluation names the underflow.
    (lambda: parse("0.5^1076"), UNDERFLOW, "0.5^1076"),
    (lambda: parse("0.0 + 0.5^1076"), UNDERFLOW, "0.5^1076"),
    (lambda: E.float(0.0) + parse("0.5^1076"), UNDERFLOW, "0.5^1076"),
    (lambda: E.float(-0.0) + parse("0.5^1076"), UNDERFLOW, "0.5^1076"),
    (lambda: parse("0.5^1076") + E.float(-0.0), UNDERFLOW, "0.5^1076"),
    (lambda: parse("0.0 + (0.5^1076 + 0.5^1077)"), UNDERFLOW, "0.5^1076 + 0.5^1077"),
    # Nor does a float part beyond the largest double get made up.
    (lambda: parse("1.7976931348623157e308 + 0.75*2.0^971"), OVERFLOW, None),
])
def test_a_subnormal_or_zero_float_part_takes_in_only_what_it_holds_exactly(build, value, kept):
    e = build()
    assert e.simplify() == e
    if kept is not None:
        assert str(e) == kept
    if isinstance(value, str):
        with pytest.raises(ValueError, match=value):
            e.evaluate()
    else:
        assert evaluated_value(e) == value


def context_value(expression):
    """The double evaluate_with_context gives, read back exactly."""
    tree = numbers_of(expression.evaluate_with_context(zentrope.EvalContext()))
    assert tree[0] in ("float", "int"), tree
    return float(tree[1])


@pytest.mark.parametrize("build, value", [
    # A function takes a sum with a subnormal float part as the double
    # nearest to its value, as an argument computed in doubles: the terms the
    # sum keeps beside the float change none of its digits here.
    (lambda: parse("abs(x^2 - 3*x)").substitute({"x": E.float(5e-324)}), 1.5e-323),
    (lambda: parse("cos(5e-324 + 5e-324^2)"), 1.0),
    (lambda: parse("abs(1e-320 + 0.5^1076)"), 1e-320),
    (lambda: parse("atan(1e-320 + 0.5^1076)"), 1e-320),
    (lambda: parse("abs(-1e-320 + (0.5^1076 + 0.5^1077))"), 1e-320),
    # A function that reads the sum through the range takes its exact value.
    (lambda: parse("ln(1e-320 + 0.5^1076)"), float(mpmath.log(mpmath.mpf(1e-320) + mpmath.mpf(2) ** -1076))),
    # A value that is not 0 but rounds to 0 is named, as the sum alone is.
    (lambda: parse("cos(5e-324 - 0.5^1075 - 0.5^1076)"), UNDERFLOW),
    # Where the function's value is read from the sum's own, the value is
    # named: gamma of it lies beyond the doubles.
    (lambda: zentrope.gamma(parse("5e-324 - 0.5^1075")), OVERFLOW),
])
def test_a_function_takes_a_sum_below_the_normal_doubles_as_its_nearest_double(build, value):
    e = build()
    if isinstance(value, str):
        with pytest.raises(ValueError, match=value):
            e.evaluate()
        # Numeric evaluation keeps the call, as it keeps the sum alone.
        assert str(e.evaluate_with_context(zentrope.EvalContext())) == str(e)
    else:
        assert evaluated_value(e) == value
        assert context_value(e) == value


@pytest.mark.parametrize("name, error", [
    ("ln", "Branch cut: ln"), ("log", "Branch cut: log"), ("sqrt", "Domain error in sqrt"), ("log10", None),
])
def test_a_negative_sum_below_the_doubles_gets_what_a_negative_number_gets(name, error):
    # -5e-324 + 3/2^1076 is -2^-1076, which rounds to -0.0 (the pole of ln)
    # but is a negative number: the branch cut of ln and log, outside the
    # domain of sqrt, and log10 keeps the call as log10(-1) does.  Numeric
    # evaluation keeps the call.
    e = E.function(name, [parse("(-5e-324) + 3/2^1076")])
    if error:
        with pytest.raises(ValueError, match=error):
            e.evaluate()
    else:
        assert str(e.evaluate()) == str(e)
    kept = e.evaluate_with_context(zentrope.EvalContext())
    assert str(kept) == str(e).replace("log(", "log10(")


@pytest.mark.parametrize("text", ["cos(0.5^1076 + 0.5^1077)", "cos(0.5^1076)", "abs(1e-310*0.5)"])
def test_a_function_of_other_numbers_below_the_normal_doubles_keeps_the_call(text):
    e = parse(text)
    assert str(e.evaluate()) == str(e.evaluate_with_context(zentrope.EvalContext())) == str(e)


# ---- Like terms merge whatever their base is made of ----

@pytest.mark.parametrize("text, printed", [
    # The coefficients add up as a sum of them does, rounded as it rounds.
    ("3*0.3^2 + 0.1*0.3^2 + 0.7*0.3^2", "3.8 * 0.3^2"),
    ("0.1*0.3^2 + (3*0.3^2 + 0.7*0.3^2)", "3.8000000000000003 * 0.3^2"),
    ("0.5^1075 + 1.9999999999999998*0.5^1075", "3 * 0.5^1075"),
    ("2.0*0.3^2*0.7^3 + 0.5*0.3^2*0.7^3", "2.5 * 0.3^2 * 0.7^3"),
    ("x*0.3^2 + 0.1*x*0.3^2", "1.1 * x * 0.3^2"),
    ("0.1*0.3^2 + x - 0.1*0.3^2", "x"),
    ("1.5 + 0.3^2 + 2*0.3^2", "1.5 + 3 * 0.3^2"),
])
def test_like_terms_of_numbers_merge(text, printed):
    e = parse(text)
    assert str(e) == printed
    assert e.simplify() == e


@pytest.mark.parametrize("seed", [63, 64])
def test_sums_near_half_a_unit_in_the_last_place_round_once(seed):
    """A seeded sample of the rounding differential: a sum written as one
    (the terms in parentheses) is correctly rounded, where like terms merge
    once they merged; one written flat is simplified one addition at a time
    and gives the correctly rounded double or IEEE addition in the written
    order; each is its own simplification."""
    generator = RoundingGenerator(seed)
    failures = []
    for _ in range(400):
        case = generator.case()
        verdict, detail = judge_rounding(case)
        parenthesized = case[3]
        if verdict == "wrong" or verdict == "not its own simplification" or (
                parenthesized and not verdict.startswith("correctly rounded")):
            failures.append((verdict, detail))
    assert not failures, failures[:3]


def test_a_horner_chain_at_a_float_folds_to_one_number():
    # At x = 0.5 every level leaves a float and c·0.5^2 with c halving: once
    # below the float's last place the term goes, and the chain is 2.
    chain = horner_chain(1200)
    assert str(chain.substitute({"x": E.float(0.5)})) == "2"
    assert chain.integrate_romberg("x", 0.0, 0.5, 4) == pytest.approx(math.log(2), rel=1e-3)


# ---- A sample at a pole is a failed sample ----

@pytest.mark.parametrize("integrand, pole", [("zeta(x)", 1.0), ("cot(x)", 0.0), ("coth(x)", 0.0),
                                             ("zeta(x)*exp(x)", 1.0)])
def test_a_sample_at_a_pole_is_nan(integrand, pole):
    # The trapezoid of one step and Euler's first step sample the pole.
    assert math.isnan(parse(integrand).integrate_romberg("x", pole, pole + 1.0, 1))
    points = zentrope.PyODESolver().euler(parse(integrand), "x", "y", pole, 0.0, pole + 0.5, 0.5)
    assert math.isnan(points[-1][1])


def test_a_sample_beyond_the_range_is_its_nearest_double():
    assert parse("exp(x)").integrate_romberg("x", 0.0, 1000.0, 1) == math.inf
    x = zentrope.symbol("x")
    assert zentrope.gamma(x).integrate_gaussian("x", 200.0, 201.0, 2) == math.inf


def test_products_near_the_range_hold_no_infinity_and_keep_their_values():
    # Each was an infinity, a 0 or an exact number made from a double.
    for text in ["sinh(701)*exp(49)", "sqrt(13)*1.7976931348623157e308", "1e308*exp(10)", "exp(709)*exp(1)"]:
        wolfram = parse(text).to_wolfram()
        assert wolfram.startswith("Times[") and "Infinity" not in wolfram, text
    cosh = parse("cosh(exp(sinh(3)))").simplify()
    assert cosh.to_wolfram().startswith("cosh[22423.72720395")
    series = parse("cosh(exp(sinh(x)))").taylor_series("x", E.integer(3), 2)
    assert "inf" not in str(series) and "cosh(22423.72720395" in str(series)
    assert parse("0.5^2000*2^1990").evaluate().to_wolfram() == "0.0009765625"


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
    checked = 0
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
    assert checked == 300


# ---- The differential against mpmath, a seeded sample ----

@pytest.mark.parametrize("seed", [52, 53])
def test_mixes_near_the_double_limits_agree_with_mpmath(seed, long_integer_texts):
    generator = Generator(seed)
    failures = []
    for _ in range(250):
        mode, tree = generator.case()
        verdict, detail = judge(mode, tree)
        if verdict not in ("ok", "no value"):
            failures.append((verdict, detail))
    assert not failures, failures[:3]
