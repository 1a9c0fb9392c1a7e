"""EvalContext, substitute, evaluate and evaluate_with_context."""

import math
import re

import mpmath
import pytest

import zentrope
from zentrope import EvalContext
from zentrope import PyExpression as E

x, y = zentrope.symbols("x y")
one, two = E.integer(1), E.integer(2)


def call(name, *args):
    """A call node exactly as written (the constructor does not simplify)."""
    return E.function(name, list(args))


# ---- EvalContext ----

@pytest.mark.parametrize("context, text", [
    (lambda: EvalContext(), "EvalContext(numeric=true, precision=53, simplify_first=true, variables=0)"),
    (lambda: EvalContext(None), "EvalContext(numeric=true, precision=53, simplify_first=true, variables=0)"),
    (lambda: EvalContext.symbolic(), "EvalContext(numeric=false, precision=53, simplify_first=false, variables=0)"),
    (lambda: EvalContext.numeric({"x": one}), "EvalContext(numeric=true, precision=53, simplify_first=true, variables=1)"),
    (lambda: EvalContext.numeric(variables={}), "EvalContext(numeric=true, precision=53, simplify_first=true, variables=0)"),
    (lambda: EvalContext({"x": one, "y": two}, False, 7, False),
     "EvalContext(numeric=false, precision=7, simplify_first=false, variables=2)"),
    (lambda: EvalContext(simplify_first=False, precision=0),
     "EvalContext(numeric=true, precision=0, simplify_first=false, variables=0)"),
])
def test_context_text(context, text):
    made = context()
    assert repr(made) == text
    assert str(made) == text


def test_context_class():
    assert EvalContext.__module__ == "builtins"
    assert repr(EvalContext) == "<class 'builtins.EvalContext'>"
    assert EvalContext.__doc__.splitlines()[0] == "Evaluation context for controlling evaluation behavior"
    assert EvalContext.__text_signature__ == "(variables=None, numeric=True, precision=53, simplify_first=True)"
    context = EvalContext()
    with pytest.raises(AttributeError):
        context.precision  # the settings are shown only by repr
    with pytest.raises(AttributeError):
        context.extra = 1
    assert context != EvalContext() and context == context  # plain object identity
    hash(context)


def test_with_methods_change_the_receiver_and_return_an_independent_copy():
    context = EvalContext()
    copy = context.with_precision(128)
    assert copy is not context
    assert "precision=128" in repr(context) and "precision=128" in repr(copy)
    context.with_precision(precision=64)
    assert "precision=128" in repr(copy)
    flipped = copy.with_simplify_first(False)
    assert repr(flipped) == repr(copy) == \
        "EvalContext(numeric=true, precision=128, simplify_first=false, variables=0)"
    assert "simplify_first=true" in repr(context)


@pytest.mark.parametrize("bits", [0, 4294967295])
def test_precision_bounds(bits):
    assert f"precision={bits}," in repr(EvalContext().with_precision(bits))
    assert f"precision={bits}," in repr(EvalContext(precision=bits))


@pytest.mark.parametrize("bits, error, message", [
    (-1, OverflowError, "out of range integral type conversion attempted"),
    (4294967296, OverflowError, "out of range integral type conversion attempted"),
    (-(2 ** 63), OverflowError, "out of range integral type conversion attempted"),
    (2 ** 70, OverflowError, None),  # the interpreter's own message
    (2.0, TypeError, "argument 'precision': "),
    ("53", TypeError, "argument 'precision': "),
])
def test_precision_out_of_range_leaves_the_context_unchanged(bits, error, message):
    context = EvalContext()
    with pytest.raises(error) as raised:
        context.with_precision(bits)
    if message is not None:
        assert str(raised.value).startswith(message)
    assert repr(context) == "EvalContext(numeric=true, precision=53, simplify_first=true, variables=0)"
    with pytest.raises(error):
        EvalContext(precision=bits)


