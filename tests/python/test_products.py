"""Products of numbers evaluate as the parser folds them and as Python
evaluates the same text: left to right, one IEEE operation per step, a
power of a float evaluated to its double first; a float times a fraction is
rounded once, and a factor that is a power of a float to a negative
exponent divides, as x/y does, so that one quotient of numbers is Python's
a/b.  Both evaluations agree, and evaluating an expanded polynomial with
float coefficients costs time linear in its terms.  products_corpus.py
holds the differential, of which a seeded sample runs here.
"""

import math
import random
import sys
import time
from fractions import Fraction

import pytest

import zentrope
from products_corpus import ProductGenerator, judge, python_value
from test_memory import built_with_address_sanitizer
from zentrope import PyExpression as E

parse = zentrope.parse


def both_evaluations(e):
    return e.evaluate(), e.evaluate_with_context(zentrope.EvalContext())


@pytest.mark.parametrize("text", [
    # The floats and the power's double multiply in order, as Python's
    # 3*0.3**2 does: the exact value rounded once is 0.26999999999999996.
    "3*0.3^2",
    "3*0.7*0.2^2",
    "0.1*9*1.34^2",
    "1.1^3*0.9^-2",
    # A quotient is one division (the reciprocal first would give
    # 1.2000000000000002, and 0.7/0.1 - 7 would be 0).
    "3.0/2.5",
    "0.7/0.1",
    "0.7/0.1 - 7",
    "2/0.3",
    "(2/3)/0.7",
    # Divisors divide the other numbers wherever they sort, in the order of
    # the product; one with no number beside it is the dividend.
    "7.3^4/0.028*3",
    "0.3^3/0.7^2",
    "-1/0.3^3",
    "1/0.3/0.7",
    # A numerator of one is no factor: the power to -k divides alone
    # (0.3^-3 was the double nearest to it, one unit from 1/0.3**3).
    "1/0.3^3",
    "1.0/0.7^5",
])
def test_a_product_of_numbers_is_pythons(text):
    assert both_evaluations(parse(text)) == (E.float(python_value(text)),) * 2


@pytest.mark.parametrize("text, value, folds", [
    # Rounding 1/5 first gave 1.9000000000000001, and so on.
    ("9.5/5", 1.9, True),
    ("0.2/10", 0.02, True),
    ("254.0/12", 21.166666666666668, True),
    # Multiplying by the power's rounded reciprocal gave 0.30720000000000003
    # and 0.07134363852556481; a divisor that sorts first, ...429.
    ("12/2.5^4", 0.3072, False),
    ("0.6/2.9^2", 0.0713436385255648, False),
    ("7.3^4/0.028", 101422.28928571427, False),
])
def test_a_quotient_of_numbers_is_one_division(text, value, folds):
    quotient = parse(text)
    assert both_evaluations(quotient) == (E.float(value),) * 2
    # Where the parser folds the quotient, it is that value already.
    assert (quotient == E.float(value)) == folds
    x, y = zentrope.symbols("x, y")
    numerator, denominator = text.split("/")
    put_in = (x / y).substitute({"x": parse(numerator), "y": parse(denominator)})
    assert both_evaluations(put_in) == (E.float(value),) * 2


@pytest.mark.parametrize("text, float_part, fraction, folds", [
    ("(1/12)*10.0", 10.0, Fraction(1, 12), True),   # Python's order gives 0.8333333333333333
    ("0.1*(2/3)", 0.1, Fraction(2, 3), True),
    ("(-2.5)*(5/3)", -2.5, Fraction(5, 3), True),
    ("10.0^2*(11/10)", 100.0, Fraction(11, 10), False),  # 110.00000000000001 in Python's order
])
def test_a_float_times_a_fraction_is_rounded_once(text, float_part, fraction, folds):
    value = E.float(float(Fraction(float_part) * fraction))
    assert both_evaluations(parse(text)) == (value,) * 2
    assert (parse(text) == value) == folds


