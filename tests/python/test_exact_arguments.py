"""A function of an exact number is its value at that number.

An integer or a fraction that no double holds is not its double: where a
function is steep (arccos next to 1, zeta and digamma next to their poles,
a Bessel function whose phase turns by the number's last unit), the value
at the double is far from the value at the number.  Under an evaluation
context, and wherever evaluate gives a float, the float is the function's
value at the number within two units (the special functions within about
1e-13 relative), or the call stays; a number outside the function's real
domain never gives a float, whatever its double is.  mpmath at a precision
that holds the number is the oracle; exact_arguments_corpus.py holds the
full sweep, of which one case per function and region runs here.
"""

import math

import mpmath as mp
import pytest

import zentrope
from exact_arguments_corpus import FAMILIES, PATHS, bessel_j, bessel_y, cases, classify, nearest_double, \
    polygamma, run_cases, truth_of, units_between

SAMPLE = cases(draws=1, seed=79)

# The real-domain checks of evaluate raise for ln at 1/10^400 and arcsin at
# -5/3; a value beyond the doubles may be an overflow or underflow error.
CHECK_ERRORS = ("Domain error", "Branch cut", "Pole singularity")
RANGE_ERRORS = ("Numeric overflow", "Numeric underflow")


def broken_rule(case, path, outcome, truth):
    """Why an outcome breaks the rule, or None."""
    verdict = classify(case, outcome, truth)
    if verdict.cls in "fzw":
        return f"[{verdict.cls}] {verdict.shown[:60]}" + (f" ({verdict.units} units)" if verdict.units else "")
    if verdict.cls == "e":
        message = verdict.shown.removeprefix("ValueError: ")
        beyond = truth.is_value and nearest_double(truth.value) in (0.0, math.inf, -math.inf)
        if path == "evaluate" and (message.startswith(CHECK_ERRORS) or beyond and message.startswith(RANGE_ERRORS)):
            return None
        return f"[e] {verdict.shown[:80]}"
    return None


@pytest.mark.parametrize("ours, theirs, n, x", [
    # The oracle's own formulas where mpmath's take minutes (polygamma far
    # left of 0, the Bessel functions far out, Y_n next to 0), against
    # mpmath where both are quick.
    (polygamma, mp.polygamma, n, x) for n in (1, 2, 3) for x in ("-2.3", "-17.71", "-0.001")
] + [
    (bessel_j, mp.besselj, n, x) for n in (0, 1, 5) for x in ("100000.3", "-142857.1")
] + [
    (bessel_y, mp.bessely, n, x) for n in (0, 1, 5) for x in ("100000.3", "0.0009", "3e-8")
])
def test_the_oracles_formulas_are_mpmaths_values(ours, theirs, n, x):
    with mp.workprec(200):
        assert abs(ours(n, mp.mpf(x)) / theirs(n, mp.mpf(x)) - 1) < mp.mpf(2) ** -150


@pytest.mark.parametrize("family", FAMILIES, ids=lambda family: family.label)
def test_a_function_of_an_exact_number_is_its_value_or_the_call(family):
    # Every region (next to ±1, 0 and the poles, 64-bit and big integers,
    # beyond the doubles, fractions with big parts) under both evaluations.
    drawn = [case for case in SAMPLE if case.family is family]
    outcomes = run_cases([[case.family.name, list(case.texts)] for case in drawn])
    broken = []
    for case, row in zip(drawn, outcomes):
        truth = truth_of(case)
        for path, outcome in zip(PATHS, row):
            why = broken_rule(case, path, outcome, truth)
            if why:
                broken.append(f"{case.text[:70]} under {path}: {why}")
    assert not broken, "\n".join(broken)


def evaluated(text, path):
    e = zentrope.parse(text)
    return e.evaluate_with_context(zentrope.EvalContext()) if path == "context" else e.evaluate()


def as_float(result):
    """The float a result is, or None."""
    text = result.to_wolfram()
    if "." in text and text.replace(".", "").lstrip("-").isdigit():
        return float(text)
    return None


CONTEXT, BOTH = ("context",), PATHS