@pytest.mark.parametrize("make, message", [
    (lambda: EvalContext({"x": 3}), "argument 'variables': 'int' object cannot be converted to 'PyExpression'"),
    (lambda: EvalContext({"x": "y"}), "argument 'variables': 'str' object cannot be converted to 'PyExpression'"),
    (lambda: EvalContext({1: x}), "argument 'variables': 'int' object cannot be converted to 'PyString'"),
    (lambda: EvalContext([("x", x)]), "argument 'variables': 'list' object cannot be converted to 'PyDict'"),
    (lambda: EvalContext(numeric=1), "argument 'numeric': 'int' object cannot be converted to 'PyBool'"),
    (lambda: EvalContext(simplify_first=None),
     "argument 'simplify_first': 'NoneType' object cannot be converted to 'PyBool'"),
    (lambda: EvalContext.numeric(None), "argument 'variables': 'NoneType' object cannot be converted to 'PyDict'"),
    (lambda: EvalContext.numeric(), "numeric() missing required argument 'variables' (pos 1)"),
    (lambda: EvalContext(None, True, 53, True, 1), "EvalContext() takes at most 4 positional arguments (5 given)"),
    (lambda: EvalContext(precison=5), "'precison' is an invalid keyword argument for EvalContext()"),
    (lambda: EvalContext().with_simplify_first(1),
     "argument 'simplify_first': 'int' object cannot be converted to 'PyBool'"),
    (lambda: x.evaluate_with_context(3), "argument 'context': 'int' object cannot be converted to 'EvalContext'"),
    (lambda: x.evaluate_with_context(context=None),
     "argument 'context': 'NoneType' object cannot be converted to 'EvalContext'"),
    (lambda: x.substitute({"x": 3}), "argument 'substitutions': 'int' object cannot be converted to 'PyExpression'"),
    (lambda: x.substitute({"x": 2.5}),
     "argument 'substitutions': 'float' object cannot be converted to 'PyExpression'"),
    (lambda: x.substitute([]), "argument 'substitutions': 'list' object cannot be converted to 'PyDict'"),
    (lambda: x.substitute(), "substitute() missing required argument 'substitutions' (pos 1)"),
])
def test_argument_errors(make, message):
    with pytest.raises(TypeError) as raised:
        make()
    assert str(raised.value) == message


class CallsBack:
    """An integer whose conversion runs Python code while the context is held."""

    def __init__(self, action):
        self.action = action

    def __index__(self):
        self.action()
        return 1


@pytest.mark.parametrize("action, message", [
    (lambda context: context.with_precision(1), "Already borrowed"),
    (lambda context: context.with_simplify_first(True), "Already borrowed"),
    (lambda context: x.evaluate_with_context(context), "Already mutably borrowed"),
    (lambda context: repr(context), "Already mutably borrowed"),
])
def test_a_context_being_changed_cannot_be_borrowed(action, message):
    context = EvalContext()
    with pytest.raises(RuntimeError) as raised:
        context.with_precision(CallsBack(lambda: action(context)))
    assert str(raised.value) == message
    # Every borrow is released again, and nothing was stored.
    assert repr(context) == "EvalContext(numeric=true, precision=53, simplify_first=true, variables=0)"
    assert "precision=1," in repr(context.with_precision(CallsBack(lambda: None)))


# ---- substitute ----

