"""Running out of memory: big-number work under an address-space limit ends
in MemoryError (or a result), never in a signal, and the interpreter goes on
with every existing object intact.  Each case runs in an interpreter of its
own, so that a crash fails the test instead of ending the test run."""

import pathlib
import re
import textwrap

import pytest

import zentrope
from child_process import run_python
from eliminations_with_little_room import MATRICES, OPERATIONS, run_with_room, stated_need_and_room


def built_with_address_sanitizer():
    """AddressSanitizer reserves terabytes of address space for its shadow
    memory, so a module built with it cannot run under RLIMIT_AS at all.  Its
    runtime is mapped into any process that loads such a module, and the
    module itself refers to its entry point."""
    maps = pathlib.Path("/proc/self/maps").read_text()
    if "libasan" in maps or "clang_rt.asan" in maps:
        return True
    return b"__asan_init" in pathlib.Path(zentrope.__file__).read_bytes()


# Set after the import, as a user would: the limit then counts the
# interpreter and the module as they are.
PRELUDE = textwrap.dedent('''
    import resource, signal, sys
    import zentrope as z

    x = z.symbol("x")
    kept = z.parse("x^2/3 + 2^100*y")
    kept_text, kept_hash = str(kept), hash(kept)
    limit = int(sys.argv[1])
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    def bounded(seconds):
        """Work that may just be slow stops after `seconds` with TimeoutError,
        through the same polling that lets Ctrl-C through."""
        def expire(signum, frame):
            raise TimeoutError
        signal.signal(signal.SIGALRM, expire)
        signal.alarm(seconds)

    def outcome(work):
        try:
            work()
            return "result"
        except MemoryError:
            return "MemoryError"
        except TimeoutError:
            return "TimeoutError"

    def squared_until_full(e, rounds=40):
        for _ in range(rounds):
            e = e * e
        return e

    def big_integer(share):
        """An integer of about limit / share bytes, made in linear time."""
        return z.parse("0") + int.from_bytes(bytes([0x9b]) * (limit // share), "little")
''')

EPILOGUE = textwrap.dedent('''
    signal.alarm(0)
    assert str(kept) == kept_text and hash(kept) == kept_hash
    print(outcome_text, str(1 + x))
''')

CASES = {
    # Products of a million-digit integer with itself, then its decimal text.
    "repeated squaring": '''
        last = [z.parse("9" * 10**6)]
        def square():
            for _ in range(40):
                last[0] = last[0] * last[0]
        outcome_text = outcome(square) + " " + outcome(lambda: str(last[0]))
    ''',
    # Exact powers are made where they fit (or stay unevaluated); products of
    # them grow until the memory left refuses them, or, where it does not,
    # until the time bound stops them (all of them take about 25 s).
    "powers of big integers": '''
        bounded(8)
        def powers():
            big = z.parse("7") ** 600_000
            for k in range(2, 12):
                (big ** k).simplify()
                (z.parse("-13/7") ** (k * 400_000)).simplify()
            (big ** 2) * big_integer(12) * big_integer(12)
        outcome_text = outcome(powers)
    ''',
    "huge literal": '''
        outcome_text = outcome(lambda: z.parse("9" * (limit // 2)))
    ''',
    "Groebner coefficient swell": '''
        bounded(8)
        basis = z.PyGroebnerBasis([z.parse("x^200*y + y^3 + 1"), z.parse("y^150*x + x^7 + 2")], ["x", "y"], "lex")
        outcome_text = outcome(basis.compute)
    ''',
    # The gcd of integers and of polynomials with large coefficients.
    "big-number gcd": '''
        def gcds():
            a = big_integer(20)
            z.gcd(a, a * 6).simplify()
            z.PyExpression.multivariate_gcd(a * x + a, x * x - 1, ["x"])
        outcome_text = outcome(gcds)
    ''',
    "factorial": '''
        def factorials():
            f = z.factorial(z.parse("200000")).simplify()
            f * big_integer(12) * big_integer(12)
        outcome_text = outcome(factorials)
    ''',
    # Fraction-free elimination on entries of a few megabytes.
    "exact determinant": '''
        def determinant():
            big = squared_until_full(z.parse("3") ** 2_000_000, 3 if limit < 512 << 20 else 5)
            rows = [[big + z.PyExpression.integer((i * 31 + j * 17) % 23 + i * (i == j)) for j in range(5)]
                    for i in range(5)]
            z.PyExpression.matrix(rows).determinant()
        outcome_text = outcome(determinant)
    ''',
}


