"""The characteristic polynomial of a tridiagonal matrix (x on the diagonal,
1 beside it): a shared graph of sums and products whose tree is far larger
than itself.  At float values its sums hold powers of the floats that no
double holds (0.3^2, 0.7^3), merged as like terms.  Shared by the tests of
walks over shared graphs and the float substitution benchmark."""

from fractions import Fraction

from zentrope import PyExpression as E

FLOATS = {"x": E.float(0.3), "lambda": E.float(0.7)}
INTEGERS = {"x": E.integer(3), "lambda": E.integer(7)}


def tridiagonal_characteristic_polynomial(n):
    """det(λ·I - T) for the n-row T, as the library builds it."""
    x = E.symbol("x")
    return E.matrix([[x if i == j else E.integer(int(abs(i - j) == 1)) for j in range(n)]
                     for i in range(n)]).characteristic_polynomial()


def tridiagonal_value(n, x, lam):
    """det(λ·I - T) exactly, by the three-term recurrence."""
    before, value = Fraction(1), x - lam
    for _ in range(n - 1):
        before, value = value, (x - lam) * value - before
    return (-1) ** n * value