@pytest.mark.parametrize("expression, substitutions, expected", [
    (lambda: zentrope.parse("x^2"), lambda: {"x": two}, lambda: E.integer(4)),
    (lambda: x + 2 * y, lambda: {"x": y, "y": x}, lambda: y + 2 * x),  # all at once: a swap
    (lambda: x * y, lambda: {"x": y + 1}, lambda: (y + 1) * y),
    (lambda: call("sin", x), lambda: {"x": one}, lambda: call("sin", one)),  # rebuilt, not evaluated
    (lambda: call("exp", call("ln", x)), lambda: {}, lambda: call("exp", call("ln", x))),
    (lambda: E.complex(x, y), lambda: {"y": E.integer(0)}, lambda: E.complex(x, E.integer(0))),
    (lambda: E.equation(x, y), lambda: {"x": y}, lambda: E.equation(y, y)),
    (lambda: zentrope.parse("x^2 + y"), lambda: {"z": one}, lambda: zentrope.parse("x^2 + y")),
])
def test_substitute(expression, substitutions, expected):
    receiver = expression()
    assert receiver.substitute(substitutions()) == expected()
    assert receiver.substitute(substitutions=substitutions()) == expected()


def test_substitute_leaves_the_receiver_and_the_dict_alone():
    receiver = zentrope.parse("x + 1")
    values = {"x": two}
    assert receiver.substitute(values) == E.integer(3)
    assert receiver == zentrope.parse("x + 1") and values == {"x": two}


# ---- evaluate and evaluate_with_context ----

def test_evaluation_errors_with_and_without_prefix():
    # A float zero base is left as a power by the simplifier; evaluating it divides by zero.
    inverse_of_zero = E.float(0.0) ** -1
    with pytest.raises(ValueError) as raised:
        inverse_of_zero.evaluate()
    assert str(raised.value) == "Division by zero"
    with pytest.raises(ValueError) as raised:
        inverse_of_zero.evaluate_with_context(EvalContext())
    assert str(raised.value) == "Evaluation error: Division by zero"


@pytest.mark.parametrize("expression, message", [
    (call("ln", E.integer(0)), "Pole singularity: ln(0) is undefined"),
    (call("log", E.integer(-1)),
     "Branch cut: log(-1) requires domain specification (use complex domain or specify branch)"),
    (call("sqrt", E.integer(-4)), "Domain error in sqrt: -4 (sqrt requires non-negative input in real domain)"),
    (call("asin", two), "Domain error in arcsin: 2 (arcsin requires input in [-1, 1] in real domain)"),
    (call("tan", E.float(1.5707963267948966)), "Pole singularity: tan(1.5707963267948966) is undefined"),
    (call("undefined"), "Division by zero"),
])
def test_evaluate_reports_the_real_domain_checks(expression, message):
    with pytest.raises(ValueError) as raised:
        expression.evaluate()
    assert str(raised.value) == message


def test_evaluate_keeps_constants_and_evaluate_with_context_does_not():
    two_pi = 2 * E.pi()
    assert two_pi.evaluate() == two_pi
    assert two_pi.evaluate_with_context(EvalContext()) == 2 * E.float(3.141592653589793)
    assert (x ** 2).evaluate_with_context(EvalContext.numeric({"x": E.float(0.5)})) == E.float(0.25)


def test_evaluate_with_context_runs_only_the_steps_asked_for():
    written = call("exp", call("ln", x + y))
    assert written.evaluate_with_context(EvalContext.symbolic()) == written
    assert written.evaluate_with_context(EvalContext(numeric=False)) == x + y
    substituted = written.evaluate_with_context(EvalContext({"x": one}, numeric=False, simplify_first=False))
    assert substituted == call("exp", call("ln", y + 1))
    assert written.evaluate_with_context(EvalContext({"x": one}, numeric=False)) == y + 1
    numeric_only = EvalContext({"x": E.float(0.5)}, simplify_first=False)
    assert call("sin", x).evaluate_with_context(numeric_only) == E.float(math.sin(0.5))


def test_precision_changes_no_result():
    expression = zentrope.parse("x^2 + pi*y")
    values = {"x": E.float(1.5), "y": E.rational(1, 3)}
    results = {repr(expression.evaluate_with_context(EvalContext(values, precision=bits))) for bits in (0, 53, 4096)}
    assert len(results) == 1


# ---- values against mpmath ----

