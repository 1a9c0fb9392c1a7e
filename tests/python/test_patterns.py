"""Patterns: PyPattern, PyExpression.matches and PyExpression.replace.

Python builds wildcards and exact patterns only.  The composite patterns
(sums, products, powers and calls of patterns) come from private hooks that
test builds compile into the module; they reach the engine's commutative
matching through the same two methods."""

import pytest

import zentrope
from zentrope import PyExpression as E
from zentrope import PyPattern, parse, symbol

x, y = symbol("x"), symbol("y")


def wildcard(name):
    return PyPattern.wildcard(name)


def exact(value):
    return PyPattern.exact(parse(value) if isinstance(value, str) else value)


def f(*args):
    return E.function("f", list(args))


# ---- composite patterns, written as nested tuples and built once the hooks
# are known to be there ----

def W(name):
    return ("wildcard", name)


def X(value):
    return ("exact", value)


def ADD(*parts):
    return ("add", parts)


def MUL(*parts):
    return ("mul", parts)


def POW(base, exponent):
    return ("pow", (base, exponent))


def FN(name, *parts):
    return ("function", name, parts)


@pytest.fixture(scope="module")
def build():
    if not hasattr(zentrope, "_pattern_add"):
        pytest.skip("the module was built without test hooks")

    def make(spec):
        kind = spec[0]
        if kind == "wildcard":
            return wildcard(spec[1])
        if kind == "exact":
            return exact(spec[1])
        if kind == "function":
            return zentrope._pattern_function(spec[1], *map(make, spec[2]))
        return getattr(zentrope, "_pattern_" + kind)(*map(make, spec[1]))

    return make


def bindings_text(result):
    """None, or the bindings as {name: str(value)}: equal values print alike."""
    return None if result is None else {name: str(value) for name, value in result.items()}


# ---- the class ----

def test_pattern_class_has_only_its_two_factories():
    assert PyPattern.__module__ == "builtins"
    assert repr(PyPattern) == "<class 'builtins.PyPattern'>"
    assert PyPattern.__doc__.splitlines()[0] == "A pattern for PyExpression.matches() and replace()"
    with pytest.raises(TypeError):
        PyPattern()
    assert [n for n in vars(PyPattern) if not n.startswith("__")] == ["wildcard", "exact"]
    # Python's own equality, hash and repr for plain objects.
    a, b = wildcard("a"), wildcard("a")
    assert a != b and a == a
    assert hash(a) == hash(a)
    assert repr(a).startswith("<builtins.PyPattern object at ")
    with pytest.raises(AttributeError):
        a.name = "b"


@pytest.mark.parametrize("call, message", [
    (lambda: PyPattern.wildcard(2), "argument 'name': 'int' object cannot be converted to 'PyString'"),
    (lambda: PyPattern.exact(2), "argument 'expr': 'int' object cannot be converted to 'PyExpression'"),
    (lambda: PyPattern.exact("x"), "argument 'expr': 'str' object cannot be converted to 'PyExpression'"),
    (lambda: x.matches(x), "argument 'pattern': 'PyExpression' object cannot be converted to 'PyPattern'"),
    (lambda: x.replace(wildcard("a"), "b"),
     "argument 'replacement': 'str' object cannot be converted to 'PyPattern'"),
    (lambda: x.replace(None, wildcard("a")),
     "argument 'pattern': 'NoneType' object cannot be converted to 'PyPattern'"),
])
def test_arguments_take_no_conversion(call, message):
    with pytest.raises(TypeError) as error:
        call()
    assert str(error.value) == message


@pytest.mark.parametrize("call", [
    lambda: x.matches(),
    lambda: x.replace(wildcard("a")),
    lambda: x.matches(wildcard("a"), wildcard("b")),
    lambda: PyPattern.wildcard(),
    lambda: PyPattern.exact(x, x),
])
def test_missing_and_surplus_arguments(call):
    with pytest.raises(TypeError):
        call()


def test_arguments_by_keyword_and_str_subclasses():
    class Name(str):
        pass

    assert x.matches(pattern=PyPattern.wildcard(name=Name("a"))) == {"a": x}
    assert x.replace(pattern=exact(x), replacement=PyPattern.exact(expr=y)) == y


def test_a_name_without_utf8_form_raises_the_encoding_error():
    with pytest.raises(UnicodeEncodeError):
        PyPattern.wildcard("\udc80")


