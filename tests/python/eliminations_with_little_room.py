"""Eliminations over symbols in a child interpreter with little memory left.

The child builds a matrix, limits its address space to what it uses plus
`room` MiB, and runs one elimination on it: the LU factors, the inverse
(through the LU factors, or by Gauss-Jordan elimination when the factors
have a zero pivot: the matrix's last column is zero), the characteristic
polynomial, the eigenvalues, the rank, the QR factors or the Cholesky
factor (of the matrix made symmetric: its entries above the diagonal
mirrored below it).  The outcome is "answer", "refused" (a MemoryError
naming the work), "generic" (the MemoryError of an allocation that nothing
foresaw) or "other" (a MemoryError naming some other work).  Then, in the
same process, what fits the room must be computed ("fits", or "refused
again" with the message, or "WRONG"): the inverse of a matrix of symbols,
the text of a 12-row inverse of symbols (too long to write: the text that
says so) and the QR factors of a 3 × 3 matrix of symbols.

With `taken_at`, the memory runs out where no forecast can see it: the
elimination is one that fits, timed once before the limit (`d`), and a
SIGALRM handler due at taken_at · d takes every byte left, as a program may
do in a signal handler or another thread; what it took is given back after
the call.  The child also says whether the handler ran during the call.

Each matrix is (its entry as Python text of i and j, its size); each
operation is (the work its refusal names, the call, the form of the matrix
it takes: "" as it is, "last column zero" or "symmetric").  The test runs a
few cells (tests/python/test_memory.py), the table all of them and a sweep
of rooms MiB by MiB (bench/elimination_refusals.py).
"""

import re
import textwrap

from child_process import run_python

SYMBOLS = "E.symbol(f'a{i}_{j}')"
TRIDIAGONAL = ("E.symbol(f'd{i}') if i == j else E.symbol(f'u{i}') if j == i + 1 else "
               "E.symbol(f'l{j}') if i == j + 1 else E.integer(0)")
# x on the diagonal and 1 beside it: entries that share their one symbol,
# whose sums merge as they grow.
TRIDIAGONAL_OF_X = "E.symbol('x') if i == j else E.integer(int(abs(i - j) == 1))"
MATRICES = {
    "60 x 60 symbols": (SYMBOLS, 60),
    "200-row tridiagonal": (TRIDIAGONAL, 200),
    "200-row tridiagonal of x": (TRIDIAGONAL_OF_X, 200),
    # Distinct symbols within two places of the diagonal, mirrored.
    "120-row band": ("E.symbol(f'b{min(i, j)}_{max(i, j)}') if abs(i - j) <= 2 else E.integer(0)", 120),
    # Small enough to be computed in 320 MiB, for the memory taken late.
    "30 x 30 symbols": (SYMBOLS, 30),
}

OPERATIONS = {
    "LU": ("LU decomposition", "m.lu_decomposition()", ""),
    "inverse by LU": ("inverse", "m.inverse()", ""),
    "inverse by Gauss-Jordan": ("inverse", "m.inverse()", "last column zero"),
    "characteristic polynomial": ("characteristic polynomial", "m.characteristic_polynomial()", ""),
    "eigenvalues": ("eigenvalues", "m.eigenvalues()", ""),
    "rank": ("rank", "m.rank()", ""),
    "QR": ("QR decomposition", "m.qr_decomposition()", ""),
    "Cholesky": ("Cholesky decomposition", "m.cholesky_decomposition()", "symmetric"),
}

ROOMS_MIB = (8, 24, 64, 128, 256, 320)
# The matrices of the table of rooms.
ROOM_MATRICES = ("60 x 60 symbols", "200-row tridiagonal", "200-row tridiagonal of x")

# The matrix of each operation that it computes in 320 MiB, in a few tenths
# of a second, for the memory taken late.
FITTING_MATRICES = {
    "LU": "60 x 60 symbols",
    "inverse by LU": "60 x 60 symbols",
    "inverse by Gauss-Jordan": "60 x 60 symbols",
    "characteristic polynomial": "30 x 30 symbols",
    "eigenvalues": "30 x 30 symbols",
    "rank": "60 x 60 symbols",
    "QR": "30 x 30 symbols",
    "Cholesky": "60 x 60 symbols",
}

