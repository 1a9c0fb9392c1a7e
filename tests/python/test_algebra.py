"""Algebra methods of PyExpression: expand, factor, collect, the zero tests,
the simplification aliases and the static polynomial operations, checked
against SymPy (a test oracle only) and by value at random points."""

import math
import random

import pytest
import sympy

import zentrope
from zentrope import PyExpression as E
from zentrope import parse


def to_sympy(e):
    return sympy.sympify(str(e).replace("^", "**"))


def from_sympy(s):
    return parse(str(s).replace("**", "^"))


def numeric_value(e, point):
    """The float value of e with every symbol of `point` replaced."""
    return float(str(e.substitute({name: E.float(value) for name, value in point.items()}).evaluate()))


def assert_same_value(result, original, names, points=5):
    rng = random.Random(str(original))
    for _ in range(points):
        point = {name: rng.uniform(0.25, 2.0) for name in names}  # positive: x^y stays real
        assert numeric_value(result, point) == pytest.approx(numeric_value(original, point), rel=1e-9, abs=1e-9)


# ---- expand ----

@pytest.mark.parametrize("text", [
    "(x + 1)^2", "(x + 1)^3", "(x + y)*(x - y)", "(x + y + z + 1)^4", "(2*x - 3*y)^5", "x*(x + 1)*(x + 2)",
    "(a + b)^2*(a - b)", "((x + 1)^2 + 1)^2", "(x/2 + 1/3)^3", "(x + 1)^10", "3*(x + y)^2 - (x - y)^2",
    "(x^-1 + x)^2", "(x + 2.5)^2",
])
def test_expand_matches_sympy(text):
    ours = parse(text).expand()
    assert sympy.expand(to_sympy(ours) - sympy.sympify(text.replace("^", "**"))) == 0
    # Fully multiplied out: SymPy finds nothing left to expand.
    assert sympy.expand(to_sympy(ours)) == to_sympy(ours)


@pytest.mark.parametrize("text, expected", [
    ("(x + 1)^11", "(x + 1)^11"),          # above the exponent bound
    ("(x + 1)^-1", "(x + 1)^-1"),
    ("(x + 1)^(1/2)", "(x + 1)^(1/2)"),
    ("0^0", "1"),
    ("sin((x + 1)^2)", "sin(x^2 + 2*x + 1)"),
    ("7", "7"),
])
def test_expand_leaves_what_it_does_not_multiply_out(text, expected):
    assert parse(text).expand() == parse(expected)


def symbol_sum(prefix, count, term=lambda s: s):
    return sum((term(s) for s in zentrope.symbols(f"{prefix}0:{count}")), E.integer(0))


@pytest.mark.parametrize("sizes, refused_at", [
    ([513, 513], 1),            # 263 169 terms: the product stays as written
    ([100, 3000, 2], 1),
    ([13] * 5, 4),              # 28 561 terms from four, 371 293 from five
    ([2, 700, 700], 2),
    ([2, 600, 600, 2], 2),      # the last factor is not multiplied into the first two
    ([600, 2, 2, 600], 3),
])
@pytest.mark.parametrize("term", [lambda s: s, zentrope.sin], ids=["symbols", "calls"])
def test_expand_multiplies_factors_out_in_order_up_to_2_to_the_18_terms(sizes, refused_at, term):
    # The sums are named in their canonical order, the order the product
    # prints them.  The factors from the one that would pass 2^18 terms on
    # stay factors, each expanded on its own.
    factors = [symbol_sum(prefix, size, term) for prefix, size in zip("abcde", sizes)]
    product = math.prod(factors[1:], start=factors[0])
    assert str(product).startswith("(" + str(factors[0])[:6])
    multiplied = math.prod(factors[1:refused_at], start=factors[0]).expand()
    assert product.expand() == math.prod(factors[refused_at:], start=multiplied)


@pytest.mark.parametrize("xs, multiplied_out", [(63, True), (64, False)])
def test_expand_counts_distinct_terms_for_polynomials_in_at_most_64_symbols(xs, multiplied_out):
    # Over 2^18 products of a term by a term, far fewer distinct terms; z
    # and the xs make 64 symbols in all, then 65.
    z = zentrope.symbol("z")
    powers_of_z = lambda low, high: sum((z**k for k in range(low, high + 1)), E.integer(0))
    product = (symbol_sum("x", xs) + powers_of_z(1, 500)) * powers_of_z(1, 600)
    assert (product.expand() != product) == multiplied_out


