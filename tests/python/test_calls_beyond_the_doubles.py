"""A call at an exact number that no double holds, under an evaluation context.

1/10^400 rounds to 0 and 2^1100 to infinity, but neither is that double.  A
function of such a number is its value's nearest double where that value is a
normal double: where the function takes the same double at the number's double
and at the normal double beside it (DBL_MIN, DBL_MAX), that one (atan(2^1100)
is pi/2); where it grows as the logarithm (asinh, acosh, digamma, log to a
base) from the number's exact logarithm; zeta far out is 1.  Elsewhere the call
stays (sin(1/10^400) is 1e-400, which no double holds), or the value comes from
the number's exact value as under evaluate.  mpmath, at a precision that holds
these numbers, is the oracle.
"""

import math
import sys
from fractions import Fraction

import mpmath
import pytest

import zentrope

E = zentrope.PyExpression
HALF_PI = math.pi / 2


def in_context(expression):
    return expression.evaluate_with_context(zentrope.EvalContext())


@pytest.mark.parametrize("text, value", [
    # The nearest double of the value, where the function takes it at the
    # number's double and beside it.
    ("atan(2^1100)", HALF_PI), ("atan(10^400/3)", HALF_PI), ("atan(-2^1100)", -HALF_PI),
    ("erf(2^1100)", 1.0), ("erf(-10^400/3)", -1.0), ("coth(2^1100)", 1.0), ("sech(1/10^400)", 1.0),
    ("acos(1/10^400)", HALF_PI), ("arccot(1/10^400)", HALF_PI), ("arcsec(-2^1100)", HALF_PI),
    # A double, not an exact value: zeta(0) is -1/2, zeta(1/10^400) is not.
    ("zeta(1/10^400)", -0.5),
    # A subnormal that holds the number exactly is the number: log2 of it.
    ("log(1/2^1074, 2)", -1074.0),
    # The logarithm to any base from the exact logarithms of both, rounded
    # once: a whole quotient comes out whole.
    ("log(1/10^400, 10)", -400.0), ("log(2^1100, 1/2^1100)", -1.0), ("log(2^1100, 2.0)", 1100.0),
    ("log(1, 2^1100)", 0.0),
    # The call stays where the value is not 0 and no normal double holds it
    # (1e-400, e^-(2^1100)), and where the function jumps between the
    # number's double and the one beside it: arccot(-0.0) is pi/2, arccot
    # of any negative number next to 0 is -pi/2.
    ("sin(1/10^400)", None), ("arctan(1/10^400)", None), ("erf(1/10^400)", None), ("exp(-2^1100)", None),
    ("erfc(2^1100)", None), ("arccot(-1/10^400)", None), ("mod(-1/10^400, 3)", None), ("asin(1/2^1074)", None),
    # Beyond the doubles (a base 1 + 2^-20000 has a logarithm below the long
    # doubles), no logarithm to the base 1, no real value, left alone.
    ("log(2^1100, 1 + 1/10^400)", None), ("log(2^1100, 1 + 1/2^20000)", None), ("log(1 + 1/2^20000, 2^1100)", None),
    ("log(2^1100, 1)", None), ("log(-2^1100, 2)", None), ("acosh(-2^1100)", None), ("asinh(1/10^400)", None),
    # digamma of a huge negative number: ln|q| less π cot(πq), the cotangent
    # from q less its nearest integer, taken exactly.
    ("digamma(-10^400/3)", 921.7492242731844),
])
def test_a_call_at_a_number_beyond_the_doubles_is_its_nearest_double_or_stays(text, value):
    e = zentrope.parse(text)
    assert in_context(e) == (e if value is None else E.float(value))


NUMBERS = {
    "1/10^400": Fraction(1, 10**400), "-1/10^400": Fraction(-1, 10**400), "1/7^400": Fraction(1, 7**400),
    "1/2^1074": Fraction(1, 2**1074), "-3/2^1076": Fraction(-3, 2**1076),
    "2^1100": Fraction(2**1100), "-2^1100": Fraction(-(2**1100)), "10^400/3": Fraction(10**400, 3),
    "-10^400/3": Fraction(-(10**400), 3), "2^1024": Fraction(2**1024), "7^400": Fraction(7**400),
}