CHILD = textwrap.dedent('''
    import resource, signal, sys, time, zentrope as z
    E = z.PyExpression
    n, room, form = int(sys.argv[1]), int(sys.argv[2]) << 20, sys.argv[3]
    taken_at = float(sys.argv[4])
    def entry(i, j):
        if form == "last column zero" and j == n - 1: return E.integer(0)
        if form == "symmetric" and i > j: i, j = j, i
        return {entry}
    m = E.matrix([[entry(i, j) for j in range(n)] for i in range(n)])
    def call(): return {call}
    def symbols(k): return E.matrix([[E.symbol(f"b{i}_{j}") for j in range(k)] for i in range(k)])
    # What fits afterwards: a 4 x 4 inverse in any room, one that asks how
    # much room is left (its entries take about 13 MiB) in 64 MiB or more;
    # the text of a 12-row inverse, which says that it is too long to write
    # (its length is measured over the graph of the inverse); a small QR.
    k = 30 if room >= 64 << 20 else 4
    fits, twelve, three = symbols(k), symbols(12).inverse(), symbols(3)
    expected, expected_qr = fits.inverse(), three.qr_decomposition()
    too_long = "Error: Memory limit exceeded during formatting: the text needs at least "
    def computes_what_fits():
        return (fits.inverse() == expected and str(twelve).startswith(too_long)
                and three.qr_decomposition() == expected_qr)
    if taken_at:
        start = time.monotonic(); call(); d = time.monotonic() - start
    in_use = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
    resource.setrlimit(resource.RLIMIT_AS, (in_use + room,) * 2)
    hold, taken = [], []
    calling = True
    def take_memory(*_):
        taken.append("during" if calling else "after")
        for size in (1 << 20, 1 << 14, 1 << 10):
            try:
                while True: hold.append(bytearray(size))
            except MemoryError: pass
    signal.signal(signal.SIGALRM, take_memory)
    if taken_at:
        signal.setitimer(signal.ITIMER_REAL, taken_at * d)
    message = ""
    try:
        call()
        outcome = "answer"
    except MemoryError as error:
        message = str(error)
        outcome = ("refused" if message.startswith(f"{work} of a {n} × {n} matrix ") else
                   "generic" if message.startswith("Out of memory") else "other")
    calling = False
    signal.setitimer(signal.ITIMER_REAL, 0)
    hold.clear()
    try:
        after = "fits" if computes_what_fits() else "WRONG"
    except MemoryError as error:
        after, message = "refused again", str(error)
    print(outcome, after, taken[0] if taken else "never", message, sep="|")
''')


def run_with_room(matrix, operation, room_mib, taken_at=0.0, env=None):
    """The child's (exit code, outcome, what the call after it gave, when
    the memory was taken ("during", "after" or "never"), the last
    MemoryError message, the end of stderr); `env` the child's environment
    when not this process's."""
    entry, n = MATRICES[matrix]
    work, call, form = OPERATIONS[operation]
    script = CHILD.replace("{entry}", entry).replace("{call}", call).replace("{work}", work)
    result = run_python(script, str(n), str(room_mib), form, str(taken_at), env=env)
    fields = result.stdout.strip().split("|")
    outcome, after, when, message = fields if len(fields) == 4 else ("-", "-", "-", "")
    return result.returncode, outcome, after, when, message, result.stderr[-2000:]


SIZE = r"([\d.]+) (bytes|KiB|MiB|GiB|TiB|PiB|EiB)"
UNITS = ("bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB")


def stated_need_and_room(message):
    """The need and the room a refusal by forecast states, in bytes as a
    reader takes them ("9 MiB" is 9 · 2^20), or None for another message."""
    found = re.search(rf"needs about {SIZE} .*, more than the {SIZE} this process can still allocate$", message)
    if not found:
        return None
    need, need_unit, room, room_unit = found.groups()
    return float(need) * 1024 ** UNITS.index(need_unit), float(room) * 1024 ** UNITS.index(room_unit)
