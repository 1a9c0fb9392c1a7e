"""PolyZp and the finite-field module functions: polynomials over Z/pZ."""

import inspect
import os
import random
import struct
import subprocess
import sys
import threading

import pytest

import zentrope
from zentrope import PolyZp as P

BIG = 2**64 - 59  # the largest 64-bit prime
TRANSFORM_PRIMES = [2013265921, 469762049, 1004535809]
MODULI = TRANSFORM_PRIMES + [2147483647, BIG]  # 2^31 - 1 has no large power of two in p - 1


def reference_product(a, b, p):
    """Exact integer convolution, reduced: the schoolbook product by definition."""
    if not a or not b:
        return []
    out = [0] * (len(a) + len(b) - 1)
    for i, x in enumerate(a):
        for j, y in enumerate(b):
            out[i + j] += x * y
    out = [c % p for c in out]
    while out and out[-1] == 0:
        out.pop()
    return out


def random_poly(rng, length, p):
    # Coefficients are signed 64-bit: build from residues below min(p, 2^63).
    values = [rng.randrange(min(p, 2**63)) for _ in range(length)]
    if values:
        values[-1] = rng.randrange(1, min(p, 2**63))
    return P(values, p)


# ---- Construction ----

@pytest.mark.parametrize("make, coefficients, modulus", [
    (lambda: P([-1, 0, 0], 7), [6], 7),
    (lambda: P([-2**63], 7), [6], 7),
    (lambda: P([2**63 - 1, -(2**63)], 2**64 - 1), [2**63 - 1, 2**63 + 1 - 2], 2**64 - 1),
    (lambda: P([7, 14], 7), [], 7),
    (lambda: P([], 7), [], 7),
    (lambda: P((3, 4), 5), [3, 4], 5),
    (lambda: P([5], 1), [], 1),
    (lambda: P.constant(5, 1), [], 1),
    (lambda: P.x(1), [], 1),
    (lambda: P.x(2), [0, 1], 2),
    (lambda: P.constant(10, 7), [3], 7),
    (lambda: P.constant(14, 7), [], 7),
    (lambda: P.zero(7), [], 7),
    (lambda: zentrope.poly_zp([1, -1], 5), [1, 4], 5),
    (lambda: P(coeffs=[1, 2], modulus=7), [1, 2], 7),
])
def test_construction_reduces_and_trims(make, coefficients, modulus):
    poly = make()
    assert poly.coefficients() == coefficients
    assert poly.modulus == modulus


@pytest.mark.parametrize("make", [
    lambda: P([], 0), lambda: P([1], 0), lambda: zentrope.poly_zp([1], 0),
    lambda: P.zero(0), lambda: P.constant(3, 0), lambda: P.x(0),
])
def test_modulus_zero_is_refused(make):
    with pytest.raises(ValueError, match="^division by zero in finite field$"):
        make()


@pytest.mark.parametrize("call, error, text", [
    (lambda: P.constant(-1, 7), OverflowError, "out of range integral type conversion attempted"),
    (lambda: P([1], 2**64), OverflowError, "out of range integral type conversion attempted"),
    (lambda: P([1], -7), OverflowError, "out of range integral type conversion attempted"),
    (lambda: P([2**63], 7), OverflowError, None),
    (lambda: P("12", 7), TypeError, "argument 'coeffs'"),
    (lambda: P(12, 7), TypeError, "argument 'coeffs'"),
    (lambda: P([1.5], 7), TypeError, "argument 'coeffs'"),
    (lambda: P([1], 7.0), TypeError, "argument 'modulus'"),
    (lambda: P([1]), TypeError, "modulus"),
    (lambda: P([1], 7).add([1]), TypeError, "argument 'other'"),
    (lambda: P([1], 7).div_rem(3), TypeError, "argument 'divisor'"),
    (lambda: P([1], 7).extended_gcd(None), TypeError, "argument 'other'"),
    (lambda: zentrope.poly_gcd(1, P([1], 7)), TypeError, "argument 'a'"),
    (lambda: zentrope.poly_mul_fast(P([1], 7), "x"), TypeError, "argument 'b'"),
    (lambda: P([1], 7).coeff(-1), OverflowError, None),
    (lambda: P([1], 7).scale("2"), TypeError, "argument 'c'"),
])
def test_argument_errors(call, error, text):
    with pytest.raises(error) as raised:
        call()
    if text:
        assert text in str(raised.value)