@pytest.mark.skipif(built_with_address_sanitizer(), reason="AddressSanitizer cannot run under RLIMIT_AS")
@pytest.mark.parametrize("limit_mib", [250, 1024])
@pytest.mark.parametrize("case", CASES)
def test_big_number_work_under_an_address_space_limit(case, limit_mib):
    script = PRELUDE + textwrap.dedent(CASES[case]) + EPILOGUE
    result = run_python(script, str(limit_mib << 20))
    assert result.returncode == 0, f"exit {result.returncode}\n{result.stderr[-3000:]}"
    *outcomes, one, plus, symbol = result.stdout.split()
    assert [one, plus, symbol] == ["1", "+", "x"], result.stdout
    assert set(outcomes) <= {"result", "MemoryError", "TimeoutError"}, result.stdout
    if case == "repeated squaring":  # 40 squarings cannot fit anywhere
        assert outcomes[0] == "MemoryError"


# Work whose memory is known before it starts is refused at once when it
# cannot fit: MemoryError naming the work, its size and the room left, with
# the resident memory staying where it was.  Each child builds its input,
# then limits its address space to what it uses plus 512 MiB.
REFUSAL = textwrap.dedent('''
    import resource
    import zentrope as z
    E = z.PyExpression

    def status_kib(field):
        with open("/proc/self/status") as status:
            return next(int(line.split()[1]) for line in status if line.startswith(field + ":"))

    {setup}
    in_use = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
    resource.setrlimit(resource.RLIMIT_AS, (in_use + (512 << 20),) * 2)
    with open("/proc/self/clear_refs", "w") as refs:
        refs.write("5")  # the peak resident size starts again from the current one
    before = status_kib("VmRSS")
    try:
        {call}
        print("result")
    except MemoryError as error:
        print("MemoryError", (status_kib("VmHWM") - before) // 1024, error, sep="|")
''')

POLYZP = "p = z.PolyZp(list(range(1, 10**7)), 998244353)"
REFUSED_WORK = {
    "NTT product of 10^7 coefficients": (POLYZP, "p * p", "NTT product of 9999999 by 9999999 coefficients"),
    "poly_mul_fast of 10^7 coefficients": (POLYZP, "z.poly_mul_fast(p, p)",
                                           "NTT product of 9999999 by 9999999 coefficients"),
    "parse of a sum of 30 MB": ("text = '+'.join(f'x{k}*y' for k in range(3 * 10**6))", "z.parse(text)",
                                "parse of a text of 31888889 bytes"),
    # Simplified first, as any earlier operation on it would have done.
    "3000 x 3000 float product": ("m = E.matrix([[E.float(1.5)] * 3000] * 3000).simplify()", "m * m",
                                  "product of a 3000x3000 matrix by a 3000x3000 matrix"),
    "range of 5 million symbols": ("", "z.symbols('x0:5000000')", "Range of 5000000 symbols is too large to build"),
}


@pytest.mark.skipif(built_with_address_sanitizer(), reason="AddressSanitizer cannot run under RLIMIT_AS")
@pytest.mark.parametrize("name", REFUSED_WORK)
def test_work_that_cannot_fit_is_refused_before_it_starts(name):
    setup, call, work = REFUSED_WORK[name]
    script = REFUSAL.replace("{setup}", setup).replace("{call}", call)
    result = run_python(script)
    assert result.returncode == 0, f"exit {result.returncode}\n{result.stderr[-3000:]}"
    outcome, grown_mib, message = result.stdout.strip().split("|")
    assert outcome == "MemoryError", result.stdout
    assert message.startswith(work) and " needs about " in message, message
    assert message.endswith(" this process can still allocate"), message
    assert int(grown_mib) < 32, result.stdout


