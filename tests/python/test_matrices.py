"""Matrix expressions: constructors, methods, errors, and properties checked
against NumPy on random matrices."""

import math
import random
import re
from fractions import Fraction

import mpmath
import numpy as np
import pytest
import sympy

import zentrope
from wolfram_forms import sympy_form

E = zentrope.PyExpression
UNDEFINED = E.function("undefined", [])


def entry(value):
    if isinstance(value, str):
        return E.symbol(value)
    if isinstance(value, (float, np.floating)):
        return E.float(float(value))
    return E.integer(int(value))


def matrix(rows):
    return E.matrix([[entry(v) for v in row] for row in rows])


def number(expr):
    """The value of a numeric expression, read from its LaTeX."""
    text = expr.to_latex()
    complex_form = re.fullmatch(r"(\S+) \+ (\S+)i", text)
    if complex_form:
        return complex(float(complex_form[1]), float(complex_form[2]))
    return float(text)


def array(expr):
    """A matrix expression with numeric entries as a NumPy array."""
    text = expr.to_latex()
    body = re.fullmatch(r"\\begin\{pmatrix\} (.*) \\end\{pmatrix\}", text)
    assert body, text
    return np.array([[float(cell) for cell in row.split(" & ")] for row in body[1].split(r" \\ ")])


def random_matrix(rng, rows, cols):
    return rng.uniform(-5, 5, size=(rows, cols))


# A 1 × 1 matrix is held as a Scalar, whose Float powers the simplifier
# leaves unevaluated; the properties are checked from size 2 on.
SIZES = [2, 3, 4, 6]


# ---- Constructors and argument errors ----

def test_constructors_give_the_most_special_kind():
    assert matrix([[1, 0], [0, 1]]) == E.identity_matrix(2)
    assert matrix([[0, 0], [0, 0]]) == E.zero_matrix(2, 2)
    assert matrix([]) == E.zero_matrix(0, 0)
    assert matrix([[2, 0], [0, 2]]).trace() == E.integer(4)
    assert E.identity_matrix(0) != E.zero_matrix(0, 0)


@pytest.mark.parametrize("call, error", [
    (lambda: E.matrix([[1, 2], [3, 4]]), "argument 'rows'"),
    (lambda: E.matrix("ab"), "argument 'rows'"),
    (lambda: E.matrix(["ab"]), "argument 'rows'"),
    (lambda: E.matrix(5), "Sequence"),
])
def test_matrix_refuses_what_is_not_rows_of_expressions(call, error):
    with pytest.raises(TypeError, match=error):
        call()


def test_size_arguments():
    with pytest.raises(OverflowError, match=r"^size must not be negative, got -1$"):
        E.identity_matrix(-1)
    with pytest.raises(OverflowError, match=r"^cols must not be negative, got -18446744073709551617$"):
        E.zero_matrix(2, -2**64 - 1)
    with pytest.raises(OverflowError):
        E.zero_matrix(2, 2**64)
    with pytest.raises(TypeError):
        E.identity_matrix(2.0)
    # The argument is checked before the receiver.
    with pytest.raises(TypeError, match="argument 'n'"):
        E.symbol("x").matrix_power("2")
    with pytest.raises(OverflowError):
        E.identity_matrix(2).matrix_power(2**63)


MATRIX_ONLY = ["eigenvalues", "characteristic_polynomial", "trace", "determinant_via_eigenvalues",
               "is_diagonalizable", "matrix_exponential", "lu_decomposition", "qr_decomposition",
               "cholesky_decomposition", "svd", "rank", "is_positive_definite", "condition_number"]


@pytest.mark.parametrize("name", MATRIX_ONLY)
def test_methods_refuse_a_receiver_that_is_not_a_matrix(name):
    with pytest.raises(TypeError, match=re.escape(f"{name}() requires a matrix expression")):
        getattr(E.symbol("x"), name)()


def test_matrix_power_refuses_a_receiver_that_is_not_a_matrix():
    with pytest.raises(TypeError, match=re.escape("matrix_power() requires a matrix expression")):
        E.symbol("x").matrix_power(2)


def test_determinant_inverse_transpose_of_a_non_matrix_are_undefined():
    x = E.symbol("x")
    assert x.determinant() == UNDEFINED
    assert x.inverse() == UNDEFINED
    assert x.transpose() == UNDEFINED
    assert matrix([[1, 2, 3], [4, 5, 6]]).determinant() == UNDEFINED
    # A matrix without an inverse gives the same failure value.
    assert matrix([[1, 2], [2, 4]]).inverse() == UNDEFINED
    assert matrix([[1, 2, 3], [4, 5, 6]]).inverse() == UNDEFINED
    assert E.zero_matrix(2, 2).inverse() == UNDEFINED


@pytest.mark.parametrize("call, message", [
    (lambda: matrix([[1, 2, 3], [4, 5, 6]]).lu_decomposition(), "LU decomposition failed"),
    (lambda: matrix([[1, 0], [0, 0]]).qr_decomposition(), "QR decomposition failed"),
    (lambda: matrix([[1, 2], [3, 4]]).cholesky_decomposition(),
     "Cholesky decomposition failed (matrix may not be positive definite)"),
    (lambda: matrix([["x", 1], [0, 1]]).svd(), "SVD decomposition failed"),
    (lambda: matrix([[1, 2], [2, 4]]).matrix_power(-1), "Matrix power computation failed"),
    (lambda: matrix([[1, 2, 3]]).matrix_exponential(), "Matrix exponential computation failed"),
])
def test_failures_raise_value_error_with_the_method_text(call, message):
    with pytest.raises(ValueError, match=re.escape(message)):
        call()