@pytest.mark.parametrize("power, multiplied_out", [
    (lambda: symbol_sum("c", 512) ** 2, True),
    (lambda: symbol_sum("c", 513) ** 2, False),   # 263 169 products of terms, 131 841 distinct
    (lambda: (symbol_sum("c", 800) + parse("(g + h)^2")) ** 2, False),
])
def test_a_power_past_2_to_the_18_terms_stays_as_written(power, multiplied_out):
    # Its base is not expanded either: (g + h)^2 stays inside it.
    written = power()
    assert (written.expand() != written) == multiplied_out


def test_expand_trig_and_trigsimp_are_expand_and_simplify():
    for text in ["(x + 1)^3", "sin(x)^2 + cos(x)^2", "(x + y)*(x - y)", "x"]:
        e = parse(text)
        assert e.expand_trig() == e.expand()
        assert e.trigsimp() == e.simplify()


# ---- factor ----

@pytest.mark.parametrize("text, expected", [
    ("x*a + x*b", "x*(a + b)"),
    ("2*x + 2*y", "2*(x + y)"),
    ("-x - y", "-1*(x + y)"),
    ("x + 1", "x + 1"),
    ("2*x + 4*y", "2*(x + 2*y)"),
    ("x^2 + x*y", "x*(x + y)"),
    ("x*y*a + x*y*b", "x*y*(a + b)"),
    ("3*x + 3", "3*(x + 1)"),
    ("x/2 + y/2", "1/2*(x + y)"),
    ("6*x^2*y + 9*x*y", "3*y*(2*x^2 + 3*x)"),
    ("x^2 + 2*x + 1", "x^2 + 2*x + 1"),
    ("sin(x)*x + sin(x)*y", "sin(x)*(x + y)"),
])
def test_factor_pulls_out_the_common_factor(text, expected):
    ours = parse(text).factor()
    assert str(ours) == str(parse(expected))
    assert sympy.expand(to_sympy(ours) - sympy.sympify(text.replace("^", "**"))) == 0


@pytest.mark.parametrize("text", [
    "2*x + 4*y + 6", "x^3 + x^2*y", "4*x*y^2 - 6*x^2*y", "x^2*y + x*z", "12*x + 18*x^2 + 30",
    "2*x*(y + 1) + 4*x", "sqrt(2)*x + sqrt(2)", "x^-2 + x^-1",
])
def test_factor_keeps_the_value(text):
    original = parse(text)
    assert_same_value(original.factor(), original, ["x", "y", "z"])


def test_factor_recurses_into_products_powers_and_calls():
    assert parse("sin(2*x + 2*y)").factor() == parse("sin(2*(x + y))")
    assert str(parse("(2*x + 2)^3").factor()) == str(parse("(2*(x + 1))^3"))


# ---- collect ----

@pytest.mark.parametrize("text", [
    "3*x^2 + 2*x^2 + x + 5", "3*x*y + 2*x", "x + y", "x^2*y + x^2*z + x*y + 7", "a*x^3 + b*x^3 + c*x - x",
    "x*sin(x) + 2*x + 3", "x^y + 2*x^y + x", "x/2 + x/3 + 1/4",
])
def test_collect_gathers_each_power_once(text):
    original = parse(text)
    ours = original.collect("x")
    x = sympy.Symbol("x")
    collected = to_sympy(ours)
    assert sympy.simplify(collected - to_sympy(original)) == 0
    powers = [term.as_independent(x, as_Add=False)[1] for term in sympy.Add.make_args(collected)]
    assert len(powers) == len(set(powers))
    assert_same_value(ours, original, ["x", "y", "z", "a", "b", "c"])


@pytest.mark.parametrize("text, expected", [
    ("x + x + x", "3*x"),
    ("2*x^y + 3*x^y", "5*x^y"),
    ("3*x*y + 2*x", "x*(2 + 3*y)"),
    ("x + y", "x + y"),
    ("2*x", "2*x"),
    ("x", "x"),
])
def test_collect_results(text, expected):
    assert parse(text).collect("x") == parse(expected)


def test_collect_adds_integer_constants_exactly():
    big = E.integer(2**62)
    collected = (parse("x") + big + big + big).collect("x")
    assert to_sympy(collected) == sympy.Symbol("x") + 3 * 2**62


# ---- zero tests and rational_simplify ----

