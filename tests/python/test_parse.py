"""parse and parse_with_config."""

import pytest

import zentrope
from zentrope import PyExpression as E

x, y = zentrope.symbols("x y")


@pytest.mark.parametrize("text, built", [
    ("x^2 + 2*x + 1", lambda: x**2 + 2 * x + 1),
    ("2x", lambda: 2 * x),
    ("x*y - 3", lambda: x * y - 3),
    ("x/2", lambda: x / 2),
])
def test_parse_builds_canonical_expressions(text, built):
    parsed = zentrope.parse(text)
    assert parsed == E.parse(text) == E.parse_with_config(text, True)
    assert parsed == built()
    assert parsed.simplify() == parsed


def test_parse_with_config_can_turn_implicit_multiplication_off(capfd):
    assert E.parse_with_config("2*x", False) == 2 * x
    with pytest.raises(ValueError) as raised:
        E.parse_with_config(input="2x", enable_implicit_multiplication=False)
    assert str(raised.value).startswith("Parse error: ")


@pytest.mark.parametrize("text", ["x +", "", "   ", "é", "(x"])
def test_parse_errors(text):
    with pytest.raises(ValueError) as raised:
        zentrope.parse(text)
    assert str(raised.value).startswith("Parse error: Syntax error: ")


@pytest.mark.parametrize("call, error, message", [
    (lambda: zentrope.parse(5), TypeError, "argument 'input': 'int' object cannot be converted to 'PyString'"),
    (lambda: zentrope.parse("\ud800"), UnicodeEncodeError, None),
    (lambda: E.parse_with_config("x"), TypeError,
     "parse_with_config() missing required argument 'enable_implicit_multiplication' (pos 2)"),
    (lambda: E.parse_with_config("x", 1), TypeError,
     "argument 'enable_implicit_multiplication': 'int' object cannot be converted to 'PyBool'"),
])
def test_parse_argument_errors(call, error, message):
    with pytest.raises(error) as raised:
        call()
    if message is not None:
        assert str(raised.value) == message


def test_deeply_nested_text_never_ends_the_process():
    deep = zentrope.parse("¬" * 100_000 + "x")
    assert str(deep) == "Error: Recursion limit exceeded: 1001 > 1000"
    assert deep == zentrope.parse("¬" * 100_000 + "x")
    hash(deep)


# ---- Signed powers, factorials and exponents, read as SymPy reads them ----

def sympy_reading(text):
    from sympy.parsing.sympy_parser import convert_xor, parse_expr, standard_transformations
    return parse_expr(text, transformations=standard_transformations + (convert_xor,))


def as_sympy(expression):
    from sympy.parsing.sympy_parser import parse_expr
    return parse_expr(str(expression).replace("^", "**"))


@pytest.mark.parametrize("text", ["-x^2", "-2^2", "2^-2", "-x^-2", "-2^3^2", "--x^2", "-x!", "x^-y!",
                                  "-x^2 + 1", "a^-b^c", "-(x^2)", "(-x)^2", "-x^y!"])
def test_a_prefix_minus_applies_to_the_whole_power(text):
    assert as_sympy(zentrope.parse(text)) == sympy_reading(text)


# ---- Scientific notation is a number ----

@pytest.mark.parametrize("text", ["6.626e-34", "1e5", "1.5E3", "2.5e+10", "1e-5", "1E-5"])
def test_scientific_notation_is_a_float_literal(text):
    value = float(sympy_reading(text))
    assert zentrope.parse(text) == E.float(value)
    assert E.parse_with_config(text, False) == E.float(value)


@pytest.mark.parametrize("text, built", [
    ("6.626e-34*x", lambda: E.float(6.626e-34) * x),
    ("2e", lambda: 2 * E.e()),
    ("2e x", lambda: 2 * E.e() * x),
    ("2e-x", lambda: 2 * E.e() - x),
    ("1e5x", lambda: E.float(1e5) * x),
])
def test_an_e_without_exponent_digits_is_eulers_number(text, built):
    assert zentrope.parse(text) == built()


# ---- What the default parse reads ----

@pytest.mark.parametrize("text, explicit", [
    ("2 x", "2*x"),
    ("x y", "x*y"),
    ("(x + y) z", "(x + y)*z"),
    ("2 x + 3y", "2*x + 3*y"),
    ("a \\cdot b", "a*b"),
    ("\\int x d x", "\\int x d x"),
    ("\\frac{1}{2}x", "\\frac{1}{2}*x"),
    ("\\sqrt{2}x", "\\sqrt{2}*x"),
    ("\\binom{5}{2}x", "\\binom{5}{2}*x"),
    ("|x|y", "|x|*y"),
    ("\\{1, 2\\}", "\\{1, 2\\}"),
    ("\\nabla f", "\\nabla f"),
    ("\\lnot x", "\\lnot x"),
    ("a \\rightarrow b", "a \\rightarrow b"),
    ("a \\leq b", "a \\leq b"),
    ("Log[x]", "ln(x)"),
    ("Log[E]", "ln(E)"),
    ("Log[2, 8]", "log(8, 2)"),
    ("log(x)", "log(x)"),
    # The library's own functions stay calls, whatever their name's letters.
    ("erf(x)", "erf(x)"),
    ("zeta(s) x", "zeta(s)*x"),
    ("2bessel_j(1, x)", "2*bessel_j(1, x)"),
    ("beta(x, y)", "beta(x, y)"),
    ("mod(7, 3)", "mod(7, 3)"),
    ("asinh (x)", "asinh(x)"),
    ("erf[x] erfc[x]", "erf(x)*erfc(x)"),  # as Wolfram-language text writes them
    ("erfx", "e*r*f*x"),
    ("abc[x]", "a*b*c[x]"),
    ("gamma(5)", "gamma*5"),
])
def test_the_default_parse_reads_juxtapositions_and_latex(text, explicit):
    assert zentrope.parse(text) == E.parse_with_config(explicit, False)