def test_sizes_too_large_raise_memory_error():
    huge = E.identity_matrix(10**15)
    assert huge.determinant() == E.integer(1)
    assert huge.trace() == E.integer(10**15)
    assert huge.rank() == 10**15
    bound = "more than the bound of 67108864 for one matrix operation"
    with pytest.raises(MemoryError, match=f"^list of eigenvalues needs 1000000000000000 entries, {bound}$"):
        huge.eigenvalues()
    with pytest.raises(MemoryError, match=f"^list of eigenvalues needs 1000000000000000 entries, {bound}$"):
        huge.matrix_exponential()
    with pytest.raises(MemoryError, match=f"^dense matrix needs 1073741824 × 1073741824 entries, {bound}$"):
        E.identity_matrix(2**30) + E.identity_matrix(2**30)
    with pytest.raises(MemoryError, match="^characteristic polynomial of a diagonal matrix of size 1000000 needs "
                                          "500000500000 coefficient updates, more than the bound of 33554432$"):
        E.identity_matrix(10**6).characteristic_polynomial()
    # Kinds that need no entries answer at any size.
    assert E.zero_matrix(2**40, 2**40).transpose() == E.zero_matrix(2**40, 2**40)


# ---- Results ----

def test_decompositions_return_tuples_of_matrices():
    l, u, p = matrix([[4, 3], [6, 3]]).lu_decomposition()
    assert p == E.identity_matrix(2)
    assert l == E.matrix([[E.integer(1), E.integer(0)], [E.rational(3, 2), E.integer(1)]])
    assert E.identity_matrix(3).cholesky_decomposition() == E.identity_matrix(3)
    q, r = E.identity_matrix(3).qr_decomposition()
    assert q == r == E.identity_matrix(3)


def test_characteristic_polynomial_and_eigenvalue_products():
    lam = E.symbol("lambda")
    expected = lam ** 2 - 5 * lam + 6
    assert matrix([[2, 0], [0, 3]]).characteristic_polynomial() == expected
    assert matrix([[1, 2], [2, 4]]).characteristic_polynomial() == lam ** 2 - 5 * lam
    assert matrix([]).characteristic_polynomial() == E.integer(0)
    # Full degree for every size.
    poly = matrix([[2, 0, 1], [1, 3, 2], [1, 1, 2]]).characteristic_polynomial()
    assert poly == lam ** 3 - 7 * lam ** 2 + 13 * lam - 6
    assert matrix([[2, 0, 0], [0, 3, 4], [0, 4, 9]]).determinant_via_eigenvalues() == E.integer(22)


def test_rank_definiteness_diagonalisability_condition():
    assert matrix([[1, 2, 3], [4, 5, 6], [7, 8, 9]]).rank() == 2
    assert matrix([[1, 2]]).rank() == 1
    assert matrix([[2, 1], [1, 2]]).is_positive_definite()
    assert not matrix([[1, 2], [2, 1]]).is_positive_definite()
    assert not E.zero_matrix(2, 2).is_positive_definite()
    assert not matrix([[1, 1], [0, 1]]).is_diagonalizable()
    assert matrix([[0, -1], [1, 0]]).is_diagonalizable()
    assert E.identity_matrix(3).condition_number() == E.integer(1)
    assert matrix([[1, 2], [2, 4]]).condition_number() == E.parse("oo") or \
        matrix([[1, 2], [2, 4]]).condition_number().to_latex() == r"\infty"


def test_powers_and_exponentials():
    assert matrix([[2, 0], [0, 3]]).matrix_power(3) == matrix([[8, 0], [0, 27]])
    np.testing.assert_allclose(array(matrix([[1, 1], [1, 0]]).matrix_power(30)),
                               np.linalg.matrix_power(np.array([[1, 1], [1, 0]]), 30))
    np.testing.assert_allclose(array(matrix([[2, 1], [1, 1]]).matrix_power(-3)),
                               np.linalg.matrix_power(np.linalg.inv(np.array([[2.0, 1.0], [1.0, 1.0]])), 3),
                               rtol=1e-12)
    rotation = array(matrix([[0.0, 2.0], [-2.0, 0.0]]).matrix_exponential())
    np.testing.assert_allclose(rotation, [[np.cos(2), np.sin(2)], [-np.sin(2), np.cos(2)]], atol=1e-14)


def test_matrix_products_through_the_operators():
    a, b = matrix([[1, 2], [3, 4]]), matrix([[5, 6], [7, 8]])
    np.testing.assert_array_equal(array(a * b), [[19, 22], [43, 50]])
    np.testing.assert_array_equal(array(E.identity_matrix(2) * a), [[1, 2], [3, 4]])


# ---- Properties against NumPy on random matrices ----

@pytest.mark.parametrize("n", SIZES)
def test_determinant_and_inverse(n):
    rng = np.random.default_rng(n)
    a = random_matrix(rng, n, n)
    m = matrix(a)
    assert number(m.determinant()) == pytest.approx(np.linalg.det(a), rel=1e-9, abs=1e-12)
    np.testing.assert_allclose(array(m.inverse()), np.linalg.inv(a), rtol=1e-8, atol=1e-10)
    ints = rng.integers(-9, 10, size=(n, n))
    assert number(matrix(ints).determinant()) == round(np.linalg.det(ints))


# ---- Exact determinants ----

def exact(value):
    """An exact number as an expression: Integer, BigInteger or Rational."""
    return zentrope.parse(str(value))


def exact_matrix(rows):
    return E.matrix([[exact(v) for v in row] for row in rows])