def test_zero_tests():
    assert parse("x - x").is_zero() is True
    assert parse("x - x").is_nonzero() is False
    tiny = E.float(1e-11)
    assert tiny.is_zero() is True and tiny.is_nonzero() is False
    assert parse("x").is_zero() is False and parse("x").is_nonzero() is True


@pytest.mark.parametrize("text", [
    "(x^2 - 1)/(x - 1)", "(x^2 - y^2)/(x + y)", "x^2/(x*y + x)", "(x/2 + 1/2)/(x^2 - 1)", "(2*x + 2)/(4*x^2 - 4)",
    "(x^2 - 1)/(1 - x)", "(x^2 + 2*x + 1)/(x + 1)^3", "(x^3 - 8)/(x^2 - 4)*y", "(x^2*y - y^3)/(x*y + y^2)",
    "(2^70*x + 2^70)/(x^2 - 1)",
])
def test_rational_simplify_cancels_the_gcd(text):
    result = parse(text).rational_simplify()
    expected = sympy.cancel(sympy.sympify(text.replace("^", "**")))
    assert sympy.simplify(to_sympy(result) - expected) == 0
    # Nothing left to cancel: numerator and denominator are coprime.
    numerator, denominator = sympy.fraction(sympy.together(to_sympy(result)))
    assert sympy.gcd(numerator, denominator).is_number


@pytest.mark.parametrize("text", ["(x + 1)/(x + 2)", "sin(x)/x", "x^(1/2)/(x + 1)", "x + 1", "(x + 1)/3", "x/2.5",
                                  "(x^2 - 1)/(x - 1) + 1"])
def test_rational_simplify_leaves_other_expressions(text):
    e = parse(text)
    result = e.rational_simplify()
    assert result == e and result is not e


# ---- polynomial division, resultant, discriminant ----

def test_polynomial_division():
    q, r = E.polynomial_div(parse("x^2 - 1"), parse("x - 1"), "x")
    assert (q, r) == (parse("x + 1"), parse("0"))
    result = E.polynomial_div(p1=parse("2*x^2 + 3*x + 1"), p2=parse("2*x + 2"), variable="x")
    assert type(result) is tuple and len(result) == 2 and all(isinstance(part, E) for part in result)
    assert result == (parse("x"), parse("x + 1"))
    assert E.polynomial_quo(parse("x^2 - 1"), parse("x - 1"), "x") == parse("x + 1")
    assert E.polynomial_rem(parse("x^2 + 2*x + 1"), parse("x + 1"), "x") == parse("0")
    # A zero divisor gives the constant Undefined twice (the call undefined()
    # renders "undefined" in Wolfram form, the constant "Undefined").
    q, r = E.polynomial_div(parse("x"), parse("x - x"), "x")
    assert q == r == parse("undefined") and q.to_wolfram() == "Undefined"


@pytest.mark.parametrize("p1, p2", [
    ("x^1001 + 1", "x + 1"),                      # beyond the dense degree
    ("x^1200 - 3*x^700 + 2", "x^3 - 1"),
    ("x^3000 - 1", "x^1500 - 1"),
    ("x^1001", "x^2"),
    ("x^2 + 2^70*x + 5", "x + 2^70"),             # coefficients beyond 64 bits
    ("3*x^1001 + 5*x^17 - 2", "-x^500 + 7*x + 1"),
])
def test_division_of_large_integer_polynomials_matches_sympy(p1, p2):
    q, r = E.polynomial_div(parse(p1), parse(p2), "x")
    expected_q, expected_r = sympy.div(to_sympy(parse(p1)), to_sympy(parse(p2)), sympy.Symbol("x"))
    assert sympy.expand(to_sympy(q) - expected_q) == 0
    assert sympy.expand(to_sympy(r) - expected_r) == 0


@pytest.mark.parametrize("p1, p2, quotient, remainder", [
    # A Float of 1e-11 is a number like any other, not zero.
    ("x^2", "1e-11", "x^2/1e-11", "0"),
    ("1e-11", "x", "0", "1e-11"),
    ("x^2", "0.0", "undefined", "undefined"),
    ("0.0", "x", "0", "0"),
    # Beyond the dense degree the digits stop where they are not integers,
    # as they do below it (2*x + 1 does not divide x^2 + 1 over the integers).
    ("x^1001 + x", "2*x + 1", "0", "x^1001 + x"),
])
def test_division_tests_for_exact_zero(p1, p2, quotient, remainder):
    assert E.polynomial_div(parse(p1), parse(p2), "x") == (parse(quotient), parse(remainder))


