"""Every function with a double kernel at floats, against mpmath at the
float's exact value.

The functions are those of the real kernels (the elementary and special
functions of one argument), log with a base, beta, polygamma of orders 1 to
4, the Bessel functions of small integer orders and the orthogonal
polynomials of small degrees, each called as `name(args).evaluate()`.  The
regions drawn, for each function:

- "moderate": |x| from 10^-3 to 10^3, log-uniform, both signs;
- "wide": |x| from 10^-300 to 10^300, log-uniform, both signs;
- "next to P": within 2^-1 to 2^-60 of itself of a zero or a pole P of the
  function (zeta next to 0, 1 and the negative even integers, gamma and
  digamma next to 0 and the negative integers, tan next to the odd
  multiples of pi/2, ln next to 1, asin and acos next to ±1, the zeros of
  the Bessel functions and of the polynomials, ...), on both sides; next to
  0 the arguments go down to 10^-300.

A function of two arguments draws both from the moderate and wide regions;
log with a base has "next to 1" (the argument or the base), beta "whole
order" (a wide argument and a whole one from 1 to 8) and "next to a pole"
(one argument, or their sum, next to 0 or a negative integer).  The exact
functions (abs, sign, floor, ceil, round) are judged by their exact
values.  mpmath gives the value at 256 bits (beta's sum a + b with 256
bits beyond the larger argument's integer part), the polynomials are
worked out in exact fractions, and the condition number |x f'(x) / f(x)|
(the largest over the arguments) is how many units the value moves when
the argument moves by one: the function is well conditioned where it is
below 10^3.  A case is counted as

- "unit", "two": within one or two units in the last place of the double
  nearest to the value (a value of 0 must be 0);
- "1e-9": within 1e-9 of itself;
- "far" (condition below 10^3) and "far, ill" (condition 10^3 or more):
  farther; the first must stay empty;
- "lost": the call, an error or NaN where a normal double holds the value
  (tan, sec and csc report a pole at the double nearest to one, where the
  value is finite but 1e15 or more: the real-domain test of evaluation);
- "none": the call, an error, NaN or an infinity where no normal double
  holds it (a pole, outside the real domain, beyond or below the doubles);
- "made up": a finite value where the function has none.

Run as a script:

    PYTHONPATH=build/mod .venv/bin/python tests/python/float_values_corpus.py [draws] [seed] [function ...]
    # the same cases in another build too, its table and the differential
    # (values within a unit there that are now farther or calls):
    PYTHONPATH=build/mod .venv/bin/python tests/python/float_values_corpus.py --beside OTHER_PYTHONPATH [draws] [seed]

Each prints the table (function × region), then the cases more than four
units off, with their condition.  --values, which the other build's
process runs, reads cases from stdin and writes that build's values.
test_float_values.py runs a seeded sample.
"""

import json
import math
import os
import random
import re
import subprocess
import sys
from fractions import Fraction

import mpmath

import zentrope

PREC = 256
WELL_CONDITIONED = 1e3
SMALLEST_NORMAL = 2.0**-1022

# ---- Our values ----

FLOAT = re.compile(r"-?\d+\.\d*(e[-+]?\d+)?|-?\d+e[-+]?\d+")
INTEGER = re.compile(r"-?\d+")
FRACTION = re.compile(r"Times\[(-?\d+), Power\[(\d+), -1\]\]")


def read_number(text):
    """A result's Wolfram text as a float, a Fraction (an exact number) or
    None: Infinity and Undefined as the infinities and NaN."""
    special = {"Infinity": math.inf, "-Infinity": -math.inf, "Undefined": math.nan,
               "DirectedInfinity[1]": math.inf, "DirectedInfinity[-1]": -math.inf}
    if text in special:
        return special[text]
    if INTEGER.fullmatch(text):
        return Fraction(int(text))
    if fraction := FRACTION.fullmatch(text):
        return Fraction(int(fraction[1]), int(fraction[2]))
    if FLOAT.fullmatch(text):
        return float(text)
    return None