X = zentrope.symbol("x")
VALUE_TABLE = [
    ("sin_times_exp", lambda: zentrope.sin(X) * zentrope.exp(X), lambda t: mpmath.sin(t) * mpmath.exp(t)),
    ("pythagoras", lambda: zentrope.cos(X) ** 2 + zentrope.sin(X) ** 2, lambda t: mpmath.mpf(1)),
    ("tan", lambda: zentrope.tan(X), mpmath.tan),
    ("inverse_trigonometric", lambda: zentrope.atan(X) + zentrope.asin(X / 2) * zentrope.acos(X / 2),
     lambda t: mpmath.atan(t) + mpmath.asin(t / 2) * mpmath.acos(t / 2)),
    ("hyperbolic", lambda: zentrope.sinh(X) + zentrope.cosh(X) * zentrope.tanh(X),
     lambda t: mpmath.sinh(t) + mpmath.cosh(t) * mpmath.tanh(t)),
    ("logarithms", lambda: zentrope.ln(X) + zentrope.log(X + 1), lambda t: mpmath.log(t) + mpmath.log(t + 1)),
    ("roots", lambda: zentrope.sqrt(X) + X ** E.rational(1, 3), lambda t: mpmath.sqrt(t) + mpmath.cbrt(t)),
    ("gamma", lambda: zentrope.gamma(X), mpmath.gamma),
    ("digamma", lambda: zentrope.digamma(X), mpmath.digamma),
    ("polygamma", lambda: zentrope.polygamma(1, X), lambda t: mpmath.polygamma(1, t)),
    ("zeta", lambda: zentrope.zeta(X + 2), lambda t: mpmath.zeta(t + 2)),
    ("error_functions", lambda: zentrope.erf(X) + 2 * zentrope.erfc(X), lambda t: mpmath.erf(t) + 2 * mpmath.erfc(t)),
    ("beta", lambda: zentrope.beta(X, E.float(2.5)), lambda t: mpmath.beta(t, 2.5)),
    ("bessel", lambda: zentrope.bessel_j(0, X) + zentrope.bessel_j(2, 3 * X) * zentrope.bessel_y(1, X),
     lambda t: mpmath.besselj(0, t) + mpmath.besselj(2, 3 * t) * mpmath.bessely(1, t)),
    ("nested_elementary", lambda: zentrope.exp(zentrope.sin(X)) * zentrope.ln(1 + X ** 2),
     lambda t: mpmath.exp(mpmath.sin(t)) * mpmath.log(1 + t ** 2)),
    ("nested_special", lambda: zentrope.sqrt(zentrope.gamma(X) + zentrope.erf(X)),
     lambda t: mpmath.sqrt(mpmath.gamma(t) + mpmath.erf(t))),
    ("power_tower_over_a_sum", lambda: (X + 1) ** X / (X ** 2 + 3), lambda t: (t + 1) ** t / (t ** 2 + 3)),
    # Every function of the registry has a value at floats.
    ("reciprocal_trigonometric", lambda: call("sec", X) + call("csc", X) * call("cot", X),
     lambda t: mpmath.sec(t) + mpmath.csc(t) * mpmath.cot(t)),
    ("reciprocal_hyperbolic", lambda: call("sech", X) + call("csch", X) * call("coth", X),
     lambda t: mpmath.sech(t) + mpmath.csch(t) * mpmath.coth(t)),
    ("inverse_reciprocal_trigonometric",
     lambda: call("arcsec", X + 1) + call("arccsc", X ** 2 + 1) * call("arccot", X - 1),
     lambda t: mpmath.asec(t + 1) + mpmath.acsc(t ** 2 + 1) * mpmath.acot(t - 1)),
    ("inverse_hyperbolic", lambda: call("asinh", X) + call("acosh", X + 1) * call("atanh", X / 2),
     lambda t: mpmath.asinh(t) + mpmath.acosh(t + 1) * mpmath.atanh(t / 2)),
    ("logarithm_to_a_base", lambda: zentrope.log(X, 2) + zentrope.log(3, X + 1),
     lambda t: mpmath.log(t, 2) + mpmath.log(3, t + 1)),
    ("derivative_of_tan", lambda: zentrope.tan(X).derivative("x"), lambda t: mpmath.sec(t) ** 2),
]
CONSTANT_TABLE = [
    ("constants", lambda: zentrope.bessel_j(1, zentrope.sin(X) + 1) * E.pi() + E.e() * E.golden_ratio(),
     lambda t: mpmath.besselj(1, mpmath.sin(t) + 1) * mpmath.pi + mpmath.e * mpmath.phi),
    ("euler_gamma_over_pi", lambda: E.euler_gamma() / (E.pi() + X), lambda t: mpmath.euler / (mpmath.pi + t)),
]