mp = mpmath
# sin, cos, tan, sec, csc and cot of a large number are worked out elsewhere.
FUNCTIONS = {
    "asin": mp.asin, "acos": mp.acos, "atan": mp.atan, "arcsec": mp.asec, "arccsc": mp.acsc, "arccot": mp.acot,
    "sinh": mp.sinh, "cosh": mp.cosh, "tanh": mp.tanh, "sech": mp.sech, "csch": mp.csch, "coth": mp.coth,
    "asinh": mp.asinh, "acosh": mp.acosh, "atanh": mp.atanh, "exp": mp.exp, "ln": mp.log, "log10": mp.log10,
    "sqrt": mp.sqrt, "gamma": mp.gamma, "digamma": mp.digamma, "zeta": mp.zeta, "erf": mp.erf, "erfc": mp.erfc,
    ("log", "x", "2"): lambda x: mp.log(x, 2), ("log", "2", "x"): lambda x: mp.log(2, x),
    ("bessel_j", "0", "x"): lambda x: mp.besselj(0, x),
}
# Those whose value at a fraction is a fraction, taken exactly.
EXACT_FUNCTIONS = {
    "abs": abs, "sign": lambda q: Fraction((q > 0) - (q < 0)), "floor": math.floor, "ceil": math.ceil,
    ("mod", "x", "3"): lambda q: q % 3, ("beta", "2", "x"): lambda q: 1 / (q * (q + 1)),
    ("legendre_p", "2", "x"): lambda q: (3 * q**2 - 1) / 2,
}


def call_of(function, number):
    """The call built by name, not parsed: gamma next to a number is read as
    the constant."""
    name, *args = function if isinstance(function, tuple) else (function, "x")
    return E.function(name, [zentrope.parse(number if a == "x" else a) for a in args])


def reference(function, q):
    """The value at q as a Fraction, and whether it is exact (else mpmath's
    to 2^-200 of itself); None where it is not real, or mpmath has none (a
    pole: -10^400/3 to 200 bits is a whole number; erfc(2^1100) overflows
    its series test)."""
    if function in EXACT_FUNCTIONS:
        return Fraction(EXACT_FUNCTIONS[function](q)), True
    # A Bessel function's phase at q needs q's own bits and 200 more.
    with mp.workprec(200 + max(0, q.numerator.bit_length() - q.denominator.bit_length())):
        try:
            v = FUNCTIONS[function](mp.mpf(q.numerator) / q.denominator)
        except (ValueError, OverflowError):
            return None
        if isinstance(v, mp.mpc):
            if v.imag != 0:
                return None
            v = v.real
        if not mp.isfinite(v):
            return None
        sign, man, exponent, _ = v._mpf_
    # Far beyond the doubles the value need not be written out.
    if exponent + man.bit_length() > 1100 or exponent + man.bit_length() < -1400:
        return Fraction((-1) ** sign * 2 ** 1100 if exponent > 0 else 0), False
    return (-1) ** sign * Fraction(man) * Fraction(2) ** exponent, False


def nearest_double(value):
    """The double nearest to a Fraction, None where it rounds to ±inf, or to
    0 from a value that is not 0."""
    try:
        nearest = float(value)
    except OverflowError:
        return None
    return None if math.isinf(nearest) or (nearest == 0 and value != 0) else nearest


def ours(expression):
    """(float or exact Fraction, is a float), or None for a form."""
    text = in_context(expression).to_wolfram()
    try:
        return (Fraction(float(text)), True) if "." in text else (Fraction(text), False)
    except ValueError:
        return None


def meets(got, want):
    if want is None:
        return False
    (value, is_float), (exact, is_exact) = got, want
    if is_float:
        return nearest_double(exact) is not None and value == Fraction(nearest_double(exact))
    return value == exact if is_exact else abs(value - exact) <= abs(exact) * Fraction(1, 2**150)


def is_normal_double(want):
    nearest = want and nearest_double(want[0])
    return bool(nearest) and abs(nearest) >= sys.float_info.min


# The calls that stay although their value is a normal double: arccot jumps
# at 0 (arccot(-0.0) is pi/2, beside it -pi/2), zeta has no value at a
# negative float next to 0 to read there, and bessel_j oscillates far out.
KEPT_CALLS = {("arccot", "-1/10^400"), ("zeta", "-1/10^400"), ("zeta", "-3/2^1076")}


@pytest.mark.parametrize("function", list(FUNCTIONS) + list(EXACT_FUNCTIONS), ids=str)
def test_values_at_numbers_beyond_the_doubles_meet_mpmath(function):
    # Every value is the nearest double of the function's value (an exact
    # one that value), never a value where no double holds it.  A function
    # with a float value keeps the call only where no normal double holds
    # that value, or in KEPT_CALLS.
    wrong = []
    for text, q in NUMBERS.items():
        e = call_of(function, text)
        got, want = ours(e), reference(function, q)
        if got is None:
            right = function in EXACT_FUNCTIONS or (function, text) in KEPT_CALLS or not is_normal_double(want)
        else:
            right = meets(got, want)
        if not right:
            wrong.append((str(e)[:40], in_context(e).to_wolfram()[:40]))
    assert not wrong, wrong