@pytest.mark.parametrize("n", [2, 3, 5, 12, 25, 40])
def test_determinants_of_integer_matrices_are_exact(n):
    rng = random.Random(n)
    for magnitude in (9, 10**6, 10**30):
        rows = [[rng.randint(-magnitude, magnitude) for _ in range(n)] for _ in range(n)]
        assert exact_matrix(rows).determinant() == exact(sympy.Matrix(rows).det())
    singular = [row[:] for row in rows]
    singular[-1] = [-3 * a for a in rows[0]]
    assert exact_matrix(singular).determinant() == E.integer(0)


@pytest.mark.parametrize("n", [2, 3, 6, 10])
def test_determinants_of_rational_matrices_are_exact(n):
    rng = random.Random(100 + n)
    rows = [[Fraction(rng.randint(-50, 50), rng.randint(1, 12)) for _ in range(n)] for _ in range(n)]
    assert exact_matrix(rows).determinant() == exact(sympy.Matrix(rows).det())


def test_a_large_integer_determinant_is_finite_and_exact():
    # A = L·U with L unit lower triangular: det A is the product of U's diagonal.
    n = 300
    rng = random.Random(300)
    lower = np.tril(np.array([[rng.randint(-3, 3) for _ in range(n)] for _ in range(n)], dtype=object), -1)
    lower += np.identity(n, dtype=object)
    diagonal = [rng.choice([-9, -7, -5, -3, -2, 2, 3, 5, 7, 9]) for _ in range(n)]
    upper = np.triu(np.array([[rng.randint(-3, 3) for _ in range(n)] for _ in range(n)], dtype=object), 1)
    upper += np.diag(np.array(diagonal, dtype=object))
    product = 1
    for d in diagonal:
        product *= d
    assert exact_matrix((lower @ upper).tolist()).determinant() == exact(product)


# ---- Exact powers ----

def fraction_power(rows, n):
    """rows^n by repeated squaring in Python's exact fractions (the inverse by SymPy)."""
    size = len(rows)
    base = sympy.Matrix(rows).inv().tolist() if n < 0 else rows
    base = [[Fraction(str(v)) for v in row] for row in base]
    result = [[Fraction(int(i == j)) for j in range(size)] for i in range(size)]
    n = abs(n)
    while n:
        if n & 1:
            result = [[sum(result[i][k] * base[k][j] for k in range(size)) for j in range(size)] for i in range(size)]
        base = [[sum(base[i][k] * base[k][j] for k in range(size)) for j in range(size)] for i in range(size)]
        n >>= 1
    return result


@pytest.mark.parametrize("rows, n", [
    ([[1, 1], [0, 1]], 2**62 + 1),                 # an entry beyond 2^53
    ([[1, 1], [0, 1]], -(2**63)),
    ([[1, 2, 3], [0, 1, 4], [0, 0, 1]], 2**63 - 1),
    ([[0, 1], [1, 0]], 2**62 + 1),
    ([[0, -1], [1, 0]], -(2**62 + 3)),
    ([[1, 1], [1, 0]], 300),                       # Fibonacci numbers of 208 bits
    ([[2, 1], [1, 1]], -40),
    ([[Fraction(1, 2), 1], [0, 1]], 70),
    ([[3, 1, 4], [1, 5, 9], [2, 6, 5]], 25),
    ([[3, 1, 4], [1, 5, 9], [2, 6, 5]], -7),
    ([[Fraction(-2, 3), 5], [7, Fraction(1, 9)]], 33),
])
def test_matrix_powers_of_exact_matrices_are_exact(rows, n):
    assert exact_matrix(rows).matrix_power(n) == exact_matrix(fraction_power(rows, n))


@pytest.mark.parametrize("rows, n", [
    ([[1, 1], [1, 0]], 200),
    ([[Fraction(1, 2), 3], [Fraction(-1, 5), 2]], -60),
    ([[4, 1, 0], [1, 3, 1], [0, 1, 2]], 45),
])
def test_matrix_powers_match_sympy(rows, n):
    expected = sympy.Matrix(rows) ** n
    assert exact_matrix(rows).matrix_power(n) == exact_matrix(expected.tolist())


@pytest.mark.parametrize("rows, n", [
    ([[1, 1], [1, 0]], 2**62),                     # Fibonacci numbers of 0.69·2^62 bits
    ([[2, 1], [1, 1]], -(2**62)),
    ([[Fraction(1, 2), 1], [0, Fraction(1, 3)]], 2**62),   # denominators 6^(2^62)
    ([[1, 1], [1, 1]], 2**50),
])
def test_a_matrix_power_that_cannot_fit_is_refused_naming_its_size(rows, n):
    with pytest.raises(MemoryError, match=r"^Matrix power too large: its entries would need at least (\d+) bits$") as refused:
        exact_matrix(rows).matrix_power(n)
    assert int(re.search(r"(\d+) bits", str(refused.value))[1]) >= 2**30


def test_a_float_entry_keeps_the_floating_point_determinant():
    assert matrix([[1.0, 2], [3, 4]]).determinant() == E.float(-2.0)
    assert matrix([[1, 2], [3, 4]]).determinant() == E.integer(-2)


@pytest.mark.parametrize("n", SIZES)
def test_lu(n):
    rng = np.random.default_rng(10 + n)
    a = random_matrix(rng, n, n)
    l, u, p = (array(x) for x in matrix(a).lu_decomposition())
    np.testing.assert_allclose(p @ a, l @ u, atol=1e-10)
    np.testing.assert_array_equal(np.diag(l), np.ones(n))
    assert np.allclose(np.tril(u, -1), 0) and np.allclose(np.triu(l, 1), 0)