def as_float(value):
    """The Float an evaluation gives (its text is the shortest round-trip decimal)."""
    return float(str(value))


def assert_close(got, want):
    assert got == pytest.approx(float(want), rel=1e-13, abs=1e-300)


@pytest.mark.parametrize("point", [0.3, 0.9, 1.7])
@pytest.mark.parametrize("name, build, reference", VALUE_TABLE + CONSTANT_TABLE)
def test_numeric_values_agree_with_mpmath(name, build, reference, point):
    with mpmath.workdps(40):
        want = reference(mpmath.mpf(point))
    got = build().evaluate_with_context(EvalContext.numeric({"x": E.float(point)}))
    assert_close(as_float(got), want)


@pytest.mark.parametrize("name, build, reference", VALUE_TABLE)
def test_evaluate_agrees_with_mpmath(name, build, reference):
    with mpmath.workdps(40):
        want = reference(mpmath.mpf("1.25"))
    assert_close(as_float(build().substitute({"x": E.float(1.25)}).evaluate()), want)


# ---- tiny floats are values ----

@pytest.mark.parametrize("text, reference", [
    ("1/6.626e-34", lambda: 1 / mpmath.mpf(6.626e-34)),
    ("ln(1e-11)", lambda: mpmath.log(mpmath.mpf(1e-11))),
    ("log(1e-300)", lambda: mpmath.log10(mpmath.mpf(1e-300))),
    ("(1e-11)^(-2) + 1", lambda: mpmath.mpf(1e-11) ** -2 + 1),
    ("csc(3.1415926536)", lambda: mpmath.csc(mpmath.mpf(3.1415926536))),  # next to the pole at pi
    ("tan(1.5707963268)", lambda: mpmath.tan(mpmath.mpf(1.5707963268))),
    ("x^(-1) + ln(x)", lambda: 1 / mpmath.mpf(1e-11) + mpmath.log(mpmath.mpf(1e-11))),
])
def test_tiny_floats_keep_their_values(text, reference):
    expression = zentrope.parse(text).substitute({"x": E.float(1e-11)})
    with mpmath.workdps(40):
        want = reference()
    assert_close(as_float(expression.evaluate()), want)
    assert_close(as_float(expression.evaluate_with_context(EvalContext())), want)


@pytest.mark.parametrize("expression, message", [
    (E.float(0.0) ** -1, "Division by zero"),
    (E.float(-0.0) ** E.rational(-1, 2), "Division by zero"),
    (call("ln", E.float(0.0)), "Pole singularity: ln(0) is undefined"),
    (call("csc", E.float(3.141592653589793)), "Pole singularity: csc(3.141592653589793) is undefined"),
])
def test_poles_are_hit_only_exactly(expression, message):
    with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
        expression.evaluate()


def test_integrators_sample_tiny_values():
    # 1/x on [1e-11, 2e-11]: every sample is below the old 1e-10 zero test.
    reciprocal = zentrope.parse("1/x")
    assert reciprocal.integrate_gaussian("x", 1e-11, 2e-11, None) == pytest.approx(math.log(2), rel=1e-6)
    assert reciprocal.integrate_romberg("x", 1e-11, 2e-11, None) == pytest.approx(math.log(2), rel=1e-9)
    assert reciprocal.integrate_simpson("x", 1e-11, 2e-11, None) == pytest.approx(math.log(2), rel=1e-9)


