"""Long sums and products, read from text or built by Python chains of + and *:
the same canonical expression either way, holding the exact value written."""

import random
from fractions import Fraction

import pytest

import zentrope

X, Y = Fraction(1, 2), Fraction(3)
POINT = {"x": zentrope.parse("1/2"), "y": zentrope.parse("3")}


def exact_value(expression):
    return Fraction(str(expression.substitute(POINT).evaluate()))


def random_terms(count, seed):
    """Texts of terms with their values at POINT: numbers, powers, longer
    products and like terms that recur, so that some terms merge or cancel."""
    rnd = random.Random(seed)
    terms = []
    for _ in range(count):
        c = rnd.choice([-3, -2, -1, 1, 2, 5])
        k = rnd.randrange(count // 3 + 1)
        shape = rnd.randrange(4)
        if shape == 0:
            terms.append((f"{c}", Fraction(c)))
        elif shape == 1:
            terms.append((f"{c}*x^{k}", c * X**k))
        elif shape == 2:
            terms.append((f"{c}*x^{k}*y", c * X**k * Y))
        else:
            terms.append((f"{c}/2*y^{k % 7}", Fraction(c, 2) * Y ** (k % 7)))
    return terms


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_a_long_sum_is_the_same_read_or_chained(seed):
    terms = random_terms(600, seed)
    parsed = zentrope.parse(" + ".join(text for text, _ in terms))
    chained = zentrope.parse(terms[0][0])
    for text, _ in terms[1:]:
        chained = chained + zentrope.parse(text)
    assert chained == parsed
    assert hash(chained) == hash(parsed)
    assert str(chained) == str(parsed)
    assert exact_value(parsed) == sum(value for _, value in terms)


def test_versions_of_a_growing_sum_stay_apart():
    terms = random_terms(200, 4)
    prefix = zentrope.parse(" + ".join(text for text, _ in terms[:150]))
    grown = [prefix]
    for text, _ in terms[150:]:
        grown.append(grown[-1] + zentrope.parse(text))
    # A second branch from the same prefix, grown after the first.
    branch = prefix + zentrope.parse("7*x^1000")
    assert branch == zentrope.parse(" + ".join(text for text, _ in terms[:150]) + " + 7*x^1000")
    for count, version in zip(range(150, 201), grown):
        assert version == zentrope.parse(" + ".join(text for text, _ in terms[:count]))


@pytest.mark.parametrize("seed", [5, 6])
def test_a_long_product_is_the_same_read_or_chained(seed):
    rnd = random.Random(seed)
    names = [f"s{rnd.randrange(300)}" for _ in range(800)]
    factors = [rnd.choice(["2", "1/3", "x", "y^2"]) if i % 50 == 0 else name for i, name in enumerate(names)]
    parsed = zentrope.parse("*".join(factors))
    chained = zentrope.parse(factors[0])
    for factor in factors[1:]:
        chained = chained * zentrope.parse(factor)
    assert chained == parsed
    assert str(chained) == str(parsed)
    point = {name: zentrope.parse("2") for name in set(names)} | POINT
    expected = Fraction(1)
    for factor in factors:
        expected *= {"2": 2, "1/3": Fraction(1, 3), "x": X, "y^2": Y**2}.get(factor, 2)
    assert Fraction(str(parsed.substitute(point).evaluate())) == expected
