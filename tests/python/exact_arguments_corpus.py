"""Functions of exact numbers (integers and fractions that no double holds),
against mpmath, under an evaluation context and under evaluate.

A function of an exact number is its value at that number, within a unit or
two, wherever the module gives a float: under `evaluate_with_context` and
wherever `evaluate` gives one; elsewhere the call, or an exact form of the
value.  The draws take every function of the library that has values at a
number (the elementary ones with the reciprocal and inverse kin, sqrt, abs,
gamma, digamma, polygamma(n, x), beta(x, b) and beta(a, x), zeta, erf,
erfc, bessel_j(n, x), bessel_y(n, x), the five orthogonal polynomials,
log(x, b) and log(b, x)) at numbers of these regions:

- "fractions": ordinary fractions (1/3, 7/2, 22/7, -5/3, ...), the control;
- "next to 1", "next to -1": ±1 ± 1/10^k and ±1 ± c/2^j (k from 5 to 400,
  j from 17 to 1100), small fractions p/q for t, and fractions with big
  parts next to ±1;
- "next to 0": ±1/10^k, ±c/2^j and small fractions, down through the
  subnormal doubles (3/2^1076);
- "next to a pole" (gamma, digamma, polygamma, beta, zeta): 0, -1, -2, -7,
  -20 (zeta: 1) plus or minus such a t;
- "2^53 to 2^63": integers that the parser reads as a 64-bit Integer and no
  double holds;
- "2^63 to 2^1024": BigIntegers inside the range of the doubles;
- "beyond the doubles": 2^1100, 10^400/3, 1/10^400, 5/2^1500, ...;
- "big parts": fractions of ordinary size whose numerator and denominator
  both lie beyond the doubles ((10^400 + 7)/(3·10^400)).

The aliases asin, acos and atan are drawn beside arcsin, arccos and arctan
(the real-domain checks of evaluate name them apart); the other aliases
share a routine with their name.  sign, floor, ceil, round and the
number-theory functions have exact values and are left to their own tests.
gamma is built by name: the parser reads gamma(x) as the Euler constant
times x.

The truth is mpmath's value at the exact number, at a precision that holds
it: 120 bits beyond the bits of the number's magnitude and of its distance
to the nearest nonzero integer (so 1 - 1/10^400 and -7 + 1/10^400 keep
their distance); the orthogonal polynomials and abs are worked out in
fractions.  Where mpmath's own method takes minutes (polygamma far left of
0, Bessel functions far out and Y_n next to 0) the truth comes from the
reflection formula, Hankel's expansion and the series about 0, each
checked against mpmath where both are quick (test_exact_arguments.py).  Each result is classed:

    u  a float within one unit: at most one double from the correctly
       rounded value (a value below the normal doubles: the nearest one)
    2  a float two doubles away
    r  a float farther, within 1e-13 relative (the special functions:
       gamma, digamma, polygamma, beta, zeta, erf, erfc, bessel_j/y)
    f  a float farther
    z  0 or an infinity where the value is neither (no double holds it:
       the rule is the call)
    w  wrong: a float where the value is not real or at a pole, NaN, or an
       exact number or form that is not the value
    c  the call (also the call under its other name, or digamma for
       polygamma(0, x))
    x  an exact number or closed form that mpmath confirms
    e  an error, with its message (under evaluate the real-domain checks
       raise for ln at 1/10^400, arcsin at -2, ...: expected)
    o  anything else (symbols, unknown heads)

Run as a script:

    PYTHONPATH=build/mod .venv/bin/python tests/python/exact_arguments_corpus.py [--draws N] [--seed S]
    # the same cases in another build too (a child interpreter with that
    # PYTHONPATH), its table and the differential of the two:
    ... exact_arguments_corpus.py --beside /work/base/build/mod

It prints, for the context and for evaluate, a table function × region
(counts per class), the totals per class, and the cases farther than two
units (classes r, f, z and w) with their values.  The differential lists
the cases within a unit in the other build that are not here ("lost"),
floats whose distance grew, and the counts of the moves from class to
class.  test_exact_arguments.py runs a seeded sample.

With --floats the same functions are drawn at floats instead: in -8..8,
from 1e-300 to 1e300 (both signs), next to ±1, next to 0 (subnormals
too) and next to the poles; the truth is the value at the float's binary
value, and the list of far cases gives each one's condition number
|x f'(x)/f(x)| (mpmath's derivative), since a float is judged by the
value at itself and only a well-conditioned function must meet it closely.
0 and inf count as the nearest doubles there (class z is for exact
numbers, whose rule is the call).
"""

import argparse
import json
import math
import os
import random
import re
import struct
import subprocess
import sys
import time
from fractions import Fraction

import mpmath as mp

from wolfram_text import fold_wolfram

# Exact values of the orthogonal polynomials far out have thousands of digits.
sys.set_int_max_str_digits(0)

PATHS = ("context", "evaluate")
CLASSES = "u2rfzwcxeo"
CLASS_NAMES = {
    "u": "within 1 unit", "2": "within 2", "r": "farther, within 1e-13 relative", "f": "farther",
    "z": "0 or inf for a value that is neither", "w": "wrong", "c": "call", "x": "exact", "e": "error",
    "o": "other",
}
# The classes that break the rule: farther than two units, or wrong.
FAR = set("rfzw")
SPECIAL_RELATIVE = 1e-13
DBL_MIN = 2.0**-1022


# ---- The functions ----

class Family:
    """A function of the drawn number x: its label, its name, the
    argument lists it is drawn with ("x" the number, other texts fixed),
    mpmath's value of a list of arguments (mpf, or Fraction for an exact
    family), the kind ("elementary", "special" or "exact") and its poles at
    integers (drawn next to in the region "next to a pole").  mpmath works
    at a precision that keeps the distance of an argument to the nearest
    nonzero integer, unless the function is smooth there (the Bessel
    functions, whose values at high precision take mpmath seconds)."""

    def __init__(self, label, name, arguments, truth, kind="elementary", poles=(), smooth_at_integers=False):
        self.label, self.name, self.arguments, self.truth = label, name, arguments, truth
        self.kind, self.poles, self.smooth_at_integers = kind, poles, smooth_at_integers


