"""Powers of two numbers with an exact operand evaluate to the nearest double.

The operands are taken as they are, every float at its binary value: the
logarithm of an exact base next to 1 keeps every place of q - 1, so that an
exponent of 10^40 magnifies the right digits, and a power next to a
midpoint between two doubles is decided exactly, ties to even.  mpmath at a
precision that leaves no doubt is the oracle (nearest_powers_corpus.py, which
also holds the full differential).  ln and log10 of an exact number are
taken from its exact value too.
"""

import math
from fractions import Fraction

import mpmath
import pytest

import zentrope
from nearest_powers_corpus import FAMILIES, PATHS, logarithm_sweep, nearest_double, ours, sweep

M = 2**53 + 1  # M/2^53 is halfway between 1.0 and the next double


def both_paths(base, exponent):
    """The paths that give a float: evaluate keeps a power of two exact
    numbers exact."""
    exact_operands = not isinstance(base, float) and not isinstance(exponent, float)
    return ["evaluate_with_context"] if exact_operands else list(PATHS)


CASES = [
    # ((10^40 + 1)/10^40)^1e40 is e·(1 + 3·10^-17), the float 1e40 being a
    # little above 10^40: its nearest double is the one above e's.
    (1 + Fraction(1, 10**40), 1e40, 2.7182818284590455),
    (1 - Fraction(1, 10**50), 2e50, 0.13533528323661267),
    (Fraction(558956855, 151583373), Fraction(248, 5), 1.2871978700980018e28),
    # Bases next to 1 from both sides, to float, fractional and whole
    # exponents (a whole one from 2^32 on stays a power, not an exact number).
    (1 + Fraction(1, 2**60), float(2**60), None),
    (1 - Fraction(1, 2**60), -3.0 * 2**59, None),
    (1 + Fraction(1, 2**200), Fraction(3 * 2**200 + 1, 7), None),
    (1 - Fraction(1, 2**200), Fraction(-(2**201)), None),
    (1 + Fraction(1, 2**1000), 500.25 * 2**1000 / 2**10, None),
    (1 - Fraction(1, 2**3000), Fraction(-700 * 2**3000 + 5, 9), None),
    (1 + Fraction(1, 2**3000), Fraction(123 * 2**3000), None),
    (1 + Fraction(1, 2**16000), Fraction(2**16000 + 1, 2), None),
    (Fraction(10**300 - 1, 10**300), 1.5e300, None),
    # Next to a midpoint: the c-th root of a power of a midpoint, a hair
    # above or below it, or at it (a tie, to even).
    (Fraction(M**2 + 1, 2**106), Fraction(1, 2), 1.0000000000000002),
    (Fraction(M**2 - 1, 2**106), Fraction(1, 2), 1.0),
    (Fraction(M**3 - 1, 2**159), Fraction(1, 3), 1.0),
    (Fraction(M**3 + 1, 2**159), Fraction(1, 3), 1.0000000000000002),
    (Fraction(2**159, M**3 + 1), Fraction(-1, 3), 1.0000000000000002),
    # A float to a whole power that lands on a midpoint: the C library's pow
    # may take the odd side.
    (94906267.0, Fraction(2), 9007199515875288.0),
    (3.6874847412109375, Fraction(3), 50.1407349731453),
    (0.939453125, Fraction(6), 0.6874651582721647),
]


@pytest.mark.parametrize("base, exponent, printed", CASES)
def test_powers_with_an_exact_operand_are_the_nearest_double(base, exponent, printed):
    want = nearest_double(base, exponent)
    assert want is not None and (printed is None or want == printed)
    for path in both_paths(base, exponent):
        assert ours(base, exponent, path) == want, path


def test_next_to_a_midpoint_an_exponent_with_a_long_binary_fraction_is_within_one_unit():
    # m^5 to the float 0.2 (a little above 1/5) for a midpoint m lies
    # 2^-105 above m: closer than the error bound of the computed power,
    # and comparing in integers would take m^(2^54).
    m = Fraction(2**53 + 3, 2**53)
    want = nearest_double(m**5, 0.2)
    for path in PATHS:
        assert abs(ours(m**5, 0.2, path) - want) <= math.ulp(want), path


@pytest.mark.parametrize("family", FAMILIES)
def test_a_sweep_of_exact_operand_powers_meets_mpmath(family):
    # A seeded sample of each family, random and next to a midpoint.
    cases, misses = sweep(40, 20261216, families=[family])[family]
    assert cases > 0 and misses == [], misses[:3]


@pytest.mark.parametrize("text, value", [
    ("ln((10^40 + 1)/10^40)", lambda: mpmath.log(1 + mpmath.mpf(10) ** -40)),
    ("ln((2^1000 - 1)/2^1000)", lambda: mpmath.log(1 - mpmath.mpf(2) ** -1000)),
    ("log10((10^50 - 1)/10^50)", lambda: mpmath.log10(1 - mpmath.mpf(10) ** -50)),
    ("ln(1/3)", lambda: mpmath.log(mpmath.mpf(1) / 3)),
    ("log((10^400 + 7)/3)", lambda: mpmath.log10((mpmath.mpf(10) ** 400 + 7) / 3)),
    # 8.055264462052657e-54, 2^-66 of itself above a midpoint between two
    # doubles: the long double nearest to it is that midpoint, which rounds
    # to the even double below.
    ("ln(86370969355202280200146014868761035836766443903682269295964/"
     "86370969355202280200146014868761035836766443903682268600223)",
     lambda: mpmath.log(mpmath.mpf(86370969355202280200146014868761035836766443903682269295964) /
                        86370969355202280200146014868761035836766443903682268600223)),
])
def test_logarithms_of_exact_numbers_keep_their_places_next_to_1(text, value):
    with mpmath.workprec(3400):
        want = float(value())
    # evaluate keeps the call of an exact number, as it keeps exp(1/2).
    result = zentrope.parse(text).evaluate_with_context(zentrope.EvalContext())
    assert float(result.to_wolfram()) == want


def test_a_sweep_of_logarithms_of_exact_numbers_meets_mpmath():
    # Fractions, numbers next to 1 and beyond the doubles, and logarithms a
    # hair off a midpoint between two doubles, where only one rounding from
    # the full value finds the side.
    misses = {key: found[:3] for key, (_, found) in logarithm_sweep(60, 20261217).items() if found}
    assert not misses, misses


@pytest.mark.parametrize("text", [
    "ln((10^400 + 1)/10^400)", "ln((10^400 - 1)/10^400)", "log10((10^400 + 1)/10^400)", "ln(1 + 2^-1100)",
])
def test_a_logarithm_below_the_doubles_keeps_the_call(text):
    # 1e-400 has no double, and its logarithm is not 0: the call stays, as
    # 0.5^1076 stays.
    e = zentrope.parse(text)
    assert e.evaluate_with_context(zentrope.EvalContext()) == e


@pytest.mark.parametrize("text, value", [
    # Arguments without a double (no 0, no infinity): the call stays, or
    # comes from the argument's exact value, as under evaluate.
    ("sin(1/10^400)", None), ("arctan(1/10^400)", None), ("erf(1/10^400)", None), ("sin(2^1100)", -0.43872242248080207),
    ("sqrt(1/2^1100)", 2.0 ** -550), ("sinh(1/10^400)*10^400", 1.0), ("exp(1/10^400)", 1.0),
])
def test_a_call_at_an_exact_number_without_a_double_loses_no_value(text, value):
    e = zentrope.parse(text)
    result = e.evaluate_with_context(zentrope.EvalContext())
    assert result == (e if value is None else zentrope.PyExpression.float(value))
