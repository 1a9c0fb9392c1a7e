"""sin, cos, tan, sec, csc and cot of an exact integer or fraction that no
double holds: worked out from the exact number, within a unit in the last
place of the true value (mpmath at enough digits for the argument), under
evaluate() and under an evaluation context.  Under evaluate() a BigInteger
argument keeps the call, as before; numbers a double holds keep the C
library's value at that double, but next to a zero or a pole of the
function, where that value can be far off."""

import math
import random
import time
from fractions import Fraction

import mpmath
import pytest

import zentrope
from zentrope import EvalContext

REFERENCES = {"sin": mpmath.sin, "cos": mpmath.cos, "tan": mpmath.tan,
              "sec": mpmath.sec, "csc": mpmath.csc, "cot": mpmath.cot}
INT64 = 2**63


def text_of(q):
    return str(q.numerator) if q.denominator == 1 else f"{q.numerator}/{q.denominator}"


def true_value(name, q):
    # The argument to as many digits as its parts have: a fraction comes
    # no nearer to a multiple of pi than about 1/denominator^2, and an
    # integer keeps all its digits; and 60 more for the value.
    digits = int((q.numerator.bit_length() + q.denominator.bit_length()) * 0.302) + 60
    with mpmath.workdps(digits):
        return REFERENCES[name](mpmath.mpf(q.numerator) / q.denominator)


def units_off(result, want):
    """How far a result is from the true value, in units in the last place of
    the true value's double; None for a result that is no number (the call)."""
    try:
        got = float(str(result))
    except ValueError:
        return None
    return float(abs(mpmath.mpf(got) - want) / math.ulp(float(want)))


def keeps_the_call_under_evaluate(q):
    # A BigInteger: no double holds it, and evaluate() never read one.
    return q.denominator == 1 and not -INT64 <= q.numerator < INT64


def misses(name, q):
    """What the two evaluations of name(q) give that they should not."""
    want = true_value(name, q)
    expression = zentrope.parse(f"{name}({text_of(q)})")
    found = []
    for mode, result in [("evaluate", expression.evaluate()),
                         ("context", expression.evaluate_with_context(EvalContext()))]:
        off = units_off(result, want)
        if mode == "evaluate" and keeps_the_call_under_evaluate(q):
            if off is not None:
                found.append((name, text_of(q), mode, str(result)))
        elif off is None or off > 1:
            found.append((name, text_of(q), mode, str(result)[:60], off))
    return found


# Integers and fractions that no double holds, from about 10 to 2^1000: the
# numbers of the report, multiples of pi/2 and of pi nearly hit by an
# integer or a fraction (where the value is the small rest of the
# reduction: 2.6e-17, -6.3e-42, -9.5e-63), and both sides of 2^63.
ARGUMENTS = [
    2**53 + 1, 3**39, 10**17 + 3, -(2**62 + 1), 2**63 - 1, 2**63 + 1, 10**20 + 1, 2**100 + 1, 3**200, -(7**300),
    2**1000 - 1, 2**1000 + 1,
    18190586279576483, 1108341089274117551, 131226315167691099699,
    Fraction(1, 3), Fraction(1000, 3), Fraction(10**6, 7), Fraction(10**15, 3), Fraction(-(10**15), 3),
    Fraction(355, 113), Fraction(52163, 33215), Fraction(10**20, 7), Fraction(2**1000, 3),
    Fraction(10**40 + 1, 10**40), Fraction(-(10**300), 7),
    Fraction(792651277256425206884, 252308737846929010913),
    Fraction(23317502333402457908402376300016, 7422191513835609781382857853927),
]


@pytest.mark.parametrize("q", [Fraction(a) for a in ARGUMENTS], ids=lambda q: text_of(q)[:24])
def test_sin_cos_tan_of_exact_numbers_are_within_a_unit(q):
    assert [m for name in ("sin", "cos", "tan") for m in misses(name, q)] == []


def random_arguments(count):
    rng = random.Random(20240575)
    out = []
    for _ in range(count):
        numerator_bits = rng.randint(4, 1000)
        numerator = rng.choice([1, -1]) * rng.randrange(2 ** (numerator_bits - 1), 2**numerator_bits)
        q = Fraction(numerator, rng.randrange(2, 2 ** min(numerator_bits, 64)) if rng.random() < 0.5 else 1)
        if abs(q) >= 10 and float(q) != q:
            out.append(q)
    return out


def test_sin_cos_tan_at_random_exact_numbers_are_within_a_unit():
    found = [m for q in random_arguments(150) for name in ("sin", "cos", "tan") for m in misses(name, q)]
    assert found == []


@pytest.mark.parametrize("name", ["sec", "csc", "cot"])
@pytest.mark.parametrize("q", [Fraction(2**53 + 1), Fraction(-(10**20) - 1), Fraction(1000, 3), Fraction(2**1000, 3),
                               Fraction(131226315167691099699)], ids=lambda q: text_of(q)[:24])