def unary(name, truth, kind="elementary", poles=()):
    return Family(name, name, [("x",)], truth, kind, poles)


def legendre(n, x):
    p, q = Fraction(1), x
    for k in range(1, n):
        p, q = q, ((2 * k + 1) * x * q - k * p) / (k + 1)
    return q if n else p


def hermite(n, x):
    p, q = Fraction(1), 2 * x
    for k in range(1, n):
        p, q = q, 2 * x * q - 2 * k * p
    return q if n else p


def laguerre(n, x):
    p, q = Fraction(1), 1 - x
    for k in range(1, n):
        p, q = q, ((2 * k + 1 - x) * q - k * p) / (k + 1)
    return q if n else p


def chebyshev(first):
    def value(n, x):
        p, q = Fraction(1), x if first else 2 * x
        for _ in range(1, n):
            p, q = q, 2 * x * q - p
        return q if n else p
    return value


def polygamma(n, x):
    """mpmath's polygamma, by reflection left of 0 (mpmath's own recurrence
    takes about |x| steps there): psi_n(x) = (-1)^n psi_n(1 - x) - pi^(n+1)
    cot^(n)(pi x), the n-th derivative of cot a polynomial in cot."""
    n = int(n)
    if x >= 0 or n == 0:
        return mp.polygamma(n, x)
    if mp.isint(x):
        raise ValueError("polygamma pole")
    coefficients = [0, 1]  # cot itself, by powers of cot
    for _ in range(n):
        derivative = [k * coefficients[k] for k in range(1, len(coefficients))]
        coefficients = [0] * (len(derivative) + 2)
        for k, a in enumerate(derivative):  # times cot' = -(1 + cot^2)
            coefficients[k] -= a
            coefficients[k + 2] -= a
    cot = mp.cot(mp.pi * x)
    return (-1) ** n * mp.polygamma(n, 1 - x) - mp.pi ** (n + 1) * mp.polyval(coefficients[::-1], cot)


def hankel_expansion(n, x):
    """(J_n(x), Y_n(x)) for x >= 10^5 from Hankel's expansion, which
    converges there far faster than mpmath's series (minutes at 2^1000)."""
    mu, term, k = 4 * n * n, mp.mpf(1), 0
    p, q = mp.mpf(0), mp.mpf(0)
    eps = mp.mpf(2) ** -(mp.mp.prec + 20)
    while True:
        if k % 2 == 0:
            p += term if k % 4 == 0 else -term
        else:
            q += term if k % 4 == 1 else -term
        k += 1
        term = term * (mu - (2 * k - 1) ** 2) / (k * 8 * x)
        if abs(term) < eps or term == 0:
            break
    chi = x - (mp.mpf(n) / 2 + mp.mpf(1) / 4) * mp.pi
    scale = mp.sqrt(2 / (mp.pi * x))
    return scale * (p * mp.cos(chi) - q * mp.sin(chi)), scale * (p * mp.sin(chi) + q * mp.cos(chi))


def bessel_j(n, x):
    n = int(n)
    if abs(x) < 10**5:
        return mp.besselj(n, x)
    return (-1) ** (n % 2) * hankel_expansion(n, -x)[0] if x < 0 else hankel_expansion(n, x)[0]


def bessel_y_near_zero(n, x):
    """Y_n(x) for 0 < x < 2^-10 from its series about 0 (mpmath's limit of
    non-integer orders takes seconds there):
    -1/pi sum_{k<n} (n-k-1)!/k! (x/2)^(2k-n) + 2/pi ln(x/2) J_n(x)
    - (x/2)^n/pi sum_k (psi(k+1) + psi(n+k+1)) (-x^2/4)^k / (k! (n+k)!)."""
    half = x / 2
    finite = mp.fsum(mp.factorial(n - k - 1) / mp.factorial(k) * half ** (2 * k - n) for k in range(n))
    eps = mp.mpf(2) ** -(mp.mp.prec + 20)
    series, k, power = mp.mpf(0), 0, mp.mpf(1)
    while True:
        term = (mp.digamma(k + 1) + mp.digamma(n + k + 1)) * power / (mp.factorial(k) * mp.factorial(n + k))
        series += term
        if abs(term) < eps * abs(series):
            break
        k += 1
        power *= -half * half
    return -finite / mp.pi + 2 / mp.pi * mp.log(half) * mp.besselj(n, x) - half**n / mp.pi * series


def bessel_y(n, x):
    n = int(n)
    if 0 < x < mp.mpf(2) ** -10:
        return bessel_y_near_zero(n, x)
    if abs(x) < 10**5:
        return mp.bessely(n, x)
    if x < 0:
        return mp.mpc(0, 1)  # not real
    return hankel_expansion(n, x)[1]


GAMMA_POLES = (0, -1, -2, -7, -20)
ORDERS = ("0", "1", "2", "5")
DEGREES = ("2", "3", "5")