def our_value(name, index, args):
    """The value of name(index, *args).evaluate() in this build: a float, a
    Fraction (an exact number), "call" (an unevaluated call) or "error" (a
    ValueError: a pole or domain check, an overflow).  An exact symbolic
    value (zeta(2.0) is pi^2/6) is read through a numeric context."""
    operands = ([zentrope.PyExpression.integer(index)] if index is not None else []) + \
        [zentrope.PyExpression.float(a) for a in args]
    try:
        result = zentrope.PyExpression.function(name, operands).evaluate()
    except ValueError:
        return "error"
    text = result.to_wolfram()
    value = read_number(text)
    if value is None and not FLOAT.search(text):
        # No float in it: an exact value such as pi^2/6, not a call at the float.
        value = read_number(result.evaluate_with_context(zentrope.EvalContext()).to_wolfram())
    return "call" if value is None else value


def encode(value):
    return value if isinstance(value, str) else (["exact", str(value)] if isinstance(value, Fraction) else repr(value))


def decode(value):
    if isinstance(value, list):
        return Fraction(value[1])
    return value if value in ("call", "error") else float(value)


# ---- The functions and their truth ----
#
# A function is (mpmath value, its derivative or the partial derivatives,
# the special points of its "next to" regions).  The value may be None where
# the function has no real value, or BELOW for a value too small for any
# double that is not 0.

BELOW = "below"
mp = mpmath


def real(v):
    """An mpmath result as a real, or None where it is complex."""
    if isinstance(v, mp.mpc):
        return v.real if v.imag == 0 else None
    return v


def inverse_secant_slope(x):
    return 1 / (abs(x) * mp.sqrt(x * x - 1))


def erfc_value(x):
    # mpmath's erfc fails far out: there the value is far below the doubles.
    return BELOW if x > 30 else mp.erfc(x)


def zeta_value(s):
    """Below -400 zeta is 0 at the even integers and beyond the doubles
    elsewhere (mpmath would work out Bernoulli numbers of hundreds of
    digits): 10^400 stands for it."""
    if s < -400:
        return mp.mpf(0) if s % 2 == 0 else mp.mpf(10) ** 400
    return mp.zeta(s)


def zeta_slope(s):
    """zeta'(s); far right, where mpmath's is slow, its first terms."""
    if s > 200:
        return -mp.ln(2) * mp.mpf(2) ** -s - mp.ln(3) * mp.mpf(3) ** -s
    return mp.zeta(s, 1, 1)


def is_pole(x):
    """0 or a negative integer: a pole of Gamma and its derivatives."""
    return x <= 0 and x == mp.floor(x)


def polygamma_value(n, x):
    """psi^(n)(x), n >= 0; beyond -100 by the reflection psi^(n)(x) =
    (-1)^n psi^(n)(1 - x) - pi^(n+1) cot^(n)(pi x), where mpmath's own
    sum shifts |x| times."""
    if is_pole(x):
        return None
    if x > -100:
        return mp.polygamma(n, x)
    cot_derivative = mp.diff(mp.cot, mp.pi * x, n)
    return (-1) ** n * mp.polygamma(n, 1 - x) - mp.pi ** (n + 1) * cot_derivative


def zeros_of_digamma():
    """Its positive zero, and those just left of 0, -1, -2, -5 and -30."""
    def zero_left_of(n):
        return mp.findroot(mp.digamma, (-n - mp.mpf(0.999), -n - mp.mpf(0.001)), solver="anderson", verify=False)
    with mp.workprec(PREC):
        return [mp.findroot(mp.digamma, (1.4, 1.5), solver="anderson", verify=False)] + \
            [zero_left_of(n) for n in (0, 1, 2, 5, 30)]


HALF_TURNS = (1, 2, 3, 5, 8, 101, 12345, 10**8 + 1)
ZEROS_OF_SINE = [m * mp.pi for m in HALF_TURNS]
ZEROS_OF_COSINE = [(m - mp.mpf(1) / 2) * mp.pi for m in HALF_TURNS]