def test_sec_csc_cot_under_a_context_are_within_a_unit(name, q):
    # evaluate() gives these functions no float value at an exact number.
    expression = zentrope.parse(f"{name}({text_of(q)})")
    assert str(expression.evaluate()).startswith(f"{name}(")
    off = units_off(expression.evaluate_with_context(EvalContext()), true_value(name, q))
    assert off is not None and off <= 1


@pytest.mark.parametrize("text, mode, value", [
    ("cos(2^53 + 1)", "evaluate", 0.42879043184470448),  # was cos(2^53), -0.5285117844130887
    ("sin(3^39)", "evaluate", 0.95361833919912356),  # was 0.3052358555101084
    ("cos(10^15/3)", "evaluate", -0.94142503415188966),  # was -0.9341957820606325
    ("cos(10^20 + 1)", "context", 0.95573520559603866),  # was cos(10^20), 0.7639704044417283
    ("sin(2^1100)", "context", Fraction(2**1100)),  # was the call
    ("cos(10^400/3)", "context", Fraction(10**400, 3)),  # was the call
])
def test_values_that_were_read_at_the_nearest_double_or_not_at_all(text, mode, value):
    expression = zentrope.parse(text)
    result = expression.evaluate() if mode == "evaluate" else expression.evaluate_with_context(EvalContext())
    if isinstance(value, Fraction):
        value = float(true_value(text[:3], value))
    assert float(str(result)) == value


@pytest.mark.parametrize("text, double, keeps_the_call_under_evaluate", [
    ("sin(123456789)", 123456789.0, False), ("cos(7/2)", 3.5, False), ("tan(3/4)", 0.75, False),
    ("sin(2^60)", 2.0**60, False), ("cos(-2^1000)", -(2.0**1000), True),
])
def test_numbers_a_double_holds_keep_the_c_library_value(text, double, keeps_the_call_under_evaluate):
    expected = getattr(math, text[:3])(double)
    expression = zentrope.parse(text)
    assert float(str(expression.evaluate_with_context(EvalContext()))) == expected
    if not keeps_the_call_under_evaluate:
        assert float(str(expression.evaluate())) == expected


# Integers a double holds next to a multiple of pi/2, where the C library's
# cos(214112296674652) is 179 units off; and a tiny fraction, 2^-1000.
@pytest.mark.parametrize("name", ["sin", "cos", "tan", "sec", "csc", "cot"])
@pytest.mark.parametrize("q", [Fraction(214112296674652), Fraction(428224593349304), Fraction(-214112296674652),
                               Fraction(1, 2**1000)], ids=lambda q: text_of(q)[:24])
def test_numbers_a_double_holds_next_to_a_zero_or_a_pole_are_within_a_unit(name, q):
    expression = zentrope.parse(f"{name}({text_of(q)})")
    want = true_value(name, q)
    results = [expression.evaluate_with_context(EvalContext())]
    if name in ("sin", "cos", "tan"):  # evaluate() gives the others no float at an exact number
        results.append(expression.evaluate())
    for result in results:
        off = units_off(result, want)
        assert off is not None and off <= 1, (str(result), off)


@pytest.mark.parametrize("text", ["sin(2^1100)", "cos(10^20 + 1)", "tan(10^400/3)", "sin(1/10^400)"])
def test_evaluate_keeps_the_call_where_it_kept_it(text):
    call = zentrope.parse(text)
    assert call.evaluate().to_wolfram() == call.to_wolfram()


def test_simplification_keeps_its_policy_on_floats():
    # An Integer argument keeps the call; a fraction gets its float value.
    assert str(zentrope.parse("sin(2^53 + 1)").simplify()) == "sin(9007199254740993)"
    assert float(str(zentrope.parse("cos(10^15/3)").simplify())) == -0.94142503415188966


@pytest.mark.parametrize("mode", ["evaluate", "context"])
def test_values_below_the_normal_doubles_keep_the_call(mode):
    # sin of a fraction that misses pi by 1e-400 is about 1e-400; cos is -1.
    with mpmath.workdps(500):
        p = mpmath.floor(mpmath.pi * mpmath.mpf(10) ** 420)
    fraction = f"{int(p)}/10^420"
    evaluated = [zentrope.parse(f"{name}({fraction})") for name in ("sin", "cos", "cot")]
    results = [e.evaluate() if mode == "evaluate" else e.evaluate_with_context(EvalContext()) for e in evaluated]
    assert str(results[0]).startswith("sin(") and str(results[2]).startswith("cot(")
    assert float(str(results[1])) == -1.0


def test_an_argument_past_the_bound_keeps_the_call_at_once():
    # Reducing 2^(2^26) would take pi to 67 million bits: minutes.
    call = zentrope.parse("sin(2^67108864 + 1)")
    start = time.monotonic()
    result = call.evaluate_with_context(EvalContext())
    assert time.monotonic() - start < 10
    assert str(result).startswith("sin(")


def test_a_large_argument_under_a_context():
    # 2^20000 + 1 takes pi to 20 000 bits and more.
    q = Fraction(2**20000 + 1)
    result = zentrope.parse("sin(2^20000 + 1)").evaluate_with_context(EvalContext())
    assert units_off(result, true_value("sin", q)) <= 1