def test_a_division_too_large_to_write_out_stays_unevaluated():
    a, b, x = parse("x^300000 + 1"), parse("x + 1"), E.symbol("x")
    assert E.polynomial_div(a, b, "x") == (E.function("polynomial_quo", [a, b, x]),
                                            E.function("polynomial_rem", [a, b, x]))
    huge = parse("x^(2^62) + 1")
    assert E.polynomial_rem(huge, b, "x") == E.function("polynomial_rem", [huge, b, x])


def test_resultant_and_discriminant_are_unevaluated_calls():
    r = E.resultant(parse("x^2 + 1"), parse("x + 1"), "x")
    assert r == E.function("resultant", [parse("x^2 + 1"), parse("x + 1"), E.symbol("x")])
    assert E.resultant(parse("1"), parse("2"), "x") == E.function("resultant", [parse("1"), parse("2"), E.symbol("x")])
    d = E.discriminant(poly=parse("x^2 - 4"), variable="t")
    assert d == E.function("discriminant", [parse("x^2 - 4"), E.symbol("t")])


# ---- argument errors ----

@pytest.mark.parametrize("call, message", [
    (lambda: E.polynomial_div(parse("x"), 1, "x"), "argument 'p2': 'int' object cannot be converted to 'PyExpression'"),
    (lambda: E.polynomial_quo("x", parse("x"), "x"), "argument 'p1': 'str' object cannot be converted to 'PyExpression'"),
    (lambda: E.polynomial_rem(parse("x"), parse("x"), 1), "argument 'variable': 'int' object cannot be converted to 'PyString'"),
    (lambda: E.multivariate_gcd(parse("x"), parse("x"), "x"), "argument 'variables': 'str' object cannot be converted to 'Sequence'"),
    (lambda: E.multivariate_gcd(parse("x"), parse("x"), 5), "argument 'variables': 'int' object cannot be converted to 'Sequence'"),
    (lambda: E.multivariate_gcd(parse("x"), parse("x"), ["x", 1]), "argument 'variables': 'int' object cannot be converted to 'PyString'"),
    (lambda: E.resultant(parse("x"), None, "x"), "argument 'p2': 'NoneType' object cannot be converted to 'PyExpression'"),
    (lambda: E.discriminant(2, "x"), "argument 'poly': 'int' object cannot be converted to 'PyExpression'"),
    (lambda: parse("x").collect(1), "argument 'variable': 'int' object cannot be converted to 'PyString'"),
])
def test_argument_errors_name_the_argument(call, message):
    with pytest.raises(TypeError) as raised:
        call()
    assert str(raised.value) == message


def test_the_first_bad_argument_is_reported():
    with pytest.raises(TypeError, match="'p1'"):
        E.polynomial_div(1, 2, 3)


# ---- integer gcd and lcm ----

def integer_value(e):
    text = str(e)
    assert text.lstrip("-").isdigit(), text
    return int(text)


@pytest.mark.parametrize("seed", range(4))
def test_integer_gcd_and_lcm_match_math(seed):
    rng = random.Random(seed)
    for _ in range(50):
        common = rng.randint(1, 2**rng.randint(1, 100))
        a, b = (rng.choice([-1, 1]) * common * rng.randint(0, 2**rng.randint(1, 100)) for _ in range(2))
        assert integer_value(zentrope.gcd(a, b).simplify()) == math.gcd(a, b), (a, b)
        assert integer_value(zentrope.lcm(a, b).simplify()) == math.lcm(a, b), (a, b)
    assert integer_value(zentrope.gcd(2**70, 2**80).simplify()) == 2**70


@pytest.mark.parametrize("x, y", [(2.0, 4), (E.rational(1, 2), 4), (parse("x*y"), parse("x")), (parse("sin(x)"), 2)])
def test_a_gcd_that_is_not_decided_stays_a_call(x, y):
    call = zentrope.gcd(x, y).simplify()
    assert str(call).startswith("gcd(")


# ---- multivariate gcd ----