UNARY = {
    "sin": (mp.sin, mp.cos, ZEROS_OF_SINE),
    "cos": (mp.cos, lambda x: -mp.sin(x), ZEROS_OF_COSINE),
    "tan": (mp.tan, lambda x: mp.sec(x) ** 2, ZEROS_OF_SINE + ZEROS_OF_COSINE),
    "sec": (mp.sec, lambda x: mp.sec(x) * mp.tan(x), ZEROS_OF_COSINE),
    "csc": (mp.csc, lambda x: -mp.csc(x) * mp.cot(x), ZEROS_OF_SINE),
    "cot": (mp.cot, lambda x: -mp.csc(x) ** 2, ZEROS_OF_SINE + ZEROS_OF_COSINE),
    "asin": (mp.asin, lambda x: 1 / mp.sqrt(1 - x * x), [1, -1]),
    "acos": (mp.acos, lambda x: -1 / mp.sqrt(1 - x * x), [1, -1]),
    "atan": (mp.atan, lambda x: 1 / (1 + x * x), []),
    "arcsec": (mp.asec, inverse_secant_slope, [1, -1]),
    "arccsc": (mp.acsc, lambda x: -inverse_secant_slope(x), [1, -1]),
    "arccot": (mp.acot, lambda x: -1 / (1 + x * x), []),
    "exp": (mp.exp, mp.exp, [709, -708, -745]),
    "sinh": (mp.sinh, mp.cosh, [710, -710]),
    "cosh": (mp.cosh, mp.sinh, [710]),
    "tanh": (mp.tanh, lambda x: mp.sech(x) ** 2, []),
    "sech": (mp.sech, lambda x: -mp.sech(x) * mp.tanh(x), [710]),
    "csch": (mp.csch, lambda x: -mp.csch(x) * mp.coth(x), [710]),
    "coth": (mp.coth, lambda x: -mp.csch(x) ** 2, []),
    "asinh": (mp.asinh, lambda x: 1 / mp.sqrt(x * x + 1), []),
    "acosh": (mp.acosh, lambda x: 1 / mp.sqrt(x * x - 1), [1]),
    "atanh": (mp.atanh, lambda x: 1 / (1 - x * x), [1, -1]),
    "ln": (mp.ln, lambda x: 1 / x, [1]),
    "log": (mp.log10, lambda x: 1 / (x * mp.ln(10)), [1]),
    "log10": (mp.log10, lambda x: 1 / (x * mp.ln(10)), [1]),
    "sqrt": (mp.sqrt, lambda x: 1 / (2 * mp.sqrt(x)), []),
    "gamma": (mp.gamma, lambda x: mp.gamma(x) * mp.digamma(x), [-1, -2, -5, -20, -170, 171.62]),
    "digamma": (lambda x: polygamma_value(0, x), lambda x: polygamma_value(1, x),
                [-1, -2, -7, -50] + zeros_of_digamma()),
    "zeta": (zeta_value, zeta_slope, [1, -2, -4, -10, -50]),
    "erf": (mp.erf, lambda x: 2 / mp.sqrt(mp.pi) * mp.exp(-x * x), []),
    "erfc": (erfc_value, lambda x: -2 / mp.sqrt(mp.pi) * mp.exp(-x * x), [26.5]),
}
# Exact functions: their values are whole numbers (or the argument's size).
EXACT = {
    "abs": lambda x: abs(Fraction(x)),
    "sign": lambda x: Fraction((x > 0) - (x < 0)),
    "floor": lambda x: Fraction(math.floor(x)),
    "ceil": lambda x: Fraction(math.ceil(x)),
    "round": lambda x: Fraction(math.copysign(math.floor(abs(x) + Fraction(1, 2)), x)
                                if abs(x) < 2**52 else x),
}


def log_base_slopes(x, base):
    return 1 / (x * mp.ln(base)), -mp.ln(x) / (base * mp.ln(base) ** 2)


def beta_slopes(a, b):
    value = mp.beta(a, b)
    return value * (mp.digamma(a) - mp.digamma(a + b)), value * (mp.digamma(b) - mp.digamma(a + b))


def beta_value(a, b):
    """B(a, b); at a pole of Gamma(a) or Gamma(b) the quotient of residues
    where Gamma(a + b) has a pole too (B(-m, n) = (n-1)!/(-m)(1-m)...(n-1-m)
    for n <= m), else none: mpmath would take a + b rounded to an integer
    for one."""
    if is_pole(a) or is_pole(b):
        m, n = (a, b) if is_pole(a) else (b, a)
        if n >= 1 and n == mp.floor(n) and n <= -m:
            return mp.factorial(n - 1) / mp.rf(m, int(n))
        return None
    return mp.beta(a, b)