# ---- evaluation passes through the double range ----

def double_of(value):
    """The double a Float result holds (its Wolfram text reads back exactly)."""
    text = value.to_wolfram()
    assert re.fullmatch(r"-?[0-9]+\.[0-9]+", text), text
    return float(text)


def ulps(got, want):
    return abs(mpmath.mpf(got) - want) / math.ulp(got)


@pytest.mark.parametrize("text, reference", [
    ("0.5^2000*2^1990", lambda: mpmath.mpf(2) ** -10),
    ("1.5^(-2000)*10^300", lambda: mpmath.mpf(1.5) ** -2000 * mpmath.mpf(10) ** 300),
    ("exp(1000.0)*exp(-999.0)", lambda: mpmath.e),
    ("sinh(800.0)/cosh(799.0)", lambda: mpmath.sinh(800) / mpmath.cosh(799)),
    ("2.0^3000/2^2990", lambda: mpmath.mpf(2) ** 10),
    ("1e-200*1e-200*exp(900.0)", lambda: mpmath.mpf(1e-200) ** 2 * mpmath.exp(900)),
    ("(10^400)^0.5", lambda: mpmath.mpf(10) ** 200),
    ("sqrt(10^401)*1e-200", lambda: mpmath.sqrt(mpmath.mpf(10) ** 401) * mpmath.mpf(1e-200)),
    ("ln(0.5^2000)", lambda: 2000 * mpmath.log(0.5)),
    ("exp(1000)*exp(-999.5)", lambda: mpmath.exp(0.5)),
    ("e^1600*1e-300*1e-300*1e-100", lambda: mpmath.e ** 1600 * mpmath.mpf(1e-300) ** 2 * mpmath.mpf(1e-100)),
])
def test_evaluate_passes_through_overflow_and_underflow_on_the_way(text, reference):
    with mpmath.workdps(50):
        want = reference()
        assert ulps(double_of(zentrope.parse(text).evaluate()), want) <= 4


def test_evaluate_passes_through_the_range_inside_larger_expressions():
    assert zentrope.parse("x + 0.5^2000*2^1990").evaluate().to_wolfram() == "Plus[0.0009765625, x]"
    assert zentrope.parse("0.5^2000*2^1990").evaluate_with_context(EvalContext()).to_wolfram() == "0.0009765625"


@pytest.mark.parametrize("text, message", [
    *[(text, "Numeric overflow in evaluation beyond the double range")
      for text in ["2.0^2000", "sinh(701)*exp(49)", "1e308*2.0", "exp(1000)", "0.1*10^400", "e^2000*0.5"]],
    # Not 0, and below the least subnormal double.
    *[(text, "Numeric underflow in evaluation below the double range")
      for text in ["0.5^2000", "exp(-800.0)", "1.5^(-2000)*10^(-100)", "0.5^1075"]],
])
def test_evaluate_reports_a_value_outside_the_double_range(text, message):
    with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
        zentrope.parse(text).evaluate()


@pytest.mark.parametrize("text, printed", [
    # Exact numbers stay exact, constants stay constants, and a power or a
    # call kept for its exactness is no overflow.
    ("10^400", "1" + "0" * 400), ("e^2000", "e^2000"), ("exp(1/2)*0.5", "0.5 * exp(1/2)"),
    ("0.5*2^(1/2)", "0.5 * 2^(1/2)"),
])
def test_evaluate_leaves_exact_values_alone(text, printed):
    assert str(zentrope.parse(text).evaluate()) == printed