# ---- matches ----

@pytest.mark.parametrize("receiver, pattern, expected", [
    ("x + 2", wildcard("a"), {"a": "2 + x"}),
    (x, wildcard(""), {"": "x"}),
    (x, exact(x), {}),
    (x, exact(y), None),
    # Structural: no numeric tolerance, nothing simplified first.
    (E.integer(2), exact(E.float(2.0)), None),
    (E.float(0.5), exact(E.rational(1, 2)), None),
    ("2*x", exact("x + x"), {}),
    ("x + 2", exact(x), None),
])
def test_matches_looks_at_the_whole_expression(receiver, pattern, expected):
    receiver = parse(receiver) if isinstance(receiver, str) else receiver
    assert bindings_text(receiver.matches(pattern)) == expected


def test_match_results_are_new_objects():
    receiver = parse("x + 2")
    result = receiver.matches(wildcard("a"))
    assert type(result) is dict and result["a"] == receiver and result["a"] is not receiver
    assert x.matches(exact(x)) == {} and not x.matches(exact(x))


# Expression x pattern -> bindings or None.  Sums and products are matched
# in any operand order, from two operands to eight, and nested.
MATCH_TABLE = [
    ("two_terms", "x + 2", ADD(W("a"), X("2")), {"a": "x"}),
    ("two_factors", "2*x", MUL(X(x), W("c")), {"c": "2"}),
    ("three_terms_swap_order", "x + y + z", ADD(W("p"), X("z"), W("q")), {"p": "x", "q": "y"}),
    ("four_terms_coefficients", "3*x^2 + 2*x + 1 + y",
     ADD(MUL(W("a"), POW(X(x), X("2"))), MUL(W("b"), X(x)), W("c"), X(y)), {"a": "3", "b": "2", "c": "1"}),
    ("five_terms_shared_names", "sin(x) + cos(y) + x*y + 7 + z",
     ADD(FN("cos", W("v")), FN("sin", W("u")), MUL(W("u"), W("v")), W("k"), X("z")),
     {"u": "x", "v": "y", "k": "7"}),
    ("six_terms_repeated_name", "p + q + r + s + t + sin(p)",
     ADD(FN("sin", W("a")), X("q"), X("r"), X("s"), X("t"), W("a")), {"a": "p"}),
    ("seven_terms", "1 + p + q + r + s + t + u*v",
     ADD(MUL(W("m"), W("n")), W("a"), X("q"), X("r"), X("s"), X("t"), W("b")),
     {"m": "u", "n": "v", "a": "1", "b": "p"}),
    ("eight_terms_nested", "2*x + 3*y + 4*z + sin(x) + cos(x) + 5 + w + x^3",
     ADD(MUL(X("2"), W("a")), MUL(X("3"), W("b")), MUL(X("4"), W("c")), FN("sin", W("a")), FN("cos", W("a")),
         W("k"), X("w"), POW(W("a"), X("3"))),
     {"a": "x", "b": "y", "c": "z", "k": "5"}),
    ("eight_terms_wildcard_first", "p + q + r + s + t + u + v + sin(v)",
     ADD(W("rest"), X("p"), X("q"), X("r"), X("s"), X("t"), X("u"), X("v")), {"rest": "sin(v)"}),
    ("product_of_a_sum", "2*(x + y)", MUL(W("k"), ADD(X(y), W("s"))), {"k": "2", "s": "x"}),
    ("power_of_a_product", "(2*x)^y", POW(MUL(X(x), W("c")), W("e")), {"c": "2", "e": "y"}),
    ("call_arguments_in_order", f(x, x), FN("f", W("a"), W("a")), {"a": "x"}),
    # No match.
    ("call_arguments_differ", f(x, y), FN("f", W("a"), W("a")), None),
    ("call_arguments_not_reordered", f(y, x), FN("f", X(x), W("a")), None),
    ("other_call_name", "sin(x)", FN("cos", W("a")), None),
    ("fewer_patterns_than_terms", "x + y + z", ADD(W("a"), W("b")), None),
    ("sum_is_no_product", "x + y", MUL(W("a"), W("b")), None),
    ("five_terms_names_disagree", "sin(x) + cos(y) + x*y + 7 + z",
     ADD(FN("cos", W("u")), FN("sin", W("u")), MUL(W("u"), W("v")), W("k"), X("z")), None),
    ("eight_terms_name_disagrees", "2*x + 3*y + 4*z + sin(y) + cos(x) + 5 + w + x^3",
     ADD(MUL(X("2"), W("a")), MUL(X("3"), W("b")), MUL(X("4"), W("c")), FN("sin", W("a")), FN("cos", W("a")),
         W("k"), X("w"), POW(W("a"), X("3"))), None),
]