# Eliminations over expressions are refused by the memory their entries
# take as they grow, a pivot step or two in, when what the steps left would
# add cannot fit: MemoryError naming the work, what its entries take so far
# and what they would need, the resident memory grown by a fraction of the
# room.
SYMBOLS = "E.symbol(f'a{i}_{j}')"
# Entries that share a symbol: their sums merge and grow faster than the
# steps, for a forecast made early to catch up with.
POLYNOMIALS = "E.symbol('x') ** E.integer((i * 7 + j * 3) % 4) + E.integer((i * 5 + j) % 7 - 3)"
SYMMETRIC_SYMBOLS = "E.symbol(f'a{min(i, j)}_{max(i, j)}')"
REFUSED_ELIMINATIONS = {
    "characteristic polynomial": (100, SYMBOLS, "m.characteristic_polynomial()", "pivot steps"),
    "eigenvalues": (100, SYMBOLS, "m.eigenvalues()", "pivot steps"),
    "LU decomposition": (200, SYMBOLS, "m.lu_decomposition()", "pivot steps"),
    "inverse": (200, SYMBOLS, "m.inverse()", "pivot steps"),
    "characteristic polynomial of polynomials": (28, POLYNOMIALS, "m.characteristic_polynomial()", "pivot steps"),
    "rank": (200, SYMBOLS, "m.rank()", "pivot steps"),
    "QR decomposition": (100, SYMBOLS, "m.qr_decomposition()", "columns"),
    "Cholesky decomposition": (250, SYMMETRIC_SYMBOLS, "m.cholesky_decomposition()", "rows"),
}


@pytest.mark.skipif(built_with_address_sanitizer(), reason="AddressSanitizer cannot run under RLIMIT_AS")
@pytest.mark.parametrize("name", REFUSED_ELIMINATIONS)
def test_an_elimination_that_cannot_fit_is_refused_as_it_starts(name):
    n, entry, call, steps = REFUSED_ELIMINATIONS[name]
    work = name.removesuffix(" of polynomials")
    setup = f"m = E.matrix([[{entry} for j in range({n})] for i in range({n})])"
    result = run_python(REFUSAL.replace("{setup}", setup).replace("{call}", call))
    assert result.returncode == 0, f"exit {result.returncode}\n{result.stderr[-3000:]}"
    outcome, grown_mib, message = result.stdout.strip().split("|")
    assert outcome == "MemoryError", result.stdout
    size = r"[\d.]+ (bytes|KiB|MiB|GiB|TiB)"
    assert re.fullmatch(rf"{work} of a {n} × {n} matrix needs about {size} more for its entries \({size} after \d+ of "
                        rf"{n} {steps}\), more than the {size} this process can still allocate", message), message
    need, room = stated_need_and_room(message)
    assert need > room, message
    assert int(grown_mib) < 128, result.stdout