def partial_pivoting_lu(a):
    """P, L, U by textbook partial pivoting (first largest magnitude), one
    rounded product and difference per update, as the library computes."""
    n = len(a)
    u, perm = a.copy(), np.arange(n)
    for k in range(n):
        p = k + int(np.argmax(np.abs(u[k:, k])))
        u[[k, p]], perm[[k, p]] = u[[p, k]], perm[[p, k]]
        if u[k, k] != 0:
            u[k + 1:, k] /= u[k, k]
            u[k + 1:, k + 1:] -= np.outer(u[k + 1:, k], u[k, k + 1:])
    return np.eye(n)[perm], np.tril(u, -1) + np.eye(n), np.triu(u)


@pytest.mark.parametrize("n", [23, 100])
def test_large_float_lu_and_inverse(n):
    # Sizes spanning many of the elimination's panels of pivots: the same
    # pivots and the same rounding as the plain elimination.
    rng = np.random.default_rng(n)
    a = random_matrix(rng, n, n)
    m = matrix(a)
    l, u, p = (array(x) for x in m.lu_decomposition())
    expected_p, expected_l, expected_u = partial_pivoting_lu(a)
    np.testing.assert_array_equal(p, expected_p)
    np.testing.assert_array_equal(l, expected_l)
    np.testing.assert_array_equal(u, expected_u)
    np.testing.assert_allclose(array(m.inverse()), np.linalg.inv(a), rtol=1e-8, atol=1e-10)


@pytest.mark.parametrize("shape", [(3, 1), (3, 3), (5, 3), (6, 6)])
def test_qr(shape):
    rng = np.random.default_rng(sum(shape))
    a = random_matrix(rng, *shape)
    q, r = (array(x) for x in matrix(a).qr_decomposition())
    np.testing.assert_allclose(q @ r, a, atol=1e-10)
    np.testing.assert_allclose(q.T @ q, np.eye(shape[1]), atol=1e-10)
    assert np.allclose(np.tril(r, -1), 0) and (np.diag(r) >= 0).all()


@pytest.mark.parametrize("n", SIZES)
def test_cholesky(n):
    rng = np.random.default_rng(20 + n)
    b = random_matrix(rng, n, n)
    a = b @ b.T + n * np.eye(n)
    a = (a + a.T) / 2
    np.testing.assert_allclose(array(matrix(a).cholesky_decomposition()), np.linalg.cholesky(a), rtol=1e-10, atol=1e-10)
    assert matrix(a).is_positive_definite()
    assert not matrix(-a).is_positive_definite()


@pytest.mark.parametrize("n", SIZES + [12])
def test_eigenvalues(n):
    rng = np.random.default_rng(30 + n)
    a = random_matrix(rng, n, n)
    ours = sorted((number(e) for e in matrix(a).eigenvalues()), key=lambda z: (complex(z).real, complex(z).imag))
    theirs = sorted(np.linalg.eigvals(a), key=lambda z: (z.real, z.imag))
    np.testing.assert_allclose(np.array(ours, dtype=complex), np.array(theirs), rtol=1e-8, atol=1e-9)


@pytest.mark.parametrize("n", [3, 4, 5])
def test_eigenvalues_of_exact_matrices_are_exact(n):
    rng = np.random.default_rng(40 + n)
    upper = np.triu(rng.integers(-5, 6, size=(n, n)))
    unimodular = np.eye(n, dtype=int) + np.triu(rng.integers(-2, 3, size=(n, n)), 1)
    inverse = np.rint(np.linalg.inv(unimodular)).astype(int)
    a = unimodular @ upper @ inverse  # similar to `upper`, so same integer eigenvalues
    values = matrix(a).eigenvalues()
    assert sorted(int(v.to_latex()) for v in values) == sorted(np.diag(upper).tolist())


def block_diagonal(*blocks):
    n = sum(len(b) for b in blocks)
    out = np.zeros((n, n), dtype=int)
    k = 0
    for b in blocks:
        out[k:k + len(b), k:k + len(b)] = b
        k += len(b)
    return out


def jordan(value, size):
    return np.eye(size, dtype=int) * value + np.eye(size, k=1, dtype=int)


def companion(d):
    """[[0, d], [1, 0]]: the eigenvalues ±√d."""
    return np.array([[0, d], [1, 0]])


def repeated_eigenvalue_matrix(rng, case):
    """An integer matrix similar (by an integer unimodular matrix) to blocks with repeated eigenvalues."""
    v, w = (int(rng.integers(-3, 4)) for _ in range(2))
    d = int(rng.choice([2, 3, 5, -1, -2]))
    pair = companion(d)
    blocks = [
        (jordan(v, 3),),                                        # not diagonalisable
        (np.eye(2, dtype=int) * v, jordan(w, 2)),
        (np.eye(3, dtype=int) * v, np.array([[w]])),            # diagonalisable
        (pair, pair),                                           # ±√d twice, diagonalisable
        (np.block([[pair, np.eye(2, dtype=int)], [np.zeros((2, 2), dtype=int), pair]]),),  # ±√d, not
        (pair, pair, np.array([[v]]), np.array([[v]])),
    ][case % 6]
    core = block_diagonal(*blocks)
    n = len(core)
    unimodular = np.eye(n, dtype=int) + np.triu(rng.integers(-2, 3, size=(n, n)), 1)
    unimodular = unimodular @ np.eye(n, dtype=int)[rng.permutation(n)]
    inverse = np.rint(np.linalg.inv(unimodular)).astype(int)
    return unimodular @ core @ inverse