def test_index_objects_convert_and_the_coefficient_list_is_read_once():
    class Index:
        def __init__(self, value):
            self.value = value

        def __index__(self):
            values.clear()  # changing the caller's list mid-read must not matter
            return self.value

    values = [Index(3), Index(-1), 2]
    assert P(values, 7).coefficients() == [3, 6, 2]


# ---- Queries and text ----

def test_queries_of_a_polynomial_and_of_zero():
    p = P([1, 2, 3], 7)
    assert (p.degree, p.is_zero(), p.is_constant(), p.leading_coeff()) == (2, False, False, 3)
    assert (p.coeff(0), p.coeff(2), p.coeff(5), p.coeff(2**64 - 1)) == (1, 3, 0, 0)
    assert p.evaluate(2) == 3 and p.evaluate(2**64 - 1) == (1 + 2 * 3 + 3 * 9) % 7
    zero = P([7, 14], 7)
    assert (zero.degree, zero.is_zero(), zero.is_constant(), zero.leading_coeff()) == (None, True, True, None)
    assert zero.coefficients() == [] and zero.evaluate(5) == 0
    assert P([4], 7).is_constant()


def test_evaluate_is_exact_near_2_to_the_64():
    rng = random.Random(5)
    coefficients = [rng.randrange(2**63) for _ in range(50)]
    for x in [0, 1, BIG - 1, 2**64 - 1, 12345678901234567890]:
        assert P(coefficients, BIG).evaluate(x) == sum(c * x**i for i, c in enumerate(coefficients)) % BIG


@pytest.mark.parametrize("poly, text", [
    (P([1, 2, 3], 7), "3*x^2 + 2*x + 1"),
    (P([0, 1], 7), "x"),
    (P([5, 2], 7), "2*x + 5"),
    (P([1, 0, 3], 7), "3*x^2 + 1"),
    (P([0, 0, 1], 7), "x^2"),
    (P([4, 1, 2], 5), "2*x^2 + x + 4"),
    (P([1, 1, 1], 5), "x^2 + x + 1"),
    (P([0, 3], 5), "3*x"),
    (P([-1], 7), "6"),
    (P([], 7), "0"),
])
def test_text(poly, text):
    assert str(poly) == text and repr(poly) == text


# ---- Arithmetic ----

def c(poly):
    return poly.coefficients()


def test_coefficientwise_operations():
    assert c(P([3, 4], 7) + P([4, 3], 7)) == []
    assert c(P([1], 7) - P([2], 7)) == [6]
    assert c(P([1], 7).sub(P([0, 2], 7))) == [1, 5]
    assert c(P([3, 5], 7).scale(3)) == [2, 1]
    assert c(P([0, 1], 7).scale(0)) == [] and c(P([1, 2], 7).scale(7)) == []
    assert c(P([1, 2], 7).scale(2**64 - 1)) == [(2**64 - 1) % 7, 2 * (2**64 - 1) % 7]
    assert c(P([1, 2], 5).neg()) == [4, 3] and c(-P([1, 2], 5)) == [4, 3]
    assert c(P([1, 2], 1).neg()) == []


def test_operations_stay_exact_near_2_to_the_64():
    a, b = P([2**63 - 1, 2**63 - 2, 5], BIG), P([2**63 - 3, 1, 2**62], BIG)
    assert c(a + b) == [(x + y) % BIG for x, y in zip(c(a), c(b))]
    assert c(a - b) == [(x - y) % BIG for x, y in zip(c(a), c(b))]
    assert c(a.neg().neg()) == c(a)
    assert c(a.scale(BIG - 1)) == [(-x) % BIG for x in c(a)]


def test_shift():
    assert c(P([1], 7).shift(2)) == [0, 0, 1]
    p = P([1, 2], 7)
    assert p.shift(0) == p and P.zero(7).shift(2**64 - 1) == P.zero(7)
    for n in [2**64 - 1, 2**62, 2**40]:
        with pytest.raises(MemoryError, match=rf"^multiplication by x\^{n} of a polynomial of degree 1 needs about "):
            p.shift(n)


@pytest.mark.parametrize("poly, result", [
    (P([2, 3], 7), [3, 1]),
    (P([5, 1], 7), [5, 1]),
    (P([1, 1], 7), [1, 1]),
])
def test_make_monic(poly, result):
    assert c(poly.make_monic()) == result