def log_base_value(x, base):
    return mp.log(x) / mp.log(base) if base != 1 else None


BINARY = {
    "log": (log_base_value, log_base_slopes),
    "beta": (beta_value, beta_slopes),
}


def bessel_slope(function):
    return lambda n, x: (function(n - 1, x) - function(n + 1, x)) / 2


INDEXED = {
    "polygamma": (polygamma_value, lambda n, x: polygamma_value(n + 1, x), (1, 2, 3, 4)),
    "bessel_j": (mp.besselj, bessel_slope(mp.besselj), (0, 1, 2, 5, -1, -3)),
    "bessel_y": (mp.bessely, bessel_slope(mp.bessely), (0, 1, 2, 5, -1, -3)),
}


# The orthogonal polynomials in exact fractions, their coefficients from the
# three-term recurrences: Legendre P, Hermite H (physicists'), Laguerre L,
# Chebyshev T and U.
def polynomials(first, second, step, degree):
    """Coefficient lists (lowest first) of the family up to `degree`;
    step(n, p_n, p_n-1) gives p_n+1."""
    family = [first, second]
    while len(family) <= degree:
        n = len(family) - 1
        family.append(step(n, family[n], family[n - 1]))
    return family


def shifted(p):
    return [Fraction(0)] + p


def combine(*terms):
    """sum of c·p for (c, p) in terms, p coefficient lists."""
    size = max(len(p) for _, p in terms)
    return [sum((c * (p[i] if i < len(p) else 0) for c, p in terms), Fraction(0)) for i in range(size)]


ONE, X = [Fraction(1)], [Fraction(0), Fraction(1)]
POLYNOMIAL_DEGREES = (1, 2, 3, 5, 8, 12)
FAMILIES = {
    "legendre_p": polynomials(ONE, X, lambda n, p, q: combine((Fraction(2 * n + 1, n + 1), shifted(p)),
                                                              (Fraction(-n, n + 1), q)), 12),
    "hermite": polynomials(ONE, [Fraction(0), Fraction(2)],
                           lambda n, p, q: combine((2, shifted(p)), (-2 * n, q)), 12),
    "laguerre": polynomials(ONE, [Fraction(1), Fraction(-1)],
                            lambda n, p, q: combine((Fraction(2 * n + 1, n + 1), p), (Fraction(-1, n + 1), shifted(p)),
                                                    (Fraction(-n, n + 1), q)), 12),
    "chebyshev_t": polynomials(ONE, X, lambda n, p, q: combine((2, shifted(p)), (-1, q)), 12),
    "chebyshev_u": polynomials(ONE, [Fraction(0), Fraction(2)], lambda n, p, q: combine((2, shifted(p)), (-1, q)), 12),
}


def horner(coefficients, x):
    value = Fraction(0)
    for c in reversed(coefficients):
        value = value * x + c
    return value


def derivative(coefficients):
    return [i * c for i, c in enumerate(coefficients)][1:] or [Fraction(0)]


def polynomial_zeros(name, degree):
    roots = mp.polyroots([float(c) for c in reversed(FAMILIES[name][degree])], maxsteps=200, extraprec=200)
    return [mp.re(r) for r in roots if abs(mp.im(r)) < 1e-20]


FUNCTIONS = list(UNARY) + list(EXACT) + ["log base", "beta"] + list(INDEXED) + list(FAMILIES)