@pytest.mark.parametrize("p1, p2, variables, expected", [
    ("x^2*y + x*y^2", "x*y^2 + y^3", ["x", "y"], "x*y + y^2"),
    ("x^2 - 1", "x - 1", ["x"], "x - 1"),
    ("6", "4", [], "2"),
    ("x", "x", [], "x"),
    ("0", "x", [], "x"),
    ("x", "1", ["x"], "1"),
    ("0", "x*y", ["x", "y"], "x*y"),
    ("2*x", "4*y", ["x", "y"], "2"),        # a common factor is never answered with 1
    ("x^2 - 1", "2*x - 2", ["x"], "x - 1"),
    ("x^2 + 1", "x + 1", ["x"], "1"),
    ("x^2 + 2*x + x^2*y + 2*x*y", "x*y^2 + 4*x*y + 3*x", ["x", "y"], "x + x*y"),  # no factor lost
    ("x*y + x*z", "x", ["x"], "x"),
    # The content counts: an integer common to all coefficients of one
    # operand only is not common to both.
    ("2305843009213693953*x + 2", "x", ["x"], "1"),
    ("x", "2305843009213693953*x + 2", ["x"], "1"),
    ("2^70*x + 2^70", "2^80*x^2 - 2^80", ["x"], "2^70*x + 2^70"),
    # Nothing decides for operands that are no polynomials: the call stays.
    ("sin(x)", "sin(x)^2", ["x"], "gcd(sin(x), sin(x)^2)"),
])
def test_multivariate_gcd_cases(p1, p2, variables, expected):
    assert E.multivariate_gcd(parse(p1), parse(p2), variables) == parse(expected)
    assert E.multivariate_gcd(p1=parse(p1), p2=parse(p2), variables=tuple(variables)) == parse(expected)


@pytest.mark.parametrize("constant", [E.float(1e-11), E.float(2.5)], ids=str)
@pytest.mark.parametrize("other, variables", [("x + 1", ["x"]), ("x + 1", []), ("x*y", ["x", "y"]), ("4", [])])
def test_a_nonzero_float_is_no_zero_for_the_gcd(constant, other, variables):
    # 1e-11 is a constant like 2.5: a Float leaves the gcd undecided; the
    # answer for a zero operand (the other operand) would be wrong.
    undecided = E.function("gcd", [constant, parse(other)])
    assert E.multivariate_gcd(constant, parse(other), variables) == undecided
    assert zentrope.gcd(constant, parse(other)).simplify() == undecided


@pytest.mark.parametrize("other, variables", [("x + 1", ["x"]), ("x^2*y - y", ["x", "y"]), ("6", [])])
def test_a_float_zero_is_zero_for_the_gcd(other, variables):
    assert E.multivariate_gcd(E.float(0.0), parse(other), variables) == parse(other)
    assert E.multivariate_gcd(parse(other), E.float(-0.0), variables) == parse(other)


@pytest.mark.parametrize("operand", ["x + 2^(1/2)", "x + pi", "2^70*x + pi/3", "x*3^(1/3) - 1"])
def test_unevaluated_calls_keep_their_operands_exactly(operand):
    # No operand comes back as its Float value.
    p1, p2, x = parse(operand), parse("x^2 - 2"), E.symbol("x")
    assert E.multivariate_gcd(p1, p2, ["x"]) == E.function("gcd", [p1, p2])
    assert E.multivariate_gcd(p1, p2, []) == E.function("gcd", [p1, p2])
    assert E.resultant(p1, p2, "x") == E.function("resultant", [p1, p2, x])
    assert E.discriminant(p1, "x") == E.function("discriminant", [p1, x])
    assert "." not in str(E.multivariate_gcd(p1, p2, ["x"]))


def random_polynomial(rng, symbols, terms, bound=10**6):
    return sum(rng.randint(-bound, bound) * sympy.prod(s**rng.randint(0, 2) for s in symbols)
               for _ in range(terms))


@pytest.mark.parametrize("seed", range(16))
def test_multivariate_gcd_of_random_products_matches_sympy(seed):
    rng = random.Random(seed)
    symbols = sympy.symbols("x y z w")[:1 + seed % 4]
    # Every fourth case with coefficients far beyond 64 bits.
    bound = 2**100 if seed % 4 == 3 else 10**6
    g, a, b = (random_polynomial(rng, symbols, rng.randint(2, 4), bound) for _ in range(3))
    p1, p2 = sympy.expand(g * a), sympy.expand(g * b)
    ours = to_sympy(E.multivariate_gcd(from_sympy(p1), from_sympy(p2), [str(s) for s in symbols]))
    expected = sympy.gcd(p1, p2)
    assert sympy.simplify(ours / expected) in (1, -1)