@pytest.mark.parametrize("call, text", [
    (lambda: P.zero(7).make_monic(), "polynomial has no coefficients"),
    (lambda: P([1, 4], 6).make_monic(), "no multiplicative inverse for 4 mod 6 (gcd != 1)"),
    (lambda: P([2, 4], 6).make_monic(), "no multiplicative inverse for 4 mod 6 (gcd != 1)"),
    (lambda: P([1, 2], 7).div_rem(P.zero(7)), "division by zero in finite field"),
    (lambda: P([1, 2], 7) // P.zero(7), "division by zero in finite field"),
    (lambda: P([1, 2], 7) % P.zero(7), "division by zero in finite field"),
    (lambda: P([1, 1, 1], 6).extended_gcd(P([1, 2], 6)), "no multiplicative inverse for 2 mod 6 (gcd != 1)"),
    (lambda: P([1, 1, 1], 6).gcd(P([1, 2], 6)), "no multiplicative inverse for 2 mod 6 (gcd != 1)"),
    (lambda: P.zero(6).gcd(P([1, 2], 6)), "no multiplicative inverse for 2 mod 6 (gcd != 1)"),
])
def test_engine_errors_are_value_errors(call, text):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == text


def test_division():
    q, r = P([1, 0, 1], 5).div_rem(P([1, 1], 5))
    assert (c(q), c(r)) == ([4, 1], [2])
    q, r = P([1], 7).div_rem(P([1, 1], 7))
    assert (c(q), c(r)) == ([], [1])
    assert [c(x) for x in P([1, 1], 7).div_rem(P([0, 0, 1], 7))] == [[], [1, 1]]
    # A zero dividend never asks for the divisor's inverse (2 has none mod 4).
    assert [c(x) for x in P.zero(4).div_rem(P([0, 2], 4))] == [[], []]
    a, b = P([3, 1, 4, 1, 5, 9, 2, 6], 11), P([5, 3, 5], 11)
    assert (c(a // b), c(a % b)) == tuple(c(x) for x in a.div_rem(b))
    assert isinstance(a.div_rem(b), tuple)


def test_division_identity_on_random_operands():
    rng = random.Random(7)
    for p in [7, 998244353, BIG]:
        for _ in range(60):
            a, b = random_poly(rng, rng.randrange(0, 40), p), random_poly(rng, rng.randrange(1, 20), p)
            q, r = a.div_rem(b)
            assert q.mul(b) + r == a
            assert r.is_zero() or r.degree < b.degree


def test_gcd_examples():
    assert c(P([6, 0, 1], 7).gcd(P([6, 1], 7))) == [6, 1]
    assert c(P([2, 2], 7).gcd(P([4, 4], 7))) == [1, 1]
    assert c(P.zero(7).gcd(P.zero(7))) == [] and P.zero(7).gcd(P.zero(7)).modulus == 7
    assert c(P.zero(7).gcd(P([3], 7))) == [1]
    assert c(P([3], 7).gcd(P.zero(7))) == [1]
    assert c(zentrope.poly_gcd(P([6, 0, 1], 7), P([6, 1], 7))) == [6, 1]


def test_extended_gcd_examples():
    g, s, t = P([1, 0, 1], 5).extended_gcd(P([1, 1], 5))
    assert (c(g), c(s), c(t)) == ([1], [3], [3, 2])
    assert [c(x) for x in P.zero(5).extended_gcd(P([4, 2], 5))] == [[2, 1], [], [3]]
    assert [c(x) for x in P([4, 2], 5).extended_gcd(P.zero(5))] == [[2, 1], [3], []]
    assert [c(x) for x in P.zero(5).extended_gcd(P.zero(5))] == [[], [], []]


@pytest.mark.parametrize("p", [5, 998244353, 2305843009213693951, BIG])
def test_gcds_on_random_operands_with_a_common_factor(p):
    rng = random.Random(p)
    for _ in range(10):
        common = random_poly(rng, rng.randrange(1, 6), p)
        a = random_poly(rng, rng.randrange(1, 30), p) * common
        b = random_poly(rng, rng.randrange(1, 30), p) * common
        g, s, t = a.extended_gcd(b)
        assert s * a + t * b == g
        assert g == a.gcd(b) and g.leading_coeff() == 1
        assert (a % g).is_zero() and (b % g).is_zero() and (g % common.make_monic()).is_zero()


def test_gcd_of_operands_with_different_moduli_ends():
    # 3x + 1 modulo 5 has a leading coefficient that vanishes modulo 3: read
    # with the receiver's modulus it is the constant 1, and the loops end.
    a, b = P([1, 1, 1], 3), P([1, 3], 5)
    for result in [a.gcd(b), zentrope.poly_gcd(a, b), a.extended_gcd(b)[0]]:
        assert result.modulus == 3 and c(result) == [1]


# ---- Products ----

def test_products_of_small_operands_match_the_definition():
    rng = random.Random(3)
    for p in [2, 6, 7, 2**32, 2**32 + 15, BIG, 2**64 - 1]:
        for _ in range(20):
            a, b = random_poly(rng, rng.randrange(0, 12), p), random_poly(rng, rng.randrange(0, 12), p)
            expected = reference_product(c(a), c(b), p)
            assert c(a.mul(b)) == expected and c(a.mul_fast(b)) == expected and c(a * b) == expected


def test_products_with_vanishing_top_and_zero_operands():
    # Composite modulus: 2x * 3x = 6x^2 = 0 mod 6, so the trailing zeros go.
    assert c(P([1, 2], 6).mul(P([1, 3], 6))) == [1, 5]
    assert c(P([1, 2] * 40, 6).mul_fast(P([3] * 80, 6))) == reference_product([1, 2] * 40, [3] * 80, 6)
    zero = P.zero(7)
    assert (P([1, 2], 7) * zero) == zero and (zero.mul(P([1], 7))) == zero


LENGTHS = [(1, 1), (1, 5000), (32, 1000), (33, 33), (64, 65), (65, 65), (100, 29), (512, 513), (1024, 1025),
           (2049, 2048), (3000, 4000), (5000, 5000)]


@pytest.mark.parametrize("p", MODULI)
@pytest.mark.parametrize("la, lb", LENGTHS)
def test_fast_products_equal_the_schoolbook_product(p, la, lb):
    rng = random.Random(p * 31 + la * 7 + lb)
    a, b = random_poly(rng, la, p), random_poly(rng, lb, p)
    schoolbook = a.mul(b)
    assert a.mul_fast(b) == schoolbook and a * b == schoolbook and zentrope.poly_mul_fast(a, b) == schoolbook
    assert schoolbook.degree == la + lb - 2


@pytest.mark.parametrize("p", [BIG, 2**64 - 1, 4294967291])
def test_products_of_largest_coefficients_stay_exact(p):
    # Every coefficient p - 1: the exact product coefficients are as large as
    # they get, which is where too few CRT primes or an overflowing
    # accumulator would show.
    a = P.constant(p - 1, p).scale(1)
    ones = [1] * 3000
    big = P(ones, p).scale(p - 1)
    assert big.mul_fast(big) == big.mul(big)
    assert (a * big) == big.scale(p - 1)


def test_product_longer_than_the_smallest_transform_prime_serves():
    # 2^20 + 1 coefficients each: the product needs length 2^21 + 1, more than
    # 1004535809 = 479 * 2^21 + 1 serves.  Checked at random points.
    p, n = 1004535809, 2**20 + 1
    rng = random.Random(11)
    a = P([(i * 2654435761) % p for i in range(1, n + 1)], p)
    b = P([(i * i + 12345) % p for i in range(1, n + 1)], p)
    product = a * b
    assert product.degree == 2 * n - 2
    for x in [rng.randrange(p) for _ in range(3)]:
        assert product.evaluate(x) == a.evaluate(x) * b.evaluate(x) % p


def test_products_in_threads_agree():
    rng = random.Random(2)
    a, b = random_poly(rng, 3000, 998244353), random_poly(rng, 2000, 998244353)
    expected = a.mul(b)
    results = []
    threads = [threading.Thread(target=lambda: results.append(a * b)) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == [expected] * 4


# ---- Equality, hash, operators ----

def test_equality_and_hash():
    a, b = P([1, 2], 7), P([8, 9], 7)
    assert a == b and hash(a) == hash(b) and not (a != b)
    assert a != P([1, 2], 11) and not (a == P([1, 2], 11))
    assert (a == [1, 2]) is False and (P([1], 7) != 3) is True
    assert len({a, b, P([1, 2], 11)}) == 2


def test_hash_is_siphash13_with_zero_keys():
    if sys.hash_info.algorithm != "siphash13":
        pytest.skip("interpreter hashes bytes with another algorithm")
    data = struct.pack("<4Q", 2, 1, 2, 7)
    reference = subprocess.run([sys.executable, "-c", f"print(hash({data!r}))"], check=True, capture_output=True,
                               text=True, env={**os.environ, "PYTHONHASHSEED": "0"}).stdout
    assert hash(P([1, 2], 7)) == int(reference)


@pytest.mark.parametrize("operation", [
    lambda p: p < p, lambda p: p <= p, lambda p: p > p, lambda p: p >= p,
    lambda p: p + 1, lambda p: 1 + p, lambda p: p - 1, lambda p: p * 2, lambda p: 2 * p,
    lambda p: p % 3, lambda p: p // 3, lambda p: p / p, lambda p: p ** 2,
])
def test_unsupported_operators_raise_type_error(operation):
    with pytest.raises(TypeError):
        operation(P([1], 7))


def test_objects_are_immutable_and_always_true():
    p = P([1, 2], 7)
    q = p
    q += P([1], 7)
    assert c(p) == [1, 2] and c(q) == [2, 2]
    assert bool(P.zero(7)) is True
    with pytest.raises(AttributeError):
        p.degree = 3
    with pytest.raises(AttributeError):
        p.modulus = 3


def test_results_take_the_receivers_modulus():
    a, b = P([1, 2, 3], 7), P([5, 6], 11)
    for result in [a + b, a - b, a.mul(b), a * b, a // b, a % b, zentrope.poly_mul_fast(a, b)]:
        assert result.modulus == 7


# ---- Documentation ----

METHODS = [
    ("zero", "(modulus)", "Create zero polynomial"),
    ("constant", "(c, modulus)", "Create constant polynomial"),
    ("x", "(modulus)", "Create polynomial x"),
    ("is_zero", "(self, /)", "Check if polynomial is zero"),
    ("is_constant", "(self, /)", "Check if polynomial is a constant"),
    ("coefficients", "(self, /)", "Get coefficients as list"),
    ("coeff", "(self, /, i)", "Get coefficient at index i (returns 0 if out of bounds)"),
    ("add", "(self, /, other)", "Add two polynomials"),
    ("sub", "(self, /, other)", "Subtract two polynomials"),
    ("mul", "(self, /, other)", "Multiply two polynomials (naive O(n^2) algorithm)"),
    ("mul_fast", "(self, /, other)", "Fast multiply using NTT when beneficial (auto-selects algorithm)"),
    ("div_rem", "(self, /, divisor)", "Divide with remainder"),
    ("gcd", "(self, /, other)", "Compute GCD using Euclidean algorithm"),
    ("extended_gcd", "(self, /, other)", "Extended Euclidean algorithm"),
    ("make_monic", "(self, /)", "Make polynomial monic (leading coefficient = 1)"),
    ("evaluate", "(self, /, x)", "Evaluate polynomial at a point using Horner's method"),
    ("scale", "(self, /, c)", "Scale polynomial by a constant"),
    ("neg", "(self, /)", "Negate polynomial"),
    ("shift", "(self, /, n)", "Shift polynomial by n (multiply by x^n)"),
    ("leading_coeff", "(self, /)", "Get leading coefficient"),
]


@pytest.mark.parametrize("name, signature, summary", METHODS)
def test_method_signature_and_documentation(name, signature, summary):
    method = getattr(P, name)
    assert str(inspect.signature(method)) == signature
    assert method.__doc__.splitlines()[0] == summary


def test_class_documentation_and_properties():
    assert P.__text_signature__ == "(coeffs, modulus)"
    assert P.__doc__.splitlines()[0] == "High-performance polynomial over finite field Z_p[x]"
    assert P.__module__ == "builtins"
    assert P.degree.__doc__ == "Get the degree of the polynomial (None for zero polynomial)"
    assert P.modulus.__doc__ == "Get the modulus"
    assert P.extended_gcd.__doc__ == ("Extended Euclidean algorithm\n\n"
                                      "Returns: (gcd, s, t) such that gcd = s*self + t*other")