@pytest.mark.parametrize("case", range(12))
def test_repeated_eigenvalues_and_diagonalisability_match_sympy(case):
    rng = np.random.default_rng(500 + case)
    a = repeated_eigenvalue_matrix(rng, case)
    ours = matrix(a).eigenvalues()
    theirs = sympy.Matrix(a.tolist()).eigenvals()
    # The same values with the same multiplicities: equal eigenvalues compare equal.
    groups = {}
    for value in ours:
        groups.setdefault(value.to_wolfram(), []).append(value)
    ours_counted = sorted((round(complex(sympy.N(sympy_form(g[0]), 30)).real, 9),
                           round(complex(sympy.N(sympy_form(g[0]), 30)).imag, 9), len(g)) for g in groups.values())
    theirs_counted = sorted((round(complex(sympy.N(v, 30)).real, 9), round(complex(sympy.N(v, 30)).imag, 9), m)
                            for v, m in theirs.items())
    assert ours_counted == theirs_counted
    for value in ours:
        assert sympy.simplify(sympy.Matrix(a.tolist()).charpoly().as_expr().subs("lambda", sympy_form(value))) == 0
    assert matrix(a).is_diagonalizable() is sympy.Matrix(a.tolist()).is_diagonalizable()


def test_a_jordan_block_is_not_diagonalisable():
    jordan_block = matrix([[2, 1, 0], [0, 2, 1], [0, 0, 2]])
    assert [str(v) for v in jordan_block.eigenvalues()] == ["2", "2", "2"]
    assert jordan_block.is_diagonalizable() is False


# ---- Eigenvalues of exact matrices beyond the formulas ----
# They are the roots of the exact characteristic polynomial, given as
# doubles: each part the double nearest to it, checked against mpmath's
# roots at 60 digits of each square-free factor.

DOUBLE = r"-?\d+(?:\.\d+)?(?:e[-+]?\d+)?"


def printed_double(value):
    """A Float or integer eigenvalue, or a complex one of two such parts, as
    the complex number it prints; None for an exact irrational one."""
    text = str(value)
    if re.fullmatch(DOUBLE, text):
        return complex(float(text), 0.0)
    parts = re.fullmatch(f"({DOUBLE}) ([+-]) ({DOUBLE})\\*i", text)
    if parts:
        return complex(float(parts[1]), float(parts[3]) * (1 if parts[2] == "+" else -1))
    return None


def nearest_doubles(rows):
    """The eigenvalues of an exact matrix, each part rounded to the nearest
    double (0 where it is 0), as often as they repeat, sorted."""
    lam = sympy.Symbol("lambda")
    out = []
    for factor, times in sympy.sqf_list(sympy.Matrix(rows).charpoly(lam).as_expr(), lam)[1]:
        coefficients = sympy.Poly(factor, lam).all_coeffs()
        if len(coefficients) < 2:
            continue
        with mpmath.workdps(60):
            for root in mpmath.polyroots([mpmath.mpf(c.p) / c.q for c in coefficients], maxsteps=2000, extraprec=3000):
                root = mpmath.mpc(root)
                tiny = mpmath.mpf(10) ** -50 * max(1, abs(root))
                part = lambda v: 0.0 if abs(v) < tiny else float(v)  # noqa: E731
                out += [complex(part(root.real), part(root.imag))] * times
    return sorted(out, key=lambda z: (z.real, z.imag))


def assert_nearest_doubles(rows, values):
    """Every eigenvalue printed as doubles is the nearest one, part by part;
    the exact ones are within a unit of it."""
    ours = sorted(((printed_double(v), v) for v in values),
                  key=lambda pair: (lambda z: (z.real, z.imag))(pair[0] if pair[0] is not None else
                                                                complex(sympy.N(sympy_form(pair[1]), 30))))
    theirs = nearest_doubles(rows)
    assert len(ours) == len(theirs)
    for (double, value), expected in zip(ours, theirs):
        if double is not None:
            assert double == expected, (str(value), expected)
        else:
            exact = complex(sympy.N(sympy_form(value), 30))
            assert abs(exact - expected) <= 2 * np.finfo(float).eps * abs(expected), (str(value), expected)


@pytest.mark.parametrize("n", [17, 20, 24, 30])
def test_eigenvalues_of_a_tridiagonal_integer_matrix_are_its_closed_form(n):
    # 2 on the diagonal, 1 beside it: 2 + 2cos(kπ/(n + 1)), all real; the
    # companion matrix of its characteristic polynomial alone gives complex
    # pairs from 24 rows on.
    rows = [[2 if i == j else int(abs(i - j) == 1) for j in range(n)] for i in range(n)]
    values = matrix(rows).eigenvalues()
    with mpmath.workdps(50):
        expected = sorted(float(2 + 2 * mpmath.cos(k * mpmath.pi / (n + 1))) for k in range(1, n + 1))
    assert sorted(printed_double(v).real for v in values) == expected
    assert all(printed_double(v).imag == 0 and "i" not in str(v) for v in values)


@pytest.mark.parametrize("n", [20, 30])
def test_eigenvalues_of_a_symmetric_integer_matrix_are_real_and_match_numpy(n):
    rng = np.random.default_rng(60 + n)
    b = rng.integers(-9, 10, size=(n, n))
    a = b + b.T
    values = [printed_double(v) for v in matrix(a).eigenvalues()]
    assert all(v is not None and v.imag == 0 for v in values)
    theirs = np.linalg.eigvalsh(a.astype(float))
    # NumPy's own error is a few units of the largest eigenvalue's last place.
    np.testing.assert_allclose(sorted(v.real for v in values), theirs, rtol=0, atol=1e-13 * np.abs(theirs).max())


def companion_rows(coefficients):
    """The companion matrix (rationals) of the monic polynomial with these
    ascending coefficients."""
    d = len(coefficients) - 1
    return [[Fraction(int(i == j + 1)) if j < d - 1 else -Fraction(coefficients[i]) for j in range(d)]
            for i in range(d)]


def polynomial_product(*factors):
    out = [Fraction(1)]
    for f in factors:
        out = [sum(out[i] * f[k - i] for i in range(len(out)) if 0 <= k - i < len(f)) for k in range(len(out) + len(f) - 1)]
    return out


