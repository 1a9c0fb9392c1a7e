"""Powers of two numbers with an exact operand, against mpmath's nearest
double.

A power with an exact operand (an integer or a fraction, as base or as
exponent) evaluates to the double nearest to its exact value, every float
operand taken at its binary value, ties to even, under `evaluate` and under
`evaluate_with_context`; a power of two exact numbers stays exact under
`evaluate`, so only the second judges it.  The families drawn:

- random powers whose value lies inside the double range: a fraction or an
  integer to a float exponent, a float to a fraction, fractions of 30-bit
  parts to fractions;
- powers next to a midpoint between two doubles: the c-th root of a
  fraction within 2^-60 to 2^-120 of the c-th power of a midpoint (or at
  it, a tie), and a float of up to 27 significant bits to a whole power
  that lands on a midpoint or on a double;
- bases next to 1, 1 ± 2^-k for k up to 3000 and (10^n ± 1)/10^n, to an
  exponent about 2^k (10^n) as a float, a fraction and an integer.

mpmath computes each value at a precision that leaves no doubt about its
nearest double.  Run as a script for the full differential:

    .venv/bin/python tests/python/nearest_powers_corpus.py [draws per family] [seed] [family ...]

A second differential takes ln and log10 of exact numbers (fractions of
random sizes, next to 1 as far as logarithms below the normal doubles,
integers beyond 64 bits, numbers beyond the doubles) under
`evaluate_with_context`, where each must be the double nearest to its value
(a subnormal one too), or the call where that value rounds to 0.  One family
puts the logarithm within 2^-95 to 2^-60 of a midpoint between two doubles,
where the long double nearest to it is the midpoint itself and only one
rounding from the full value picks the side:

    .venv/bin/python tests/python/nearest_powers_corpus.py --logarithms [draws per family] [seed]

test_nearest_powers.py runs a seeded sample of both.
"""

import math
import random
import sys
import time
from fractions import Fraction

import mpmath

import zentrope

PATHS = ("evaluate", "evaluate_with_context")


def written(v):
    """Our notation of an operand: a fraction in parentheses, a float by its
    repr (which reads back exactly), an integer beyond 64 bits as a power."""
    if isinstance(v, float):
        return repr(v)
    if isinstance(v, Fraction) and v.denominator == 1:
        return power_text(v.numerator)
    return f"({power_text(v.numerator)}/{power_text(v.denominator)})"


def power_text(n):
    """An integer as text the parser keeps exact: beyond 64 bits a 64-bit
    literal would become a float, so a power of two or of ten, or a sum of
    such, is written out."""
    if abs(n) < 2**63:
        return str(n)
    sign = "-" if n < 0 else ""
    n = abs(n)
    for base in (2, 10):
        k = round(math.log(n, base))
        for e in (k - 1, k, k + 1):
            d = n - base**e
            if abs(d) < 2**62:
                return f"({sign}({base}^{e} + ({d})))" if d else f"({sign}{base}^{e})"
    # Any other: in base 2^60 digits.
    digits = []
    while n:
        digits.append(n % 2**60)
        n //= 2**60
    terms = " + ".join(f"{d}*2^{60 * i}" for i, d in enumerate(digits) if d)
    return f"({sign}({terms}))"


def text_of(base, exponent):
    return f"{written(base)}^({written(exponent)})"


def exact(v):
    return mpmath.mpf(v) if isinstance(v, float) else mpmath.mpf(v.numerator) / v.denominator


def bits_of(v):
    if isinstance(v, float):
        return 64
    return max(v.numerator.bit_length(), v.denominator.bit_length())


