"""Big-integer arithmetic beside python-flint's fmpz.

Rows: the sum, the product and the gcd of two random integers of 10^6 and
of 10^7 decimal digits (seeded; the gcd of random numbers is small, its
work the most); the four operations on numbers of repeated digits, the
sum, product, difference and gcd of 7...71 (3 000 001 digits) and 3...37
(3 000 000 digits), timed as one; and the exact quotient of 3^20959032·2
and 7^11833978·2 (10^7 digits each), reduced by their gcd 2: our `a / b`,
flint's fmpq(a, b).

Both libraries get the same prebuilt inputs (our PyExpression integers,
flint's fmpz, made from the same digits before timing) and do the same
work: one call each, best of REPEATS runs.  Our operations compute their
exact result at once (nothing is deferred); after timing, each result is
checked against flint's through its decimal text, so a wrong or missing
result counts as a failure.

python-flint is only needed here, never by the library; install it by hand
into the environment that runs this (pip install python-flint):

    .venv/bin/python bench/big_number_bench.py

Ratios are zentrope's time over flint's (below 1: zentrope is faster).
"""

import random
import sys

import flint
import zentrope

from timing import best_of

REPEATS = 3
SIZES = (10**6, 10**7)


def random_digits(rng, digits):
    return str(rng.randrange(1, 10)) + "".join(rng.choices("0123456789", k=digits - 1))


def ours_gcd(a, b):
    return zentrope.gcd(a, b).simplify()


ROWS = {
    "add": (lambda a, b: a + b, lambda a, b: a + b),
    "multiply": (lambda a, b: a * b, lambda a, b: a * b),
    "gcd": (ours_gcd, lambda a, b: a.gcd(b)),
}


def four_operations_ours(a, b):
    return [a + b, a * b, a - b, ours_gcd(a, b)]


def four_operations_flint(a, b):
    return [a + b, a * b, a - b, a.gcd(b)]


def compare(name, ours_call, flint_call, ours_inputs, flint_inputs, failures):
    ours_seconds, ours_result = best_of(REPEATS, lambda: ours_call(*ours_inputs))
    flint_seconds, flint_result = best_of(REPEATS, lambda: flint_call(*flint_inputs))
    ours_list = ours_result if isinstance(ours_result, list) else [ours_result]
    flint_list = flint_result if isinstance(flint_result, list) else [flint_result]
    agree = all(str(o) == str(f) for o, f in zip(ours_list, flint_list, strict=True))
    if not agree:
        failures.append(name)
    print(f"{name:<34} {ours_seconds:>10.4f} {flint_seconds:>10.4f} {ours_seconds / flint_seconds:>7.2f}"
          f"  {'ok' if agree else 'WRONG'}", flush=True)


def main():
    rng = random.Random(52)
    failures = []
    print(f"{'row':<34} {'zentrope s':>10} {'flint s':>10} {'ratio':>7}")
    for digits in SIZES:
        texts = random_digits(rng, digits), random_digits(rng, digits)
        ours = [zentrope.parse(t) for t in texts]
        theirs = [flint.fmpz(t) for t in texts]
        for name, (ours_call, flint_call) in ROWS.items():
            compare(f"{name}, 10^{len(str(digits)) - 1} digits", ours_call, flint_call, ours, theirs, failures)
    texts = "7" * 3_000_000 + "1", "3" * 2_999_999 + "7"
    compare("+, *, -, gcd of 3*10^6 digits", four_operations_ours, four_operations_flint,
            [zentrope.parse(t) for t in texts], [flint.fmpz(t) for t in texts], failures)
    compare("quotient of 10^7 digits", lambda a, b: a / b, flint.fmpq,
            [zentrope.parse("3^20959032*2"), zentrope.parse("7^11833978*2")],
            [flint.fmpz(3) ** 20959032 * 2, flint.fmpz(7) ** 11833978 * 2], failures)
    print(f"failures: {len(failures)} {failures}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