def exact_matrix(rows):
    return E.matrix([[zentrope.parse(f"{Fraction(v).numerator}/{Fraction(v).denominator}") for v in row] for row in rows])


SPECIAL_SPECTRA = {
    # (x³ − 2)² (x² + x + 3): each root of x³ − 2 twice, the same value both times.
    "multiple roots": companion_rows(polynomial_product([-2, 0, 0, 1], [-2, 0, 0, 1], [3, 1, 1])),
    # (x² − 2)(x² − 2 − 10^-30)(x³ − 3): two pairs of real roots 3.5·10^-31 apart.
    "clustered roots": companion_rows(polynomial_product([-2, 0, 1], [-2 - Fraction(1, 10**30), 0, 1], [-3, 0, 0, 1])),
    # ((x − 1)^5 − 10^-20)(x² + 7): a ring of five roots 10^-4 around 1 (one rational), and ±i√7.
    "a ring around 1": companion_rows(polynomial_product([-1 - Fraction(1, 10**20), 5, -10, 10, -5, 1], [7, 0, 1])),
    # (x − 1)(x − 2)…(x − 14) − 1: Wilkinson's polynomial moved off its integers.
    "Wilkinson-like": companion_rows([c - (k == 0) for k, c in
                                      enumerate(polynomial_product(*[[-k, 1] for k in range(1, 15)]))]),
    # Skew-symmetric: every eigenvalue on the imaginary axis, its real part exactly 0.
    "skew-symmetric": (lambda b: [[int(b[i][j] - b[j][i]) for j in range(7)] for i in range(7)])(
        np.random.default_rng(70).integers(-5, 6, size=(7, 7)).tolist()),
}


@pytest.mark.parametrize("case", SPECIAL_SPECTRA)
def test_eigenvalues_of_special_spectra_are_the_nearest_doubles(case):
    rows = SPECIAL_SPECTRA[case]
    values = exact_matrix(rows).eigenvalues()
    assert_nearest_doubles(rows, values)
    if case == "multiple roots":
        assert len({str(v) for v in values}) == 5 and len(values) == 8
    if case == "skew-symmetric":
        assert all(printed_double(v).real == 0 for v in values)


@pytest.mark.parametrize("seed", range(8))
def test_eigenvalues_of_random_integer_matrices_are_the_nearest_doubles(seed):
    rng = random.Random(900 + seed)
    for _ in range(5):
        n = rng.randint(2, 12)
        rows = [[rng.randint(-9, 9) if rng.random() < 0.7 else 0 for _ in range(n)] for _ in range(n)]
        assert_nearest_doubles(rows, matrix(rows).eigenvalues())


# ---- Eigenvalues next to a point halfway between two doubles, and in clusters ----
# Each polynomial is a product of factors (x − w)^n − a, w a Gaussian
# rational (re, im) and a rational, whose roots w + |a|^(1/n)·e^(iθ) mpmath
# gives at 1500 bits, and exactly where a part is rational (θ a multiple of
# π/2 and |a|^(1/n) rational).  M/2^53 with M = 2^53 + 1 is halfway
# between 1 and the next double.

M = 2**53 + 1
HALFWAY = Fraction(M, 2**53)
SUBNORMAL_HALFWAY = Fraction(2 * 12345 + 1, 2**1075)  # between 12345 and 12346 times 2^-1074


def exact_root(a, n):
    """|a|^(1/n) as a Fraction where it is rational, else as an mpf."""
    a = abs(Fraction(a))
    num, den = sympy.integer_nthroot(a.numerator, n), sympy.integer_nthroot(a.denominator, n)
    if num[1] and den[1]:
        return Fraction(num[0], den[0])
    return mpmath.root(mpmath.mpf(a.numerator) / a.denominator, n)


def binomial_factor_roots(w, n, a):
    """The roots of (x − w)^n − a, each part a Fraction where it is exact."""
    r = exact_root(a, n)
    roots = []
    for k in range(n):
        turn = Fraction(2 * k + (1 if a < 0 else 0), n)  # θ/π
        quarter = turn * 2  # θ/(π/2)
        if quarter.denominator == 1:
            cos, sin = [(1, 0), (0, 1), (-1, 0), (0, -1)][int(quarter) % 4]
        else:
            cos, sin = mpmath.cospi(mpmath.mpf(turn.numerator) / turn.denominator), \
                mpmath.sinpi(mpmath.mpf(turn.numerator) / turn.denominator)
        roots.append((Fraction(w[0]) + r * cos, Fraction(w[1]) + r * sin))
    return roots


def nearest(value):
    """The double nearest to a Fraction or an mpf, ties to even."""
    if isinstance(value, Fraction):
        return float(value)
    value = mpmath.mpf(value)
    man, exp = value.man_exp  # of |value|
    return math.copysign(float(Fraction(int(man)) * Fraction(2) ** int(exp)), value)


def binomial_factor(w, n, a):
    """(x − w)^n − a, ascending, as Gaussian rationals (re, im)."""
    coefficients = []
    for k in range(n + 1):
        re, im = Fraction(1), Fraction(0)
        for _ in range(n - k):  # (−w)^(n−k)
            re, im = -(re * w[0] - im * w[1]), -(re * w[1] + im * w[0])
        coefficients.append((math.comb(n, k) * re, math.comb(n, k) * im))
    coefficients[0] = (coefficients[0][0] - a, coefficients[0][1])
    return coefficients