def truth(name, index, args):
    """(value, condition): the value an mpf, a Fraction (exact), None (no
    real value) or BELOW; the condition |x f'/f| at the point, the largest
    over the arguments (inf at a zero of f)."""
    exact_args = [Fraction(a) for a in args]
    if name in EXACT:
        return EXACT[name](args[0]), 0.0
    if name in FAMILIES:
        p = FAMILIES[name][index]
        value = horner(p, exact_args[0])
        slope = horner(derivative(p), exact_args[0])
        return value, float(abs(exact_args[0] * slope / value)) if value else math.inf
    # beta's a + b is exact, or off by so little that Gamma(a + b) does not
    # notice: 256 bits beyond the larger argument's integer part.
    bits = PREC + (max(0, math.frexp(max(map(abs, args)))[1]) if name == "beta" else 0)
    with mp.workprec(bits):
        x = [mp.mpf(a) for a in args]
        try:
            if name in UNARY:
                value_of, slope_of, _ = UNARY[name]
                value = real(value_of(x[0]))
                slopes = lambda: [real(slope_of(x[0]))]
            elif name in INDEXED:
                value_of, slope_of, _ = INDEXED[name]
                value = real(value_of(index, x[0]))
                slopes = lambda: [real(slope_of(index, x[0]))]
            else:
                value_of, slopes_of = BINARY["log" if name == "log base" else name]
                value = real(value_of(*x))
                slopes = lambda: [real(s) for s in slopes_of(*x)]
            if value is None or value == BELOW:
                return value, math.inf
            if not mp.isfinite(value):
                return None, math.inf
            if value == 0 or abs(value) > 2**1025:
                return +value, math.inf
        except (ValueError, ZeroDivisionError, OverflowError):
            return None, math.inf
        try:
            slopes = slopes()
        except (ValueError, ZeroDivisionError, OverflowError):
            return +value, math.inf  # at the edge of the domain: infinitely steep
        if any(s is None or not mp.isfinite(s) for s in slopes):
            return +value, math.inf
        condition = max(abs(a * s / value) for a, s in zip(x, slopes))
        return +value, float(min(condition, mp.mpf(1e300)))


# ---- The draws ----

def random_magnitude(rng, low, high):
    return rng.choice((1, -1)) * 10.0 ** rng.uniform(low, high)


def next_to(rng, point):
    """A float within 2^-1 to 2^-60 of itself of the point (of 10^-300 to
    1 where the point is 0), on either side."""
    if point == 0:
        return random_magnitude(rng, -300, 0)
    with mp.workprec(400):
        offset = mp.mpf(2) ** -rng.randint(1, 60) * rng.choice((1, -1))
        return float(mp.mpf(point) * (1 + offset))


def special_points(name, index):
    if name in UNARY:
        return [0] + list(UNARY[name][2])
    if name == "polygamma":
        return [0, -1, -3, -40]
    if name == "bessel_j":
        return [0] + [mp.besseljzero(abs(index), k) for k in (1, 2, 7)]
    if name == "bessel_y":
        return [0] + [mp.besselyzero(abs(index), k) for k in (1, 2, 7)]
    if name in FAMILIES:
        return [0] + polynomial_zeros(name, index)
    return [0]


def draw_point(rng, region, points):
    if region == "moderate":
        return random_magnitude(rng, -3, 3)
    if region == "wide":
        return random_magnitude(rng, -300, 300)
    return next_to(rng, rng.choice(points))


def draw_binary(rng, name, region):
    """(args) of log base or beta in a region."""
    if name == "log base":
        if region == "next to 1":
            one = next_to(rng, 1)
            other = abs(random_magnitude(rng, -3, 3))
            return (one, other) if rng.random() < 0.5 else (other, one)
        a, b = (draw_point(rng, region, []) for _ in range(2))
        return (abs(a), abs(b)) if rng.random() < 0.8 else (a, b)
    if region == "next to a pole":
        # One argument or the sum next to 0 or a negative integer.
        pole = -rng.choice((0, 1, 2, 5, 30))
        other = random_magnitude(rng, -2, 2)
        if rng.random() < 0.5:
            return next_to(rng, pole), other
        return next_to(rng, pole - other), other
    if region == "whole order":
        return draw_point(rng, "wide", []), float(rng.randint(1, 8))
    return tuple(draw_point(rng, region, []) for _ in range(2))


def regions_of(name):
    if name == "log base":
        return ("moderate", "wide", "next to 1")
    if name == "beta":
        return ("moderate", "wide", "whole order", "next to a pole")
    if name in EXACT:
        return ("moderate", "wide")
    return ("moderate", "wide", "next to zeros and poles")


