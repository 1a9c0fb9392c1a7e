"""The long big-number calls that run on the worker, and a child interpreter
that takes every byte of memory late in one of them.

The child builds the call's operands, times the call once (`d`), limits its
address space to 1 GiB and calls again, while a SIGALRM handler, due at a
fraction of `d`, fills memory with bytearrays until MemoryError, as a
program may do in a signal handler or another thread.  The handler runs in
the caller's wait for the worker: the call then gives up inside GMP, or
finishes while memory is gone, and its result comes back to the caller,
which must not copy it unasked.  Either way the call answers or raises
MemoryError, and the process goes on.

Each routine is (operands, call, size at which the call takes about half a
second, size of about a second and a half); `n` is the size in the child.
The test runs the first size (tests/python/test_big_number_worker.py), the
benchmark both (bench/abandoned_calls.py).
"""

import textwrap

from child_process import run_python

RATIONALS = ("p = z.parse(f'3^{n}*2') / z.parse(f'5^{n * 3 // 4}'); "
             "q = z.parse(f'7^{n * 4 // 7}*2') / z.parse(f'11^{n // 2}')")
INTEGERS = "a = z.parse(f'3^{n}*2'); b = z.parse(f'7^{n * 4 // 7}*2')"

ROUTINES = {
    "power": ("", "z.parse(f'3^{n}')", 180_000_000, 200_000_000),
    "factorial": ("", "z.factorial(E.integer(n)).simplify()", 2_500_000, 7_000_000),
    "double factorial": ("", "z.gamma(E.float(n + 0.5)).simplify()", 1_500_000, 4_000_000),
    "root": ("a = z.parse(f'3^{n}')", "z.sqrt(a)", 40_000_000, 100_000_000),
    "product": (INTEGERS, "a * b", 90_000_000, 120_000_000),
    "gcd": (INTEGERS, "z.gcd(a, b).simplify()", 2_500_000, 6_000_000),
    "lcm": (INTEGERS, "z.lcm(a, b).simplify()", 2_500_000, 6_000_000),
    "quotient": (INTEGERS, "a / b", 2_500_000, 6_000_000),
    "decimal text": ("a = z.parse(f'3^{n}')", "str(a)", 8_000_000, 20_000_000),
    "decimal read": ("digits = '7' * n", "z.parse(digits)", 10_000_000, 25_000_000),
    "rational sum": (RATIONALS, "p + q", 1_400_000, 3_500_000),
    "rational product": (RATIONALS, "p * q", 1_400_000, 3_500_000),
    "rational quotient": (RATIONALS, "p / q", 1_400_000, 2_500_000),
    "harmonic number": ("", "z.digamma(E.integer(n)).simplify()", 300_000, 700_000),
}

CHILD = textwrap.dedent('''
    import resource, signal, sys, time, zentrope as z
    E = z.PyExpression
    n, fraction = int(sys.argv[1]), float(sys.argv[2])
    {operands}
    def call(): return {call}
    start = time.monotonic(); first = call(); d = time.monotonic() - start
    resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
    hold, taken = [], []
    calling = True
    def take_memory(*_):
        taken.append("during" if calling else "after")
        try:
            while True: hold.append(bytearray(1 << 20))
        except MemoryError: pass
    signal.signal(signal.SIGALRM, take_memory)
    signal.setitimer(signal.ITIMER_REAL, fraction * d)
    start = time.monotonic()
    try:
        value = call()
        calling = False
        outcome = "answer"
    except MemoryError:
        calling = False
        value, outcome = None, "MemoryError"
    signal.setitimer(signal.ITIMER_REAL, 0)
    hold.clear()
    if value is not None and value != first: outcome = "WRONG"
    print(outcome, taken[0] if taken else "never", f"{d:.2f}", f"{time.monotonic() - start:.2f}")
''')


def take_memory_late(routine, fraction, full_size=False):
    """Runs the routine's call in a child that takes the memory at `fraction`
    of the call's time: (exit code, outcome, when the memory was taken
    ("during" or "after" the call), the call's seconds, the end of stderr)."""
    operands, call, size, full = ROUTINES[routine]
    script = CHILD.replace("{operands}", operands).replace("{call}", call)
    result = run_python(script, str(full if full_size else size), str(fraction))
    words = result.stdout.split()
    outcome, when, seconds, again = words if len(words) == 4 else ("-", "-", "-", "-")
    return result.returncode, outcome, when, seconds + "/" + again, result.stderr[-2000:]