@pytest.mark.parametrize("text, paths, value", [
    # The issue's lines: the value at the number, its nearest double (the
    # issue quotes some a digit shorter).  Steep next to ±1:
    ("arccos(1 - 1/10^30)", CONTEXT, 1.414213562373095e-15),
    ("arcsin(1 - 1/10^12)", CONTEXT, 1.5707949125813343),
    ("arcsec(1 + 1/10^400)", CONTEXT, 1.414213562373095e-200),
    ("acosh(1 + 3/2^54)", CONTEXT, 1.8250120749944284e-08),
    ("atanh(1 - 1/10^12)", CONTEXT, 14.162084148243997),
    # log with a base from the same exact logarithm as ln.
    ("log(1 + 1/10^30, 2)", CONTEXT, 1.4426950408889634e-30),
    ("log(1 + 1/10^5, 2)", CONTEXT, 1.4426878274618484e-05),
    ("log((10^30 + 1)/10^30, 10)", CONTEXT, 4.342944819032518e-31),
    # Next to the poles, from the exact distance to the pole.
    ("zeta(1 + 1/10^12)", CONTEXT, 1000000000000.5773),
    ("digamma(-1 + 1/10^12)", CONTEXT, -999999999999.5773),
    # A Bessel function of an integer that no double holds, under evaluate too.
    ("bessel_j(0, 2^53 + 1)", BOTH, -2.821436739077485e-09),
    # Floats at the far ends: zeta next to 0, beta at large arguments,
    # arccsc at a huge magnitude (1/x is a normal double).
    ("zeta(-1e-17)", BOTH, -0.5),
    ("zeta(-1.753822897557007e-16)", BOTH, -0.49999999999999983),
    ("beta(2.1351819678819837e+116, 2)", BOTH, 2.193462499271706e-233),
    ("beta(654247748759768.8, 2)", BOTH, 2.336229621596836e-30),
    ("arccsc(-9.555351425987702e+267)", BOTH, -1.0465339843810439e-268),
])
def test_the_issues_lines_give_the_value(text, paths, value):
    for path in paths:
        got = as_float(evaluated(text, path))
        assert got is not None and units_between(got, value) <= 2, (path, evaluated(text, path))


def test_a_value_below_the_normal_doubles_is_the_nearest_subnormal_or_the_call():
    # ln(1 + 6/2^1076) is a hair below 1.5 subnormal units: 1e-323 is the
    # wrong neighbour, a whole unit of the value off.
    result = evaluated("ln(1 + 6/2^1076)", "context")
    assert as_float(result) in (5e-324, None)
    assert as_float(result) is not None or result == zentrope.parse("ln(1 + 6/2^1076)")


@pytest.mark.parametrize("text, inside_text", [
    # The number decides, not its double on the edge: what arcsin(2) gets.
    ("arcsin(1 + 1/10^17)", "arcsin(2)"),
    ("asin(-1 - 3/2^60)", "asin(-2)"),
    ("arccos(-1 - 1/10^20)", "arccos(-2)"),
    ("acosh(1 - 1/10^400)", "acosh(1/2)"),
    ("atanh(1 + 1/10^30)", "atanh(2)"),
    ("arcsec(1 - 1/10^40)", "arcsec(1/2)"),
    ("arccsc(-1 + 3/2^54)", "arccsc(-1/2)"),
])
def test_a_number_outside_the_real_domain_never_gives_a_float(text, inside_text):
    for path in PATHS:
        try:
            result = evaluated(text, path)
        except ValueError:
            continue  # a real-domain check of evaluate
        assert as_float(result) is None, (path, result)
    # Under a context it gets what a number plainly outside gets: the call.
    outside = evaluated(inside_text, "context")
    assert as_float(outside) is None
    assert evaluated(text, "context").to_wolfram().split("[")[0] == outside.to_wolfram().split("[")[0]


# beta at a float and an exact number that no double holds: not the product
# of gammas, which takes gamma at the rounded float a + b (beta(100/3, 0.5)
# was 46 units off so), but the call, which a context works out at the
# number.  At a whole number whose gamma is beyond reach the product would
# hold calls of gamma; the call stays there too.  A number a double holds
# beside a float gives the float at once, as an integer does.
@pytest.mark.parametrize("text, value", [
    ("beta(100/3, 0.5)", 0.3081513728888194),
    ("beta(0.5, 1 + 1/10^12)", 1.9999999999987725),
    ("beta(10^18 + 1, 7/2)", 3.3233509704478425e-63),
    ("beta(2, 2^53 + 1)", 1.2325951644078305e-32),
])
def test_beta_at_an_exact_number_keeps_the_call_for_a_context_to_work_out(text, value):
    call = zentrope.parse(text)
    assert call.simplify().to_wolfram().startswith("Beta[")
    assert call.evaluate().to_wolfram().startswith("Beta[")
    assert units_between(as_float(evaluated(text, "context")), value) <= 1


def test_beta_of_a_float_and_a_number_a_double_holds_is_a_float():
    assert zentrope.parse("beta(3/2, 0.5)").evaluate() == zentrope.PyExpression.float(1.5707963267948966)


# Next to a power of two the doubles below are spaced half as wide as those
# above: the straightness of the values around the number is measured
# against the chord, not by second differences (Y_0 is steep enough at 1 to
# need its slope, and 1 + 1/10^17 lies between 1 and the double above).
@pytest.mark.parametrize("text", ["bessel_y(0, 1 + 1/10^17)", "bessel_y(0, 1 - 1/10^30)", "bessel_y(0, 4 + 1/10^20)"])
def test_a_steep_function_next_to_a_power_of_two_has_its_value(text):
    x = text.split(", ", 1)[1][:-1]
    num, den = (int(v) for v in str(zentrope.parse(x)).split("/"))
    with mp.workprec(300):
        want = mp.bessely(0, mp.mpf(num) / den)
    assert units_between(as_float(evaluated(text, "context")), float(want)) <= 1