def nearest_double(base, exponent):
    """mpmath's nearest double to base^exponent (a positive base), ties to
    even, or None outside the normal doubles.  The precision holds the base
    exactly and leaves hundreds of bits beyond the last place of the double
    (the exponent's own rounding is magnified by the logarithm, at most
    about 2^10); next to a midpoint the side is decided in fractions."""
    with mpmath.workprec(bits_of(base) + 400):
        value = mpmath.exp(exact(exponent) * mpmath.log(exact(base)))
        if not (mpmath.mpf(2) ** -1022 <= value < mpmath.mpf(2) ** 1024):
            return None
        nearest = float(value)
        neighbour = math.nextafter(nearest, math.inf if value > nearest else 0.0)
        midpoint = (Fraction(nearest) + Fraction(neighbour)) / 2
        if abs(value - exact(midpoint)) > value * mpmath.mpf(2) ** -300:
            return nearest
    x = Fraction(exponent)
    q, a, c = Fraction(base), x.numerator, x.denominator
    if a < 0:
        q, a = 1 / q, -a
    side = q**a - midpoint**c
    if side == 0:
        return nearest if math.frexp(nearest)[0] * 2**53 % 2 == 0 else neighbour
    return max(nearest, neighbour) if side > 0 else min(nearest, neighbour)


def ours(base, exponent, path):
    """Our value: a float, a Fraction for an exact number, None for a form
    kept, or the message of an error."""
    power = zentrope.parse(text_of(base, exponent))
    try:
        result = power.evaluate() if path == "evaluate" else power.evaluate_with_context(zentrope.EvalContext())
    except ValueError as error:
        return str(error)
    text = result.to_wolfram()
    try:
        return float(text)
    except ValueError:
        pass
    try:
        return Fraction(str(result))
    except ValueError:
        return None


# ---- Draws: each gives (base, exponent), exact operands as Fractions ----

def in_range_exponent(rng, base):
    return rng.uniform(-700, 700) / math.log(base)


def small_fraction(rng):
    d = rng.randint(2, 99)
    base = Fraction(rng.randint(1, 3 * d), d)
    return base if base != 1 else Fraction(1, 2)


def fraction_to_float(rng):
    base = small_fraction(rng)
    return base, in_range_exponent(rng, base)


def integer_to_float(rng):
    base = rng.choice([rng.randint(2, 10**6), rng.randint(2**53, 2**64), rng.randint(10**20, 10**40)])
    return Fraction(base), in_range_exponent(rng, base)


def float_to_fraction(rng):
    d = rng.randint(2, 99)
    return math.exp(rng.uniform(-230, 230)), Fraction(rng.randint(-3 * d, 3 * d), d) or Fraction(1, d)


def float_to_root(rng):
    return math.exp(rng.uniform(-700, 700)), rng.choice([Fraction(1, 2), Fraction(1, 3), Fraction(-1, 3)])


def fraction_to_fraction(rng):
    base = Fraction(rng.randint(1, 2**30), rng.randint(1, 2**30))
    if base == 1:
        base = Fraction(2, 3)
    c = rng.randint(2, 9)
    a = rng.randint(1, int(690 * c / max(abs(math.log(base)), 1e-3)))
    while math.gcd(a, c) != 1:
        a += 1
    return base, Fraction(rng.choice([a, -a]), c)


def random_midpoint(rng):
    """The midpoint between a random double in [2^-40, 2^40] and the next."""
    d = math.ldexp(rng.uniform(1, 2), rng.randint(-40, 40))
    return (Fraction(d) + Fraction(math.nextafter(d, math.inf))) / 2


def root_next_to_a_midpoint(rng):
    """(m^c·(1 + ε))^(±1/c) for a midpoint m: within ε/c of m (or of 1/m),
    ε from ±2^-60 to ±2^-120, or 0 (the midpoint itself, a tie)."""
    m = random_midpoint(rng)
    c = rng.choice([2, 3, 5, 7])
    j = rng.randint(60, 120)
    epsilon = rng.choice([0, Fraction(1, 2**j), -Fraction(1, 2**j)])
    base = m**c * (1 + epsilon)
    return (base, Fraction(1, c)) if rng.random() < 0.5 else (1 / base, Fraction(-1, c))


def whole_power_at_a_midpoint(rng):
    """x^k for a float x of 54/k significant bits, odd: x^k has 53 or 54
    bits, a double or a midpoint between two."""
    k = rng.choice([2, 3, 6])
    width = 54 // k
    x = Fraction(rng.randrange(2 ** (width - 1) + 1, 2**width, 2), 2 ** (width - rng.randint(-3, 3)))
    return float(x), Fraction(k)