def cases(draws, seed, names=None):
    """[(name, region, index, args)]: `draws` of each function and region,
    the orders and degrees in turn."""
    rng = random.Random(seed)
    found = []
    for name in names or FUNCTIONS:
        indices = INDEXED[name][2] if name in INDEXED else POLYNOMIAL_DEGREES if name in FAMILIES else (None,)
        for region in regions_of(name):
            points = {index: special_points(name, index) for index in indices}
            for i in range(draws):
                index = indices[i % len(indices)]
                if name in ("log base", "beta"):
                    args = draw_binary(rng, name, region)
                else:
                    args = (draw_point(rng, region, points[index]),)
                found.append((name, region, index, tuple(args)))
    return found


def call_name(name):
    return "log" if name == "log base" else name


# ---- The verdicts ----

COLUMNS = ("unit", "two", "1e-9", "far", "far, ill", "lost", "none", "made up")


def exact_of(value):
    """An mpf or a Fraction as the Fraction it is."""
    if isinstance(value, Fraction):
        return value
    sign, man, exponent, _ = value._mpf_
    return (-1) ** sign * Fraction(man) * Fraction(2) ** exponent


def nearest_double(value):
    """The double nearest to an mpf or a Fraction (a subnormal too), or
    None beyond the doubles.  Values far outside the doubles are judged by
    their size first: their exact fractions would be huge."""
    if not isinstance(value, Fraction) and value != 0:
        if abs(value) > 2**1025:
            return None
        if abs(value) < mp.mpf(2) ** -1100:
            return math.copysign(0.0, value)
    try:
        return float(exact_of(value))
    except OverflowError:
        return None


def units_off(ours, value, nearest):
    """|ours - value| in units in the last place of the double nearest to
    the value (its least subnormal where that is 0)."""
    unit = Fraction(math.ulp(nearest))
    if nearest == 0 and value != 0 and abs(value) < mp.mpf(2) ** -1100:
        off = abs(Fraction(ours)) / unit  # the value is negligible beside a unit
    else:
        off = abs(Fraction(ours) - exact_of(value)) / unit
    return float(off) if off < 2**1000 else math.inf


def verdict(ours, value, condition):
    """(column, units off or None)."""
    has_value = ours not in ("call", "error") and not (isinstance(ours, float) and not math.isfinite(ours))
    if value is None:
        return ("made up" if has_value else "none"), None
    if value == BELOW:
        return ("none" if not has_value or ours == 0 else "made up"), None
    nearest = nearest_double(value)
    # Beyond the doubles, or below the normal ones (not 0): the call may stand.
    normal = nearest is not None and (value == 0 or abs(nearest) >= SMALLEST_NORMAL)
    if not has_value:
        return ("lost" if normal else "none"), None
    if nearest is None:
        return "made up", None
    units = units_off(ours, value, nearest)
    if units <= 1:
        return "unit", units
    if units <= 2:
        return "two", units
    with mp.workprec(PREC):
        if value != 0 and abs(as_mpf(ours) - as_mpf(value)) <= abs(as_mpf(value)) * mp.mpf(1e-9):
            return "1e-9", units
    return ("far" if condition < WELL_CONDITIONED else "far, ill"), units


def truths(all_cases):
    return [truth(name, index, args) for name, _, index, args in all_cases]


def judge(all_cases, values, known=None):
    """[(case, ours, value, condition, column, units)] for a build's values,
    the truths worked out or `known`."""
    judged = []
    for case, ours, (value, condition) in zip(all_cases, values, known or truths(all_cases)):
        column, units = verdict(ours, value, condition)
        judged.append((case, ours, value, condition, column, units))
    return judged


def table(judged):
    counts = {}
    for (name, region, _, _), _, _, _, column, _ in judged:
        row = counts.setdefault((name, region), dict.fromkeys(COLUMNS, 0))
        row[column] += 1
    return counts


def print_table(counts, title):
    print(title)
    print(f"  {'function':12} {'region':24}" + "".join(f"{c:>9}" for c in COLUMNS))
    totals = dict.fromkeys(COLUMNS, 0)
    for (name, region), row in counts.items():
        print(f"  {name:12} {region:24}" + "".join(f"{row[c]:9}" for c in COLUMNS))
        for c in COLUMNS:
            totals[c] += row[c]
    print(f"  {'all':12} {'':24}" + "".join(f"{totals[c]:9}" for c in COLUMNS))