def test_sampled_values_pass_through_the_range_too():
    # The integrators sample through evaluate_to_f64: e^-x^2 underflows to
    # 0 far out, a value for a sum, not a failure; e^(x^2)·e^(-x^2) is 1
    # where its factors are 0 and ∞ in doubles.
    gauss = zentrope.parse("exp(-x^2)")
    assert gauss.integrate_romberg("x", -30.0, 30.0, None) == pytest.approx(math.sqrt(math.pi), rel=1e-6)
    one = zentrope.parse("exp(x^2)*exp(-x^2)")
    assert one.integrate_romberg("x", 20.0, 30.0, None) == pytest.approx(10.0, rel=1e-12)


# ---- numeric evaluation gives the number a value has ----

@pytest.mark.parametrize("text, reference", [
    ("sec(1)", lambda: mpmath.sec(1)),
    ("csch(2)", lambda: mpmath.csch(2)),
    ("arccot(2)", lambda: mpmath.acot(2)),
    ("arcsec(2)", lambda: mpmath.asec(2)),
    ("log(8, 2)", lambda: mpmath.mpf(3)),
    ("log(2, 8)", lambda: mpmath.mpf(1) / 3),
    ("Gamma[0.5]", lambda: mpmath.sqrt(mpmath.pi)),  # the library's value is sqrt(π): evaluated in turn
    ("Gamma[3/2]", lambda: mpmath.gamma(1.5)),
    ("Gamma[5/2]*x", lambda: mpmath.gamma(2.5) * 2),
    ("Polygamma[1, 2]", lambda: mpmath.polygamma(1, 2)),
    ("Zeta[3/2]", lambda: mpmath.zeta(1.5)),
    ("Zeta[2]", lambda: mpmath.zeta(2)),
    ("Beta[1/2, 1/2]", lambda: mpmath.pi),
    ("digamma(1)", lambda: -mpmath.euler),
    ("asin(1) + acos(0)", lambda: mpmath.pi),
    ("BesselJ[1, 2]", lambda: mpmath.besselj(1, 2)),
    ("mod(5, 1.5)", lambda: mpmath.mpf(0.5)),
])
def test_numeric_evaluation_gives_a_number_wherever_the_value_is_finite(text, reference):
    got = zentrope.parse(text).evaluate_with_context(EvalContext.numeric({"x": E.integer(2)}))
    with mpmath.workdps(40):
        want = reference()
    assert_close(as_float(got), want)


@pytest.mark.parametrize("text", [
    "csc(0.0)", "cot(0.0)", "coth(0.0)", "csch(0.0)",  # poles
    "arcsec(0.5)", "arccsc(-0.5)", "acosh(0.5)", "atanh(1.0)",  # outside the real domain
    "log(8.0, 1)", "log(-8.0, 2)", "Gamma[-1]", "Zeta[1]", "ln(-1)",
])
def test_numeric_evaluation_keeps_calls_without_a_finite_value(text):
    got = zentrope.parse(text).evaluate_with_context(EvalContext())
    assert got.to_wolfram() == zentrope.parse(text).simplify().to_wolfram()
    assert not str(got).replace(".", "").replace("-", "").isdigit()


# Y_n is real only on the positive half-line: at a negative point the call
# stays, as written, under evaluate, in an EvalContext and as the call's own
# value, whatever the order.  At a float 0 it is its limit there, -inf.
@pytest.mark.parametrize("order", [0, 1, 2, -1, -2, 7])
@pytest.mark.parametrize("point", [-1.0, -2.5, -30.0, -5e-324, -3])
def test_bessel_y_keeps_the_call_at_a_negative_point(order, point):
    with mpmath.workdps(30):
        assert mpmath.im(mpmath.bessely(order, point)) != 0
    bessel_y = zentrope.bessel_y(order, point)
    given = {"x": E.float(point) if isinstance(point, float) else E.integer(point)}
    for value in (bessel_y.simplify(), bessel_y.evaluate(), bessel_y.evaluate_with_context(EvalContext()),
                  zentrope.bessel_y(order, x).evaluate_with_context(EvalContext.numeric(given))):
        assert value == bessel_y