@pytest.mark.parametrize("receiver, spec, expected", [row[1:] for row in MATCH_TABLE],
                         ids=[row[0] for row in MATCH_TABLE])
def test_composite_patterns_match_in_any_operand_order(build, receiver, spec, expected):
    receiver = parse(receiver) if isinstance(receiver, str) else receiver
    assert bindings_text(receiver.matches(build(spec))) == expected


def test_noncommutative_factors_match_only_in_their_written_order(build):
    a, b = parse("\\mathbf{A}"), parse("\\mathbf{B}")
    product = a * b
    assert bindings_text(product.matches(build(MUL(X(a), W("m"))))) == {"m": str(b)}
    assert product.matches(build(MUL(X(b), W("m")))) is None


# ---- replace ----

@pytest.mark.parametrize("receiver, pattern, replacement, expected", [
    ("x + 2", wildcard("x"), exact(E.integer(5)), "5"),
    ("sin(x) + x^2", exact(x), exact(E.integer(3)), "3^2 + sin(3)"),
    ("1 + x", exact(x), exact(E.integer(3)), "1 + 3"),
    # The inserted x + 1 is not searched again.
    ("x^x", exact(x), exact("x + 1"), "(1 + x)^(1 + x)"),
    # Two of three terms are no node of the sum.
    ("x + y + 1", exact("x + y"), exact("0"), "1 + x + y"),
    ("x + 1", exact(y), wildcard("a"), "1 + x"),
    ("x + 2", wildcard("same"), wildcard("same"), "2 + x"),
])
def test_replace_rewrites_every_reachable_occurrence_without_simplifying(receiver, pattern, replacement, expected):
    receiver = parse(receiver)
    before = str(receiver)
    assert str(receiver.replace(pattern, replacement)) == expected
    assert str(receiver) == before


def test_replacement_results_are_not_simplified():
    result = parse("1 + x").replace(exact(x), exact(E.integer(3)))
    assert result != E.integer(4) and result.simplify() == E.integer(4)


@pytest.mark.parametrize("receiver", [
    E.equation(x, E.integer(1)),
    E.complex(x, E.integer(1)),
])
def test_replace_does_not_look_inside_other_kinds_of_node(receiver):
    assert receiver.replace(exact(x), exact(E.integer(3))) == receiver


@pytest.mark.parametrize("name", ["a", "", "a\x00b", "λ"])
def test_an_unbound_wildcard_in_the_replacement_raises(name):
    with pytest.raises(ValueError) as error:
        parse("y + 1").replace(exact(y), wildcard(name))
    assert error.value.args == ("Unbound wildcard in replacement: " + name,)


def test_composite_patterns_replace_throughout_the_tree(build):
    # 2 + a -> g(a) inside calls; sin(a)^2 -> 1 - cos(a)^2 inside a product.
    receiver = parse("sin(2 + x) + cos(x + 2)")
    assert str(receiver.replace(build(ADD(X("2"), W("a"))), build(FN("g", W("a"))))) == "cos(g(x)) + sin(g(x))"
    pythagoras = build(ADD(X("1"), MUL(X("-1"), POW(FN("cos", W("a")), X("2")))))
    result = parse("3*sin(y)^2").replace(build(POW(FN("sin", W("a")), X("2"))), pythagoras)
    assert result.simplify() == parse("3*(1 - cos(y)^2)").simplify()
    with pytest.raises(ValueError, match="^Unbound wildcard in replacement: b$"):
        receiver.replace(build(ADD(X("2"), W("a"))), build(FN("g", W("b"))))


# ---- deep trees ----

def nested(depth):
    e = x
    for _ in range(depth):
        e = E.function("f", [e])
    return e


def test_deep_trees():
    deep = nested(100000)
    assert deep.matches(wildcard("a")) == {"a": deep}
    assert deep.matches(exact(deep)) == {}
    with pytest.raises(RecursionError, match="^Expression is nested too deeply to process$"):
        deep.replace(exact(y), exact(x))
    assert deep.replace(exact(deep), exact(y)) == y