def real_product(factors):
    """The product of the factors, whose imaginary parts cancel."""
    out = [(Fraction(1), Fraction(0))]
    for f in factors:
        out = [tuple(sum(part(out[i], f[k - i]) for i in range(len(out)) if 0 <= k - i < len(f))
                     for part in (lambda x, y: x[0] * y[0] - x[1] * y[1], lambda x, y: x[0] * y[1] + x[1] * y[0]))
               for k in range(len(out) + len(f) - 1)]
    assert all(im == 0 for _, im in out)
    return [re for re, _ in out]


def conjugate_pair(w, n, a):
    return [(w, n, a), ((w[0], -w[1]), n, a)]


NEAR_HALFWAY = {
    # x³ = a: the real root a hair below or above 1 + 2^-53, and the real
    # parts of the complex pair as near to −(0.5 + 2^-54).
    "root below halfway": [((0, 0), 3, Fraction(M**3 - 1, 2**159))],
    "root above halfway": [((0, 0), 3, Fraction(M**3 + 1, 2**159))],
    "negative root below halfway": [((0, 0), 3, -Fraction(M**3 - 1, 2**159))],
    "negative root above halfway": [((0, 0), 3, -Fraction(M**3 + 1, 2**159))],
    "tiny binade": [((0, 0), 3, Fraction(M**3 - 1, 2**(159 + 3000)))],  # 2^-1000·(1 + 2^-53), below
    "huge binade": [((0, 0), 3, Fraction((M**3 + 1) * 2**2700, 2**159))],  # 2^900·(1 + 2^-53), above
    "subnormal binade": [((0, 0), 3, SUBNORMAL_HALFWAY**3 - Fraction(1, 2**3225))],
    # x⁶ = −a: purely imaginary roots next to ±(1 + 2^-53)i, four more with
    # imaginary parts next to ±(0.5 + 2^-54).
    "complex roots near halfway": [((0, 0), 6, -Fraction(M**6 - 1, 2**318))],
    # (x − m)³ = 3·2^-300: a complex pair with real parts 3^(1/3)·2^-101 below m.
    "complex pair just below halfway": [((HALFWAY, 0), 3, Fraction(3, 2**300))],
    # Parts exactly halfway, rounded to even: the real parts of the roots
    # m ± i·2^(1/4) of (x − m)⁴ = 2, the roots ±i·m, the imaginary parts of
    # ±2^(1/4) ± i·m.
    "real parts halfway, to even below": [((HALFWAY, 0), 4, 2)],
    "real parts halfway, to even above": [((Fraction(2**53 + 3, 2**53), 0), 4, 2)],
    "negative real parts halfway": [((-HALFWAY, 0), 4, 2)],
    "subnormal real parts halfway": [((SUBNORMAL_HALFWAY, 0), 4, Fraction(2, 2**4320))],
    "imaginary roots halfway": [((0, 0), 2, -HALFWAY**2), ((0, 0), 3, 2)],
    "imaginary parts halfway": conjugate_pair((0, HALFWAY), 4, 2),
}


# Clusters of roots that the iteration meets as multiple roots until the
# precision parts them.
CLUSTERED = {
    "real roots 2.8e-300 apart": [((Fraction(3, 2), 0), 2, Fraction(2, 10**600)), ((0, 0), 3, 2)],
    "clusters of five 0.006 wide at ±11·2^900·i": conjugate_pair((0, 11 * 2**900), 5, Fraction(-7, 2**40)),
    # −8/3 ± i·(2^-60 ± √3·2^-100): two pairs 2^-59 apart, each 3.5·2^-100 wide.
    "pairs inside a cluster": conjugate_pair((Fraction(-8, 3), Fraction(1, 2**60)), 2, -Fraction(3, 2**200)),
    "a cluster of three 2^-1333 wide at a subnormal halfway point": [
        ((-SUBNORMAL_HALFWAY, 0), 3, -Fraction(3, 2**3999)), ((Fraction(-5, 7), 0), 2, -2)],
}


def sorted_pairs(pairs):
    return sorted(pairs, key=lambda z: (z[0], z[1]))


@pytest.mark.parametrize("case", {**NEAR_HALFWAY, **CLUSTERED})
def test_eigenvalues_of_binomial_factors_are_the_nearest_doubles(case):
    factors = {**NEAR_HALFWAY, **CLUSTERED}[case]
    coefficients = real_product([binomial_factor(*f) for f in factors])
    with mpmath.workprec(1500):
        expected = sorted_pairs((nearest(re), nearest(im)) for f in factors for re, im in binomial_factor_roots(*f))
    monic = [c / coefficients[-1] for c in coefficients]
    values = exact_matrix(companion_rows(monic)).eigenvalues()
    ours = sorted_pairs((z.real, z.imag) for z in (printed_double(v) for v in values))
    assert ours == expected


@pytest.mark.parametrize("shape", [(1, 3), (2, 2), (3, 2), (2, 5), (6, 6)])
def test_singular_values(shape):
    rng = np.random.default_rng(50 + sum(shape))
    a = random_matrix(rng, *shape)
    u, s, v = (array(x) for x in matrix(a).svd())
    np.testing.assert_allclose(u @ s @ v.T, a, atol=1e-10)
    k = min(shape)
    np.testing.assert_allclose(np.diag(s)[:k] if s.ndim == 2 else s, np.linalg.svd(a, compute_uv=False), rtol=1e-10)
    assert matrix(a).rank() == np.linalg.matrix_rank(a)


# ---- Eliminations over expressions ----
# The inverse, LU factors and characteristic polynomial of a matrix with
# symbols are exact graphs of expressions; they are refused only when their
# measured size cannot fit in memory (test_memory.py), whatever the number
# of rows.  Values are read at points and compared with NumPy.

x = E.symbol("x")


def tridiagonal(n, diagonal=x, above=E.integer(1), below=E.integer(1)):
    return E.matrix([[diagonal if i == j else above if j == i + 1 else below if i == j + 1 else E.integer(0)
                      for j in range(n)] for i in range(n)])