FAMILIES = [
    unary("ln", mp.log), unary("log", mp.log10), unary("log10", mp.log10), unary("exp", mp.exp),
    unary("sin", mp.sin), unary("cos", mp.cos), unary("tan", mp.tan),
    unary("sec", mp.sec), unary("csc", mp.csc), unary("cot", mp.cot),
    unary("arcsin", mp.asin), unary("asin", mp.asin), unary("arccos", mp.acos), unary("acos", mp.acos),
    unary("arctan", mp.atan), unary("atan", mp.atan),
    unary("arcsec", mp.asec), unary("arccsc", mp.acsc), unary("arccot", mp.acot),
    unary("sinh", mp.sinh), unary("cosh", mp.cosh), unary("tanh", mp.tanh),
    unary("sech", mp.sech), unary("csch", mp.csch), unary("coth", mp.coth),
    unary("asinh", mp.asinh), unary("acosh", mp.acosh), unary("atanh", mp.atanh),
    unary("sqrt", mp.sqrt), unary("abs", abs, "exact"),
    unary("gamma", mp.gamma, "special", GAMMA_POLES), unary("digamma", mp.digamma, "special", GAMMA_POLES),
    unary("zeta", mp.zeta, "special", (1,)), unary("erf", mp.erf, "special"), unary("erfc", mp.erfc, "special"),
    Family("polygamma(n, x)", "polygamma", [(n, "x") for n in ("0", "1", "2", "3")],
           polygamma, "special", GAMMA_POLES),
    Family("beta(x, b)", "beta", [("x", b) for b in ("2", "3", "1/3", "7/2")], mp.beta, "special", GAMMA_POLES),
    Family("beta(a, x)", "beta", [(a, "x") for a in ("2", "1/3", "22/7")], mp.beta, "special", GAMMA_POLES),
    Family("bessel_j(n, x)", "bessel_j", [(n, "x") for n in ORDERS], bessel_j, "special",
           smooth_at_integers=True),
    Family("bessel_y(n, x)", "bessel_y", [(n, "x") for n in ORDERS], bessel_y, "special",
           smooth_at_integers=True),
    Family("legendre_p(n, x)", "legendre_p", [(n, "x") for n in DEGREES], lambda n, x: legendre(int(n), x), "exact"),
    Family("hermite(n, x)", "hermite", [(n, "x") for n in DEGREES], lambda n, x: hermite(int(n), x), "exact"),
    Family("laguerre(n, x)", "laguerre", [(n, "x") for n in DEGREES], lambda n, x: laguerre(int(n), x), "exact"),
    Family("chebyshev_t(n, x)", "chebyshev_t", [(n, "x") for n in DEGREES],
           lambda n, x: chebyshev(True)(int(n), x), "exact"),
    Family("chebyshev_u(n, x)", "chebyshev_u", [(n, "x") for n in DEGREES],
           lambda n, x: chebyshev(False)(int(n), x), "exact"),
    Family("log(x, b)", "log", [("x", b) for b in ("2", "10", "1/3", "7/2")], lambda x, b: mp.log(x) / mp.log(b)),
    Family("log(b, x)", "log", [(b, "x") for b in ("2", "10")], lambda b, x: mp.log(b) / mp.log(x)),
]
FAMILY_BY_LABEL = {family.label: family for family in FAMILIES}


# ---- The numbers: each (text, Fraction) ----