@pytest.mark.parametrize("order", [0, 1, 2])
@pytest.mark.parametrize("point", [0.0, -0.0])
def test_bessel_y_at_a_float_zero_is_minus_infinity(order, point):
    assert zentrope.bessel_y(order, point).evaluate() == E.float(-math.inf)
    assert zentrope.bessel_y(order, 0).evaluate() == zentrope.bessel_y(order, 0)


@pytest.mark.parametrize("order", [0, 1, 2, -1, -3])
@pytest.mark.parametrize("point", [-0.5, -2.5, -30.0])
def test_bessel_j_is_real_at_a_negative_point(order, point):
    with mpmath.workdps(30):
        want = mpmath.besselj(order, point)
    assert_close(as_float(zentrope.bessel_j(order, point).evaluate()), want)


@pytest.mark.parametrize("text, expected", [
    ("sec(0)", "1"), ("sec(pi)", "-1"), ("csc(pi/2)", "1"), ("cot(pi/4)", "1"), ("cot(pi/2)", "0"),
    ("cot(pi/6)", "3^(1/2)"), ("sech(0)", "1"), ("asinh(0)", "0"), ("atanh(0)", "0"),
    ("arcsec(1)", "0"), ("arcsec(-1)", "π"), ("arccsc(1)", "1/2 * π"), ("arccot(0)", "1/2 * π"),
    ("arccot(-1)", "-1/4 * π"),
    # Exact arguments without an exact value keep the call.
    ("sec(1)", "sec(1)"), ("sech(1)", "sech(1)"), ("arccot(2)", "arccot(2)"), ("log(8, 2)", "log(8, 2)"),
])
def test_exact_arguments_stay_exact(text, expected):
    assert str(zentrope.parse(text).simplify()) == expected
    assert str(zentrope.parse(text).evaluate()) == expected


def test_the_trigonometric_family_keeps_integer_calls_when_simplified():
    acosh_of_one = zentrope.parse("acosh(1)")
    assert str(acosh_of_one.simplify()) == "acosh(1)"
    assert str(acosh_of_one.evaluate()) == "0"


def test_float_arguments_give_floats():
    assert zentrope.parse("sec(0.0)").evaluate() == E.float(1.0)
    assert zentrope.parse("arccot(0.0)").evaluate() == E.float(math.pi / 2)
    assert zentrope.parse("log(8.0, 2)").evaluate() == E.float(3.0)


@pytest.mark.parametrize("expression, expected", [
    (lambda: zentrope.parse("sin(0)").simplify(), lambda: E.integer(0)),
    (lambda: E.function("sin", [one]).simplify(), lambda: E.function("sin", [one])),  # stays exact
    (lambda: E.function("cos", [E.pi()]).simplify(), lambda: E.integer(-1)),
    (lambda: E.function("exp", [E.integer(0)]).evaluate(), lambda: one),
    (lambda: E.function("sqrt", [E.integer(16)]).evaluate_with_context(EvalContext()), lambda: E.integer(4)),
])
def test_exact_function_values(expression, expected):
    assert expression() == expected()


# ---- deep trees ----

def nested(depth):
    e = x
    for _ in range(depth):
        e = E.function("f", [e])
    return e


@pytest.mark.parametrize("walk", [
    lambda e: e.substitute({"x": one}),
    lambda e: e.evaluate(),
    lambda e: e.evaluate_with_context(EvalContext()),
    lambda e: e.evaluate_with_context(EvalContext({"x": one}, simplify_first=False)),
    lambda e: e.simplify(),
])
def test_deep_trees_raise_recursion_error(walk):
    deep = nested(100000)
    with pytest.raises(RecursionError, match="^Expression is nested too deeply to process$"):
        walk(deep)
    assert str(walk(nested(3))).count("f(") == 3  # a shallow tree is walked whole