def written(case):
    name, _, index, args = case
    return f"{call_name(name)}({', '.join(([str(index)] if index is not None else []) + [repr(a) for a in args])})"


def as_mpf(value):
    return mp.mpf(value.numerator) / value.denominator if isinstance(value, Fraction) else mp.mpf(value)


def shown(value):
    if value is None or value == BELOW:
        return "none" if value is None else "below the doubles"
    return mp.nstr(as_mpf(value), 17)


def print_far(judged, threshold=4):
    """The cases more than `threshold` units off, and those lost or made up."""
    far = [j for j in judged if j[5] is not None and j[5] > threshold]
    print(f"values more than {threshold} units off: {len(far)}")
    for case, ours, value, condition, column, units in sorted(far, key=lambda j: (j[0][0], -j[5])):
        print(f"  {written(case):52} ours {ours!r:24} value {shown(value):24} "
              f"{units:9.3g} units, condition {condition:.3g}")
    other = [j for j in judged if j[4] in ("lost", "made up")]
    print(f"lost or made up: {len(other)}")
    for case, ours, value, condition, column, units in other:
        print(f"  {written(case):52} ours {ours!r:24} value {shown(value):24} {column}")


# ---- Running the cases ----

def values_here(all_cases):
    return [our_value(call_name(name), index, args) for name, _, index, args in all_cases]


def values_beside(all_cases, pythonpath):
    """The same cases run in another build, in a process of its own."""
    environment = dict(os.environ, PYTHONPATH=pythonpath)
    request = json.dumps([[call_name(name), index, [repr(a) for a in args]] for name, _, index, args in all_cases])
    out = subprocess.run([sys.executable, __file__, "--values"], input=request, capture_output=True, text=True,
                         env=environment, check=True).stdout
    return [decode(v) for v in json.loads(out)]


def print_values():
    """--values: read [name, index, [args]] cases from stdin, write this
    build's values."""
    request = json.loads(sys.stdin.read())
    print(json.dumps([encode(our_value(name, index, [float(a) for a in args])) for name, index, args in request]))


def differential(ours, theirs):
    """Cases within a unit in the other build that are farther here or
    became calls, and those that moved the other way."""
    lost, gained = [], []
    for mine, other in zip(ours, theirs):
        if other[4] == "unit" and mine[4] != "unit":
            lost.append((mine, other))
        if mine[4] == "unit" and other[4] != "unit":
            gained.append((mine, other))
    return lost, gained


def by_function(pairs):
    counts = {}
    for mine_case, _ in pairs:
        counts[mine_case[0][0]] = counts.get(mine_case[0][0], 0) + 1
    return counts


def main():
    arguments = sys.argv[1:]
    if arguments[:1] == ["--values"]:
        print_values()
        return
    other = None
    if arguments[:1] == ["--beside"]:
        other, arguments = arguments[1], arguments[2:]
    draws = int(arguments[0]) if arguments else 40
    seed = int(arguments[1]) if len(arguments) > 1 else 1
    names = arguments[2:] or None
    all_cases = cases(draws, seed, names)
    known = truths(all_cases)
    mine = judge(all_cases, values_here(all_cases), known)
    print_table(table(mine), f"{len(all_cases)} cases (seed {seed}), this build:")
    print_far(mine)
    if other is None:
        return
    theirs = judge(all_cases, values_beside(all_cases, other), known)
    print()
    print_table(table(theirs), f"the same cases in {other}:")
    print_far(theirs)
    lost, gained = differential(mine, theirs)
    print()
    print(f"within a unit there, farther or a call here: {len(lost)} {by_function(lost)}")
    for mine_case, other_case in lost:
        print(f"  {written(mine_case[0]):60} here {mine_case[1]!r} ({mine_case[4]}), there {other_case[1]!r}")
    print(f"within a unit here, farther or a call there: {len(gained)} {by_function(gained)}")
    for mine_case, other_case in gained[:60]:
        print(f"  {written(mine_case[0]):60} here {mine_case[1]!r}, there {other_case[1]!r} ({other_case[4]})")


if __name__ == "__main__":
    main()