def wolfram_entries(m):
    """The entries of a matrix expression as texts, rows of them, cut from
    its Wolfram text {{a, b}, {c, d}} at the commas outside any brackets."""
    rows, depth, entry = [], 0, []
    for ch in m.to_wolfram():
        if ch in "{[":
            depth += 1
            if ch == "{" and depth == 2:
                rows.append([])
                continue
        elif ch in "}]":
            depth -= 1
            if ch == "}" and depth == 1:
                rows[-1].append("".join(entry).strip())
                entry = []
                continue
        if depth == 2 and ch == ",":
            rows[-1].append("".join(entry).strip())
            entry = []
        elif depth >= 2:
            entry.append(ch)
    return rows


def value_at(expression, point):
    """The exact value of an expression (or of the text of one) with the
    symbols of `point` replaced by its numbers."""
    if isinstance(expression, str):
        expression = zentrope.parse(expression)
    substituted = expression.substitute({name: exact(v) for name, v in point.items()}).simplify()
    return Fraction(str(substituted).replace(" ", ""))


def values_at(m, point):
    return np.array([[float(value_at(e, point)) for e in row] for row in wolfram_entries(m)])


def characteristic_value(a, lam):
    """det(lam·I − a) for a NumPy matrix."""
    return np.linalg.det(lam * np.eye(len(a)) - a)


@pytest.mark.parametrize("n", [17, 24])
def test_tridiagonal_matrices_of_a_symbol_beyond_16_rows(n):
    m = tridiagonal(n)
    at_3 = np.eye(n) * 3 + np.eye(n, k=1) + np.eye(n, k=-1)
    inverse = wolfram_entries(m.inverse())
    expected = np.linalg.inv(at_3)
    for i, j in [(0, 0), (n - 1, n - 2)]:
        assert float(value_at(inverse[i][j], {"x": 3})) == pytest.approx(expected[i, j], rel=1e-12)
    l, u, p = (values_at(f, {"x": 3}) for f in m.lu_decomposition())
    np.testing.assert_allclose(p @ at_3, l @ u, atol=1e-12)
    lam = Fraction(1, 2)
    assert float(value_at(m.characteristic_polynomial(), {"x": 3, "lambda": lam})) == \
        pytest.approx(characteristic_value(at_3, float(lam)), rel=1e-9)
    # Its characteristic polynomial has symbolic coefficients: no roots.
    assert m.eigenvalues() == []


def test_eigenvalues_of_17_rows_whose_symbols_cancel():
    # Similar to the tridiagonal (2, 1, 1) by diag(x^k): the coefficients of
    # its characteristic polynomial are numbers, its eigenvalues 2 + 2cos(kπ/18).
    n = 17
    m = tridiagonal(n, E.integer(2), x, x ** E.integer(-1))
    lam = E.symbol("lambda")
    numeric = sympy.Matrix(n, n, lambda i, j: 2 if i == j else int(abs(i - j) == 1))
    assert sympy.expand(sympy_form(m.characteristic_polynomial())) == \
        numeric.charpoly(sympy.Symbol("lambda")).as_expr()
    values = sorted(float(sympy.re(sympy.N(sympy_form(v)))) for v in m.eigenvalues())
    np.testing.assert_allclose(values, sorted(2 + 2 * np.cos(np.arange(1, n + 1) * np.pi / (n + 1))), rtol=1e-5)


def test_a_20_by_20_matrix_of_symbols_gives_its_characteristic_polynomial_or_a_size():
    n = 20
    names = [[f"a{i}_{j}" for j in range(n)] for i in range(n)]
    m = E.matrix([[E.symbol(name) for name in row] for row in names])
    try:
        poly = m.characteristic_polynomial()
    except MemoryError as refused:  # only where the memory left is small
        assert re.search(r" needs about [\d.]+ \w+ more for its entries \([\d.]+ \w+ after \d+ of 20 pivot steps\)",
                         str(refused)), str(refused)
        return
    rng = random.Random(7)
    point = {name: rng.randint(-3, 3) for row in names for name in row}
    rows = [[point[name] for name in row] for row in names]
    expected = (2 * sympy.eye(n) - sympy.Matrix(rows)).det(method="bareiss")
    assert value_at(poly, {**point, "lambda": 2}) == expected


@pytest.mark.parametrize("n", [2, 3, 4, 5, 6])
@pytest.mark.parametrize("seed", range(3))
def test_small_symbolic_eliminations_match_numpy_at_points(n, seed):
    rng = random.Random(100 * n + seed)
    symbols = ["x", "y", "z"]
    cells = [[rng.choice(symbols) if rng.random() < 0.4 else rng.randint(-5, 5) for _ in range(n)] for _ in range(n)]
    m = E.matrix([[E.symbol(c) if isinstance(c, str) else E.integer(c) for c in row] for row in cells])
    point = {s: Fraction(rng.choice([-1, 1]) * rng.randint(1, 9), rng.randint(1, 4)) for s in symbols}
    a = np.array([[float(point[c]) if isinstance(c, str) else float(c) for c in row] for row in cells])
    np.testing.assert_allclose(values_at(m.inverse(), point), np.linalg.inv(a), rtol=1e-9, atol=1e-12)
    l, u, p = (values_at(f, point) for f in m.lu_decomposition())
    np.testing.assert_allclose(p @ a, l @ u, rtol=1e-9, atol=1e-9)
    lam = Fraction(rng.randint(-9, 9), 7)
    assert float(value_at(m.characteristic_polynomial(), {**point, "lambda": lam})) == \
        pytest.approx(characteristic_value(a, float(lam)), rel=1e-9, abs=1e-9)