# With little room, and with every byte taken while it runs, an elimination
# answers or is refused by name: by its forecast, or, where memory ran out
# before a forecast could see it, naming the step it reached.  Either way
# the inverse after it, in the same process, is computed: the memory the
# failed call freed is counted as room though the allocator keeps it.  The
# cells take the distinct paths: the first measure of each elimination in a
# few MiB (all three ran out unnamed before), the settling of a result too
# large for the room left (it ran out unnamed and held its memory after),
# and memory taken in the middle of each kind of elimination
# (bench/elimination_refusals.py runs the whole table).
ELIMINATION_CELLS = [
    ("60 x 60 symbols", "LU", 8, 0.0),
    ("60 x 60 symbols", "inverse by LU", 24, 0.0),
    ("60 x 60 symbols", "inverse by Gauss-Jordan", 24, 0.0),
    ("60 x 60 symbols", "eigenvalues", 64, 0.0),
    ("200-row tridiagonal of x", "inverse by LU", 320, 0.0),
    ("60 x 60 symbols", "inverse by LU", 320, 0.3),
    ("60 x 60 symbols", "inverse by Gauss-Jordan", 320, 0.5),
    ("30 x 30 symbols", "characteristic polynomial", 320, 0.3),
    # The rank, QR and Cholesky of both shapes, refused at their first
    # measures (all three ran out unnamed before, and QR left too little
    # for the next call) or later on, or answered: the Cholesky factor of a
    # band stays within the band, and is forecast so.
    ("200-row tridiagonal of x", "QR", 8, 0.0),
    ("200-row tridiagonal", "QR", 64, 0.0),
    ("60 x 60 symbols", "QR", 128, 0.0),
    ("60 x 60 symbols", "rank", 24, 0.0),
    ("60 x 60 symbols", "Cholesky", 8, 0.0),
    ("200-row tridiagonal of x", "Cholesky", 8, 0.0),
    ("60 x 60 symbols", "rank", 320, 0.5),
    ("30 x 30 symbols", "QR", 320, 0.5),
    ("60 x 60 symbols", "Cholesky", 320, 0.3),
]


@pytest.mark.skipif(built_with_address_sanitizer(), reason="AddressSanitizer cannot run under RLIMIT_AS")
@pytest.mark.parametrize("matrix, operation, room_mib, taken_at", ELIMINATION_CELLS)
def test_an_elimination_with_little_room_answers_or_is_refused_by_name(matrix, operation, room_mib, taken_at):
    exit_code, outcome, after, when, message, stderr = run_with_room(matrix, operation, room_mib, taken_at)
    assert exit_code == 0, f"exit {exit_code}\n{stderr}"
    assert outcome in ("answer", "refused"), message
    assert after == "fits", message
    if " memory ran out " in message:
        work, n = OPERATIONS[operation][0], MATRICES[matrix][1]
        size = r"[\d.]+ (bytes|KiB|MiB|GiB)"
        assert re.fullmatch(rf"{work} of a {n} × {n} matrix needs more for its entries than the {size} this process "
                            rf"can still allocate: memory ran out (in the first of|after \d+ of|after all) {n} "
                            rf"(pivot steps|columns|rows)", message), message
    elif outcome == "refused":
        need, room = stated_need_and_room(message)
        assert need > room, message


# QR and Cholesky keep every entry they make, each update adding one term:
# their forecast is of what such entries take, and they answer in a room
# that holds what they need (each of these needs 1 to 5 MiB less than its
# room; a forecast of twice the bytes measured refused all three).
@pytest.mark.skipif(built_with_address_sanitizer(), reason="AddressSanitizer cannot run under RLIMIT_AS")
@pytest.mark.parametrize("matrix, operation, room_mib", [
    ("60 x 60 symbols", "Cholesky", 24),
    ("200-row tridiagonal", "QR", 46),
    ("120-row band", "QR", 30),
])
def test_a_factorization_answers_where_what_it_needs_fits(matrix, operation, room_mib):
    exit_code, outcome, after, _, message, stderr = run_with_room(matrix, operation, room_mib)
    assert (exit_code, outcome, after) == (0, "answer", "fits"), message or stderr


# A literal is read into a number of less than half a byte per digit: its
# parse is estimated by that, not by what a text of symbols and operators
# of the same length would take.
@pytest.mark.skipif(built_with_address_sanitizer(), reason="AddressSanitizer cannot run under RLIMIT_AS")
def test_a_literal_of_ten_million_digits_parses_under_one_gibibyte():
    result = run_python(textwrap.dedent('''
        import resource, zentrope as z
        resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
        print(str(z.parse("7" * 10**7)) == "7" * 10**7)
    '''))
    assert (result.returncode, result.stdout.strip()) == (0, "True"), result.stderr[-3000:]