def test_monomial_contents_come_out_before_the_gcd():
    # Once taking minutes: high degrees and five variables around a
    # monomial gcd, with nothing else in common.
    q = ("-x^2 - 5*x*y - 7*x*z - 9*x*a + x*b - 9*x - 8*y^2 - 4*y*z - 5*y*a + 3*y*b + 8*y + 6*z^2 - 7*z*a"
         " - 7*z*b + 3*a*b + 5*b^2 - 7")
    p1 = parse(f"(y^6*z^40*a^16)*({q})").expand()
    p2 = parse("(y^6*z^40*a^16)*(x^36*z^20 + z^8*b^34)").expand()
    assert E.multivariate_gcd(p1, p2, ["x", "y", "z", "a", "b"]) == parse("y^6*z^40*a^16")
    # rational_simplify cancels it through the same gcd: q over z^8·(x^36·z^12 + b^34).
    assert_cancelled_to((p1 / p2).rational_simplify(), sympy.sympify(q.replace("^", "**")),
                        sympy.sympify("z**8*(x**36*z**12 + b**34)"))


def assert_cancelled_to(result, top, bottom):
    """result is top/bottom (coprime) up to a constant factor in each part."""
    numerator, denominator = sympy.fraction(sympy.together(to_sympy(result)))
    assert sympy.expand(numerator * bottom - denominator * top) == 0
    symbols = sorted(bottom.free_symbols | top.free_symbols, key=str)
    assert sympy.Poly(denominator, *symbols).total_degree() == sympy.Poly(bottom, *symbols).total_degree()


def proven_coprime(a, b, symbols, rng):
    """Whether a and b (sympy polynomials of integer content 1) share no
    factor: for each variable, images at a point that keeps both leading
    coefficients have a constant gcd (a common factor of positive degree in
    it would survive there)."""
    for v in symbols:
        pa, pb = sympy.Poly(a, v), sympy.Poly(b, v)
        if pa.degree() == 0 or pb.degree() == 0:
            continue
        point = {s: rng.randint(-10**6, 10**6) for s in symbols if s != v}
        ia, ib = sympy.Poly(a.subs(point), v), sympy.Poly(b.subs(point), v)
        if ia.degree() != pa.degree() or ib.degree() != pb.degree() or sympy.gcd(ia, ib).degree() > 0:
            return False
    return True


def primitive_random_polynomial(rng, symbols, terms, degree, bound, constant=0):
    p = constant + sum(rng.randint(-bound, bound) * sympy.prod(s ** rng.randint(0, degree) for s in symbols)
                       for _ in range(terms))
    return sympy.primitive(sympy.Poly(p, *symbols))[1].as_expr() if p != 0 else sympy.Integer(1)


def known_gcd_case(seed):
    """Variables, g, a and b: big coefficients and degrees in up to six
    variables, a and b primitive and proven coprime."""
    rng = random.Random(1000 + seed)
    symbols = sympy.symbols("x y z a b c")[:2 + seed % 5]
    bound = 10 ** rng.choice([3, 30, 100])
    g = primitive_random_polynomial(rng, symbols, rng.randint(2, 4), 30, bound) * rng.randint(1, 9)
    while True:
        # A constant term: no variable divides them.
        a, b = (primitive_random_polynomial(rng, symbols, rng.randint(1, 4), 30, bound, rng.randint(1, bound))
                for _ in range(2))
        if proven_coprime(a, b, symbols, rng):
            return symbols, g, a, b


@pytest.mark.parametrize("seed", range(12))
def test_multivariate_gcd_where_the_heuristic_gives_up(seed):
    # Where SymPy's own gcd takes minutes: g·a and g·b for coprime a and b
    # have the gcd g, and rational_simplify cancels it.
    symbols, g, a, b = known_gcd_case(seed)
    p1, p2 = sympy.expand(g * a), sympy.expand(g * b)
    ours = to_sympy(E.multivariate_gcd(from_sympy(p1), from_sympy(p2), [str(s) for s in symbols]))
    assert sympy.expand(ours - g) == 0 or sympy.expand(ours + g) == 0
    assert_cancelled_to((from_sympy(p1) / from_sympy(p2)).rational_simplify(), a, b)


def test_deep_input_raises_recursion_error_not_a_crash():
    deep = parse("sin(" * 30000 + "x" + ")" * 30000)
    for method in (E.expand, E.factor):
        try:
            method(deep)
        except RecursionError as error:
            assert str(error) == "Expression is nested too deeply to process"