def small_t(rng, deepest_k=400, deepest_j=1100):
    """A small positive t: 1/10^k, c/2^j, or a fraction of a small
    numerator over a big denominator."""
    form = rng.random()
    if form < 0.45:
        k = rng.choice([rng.randint(5, 20), rng.randint(5, 60), rng.randint(5, deepest_k)])
        return f"1/10^{k}", Fraction(1, 10**k)
    if form < 0.8:
        c = rng.randrange(1, 100, 2)
        j = rng.choice([rng.randint(17, 40), rng.randint(50, 60), rng.randint(17, deepest_j)])
        return f"{c}/2^{j}", Fraction(c, 2**j)
    q = rng.randint(10**5, 10 ** rng.randint(6, 60))
    p = rng.randint(1, max(1, q // 10**5))
    return f"{p}/{q}", Fraction(p, q)


def shifted(rng, centre, t_text, t):
    """centre + t or centre - t, as text."""
    sign = rng.choice([1, -1])
    if centre == 0:
        return (t_text if sign > 0 else f"-{t_text}"), sign * t
    return f"{centre} {'+' if sign > 0 else '-'} {t_text}", centre + sign * t


def big_parts_next_to(rng, centre):
    """p/q with parts of 15 to 60 digits within 10^-5 of ±1."""
    digits = rng.randint(15, 60)
    q = rng.randint(10 ** (digits - 1), 10**digits)
    p = q + rng.choice([1, -1]) * rng.randint(1, q // 10 ** rng.randint(5, digits - 2))
    value = Fraction(p, q) * (1 if centre > 0 else -1)
    return f"{'-' if centre < 0 else ''}{p}/{q}", value


def next_to(centre):
    def draw(rng, family):
        if rng.random() < 0.2:
            return big_parts_next_to(rng, centre)
        return shifted(rng, centre, *small_t(rng))
    return draw


def next_to_zero(rng, family):
    # Down through the subnormals: 1/10^323 and 3/2^1076 are below 2^-1073.
    return shifted(rng, 0, *small_t(rng, 323, 1080))


def next_to_a_pole(rng, family):
    return shifted(rng, rng.choice(family.poles), *small_t(rng))


CONTROL_FRACTIONS = ["1/3", "7/2", "22/7", "-5/3", "2/3", "-1/7", "355/113", "9/4", "5/4", "-7/2", "1/10", "13/6"]


def control_fraction(rng, family):
    if rng.random() < 0.5:
        text = rng.choice(CONTROL_FRACTIONS)
        return text, Fraction(text)
    q = rng.randint(2, 99)
    p = rng.randint(-20 * q, 20 * q)
    value = Fraction(p, q)
    if value.denominator == 1:
        value += Fraction(1, q + 1)
    return str(value), value


def is_held_by_a_double(q):
    try:
        return Fraction(float(q)) == q
    except OverflowError:
        return False


def integer_of_64_bits(rng, family):
    while True:
        n = rng.choice([rng.randint(2**53, 2**54), rng.randint(2**53, 2**63 - 1), 2**53 + 1, 2**63 - 1,
                        10**18 + 1, rng.randint(10**16, 10**17)])
        if not is_held_by_a_double(n):
            break
    n *= rng.choice([1, -1])
    return str(n), Fraction(n)


def power_sum(rng, base, k):
    """base^k plus a small integer, as text, and its value."""
    d = rng.choice([0, rng.randint(1, 999), -rng.randint(1, 999), rng.randint(1, 10**12)])
    text = f"{base}^{k}" + (f" + {d}" if d > 0 else f" - {-d}" if d < 0 else "")
    return text, Fraction(base**k + d)


def big_integer(rng, family):
    while True:
        base = rng.choice([2, 3, 7, 10])
        k = rng.randint(int(64 / math.log2(base)) + 1, int(1023 / math.log2(base)))
        text, value = power_sum(rng, base, k)
        if value.numerator.bit_length() < 1024 and not is_held_by_a_double(value):
            break
    if rng.random() < 0.4:
        return f"-({text})", -value
    return text, value


def beyond_the_doubles(rng, family):
    form = rng.random()
    if form < 0.3:
        text, value = power_sum(rng, rng.choice([2, 7, 10]), rng.choice([rng.randint(1100, 1300), 400, 1100]))
        if value.numerator.bit_length() <= 1024:
            text, value = "2^1100", Fraction(2**1100)
    elif form < 0.5:
        k, c = rng.randint(309, 800), rng.choice([3, 7, 11, 13])
        text, value = f"10^{k}/{c}", Fraction(10**k, c)
    elif form < 0.75:
        k = rng.randint(324, 800)
        text, value = f"1/10^{k}", Fraction(1, 10**k)
    else:
        c, j = rng.randrange(1, 100, 2), rng.randint(1085, 2000)
        text, value = f"{c}/2^{j}", Fraction(c, 2**j)
    if rng.random() < 0.4:
        return f"-({text})" if " " in text else f"-{text}", -value
    return text, value


def big_parts(rng, family):
    """p/q of ordinary size, both parts beyond 2^1024."""
    k = rng.randint(309, 500)
    a, b = rng.randint(1, 20), rng.randint(1, 20)
    d = rng.randint(1, 10**6)
    value = Fraction(a * 10**k + d, b * 10**k)
    sign = rng.choice([1, -1])
    return f"{'-' if sign < 0 else ''}({a}*10^{k} + {d})/({b}*10^{k})", sign * value


REGIONS = {
    "fractions": control_fraction,
    "next to 1": next_to(1),
    "next to -1": next_to(-1),
    "next to 0": next_to_zero,
    "next to a pole": next_to_a_pole,
    "2^53 to 2^63": integer_of_64_bits,
    "2^63 to 2^1024": big_integer,
    "beyond the doubles": beyond_the_doubles,
    "big parts": big_parts,
}


# ---- Floats, for the same sweep at float arguments (--floats) ----

def float_case(v):
    return repr(v), Fraction(v)


def float_over_the_range(rng, family):
    return float_case(rng.choice([1, -1]) * 10 ** rng.uniform(-300, 300))


def ordinary_float(rng, family):
    return float_case(rng.uniform(-8, 8))


def float_next_to(centre):
    def draw(rng, family):
        k = rng.randint(1, 52)
        return float_case(centre * (1 + rng.choice([1, -1]) * rng.randint(1, 7) * 2.0**-k))
    return draw


def float_next_to_zero(rng, family):
    if rng.random() < 0.2:
        return float_case(rng.choice([1, -1]) * rng.randint(1, 2**20) * 2.0**-1074)
    return float_case(rng.choice([1, -1]) * 10 ** rng.uniform(rng.choice([-300, -20]), -5))


def float_next_to_a_pole(rng, family):
    return float_case(rng.choice(family.poles) + rng.choice([1, -1]) * 10 ** rng.uniform(-16, -1))


FLOAT_REGIONS = {
    "floats in -8..8": ordinary_float,
    "floats 1e-300..1e300": float_over_the_range,
    "floats next to 1": float_next_to(1),
    "floats next to -1": float_next_to(-1),
    "floats next to 0": float_next_to_zero,
    "floats next to a pole": float_next_to_a_pole,
}
SHORT_REGION = {
    "fractions": "fractions", "next to 1": "≈1", "next to -1": "≈-1", "next to 0": "≈0", "next to a pole": "≈pole",
    "2^53 to 2^63": "2^53..63", "2^63 to 2^1024": "2^63..1024", "beyond the doubles": "beyond", "big parts": "big parts",
    "floats in -8..8": "-8..8", "floats 1e-300..1e300": "1e±300", "floats next to 1": "≈1", "floats next to -1": "≈-1",
    "floats next to 0": "≈0", "floats next to a pole": "≈pole",
}


class Case:
    """One call: its family, region, the argument texts and their values
    (x_index: where the drawn number stands)."""

    def __init__(self, family, region, texts, values, x_index=0):
        self.family, self.region, self.texts, self.values = family, region, tuple(texts), tuple(values)
        self.x_index = x_index

    @property
    def at_floats(self):
        return self.region in FLOAT_REGIONS

    @property
    def text(self):
        return f"{self.family.name}({', '.join(self.texts)})"


def fixed_argument(text):
    return Fraction(text)


def cases(draws=8, seed=1, families=None, regions=None, floats=False):
    """`draws` cases for every family and region (the pole region only for
    the families with poles), the same for a seed; at floats the regions of
    FLOAT_REGIONS."""
    rng = random.Random(seed)
    out = []
    for family in families or FAMILIES:
        for region, draw in (FLOAT_REGIONS if floats else REGIONS).items():
            if regions is not None and region not in regions:
                continue
            if region.endswith("next to a pole") and not family.poles:
                continue
            for _ in range(draws):
                arguments = rng.choice(family.arguments)
                x_text, x = draw(rng, family)
                texts = [x_text if a == "x" else a for a in arguments]
                values = [x if a == "x" else fixed_argument(a) for a in arguments]
                out.append(Case(family, region, texts, values, arguments.index("x")))
    return out


# ---- Evaluating in a build ----
#
# This part runs in the interpreter of the build measured (a child process
# for another build): it needs only the module.  An outcome is a list
# [kind, text]: ["float", repr], ["number", "p/q"], ["call", wolfram],
# ["form", wolfram] or ["error", message].

CANONICAL = {"asin": ["arcsin"], "acos": ["arccos"], "atan": ["arctan"], "log": ["log10"],
             "polygamma": ["digamma"]}


def run_cases(calls):
    """The outcomes of [name, [argument texts]] under a context and under
    evaluate, and the seconds each took."""
    import zentrope

    E = zentrope.PyExpression
    context = zentrope.EvalContext()
    heads = {}

    def head(wolfram):
        return wolfram.split("[", 1)[0] if "[" in wolfram else None

    def call_heads(name, arity):
        if (name, arity) not in heads:
            placeholders = [zentrope.symbol(f"x{i}") for i in range(arity)]
            names = [name] + CANONICAL.get(name, [])
            heads[(name, arity)] = {head(E.function(n, placeholders[:1] if n in ("log10", "digamma") else
                                                    placeholders).to_wolfram()) for n in names}
        return heads[(name, arity)]

    parsed_as_call = {}

    def build(name, texts):
        if name not in parsed_as_call:
            y = zentrope.symbol("y")
            parsed_as_call[name] = (zentrope.parse(f"{name}({', '.join(['y'] * len(texts))})").to_wolfram()
                                    == E.function(name, [y] * len(texts)).to_wolfram())
        if parsed_as_call[name]:
            return zentrope.parse(f"{name}({', '.join(texts)})")
        return E.function(name, [zentrope.parse(t) for t in texts])

    def outcome(result, name, arity):
        wolfram = result.to_wolfram()
        shown = str(result)
        if re.fullmatch(r"-?\d+\.\d+", wolfram):
            return ["float", repr(float(wolfram))]
        if wolfram in ("Infinity", "-Infinity") and shown in ("inf", "-inf"):
            return ["float", shown]
        if wolfram == "Undefined" and shown == "NaN":
            return ["float", "nan"]
        if re.fullmatch(r"-?\d+", wolfram):
            return ["number", wolfram]
        m = re.fullmatch(r"Times\[(-?\d+), Power\[(\d+), -1\]\]", wolfram)
        if m:
            return ["number", f"{m.group(1)}/{m.group(2)}"]
        if head(wolfram) in call_heads(name, arity):
            return ["call", wolfram[:300]]
        return ["form", wolfram if len(wolfram) < 20000 else wolfram[:300]]

    out = []
    for name, texts in calls:
        e = build(name, texts)
        row = []
        for path in PATHS:
            start = time.perf_counter()
            try:
                result = e.evaluate_with_context(context) if path == "context" else e.evaluate()
                got = outcome(result, name, len(texts))
            except Exception as error:  # noqa: BLE001 - every error is an outcome, counted
                got = ["error", f"{type(error).__name__}: {error}"[:300]]
            row.append(got + [time.perf_counter() - start])
        out.append(row)
    return out


def run_in_build(calls, pythonpath):
    """run_cases in a child interpreter whose module is found on
    `pythonpath`, and that module's file."""
    env = dict(os.environ, PYTHONPATH=pythonpath)
    child = subprocess.run([sys.executable, __file__, "--run-cases"], input=json.dumps(calls),
                           capture_output=True, text=True, env=env, check=True)
    answer = json.loads(child.stdout)
    return answer["outcomes"], answer["module"]


# ---- The truth ----

def magnitude_bits(q):
    """About log2 |q| (0 for 0)."""
    if q == 0:
        return 0
    return abs(q.numerator).bit_length() - q.denominator.bit_length()


def precision_for(values, near_integers=True):
    """120 bits beyond the magnitude of each argument and (near_integers)
    its distance to the nearest nonzero integer."""
    extra = 0
    for q in values:
        nearest = round(q) or (1 if q >= 0 else -1)
        distance = abs(q - nearest)
        extra += max(0, magnitude_bits(q))
        if near_integers and distance:
            extra += max(0, -magnitude_bits(distance))
    return 120 + extra


def mpf_of(q):
    return mp.mpf(q.numerator) / q.denominator


class Truth:
    """kind "value" (value an mpf, or a Fraction for an exact family),
    "not real", "pole" or "no oracle" (note the reason)."""

    def __init__(self, kind, value=None, prec=0, note=""):
        self.kind, self.value, self.prec, self.note = kind, value, prec, note

    @property
    def is_value(self):
        return self.kind == "value"


def truth_of(case):
    family = case.family
    if family.kind == "exact":
        return Truth("value", Fraction(family.truth(*case.values)))
    if family.name == "erfc" and case.values[0] > 2**40:
        # mpmath's series test overflows there: the value is below 2^-(2^80).
        return Truth("value", mp.mpf(2) ** -(2**80), 120)
    prec = precision_for(case.values, not family.smooth_at_integers)
    with mp.workprec(prec):
        try:
            value = family.truth(*[mpf_of(q) for q in case.values])
        except (ValueError, ZeroDivisionError) as error:
            return Truth("pole", note=str(error))
        except Exception as error:  # noqa: BLE001 - mpmath has no value there; counted apart
            return Truth("no oracle", note=f"{type(error).__name__}: {error}")
        if isinstance(value, mp.mpc):
            if value.imag != 0:
                return Truth("not real")
            value = value.real
        if mp.isnan(value):
            return Truth("no oracle", note="NaN")
        if mp.isinf(value):
            return Truth("pole")
        return Truth("value", +value, prec)


def nearest_double(value):
    """The double nearest to an mpf or a Fraction, ±inf beyond the doubles."""
    if value == 0:
        return 0.0
    if isinstance(value, Fraction):
        try:
            return float(value)
        except OverflowError:
            return math.inf if value > 0 else -math.inf
    sign, man, exponent, bits = value._mpf_
    if exponent + bits > 1100:
        return -math.inf if sign else math.inf
    if exponent + bits < -1100:
        return -0.0 if sign else 0.0
    try:
        return float((-1) ** sign * Fraction(man) * Fraction(2) ** exponent)
    except OverflowError:
        return -math.inf if sign else math.inf


def ordinal(x):
    """Consecutive doubles have consecutive ordinals (±0 both 0)."""
    bits = struct.unpack("<q", struct.pack("<d", x))[0]
    return bits if bits >= 0 else -(bits & 0x7FFFFFFFFFFFFFFF)


def units_between(a, b):
    return abs(ordinal(a) - ordinal(b))


def relative_error(f, value):
    if math.isinf(f):
        return math.inf
    with mp.workprec(200):
        v = mpf_of(value) if isinstance(value, Fraction) else value
        if v == 0:
            return 0.0 if f == 0 else math.inf
        return float(abs((mp.mpf(f) - v) / v))


# ---- Reading a closed form ----

CONSTANTS = {"Pi": lambda: mp.pi, "E": lambda: mp.e, "EulerGamma": lambda: mp.euler, "GoldenRatio": lambda: mp.phi}


def form_functions():
    """{Wolfram head: mpmath function of the Wolfram arguments} of every
    function the families name (Log[b, x] is to the base b)."""
    import zentrope

    E = zentrope.PyExpression
    table = {}
    x = zentrope.symbol("x")
    simple = {"ln": mp.log, "log10": mp.log10, "exp": mp.exp, "sin": mp.sin, "cos": mp.cos, "tan": mp.tan,
              "sec": mp.sec, "csc": mp.csc, "cot": mp.cot, "arcsin": mp.asin, "arccos": mp.acos,
              "arctan": mp.atan, "arcsec": mp.asec, "arccsc": mp.acsc, "arccot": mp.acot, "sinh": mp.sinh,
              "cosh": mp.cosh, "tanh": mp.tanh, "sech": mp.sech, "csch": mp.csch, "coth": mp.coth,
              "asinh": mp.asinh, "acosh": mp.acosh, "atanh": mp.atanh, "sqrt": mp.sqrt, "abs": abs,
              "gamma": mp.gamma, "digamma": mp.digamma, "zeta": mp.zeta, "erf": mp.erf, "erfc": mp.erfc}
    for name, function in simple.items():
        head = E.function(name, [x]).to_wolfram().split("[", 1)[0]
        table[head] = function
    for name, function in {"polygamma": lambda n, v: mp.polygamma(int(n), v), "beta": mp.beta,
                           "bessel_j": lambda n, v: mp.besselj(int(n), v),
                           "bessel_y": lambda n, v: mp.bessely(int(n), v)}.items():
        table[E.function(name, [x, x]).to_wolfram().split("[", 1)[0]] = function
    log_head = E.function("ln", [x]).to_wolfram().split("[", 1)[0]
    one_argument_log = table[log_head]
    table[log_head] = lambda *a: one_argument_log(a[0]) if len(a) == 1 else mp.log(a[1]) / mp.log(a[0])
    return table


_FORM_FUNCTIONS = None


def value_of_form(wolfram, prec):
    """mpmath's value of a closed form, or None where it holds what this
    reader does not know."""
    global _FORM_FUNCTIONS
    if _FORM_FUNCTIONS is None:
        _FORM_FUNCTIONS = form_functions()

    def number(digits):
        return mp.mpf(digits) if "." not in digits else mp.mpf(float(digits))

    def name(word):
        if word in CONSTANTS:
            return CONSTANTS[word]()
        raise ValueError(word)

    def call(head, args):
        if head == "Times":
            return mp.fprod(args)
        if head == "Plus":
            return mp.fsum(args)
        if head == "Power":
            return mp.power(args[0], args[1])
        if head in _FORM_FUNCTIONS:
            return _FORM_FUNCTIONS[head](*args)
        raise ValueError(head)

    with mp.workprec(max(prec, 120)):
        value = fold_wolfram(wolfram, number, name, call)
        if value is None:
            return None
        if isinstance(value, mp.mpc):
            if value.imag != 0:
                return None
            value = value.real
        return +value


def matches(value, truth, tolerance=2**-100):
    """Whether an exact value (Fraction or mpf) is the truth: exactly, or to
    far more than a double's precision (the relative tolerance)."""
    if isinstance(truth.value, Fraction) and isinstance(value, Fraction):
        return value == truth.value
    with mp.workprec(max(truth.prec, 120)):
        v = mpf_of(value) if isinstance(value, Fraction) else value
        t = mpf_of(truth.value) if isinstance(truth.value, Fraction) else truth.value
        return abs(v - t) <= abs(t) * mp.mpf(tolerance)


# ---- Classing ----

class Verdict:
    def __init__(self, cls, shown="", units=None, relative=None):
        self.cls, self.shown, self.units, self.relative = cls, shown, units, relative


def classify(case, outcome, truth):
    kind, text = outcome[0], outcome[1]
    if kind == "error":
        return Verdict("e", text)
    if kind == "call":
        return Verdict("c", text)
    if kind == "float":
        f = float(text)
        if not truth.is_value or math.isnan(f):
            return Verdict("w", text)
        nearest = nearest_double(truth.value)
        units = units_between(f, nearest)
        relative = relative_error(f, truth.value)
        if (f == 0 or math.isinf(f)) and f == nearest and truth.value != 0 and not case.at_floats:
            return Verdict("z", text, units, relative)
        if nearest != 0 and abs(nearest) < DBL_MIN:
            cls = "u" if units == 0 else "f"  # one subnormal unit is the whole value
        elif units <= 1:
            cls = "u"
        elif units == 2:
            cls = "2"
        elif case.family.kind == "special" and relative <= SPECIAL_RELATIVE:
            cls = "r"
        else:
            cls = "f"
        return Verdict(cls, text, units, relative)
    if kind == "number":
        value = Fraction(text)
        return Verdict("x" if truth.is_value and matches(value, truth) else "w", text)
    # A closed form; one holding a float is a value half worked out, other
    # unless its value is plainly not the function's.
    if not truth.is_value:
        return Verdict("o", text)
    value = value_of_form(text, truth.prec)
    if value is None:
        return Verdict("o", text)
    if re.search(r"\d\.\d", text):
        return Verdict("o" if matches(value, truth, 2**-40) else "w", text)
    return Verdict("x" if matches(value, truth) else "w", text)


# ---- The sweep ----

def sweep(draws=8, seed=1, pythonpath=None, families=None, regions=None, floats=False):
    """(cases, truths, {path: [outcome]}, {path: [Verdict]}, module file)
    for this build (pythonpath None) or another."""
    drawn = cases(draws, seed, families, regions, floats)
    calls = [[c.family.name, list(c.texts)] for c in drawn]
    if pythonpath is None:
        import zentrope
        outcomes, module = run_cases(calls), zentrope.__file__
    else:
        outcomes, module = run_in_build(calls, pythonpath)
    truths = [truth_of(c) for c in drawn]
    verdicts = {path: [classify(c, row[i], t) for c, row, t in zip(drawn, outcomes, truths)]
                for i, path in enumerate(PATHS)}
    outcome_by_path = {path: [row[i] for row in outcomes] for i, path in enumerate(PATHS)}
    return drawn, truths, outcome_by_path, verdicts, module


def counts_by(drawn, verdicts, key):
    table = {}
    for case, verdict in zip(drawn, verdicts):
        cell = table.setdefault(key(case), {})
        cell[verdict.cls] = cell.get(verdict.cls, 0) + 1
    return table


def cell_text(cell):
    return " ".join(f"{cell[c]}{c}" for c in CLASSES if cell.get(c)) or "-"


def print_table(title, drawn, verdicts):
    """The cells function × region, then the classes by region."""
    regions = [r for r in {**REGIONS, **FLOAT_REGIONS} if any(c.region == r for c in drawn)]
    labels = list(dict.fromkeys(c.family.label for c in drawn))
    cells = counts_by(drawn, verdicts, lambda c: (c.family.label, c.region))
    widths = {r: max(len(SHORT_REGION[r]), *(len(cell_text(cells.get((l, r), {}))) for l in labels)) for r in regions}
    print(f"\n{title}")
    print(f"{'function':18}" + "  ".join(f"{SHORT_REGION[r]:>{widths[r]}}" for r in regions))
    for label in labels:
        print(f"{label:18}" + "  ".join(f"{cell_text(cells.get((label, r), {})):>{widths[r]}}" for r in regions))
    totals = counts_by(drawn, verdicts, lambda c: c.region)
    print(f"{'by region':22}" + "".join(f"{c:>6}" for c in CLASSES))
    for region in regions:
        print(f"{region:22}" + "".join(f"{totals[region].get(c, 0):>6}" for c in CLASSES))
    whole = counts_by(drawn, verdicts, lambda c: "all")["all"]
    print(f"{'all':22}" + "".join(f"{whole.get(c, 0):>6}" for c in CLASSES))


def short(text, width=60):
    return text if len(text) <= width else text[: width - 3] + "..."


def truth_text(truth):
    if not truth.is_value:
        return truth.kind + (f" ({short(truth.note, 40)})" if truth.note else "")
    nearest = nearest_double(truth.value)
    if math.isinf(nearest) or (nearest == 0 and truth.value != 0):
        value = mpf_of(truth.value) if isinstance(truth.value, Fraction) else truth.value
        return f"{mp.nstr(value, 5)} (no double)"
    return repr(nearest)


def condition_number(case, truth):
    """|x f'(x) / f(x)| at the drawn argument: how much the function
    magnifies a relative change of it (None where it cannot be had)."""
    if not truth.is_value or case.family.kind == "exact":
        return None
    with mp.workprec(truth.prec):
        args = [mpf_of(q) for q in case.values]

        def f(t):
            return case.family.truth(*(args[:case.x_index] + [t] + args[case.x_index + 1:]))

        try:
            x = args[case.x_index]
            return float(abs(x * mp.diff(f, x) / truth.value))
        except Exception:  # noqa: BLE001 - mpmath has no derivative there
            return None


def far_cases(drawn, truths, verdicts):
    return [(c, t, v) for c, t, v in zip(drawn, truths, verdicts) if v.cls in FAR]


def print_far(path, drawn, truths, verdicts, limit):
    found = far_cases(drawn, truths, verdicts)
    print(f"\n{len(found)} cases farther than two units or wrong, {path}:")
    for case, truth, verdict in found[:limit]:
        units = "" if verdict.units is None else f"  {verdict.units} units"
        relative = "" if verdict.relative is None else f"  rel {verdict.relative:.2g}"
        if case.at_floats:
            condition = condition_number(case, truth)
            relative += "" if condition is None else f"  cond {condition:.2g}"
        print(f"  [{verdict.cls}] {short(case.text, 70)}  = {short(verdict.shown, 30)}  truth {truth_text(truth)}"
              f"{units}{relative}")
    if len(found) > limit:
        print(f"  ... and {len(found) - limit} more")


def print_errors(path, drawn, verdicts):
    messages = {}
    for case, verdict in zip(drawn, verdicts):
        if verdict.cls == "e":
            kind = re.sub(r"\d[\d/.]*", "N", verdict.shown.split(":")[0] + ":" + verdict.shown.split(":")[1][:30]
                          if ":" in verdict.shown else verdict.shown)
            messages.setdefault(kind, []).append(case.text)
    if messages:
        print(f"\nerrors, {path}:")
        for kind, texts in sorted(messages.items(), key=lambda item: -len(item[1])):
            print(f"  {len(texts):5}  {short(kind, 70)}  e.g. {short(texts[0], 50)}")


def print_others(path, drawn, verdicts):
    others = [(c, v) for c, v in zip(drawn, verdicts) if v.cls == "o"]
    if others:
        print(f"\n{len(others)} other results, {path}:")
        for case, verdict in others[:10]:
            print(f"  {short(case.text, 60)} = {short(verdict.shown, 80)}")


def print_slowest(path, drawn, outcomes, count=5):
    timed = sorted(zip(drawn, outcomes), key=lambda item: -item[1][2])[:count]
    print(f"slowest, {path}: " + ", ".join(f"{short(c.text, 40)} {o[2] * 1e3:.1f} ms" for c, o in timed))


def report(title, drawn, truths, outcomes, verdicts, limit):
    for path in PATHS:
        what = "under a context (evaluate_with_context)" if path == "context" else "under evaluate"
        print_table(f"{title}, {what}: counts per class", drawn, verdicts[path])
    for path in PATHS:
        print_far(path, drawn, truths, verdicts[path], limit)
        print_errors(path, drawn, verdicts[path])
        print_others(path, drawn, verdicts[path])
    print()
    for path in PATHS:
        print_slowest(path, drawn, outcomes[path])


# ---- The differential ----

def is_lost(here, there):
    return there.cls == "u" and here.cls not in ("u", "x")


def grew(here, there):
    return here.units is not None and there.units is not None and here.units > there.units and here.cls != "u"


def moved_closer(here, there):
    if here.units is not None and there.units is not None:
        return here.units < there.units
    return there.cls in FAR | {"c", "e", "o"} and here.cls in ("u", "2", "x")


def print_differential(drawn, truths, here, there, limit):
    print("\nDifferential: this build beside the other, case by case")
    for path in PATHS:
        pairs = list(zip(drawn, truths, here[path], there[path]))
        lost = [p for p in pairs if is_lost(p[2], p[3])]
        larger = [p for p in pairs if not is_lost(p[2], p[3]) and grew(p[2], p[3])]
        closer = sum(moved_closer(p[2], p[3]) for p in pairs)
        moves = {}
        for _, _, a, b in pairs:
            if a.cls != b.cls:
                moves[(b.cls, a.cls)] = moves.get((b.cls, a.cls), 0) + 1
        print(f"\n{path}: {len(lost)} lost (within a unit there, not here), {len(larger)} farther than there, "
              f"{closer} closer")
        print("  moves (there -> here): " + (", ".join(f"{b}->{a} {n}" for (b, a), n in
                                                      sorted(moves.items(), key=lambda item: -item[1])) or "none"))
        for name, found in (("lost", lost), ("farther", larger)):
            for case, truth, a, b in found[:limit]:
                print(f"  {name}: {short(case.text, 60)}  here [{a.cls}] {short(a.shown, 30)}"
                      f"{'' if a.units is None else f' ({a.units} u)'}  there [{b.cls}] {short(b.shown, 30)}"
                      f"{'' if b.units is None else f' ({b.units} u)'}  truth {truth_text(truth)}")
            if len(found) > limit:
                print(f"  ... and {len(found) - limit} more {name}")


def main():
    if sys.argv[1:] == ["--run-cases"]:
        import zentrope
        calls = json.loads(sys.stdin.read())
        print(json.dumps({"outcomes": run_cases(calls), "module": zentrope.__file__}))
        return 0
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--draws", type=int, default=8, help="cases per function and region")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--beside", metavar="OTHER_PYTHONPATH", help="run the same cases in another build too")
    parser.add_argument("--list", type=int, default=400, help="how many cases each list shows")
    parser.add_argument("--function", action="append", help="only this family (its label), repeatable")
    parser.add_argument("--floats", action="store_true", help="the same functions at floats instead")
    arguments = parser.parse_args()
    families = [FAMILY_BY_LABEL[label] for label in arguments.function] if arguments.function else None
    start = time.time()
    drawn, truths, outcomes, verdicts, module = sweep(arguments.draws, arguments.seed, families=families,
                                                      floats=arguments.floats)
    print(f"{len(drawn)} cases ({arguments.draws} per function and region, seed {arguments.seed}), "
          f"each under a context and under evaluate; this build: {module}; {time.time() - start:.0f} s")
    print("classes: " + ", ".join(f"{c} {CLASS_NAMES[c]}" for c in CLASSES))
    no_oracle = [(c, t) for c, t in zip(drawn, truths) if t.kind == "no oracle"]
    if no_oracle:
        print(f"{len(no_oracle)} cases without mpmath's value (classed 'wrong' when a float): "
              + ", ".join(f"{short(c.text, 40)} ({t.note[:40]})" for c, t in no_oracle[:5]))
    report("This build", drawn, truths, outcomes, verdicts, arguments.list)
    if arguments.beside:
        calls = [[c.family.name, list(c.texts)] for c in drawn]
        other_outcomes, other_module = run_in_build(calls, arguments.beside)
        other_by_path = {path: [row[i] for row in other_outcomes] for i, path in enumerate(PATHS)}
        other = {path: [classify(c, o, t) for c, o, t in zip(drawn, other_by_path[path], truths)] for path in PATHS}
        print(f"\n\nThe other build: {other_module}")
        report("The other build", drawn, truths, other_by_path, other, arguments.list)
        print_differential(drawn, truths, verdicts, other, arguments.list)
    return 0


if __name__ == "__main__":
    sys.exit(main())