def base_next_to_one(rng):
    """1 ± 2^-k, or (10^n ± 1)/10^n, to an exponent of about 2^k (10^n):
    a float, a fraction or an integer (from 2^32 on, where the power stays
    a power rather than an exact number of billions of digits)."""
    if rng.random() < 0.5:
        size = Fraction(2) ** rng.randint(1, 3000)
    else:
        size = Fraction(10) ** rng.randint(1, 900)
    base = 1 + rng.choice([1, -1]) / size
    c = Fraction(rng.uniform(1, 600) * rng.choice([1, -1]))
    kinds = ["fraction"] + (["float"] if size < 2**1000 else []) + (["integer"] if size >= 2**33 else [])
    kind = rng.choice(kinds)
    if kind == "float":
        return base, float(c * size)
    if kind == "integer":
        return base, Fraction(round(c * size))
    numerator = round(c * size * 7) + 1
    return base, Fraction(numerator if numerator % 7 else numerator + 1, 7)


FAMILIES = {
    "fraction^float": fraction_to_float,
    "integer^float": integer_to_float,
    "float^fraction": float_to_fraction,
    "float^root": float_to_root,
    "fraction^fraction": fraction_to_fraction,
    "root next to a midpoint": root_next_to_a_midpoint,
    "whole power at a midpoint": whole_power_at_a_midpoint,
    "base next to 1": base_next_to_one,
}


def judge(base, exponent, path):
    """None when our value is mpmath's nearest double (or neither is a
    double), else (ours, nearest)."""
    both_exact = not isinstance(base, float) and not isinstance(exponent, float)
    if path == "evaluate" and both_exact:
        return None
    want = nearest_double(base, exponent)
    if want is None:
        return None
    got = ours(base, exponent, path)
    if isinstance(got, Fraction) and not isinstance(exponent, float):
        # An exact root: the value itself, got^c = base^a for the exponent a/c.
        if got > 0 and got**exponent.denominator == Fraction(base) ** exponent.numerator:
            return None
    if got == want:
        return None
    return got, want


def sweep(draws, seed, families=FAMILIES):
    """{family: (cases, [(base, exponent, path, ours, nearest)])}."""
    rng = random.Random(seed)
    results = {}
    for name in families:
        draw = FAMILIES[name]
        cases, misses = 0, []
        for _ in range(draws):
            base, exponent = draw(rng)
            for path in PATHS:
                verdict = judge(base, exponent, path)
                cases += 1
                if verdict:
                    misses.append((base, exponent, path) + verdict)
        results[name] = (cases, misses)
    return results


# ---- Logarithms of exact numbers ----

def exact_of_mpf(v):
    """An mpf as the Fraction it is."""
    sign, man, exponent, _ = v._mpf_
    return (-1) ** sign * Fraction(man) * Fraction(2) ** exponent


def logarithm_nearest_double(name, q):
    """mpmath's double nearest to ln q or log10 q (Fraction to float rounds
    once, to a subnormal too), or None where that is 0 but q is not 1.  A
    logarithm of a rational other than 1 is transcendental: no tie."""
    with mpmath.workprec(bits_of(q) + 300):
        x = exact(q)
        value = mpmath.log(x) if name == "ln" else mpmath.log10(x)
    nearest = float(exact_of_mpf(value))
    return None if nearest == 0 and q != 1 else nearest


def random_fraction(rng):
    return Fraction(rng.randint(1, 10 ** rng.randint(1, 60)), rng.randint(2, 10 ** rng.randint(1, 60)))


def fraction_next_to_one(rng):
    if rng.random() < 0.2:
        # A logarithm about 10^-300 to 10^-330: subnormal, or rounding to 0.
        return 1 + Fraction(rng.choice([1, -1]) * rng.randint(1, 10**6), 10 ** rng.randint(300, 335))
    b = rng.randint(2, 10 ** rng.randint(3, 80))
    return Fraction(b + rng.choice([1, -1]) * rng.randint(1, b - 1), b) if b < 10**20 else \
        Fraction(b + rng.choice([1, -1]) * rng.randint(1, 10 ** rng.randint(0, 20)), b)


