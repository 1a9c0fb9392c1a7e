"""Every function with a double kernel at floats against mpmath: the far ends
where the textbook methods fail (zeta next to 0, beta at large arguments,
arccsc at huge ones), and a seeded sample of the sweep of
float_values_corpus.py over the whole double range and next to the zeros
and poles, where no value may be more than 1e-9 off where the function is
well conditioned, and none may be made up."""

import math

import pytest

import zentrope
from float_values_corpus import FUNCTIONS, cases, judge, read_number, truth, values_here, verdict

PI = 3.141592653589793


@pytest.mark.parametrize("text, name, args", [
    # The functional equation cancels next to 0: 1 - s rounds away s.
    ("zeta(-1e-17)", "zeta", (-1e-17,)),
    ("zeta(-1.753822897557007e-16)", "zeta", (-1.753822897557007e-16,)),
    ("zeta(1e-200)", "zeta", (1e-200,)),
    ("zeta(-0.2)", "zeta", (-0.2,)),
    # A quotient of gammas, or of their logarithms near 1e118, keeps nothing.
    ("beta(2.1351819678819837e+116, 2)", "beta", (2.1351819678819837e+116, 2.0)),
    ("beta(654247748759768.8, 2)", "beta", (654247748759768.8, 2.0)),
    ("beta(654247748759768.8, 2.5)", "beta", (654247748759768.8, 2.5)),
    ("beta(1e300, 1e-300)", "beta", (1e300, 1e-300)),
    ("beta(-10000000000.5, 10000000000.25)", "beta", (-10000000000.5, 10000000000.25)),
    ("beta(-5.0, 2)", "beta", (-5.0, 2.0)),
    # sqrt(x^2 - 1) overflowed.
    ("arccsc(-9.555351425987702e+267)", "arccsc", (-9.555351425987702e+267,)),
    ("arcsec(-9.555351425987702e+267)", "arcsec", (-9.555351425987702e+267,)),
    # Just below 0 csc is no pole.
    ("csc(-1e-20)", "csc", (-1e-20,)),
])
def test_the_far_ends_are_within_a_unit(text, name, args):
    ours = read_number(zentrope.parse(text).evaluate().to_wolfram())
    value, condition = truth(name, None, args)
    assert verdict(ours, value, condition)[0] == "unit", (ours, value)


def test_zeta_at_a_trivial_zero_beyond_the_64_bit_integers_is_0():
    assert zentrope.parse("zeta(-1.3656525199336145e+59)").evaluate() == zentrope.parse("0")


def on_a_pole_check(name, x):
    """Where the real-domain test of tan, sec and csc reports a pole: at
    the double nearest to a pole, whose true value is finite but huge."""
    folded = math.fmod(x, PI) + (PI if math.fmod(x, PI) < 0 else 0)
    return (name in ("tan", "sec") and folded == PI / 2) or (name == "csc" and math.fmod(x, PI) == 0)


@pytest.mark.parametrize("name", FUNCTIONS)
def test_a_sweep_of_floats_meets_mpmath(name):
    # A seeded sample of each region: moderate, over the whole double range,
    # next to the zeros and poles.
    sample = cases(6, 20261216, [name])
    judged = judge(sample, values_here(sample))
    wrong = [(case, ours, column) for case, ours, _, _, column, _ in judged
             if column in ("far", "made up") or (column == "lost" and not on_a_pole_check(name, case[3][0]))]
    assert not wrong, wrong[:3]