def test_random_floats_times_fractions_are_rounded_once():
    """f·(p/q) as the parser folds it, for parts small, of up to 64 bits and
    beyond, and for products at a midpoint between two doubles (m·p/2^j of
    54 bits and more): the double nearest to the exact product."""
    rng = random.Random(20260419)
    failures = []
    for _ in range(4000):
        f = rng.uniform(-1, 1) * 2.0 ** rng.randint(-60, 60)
        size = rng.choice([6, 64, 80])
        p, q = rng.randint(1, 2**size), rng.randint(2, 2**size)
        if rng.random() < 0.3:
            f = math.ldexp(rng.randrange(2**52, 2**53), rng.randint(-80, 20))
            p, q = rng.choice([3, 5, 7, 9, 11, 13]), 2 ** rng.randint(1, 20)
        fraction = Fraction(p, q) * rng.choice([1, -1])
        if fraction.denominator == 1 or f == 0:
            continue
        text = f"{f!r}*({fraction.numerator}/{fraction.denominator})"
        expected = E.float(float(Fraction(f) * fraction))
        if parse(text) != expected:
            failures.append((text, parse(text), expected))
    assert not failures, failures[:3]


@pytest.mark.parametrize("numerator, value", [
    # Just below half a unit under the least normal double: a subnormal
    # value that no double holds, so the numbers stay apart.  Rounded first
    # to 53 bits, it would tie and round up to the least normal double.
    (2**63 - 1025, None),
    (2**63 - 1023, sys.float_info.min),
])
def test_a_float_times_a_fraction_next_to_the_least_normal_double(numerator, value):
    product = parse(f"{sys.float_info.min!r}*({numerator}/{2**63})")
    if value is None:
        assert "*" in str(product)
    else:
        assert product == E.float(value)


def test_evaluate_composes_with_substitution():
    x, y = zentrope.symbols("x y")
    product = parse("3*0.3^2")
    assert (x * product).substitute({"x": E.float(1.0)}).evaluate() == product.evaluate()
    quotient = (x * product / y).substitute({"x": E.float(1.0), "y": E.float(2.5)})
    assert both_evaluations(quotient) == (E.float(3 * 0.3**2 / 2.5),) * 2


def test_random_products_fold_left_to_right_and_quotients_divide():
    generator = ProductGenerator(20261217)
    failures = []
    for _ in range(3000):
        kind, text = generator.case()
        value, rule, python, verdicts = judge(text)
        # A quotient of two numbers is Python's division; in a longer product
        # the factors stand in canonical order, so the rule follows that order.
        if "fold rule" not in verdicts or "paths disagree" in verdicts or (
                kind == "quotient" and "python" not in verdicts):
            failures.append((text, value, rule, python, verdicts))
    assert not failures, failures[:3]


def test_random_quotients_are_pythons_division():
    """a/b for a and b each a float, an integer or a power of a float (a
    fraction too as a), written and put in for x/y: Python's a/b, a power
    taken as its double."""
    generator = ProductGenerator(20260418)
    x, y = zentrope.symbols("x, y")
    failures = []
    for _ in range(1500):
        a, b = generator.quotient_sides()
        text = f"{a}/{b}"
        expected = (E.float(python_value(text)),) * 2
        written = both_evaluations(parse(text))
        put_in = both_evaluations((x / y).substitute({"x": parse(a), "y": parse(b)}))
        if written != expected or put_in != expected:
            failures.append((text, python_value(text), written, put_in))
    assert not failures, failures[:3]


def expanded_polynomial(terms):
    text = " + ".join(f"{(-1) ** k * (1 + k % 7) / 8!r}*x^{k}" for k in range(terms))
    return parse(text).substitute({"x": E.float(0.9)})


def best_growth(small, large, runs):
    """The best processor time of large() over that of small(), the two
    timed in turn: processor time, and the best of several runs, leave out
    most of what a busy machine adds."""
    best = {small: math.inf, large: math.inf}
    for _ in range(runs):
        for call in (small, large):
            start = time.process_time()
            call()
            best[call] = min(best[call], time.process_time() - start)
    return best[large] / best[small]


@pytest.mark.skipif(built_with_address_sanitizer(), reason="times of the unoptimised sanitized build")
@pytest.mark.parametrize("evaluation", [lambda e: e.evaluate(),
                                        lambda e: e.evaluate_with_context(zentrope.EvalContext())],
                         ids=["evaluate", "evaluate_with_context"])
def test_an_expanded_float_polynomial_evaluates_in_time_linear_in_its_terms(evaluation):
    small, large = expanded_polynomial(400), expanded_polynomial(1600)
    assert float(str(evaluation(large))) == pytest.approx(float(str(evaluation(small))), rel=1e-12)
    # Four times the terms: about 4× the time; working each term out from its
    # exact value grew 16× and more.
    growth = best_growth(lambda: [evaluation(small) for _ in range(10)],
                         lambda: [evaluation(large) for _ in range(10)], 7)
    assert growth < 10