def integer_beyond_64_bits(rng):
    return Fraction(rng.randint(2**64, 2 ** rng.randint(65, 3000)))


def number_beyond_the_doubles(rng):
    q = Fraction(rng.randint(1, 10 ** rng.randint(1, 30)), 10 ** rng.randint(310, 1200))
    return q if rng.random() < 0.5 else 1 / q


def logarithm_next_to_a_midpoint(name):
    """q = e^t (10^t for log10), t within 2^-95 to 2^-60 of itself off a
    midpoint between two doubles, q a fraction of 400 bits: its logarithm
    is t to about 2^-390.  A third of them lie beyond the doubles."""
    def draw(rng):
        if rng.random() < 1 / 3:
            d = rng.uniform(710, 2000) if name == "ln" else rng.uniform(309, 900)
        else:
            d = math.ldexp(rng.uniform(1, 2), rng.randint(-60, 8))
        d *= rng.choice([1, -1])
        midpoint = (Fraction(d) + Fraction(math.nextafter(d, math.inf))) / 2
        t = midpoint * (1 + rng.choice([1, -1]) * Fraction(1, 2 ** rng.randint(60, 95)))
        with mpmath.workprec(400):
            power = mpmath.exp(exact(t)) if name == "ln" else mpmath.power(10, exact(t))
        return exact_of_mpf(power)
    return draw


LOGARITHM_FAMILIES = {
    "fraction": random_fraction,
    "next to 1": fraction_next_to_one,
    "integer beyond 64 bits": integer_beyond_64_bits,
    "beyond the doubles": number_beyond_the_doubles,
}


def logarithm_of(name, q):
    """Our value under a context, a float or None for the call, and under
    evaluate where that gives a float (for a number beyond the doubles; it
    keeps the call of one inside them, and ln of one below them is a pole):
    the same float."""
    call = zentrope.parse(f"{name}({written(q)})")
    result = call.evaluate_with_context(zentrope.EvalContext())
    try:
        value = float(result.to_wolfram())
    except ValueError:
        return None
    try:
        evaluated = float(call.evaluate().to_wolfram())
    except ValueError:  # the call, or the pole
        return value
    return value if evaluated == value else (value, evaluated)


def logarithm_sweep(draws, seed):
    """{(name, family): (cases, [(q, ours, nearest)])}: ours None for the call."""
    rng = random.Random(seed)
    results = {}
    for name in ("ln", "log10"):
        families = dict(LOGARITHM_FAMILIES, **{"next to a midpoint": logarithm_next_to_a_midpoint(name)})
        for family, draw in families.items():
            misses = []
            for _ in range(draws):
                q = draw(rng)
                if q == 1:
                    continue
                got = logarithm_of(name, q)
                want = logarithm_nearest_double(name, q)
                if got != want:
                    misses.append((q, got, want))
            results[(name, family)] = (draws, misses)
    return results


def main():
    if sys.argv[1:2] == ["--logarithms"]:
        draws = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
        seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
        for (name, family), (cases, misses) in logarithm_sweep(draws, seed).items():
            print(f"  {name:6} {family:24} {cases:8} cases  {len(misses):6} not the nearest double")
            for q, got, want in misses[:3]:
                digits = len(str(q.numerator)) - len(str(q.denominator))
                print("     ", f"{float(q):.17g}" if abs(digits) < 300 else f"about 10^{digits}", got, want)
        return
    draws = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    families = sys.argv[3:] or FAMILIES
    start = time.time()
    results = sweep(draws, seed, families)
    total = sum(cases for cases, _ in results.values())
    print(f"{total} powers in {time.time() - start:.0f} s")
    for name, (cases, misses) in results.items():
        units = [m for m in misses if isinstance(m[3], float) and abs(m[3] - m[4]) <= math.ulp(m[4])]
        print(f"  {name:28} {cases:8} cases  {len(units):6} one unit off  {len(misses) - len(units):6} other")
        for miss in misses[:3]:
            print("     ", miss)


if __name__ == "__main__":
    main()
