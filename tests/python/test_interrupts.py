"""Ctrl-C stops every long computation, and sizes known to be out of reach
are refused before any work.

Each long call runs in an interpreter of its own that receives SIGINT one
second after the call starts: KeyboardInterrupt must follow within two
seconds of the child's computing, and the interpreter must go on computing
correctly.  The children run side by side to keep the suite short.  The two
seconds are read from the processor time the child used meanwhile, which on
an idle machine is the time that passed, and on a loaded one (CI shares its
machines) does not grow with the time the child waited for a processor."""

import concurrent.futures
import os
import pathlib
import select
import signal
import subprocess
import sys
import textwrap
import time

import mpmath
import pytest

from test_memory import built_with_address_sanitizer

PRELUDE = textwrap.dedent('''
    import signal
    import zentrope as z
    E = z.PyExpression
    x = E.symbol("x")

    def nested_sqrt_sum(chains, depth):
        total = E.integer(0)
        for k in range(chains):
            e = x + k
            for _ in range(depth):
                e = z.sqrt(e + 1)
            total = total + e
        return total

    def sin_chain_sum(chains, depth):
        total = E.integer(0)
        for k in range(chains):
            e = x + k
            for _ in range(depth):
                e = z.sin(e)
            total = total + e
        return total

    # Binomials with a call in each: binomials of symbols multiply out as
    # polynomials, which reaches the term limit too soon for the signal.
    def product_of_binomials(n):
        e = E.integer(1)
        for k in range(n):
            e = e * (x + z.sin(E.symbol(f"a{k}")))
        return e

    def horner(n):
        e = E.integer(1)
        for k in range(n):
            e = e * x + (k + 2)
        return e

    def integer_matrix(n):
        return E.matrix([[E.integer((i * 7 + j * 13) % 17 + (i == j)) for j in range(n)] for i in range(n)])

    def tridiagonal_matrix(n):
        # x on the diagonal and 1 beside it: a characteristic polynomial of
        # seconds to minutes, in a graph of a few hundred megabytes.
        return E.matrix([[x if i == j else E.integer(int(abs(i - j) == 1)) for j in range(n)] for i in range(n)])

    def symmetric_symbols_matrix(n):
        return E.matrix([[E.symbol(f"a{min(i, j)}_{max(i, j)}") for j in range(n)] for i in range(n)])

    def unipotent_matrix(n):
        # Ones on the diagonal and above it: the entries of its powers stay small.
        return E.matrix([[E.integer(int(j in (i, i + 1))) for j in range(n)] for i in range(n)])

    def shared_calls(width, repeat):
        # A tree of width * width * repeat leaves held in a few nodes.
        s = z.parse(" + ".join(f"v{k}" for k in range(width)))
        return E.function("f", [E.function("g", [s] * width)] * repeat)
''')

# name: (what the child builds, the long call).  Every call runs far
# longer than the test waits, in the optimised build and the sanitized one.
LONG_CALLS = {
    "derivative of nested square roots": ("e = nested_sqrt_sum(240, 450)", "e.derivative('x')"),
    "derivative of sin chains": ("e = sin_chain_sum(60, 2000)", "e.derivative('x')"),
    "expand of a product of 40 binomials": ("e = product_of_binomials(40)", "e.expand()"),
    "expand of a Horner form": ("e = horner(3000)", "e.expand()"),
    "nth_derivative of x^10000 exp(x)": ("e = x**10000 * z.exp(x)", "e.nth_derivative('x', 10000)"),
    "characteristic polynomial of an identity": ("m = E.identity_matrix(8000)", "m.characteristic_polynomial()"),
    "eigenvalues of an integer matrix": ("m = integer_matrix(300)", "m.eigenvalues()"),
    "exact power of an integer matrix": ("m = unipotent_matrix(120)", "m.matrix_power(2**63 - 1)"),
    "characteristic polynomial of a symbolic matrix": ("m = tridiagonal_matrix(40)", "m.characteristic_polynomial()"),
    "rank of a symbolic matrix": ("m = symmetric_symbols_matrix(60)", "m.rank()"),
    "QR decomposition of a symbolic matrix": ("m = tridiagonal_matrix(300)", "m.qr_decomposition()"),
    "Cholesky decomposition of a symbolic matrix": ("m = symmetric_symbols_matrix(200)",
                                                    "m.cholesky_decomposition()"),
    "schoolbook PolyZp product": ("p = z.poly_zp(list(range(1, 10**6)), 1000003)", "p.mul(p)"),
    "NTT PolyZp product of 10^7 coefficients": ("p = z.PolyZp(list(range(1, 10**7)), 998244353)", "p * p"),
    "NTT poly_mul_fast of 10^7 coefficients": ("p = z.PolyZp(list(range(1, 10**7)), 998244353)",
                                               "z.poly_mul_fast(p, p)"),
    "parse of 10 MB": ("text = '+'.join(f'x{k}*y' for k in range(10**6))", "z.parse(text)"),
    # The right-hand side has no value in doubles (w), so every stage evaluates its 60 terms.
    "RK4 steps of a slow right-hand side": ("f = z.parse(' + '.join(f'sin({k}*x)*y' for k in range(1, 60)) + ' + w')",
                                            "z.PyODESolver().runge_kutta_4(f, 'x', 'y', 0.0, 1.0, 9000.0, 0.01)"),
    "to_latex of a large tree": ("e = shared_calls(5000, 40)", "e.to_latex()"),
    "substitute in a large tree": ("e = shared_calls(5000, 40)", "e.substitute({'v0': x})"),
    # One GMP call each, of seconds to minutes: the caller stops waiting.
    "gcd of two numbers of 10^7 digits": ("import random; a, b = (z.parse('0') + random.getrandbits(33_300_000) "
                                          "for _ in range(2))", "z.gcd(a, b).simplify()"),
    "quotient of two numbers of 10^7 digits": ("a, b = z.parse('3^20959032*2'), z.parse('7^11833978*2')", "a / b"),
    "decimal text of a number of 10^8 digits": ("import random; a = z.parse('0') + random.getrandbits(333_000_000)",
                                                "str(a)"),
    "exact power of 10^9 bits": ("", "z.parse('3^650000000')"),
    "Bessel function of a huge order": ("n, v = E.integer(2**31 - 1), E.float(2.0**32)",
                                        "z.bessel_j(n, v).evaluate()"),
    # The modular gcd's images have degree 9000 in x: every one is a long Euclid.
    "multivariate gcd of degree 9000": (
        "g = '(x^5000*y^3 + 7^900*x*y + 1)'; "
        "p, q = (z.parse(f'{g}*({c})').expand() for c in ('x^4000*y^2 + y^2 + 3', 'x^4500*y + 2^900'))",
        "E.multivariate_gcd(p, q, ['x', 'y'])"),
    # The to_latex rows: a formatter may refuse the size at once instead
    # ("Error: ..."), where the memory left cannot hold the text.
    "to_latex of an identity of 10^6 rows": ("m = E.identity_matrix(10**6)", "m.to_latex()"),
}

CHILD = PRELUDE + textwrap.dedent('''
    signal.signal(signal.SIGINT, signal.default_int_handler)  # also when started ignoring it
    {setup}
    print("ready", flush=True)
    try:
        result = {call}
        print("finished", str(result)[:40].replace("\\n", " "), flush=True)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
    print(x + 1, flush=True)
''')

SETUP_SECONDS = 300  # generous: the sanitized build is slow to build inputs
INTERRUPT_SECONDS = 2
# The transforms poll every few thousand values: a stop within a second.
NTT_INTERRUPT_SECONDS = 1


def processor_seconds(pid):
    """The processor time, user and system, that a process has used so far."""
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def read_line(stream, seconds):
    ready, _, _ = select.select([stream], [], [], seconds)
    return stream.readline().strip() if ready else None


def interrupt_one_second_in(setup, call):
    """What the child printed after SIGINT, and how long that took: in time
    passed and in the child's processor time."""
    child = subprocess.Popen([sys.executable, "-c", CHILD.replace("{setup}", setup).replace("{call}", call)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    result = {}
    try:
        if read_line(child.stdout, SETUP_SECONDS) == "ready":
            time.sleep(1.0)
            used = processor_seconds(child.pid)
            child.send_signal(signal.SIGINT)
            sent = time.monotonic()
            result["outcome"] = read_line(child.stdout, 60)
            result["seconds"] = time.monotonic() - sent
            if child.returncode is None:  # it was running when signalled, so it is not reaped yet
                result["processor_seconds"] = processor_seconds(child.pid) - used
            result["after"] = read_line(child.stdout, 60)
    finally:
        child.kill()
        result["stderr"] = child.communicate()[1][-3000:]
    return result


@pytest.fixture(scope="module")
def interrupted():
    workers = max(2, (os.cpu_count() or 2) // 2)
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        futures = {name: pool.submit(interrupt_one_second_in, *case) for name, case in LONG_CALLS.items()}
        return {name: future.result() for name, future in futures.items()}


@pytest.mark.parametrize("name", LONG_CALLS)
def test_ctrl_c_stops_the_call_and_the_interpreter_goes_on(interrupted, name):
    result = interrupted[name]
    if name.startswith("to_latex") and str(result.get("outcome")).startswith("finished Error: "):
        return  # refused at once, before the signal
    assert result.get("outcome") == "interrupted", result
    assert result["processor_seconds"] < (NTT_INTERRUPT_SECONDS if name.startswith("NTT") else INTERRUPT_SECONDS), \
        result
    assert result["after"] == "1 + x", result


# Sizes whose work is known to be out of reach are refused at once with
# MemoryError; what is cheap in any size is computed.  (Eliminations over
# expressions are refused by the memory their entries take as they grow:
# test_memory.py.)
REFUSED = textwrap.dedent('''
    import resource
    import zentrope as z
    E = z.PyExpression

    def symbols_matrix(n):
        return E.matrix([[E.symbol(f"a{i}_{j}") for j in range(n)] for i in range(n)])

    CALLS = {
        "characteristic polynomial of an identity of 10^6 rows": lambda: E.identity_matrix(10**6).characteristic_polynomial(),
        "determinant of a 100 x 100 symbolic matrix": lambda: symbols_matrix(100).determinant(),
        "characteristic polynomial of a zero matrix of 10^6 rows":
            lambda: E.zero_matrix(10**6, 10**6).characteristic_polynomial(),
    }
    for name, call in CALLS.items():
        before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
        try:
            outcome = str(call())
        except MemoryError:
            outcome = "MemoryError"
        grown_mib = (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) // 1024
        print(f"{name}: {outcome} {grown_mib}")
''')


def test_sizes_out_of_reach_are_refused_at_once():
    # Without the refusal each call would run for hours: the timeout is a
    # generous bound, the peak memory must stay flat.
    # Under AddressSanitizer freed memory waits in a quarantine of 256 MiB
    # by default, which the peak would count as growth: keep it small here.
    # Without the sanitizer the variable means nothing.
    asan_options = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "quarantine_size_mb=16"]))
    result = subprocess.run([sys.executable, "-c", REFUSED], capture_output=True, text=True, timeout=SETUP_SECONDS,
                            env=dict(os.environ, ASAN_OPTIONS=asan_options))
    assert result.returncode == 0, result.stderr[-3000:]
    outcomes = dict(line.split(": ", 1) for line in result.stdout.splitlines())
    for name, outcome in outcomes.items():
        value, grown_mib = outcome.rsplit(" ", 1)
        expected = "lambda^1000000" if "zero matrix" in name else "MemoryError"
        assert value == expected, name
        assert int(grown_mib) < 256, name
    assert len(outcomes) == 3


# Exact eigenvalues, stopped at several moments of one call: the child
# times a first call in processor seconds, then for each fraction starts the
# call again and receives SIGINT once it has computed that fraction of the
# first call's time (a call that finishes first, being faster than the first
# one, is started again and aimed at by its own time).  The two matrices spend their time in different steps:
# the characteristic polynomial of a companion matrix with 1 000-bit
# coefficients (of degree 100, a second's work; 60 under AddressSanitizer,
# where 100 takes minutes), and the certified refinement of the two roots
# 2^-80 apart of Mignotte's x^40 − 2·(2^80·x − 1)^2.  The last call, after
# every stop, must give the first call's eigenvalues.
# What both eigenvalue children start with: the companion matrix of the
# monic coefficients c (lowest first), and a call of its eigenvalues that
# SIGINT stops.  A SIGINT that comes just after the call finished must not
# end the loop that waits for the next.
COMPANION_CHILD_PRELUDE = textwrap.dedent('''
    import signal, sys, time
    import zentrope as z
    E = z.PyExpression
    calling = False
    def stop_the_call(signum, frame):
        if calling:
            raise KeyboardInterrupt
    signal.signal(signal.SIGINT, stop_the_call)
    sys.set_int_max_str_digits(0)
    def companion(c):
        n = len(c) - 1
        return E.matrix([[E.integer(int(i == j + 1)) for j in range(n - 1)] + [z.parse(str(-c[i]))]
                         for i in range(n)])
    def stoppable_eigenvalues(m):
        """Prints "started", then "finished" and the call's processor
        seconds, or "interrupted"."""
        global calling
        print("started", flush=True)
        start = time.process_time()
        try:
            calling = True
            m.eigenvalues()
            calling = False
            print("finished", time.process_time() - start, flush=True)
        except KeyboardInterrupt:
            calling = False
            print("interrupted", flush=True)
''')

EIGENVALUES_CHILD = COMPANION_CHILD_PRELUDE + textwrap.dedent('''
    import random
    {coefficients}
    m = companion(c)
    start = time.process_time()
    expected = [str(v) for v in m.eigenvalues()]
    print("took", time.process_time() - start, flush=True)
    for line in sys.stdin:
        stoppable_eigenvalues(m)
    print("same" if [str(v) for v in m.eigenvalues()] == expected else "different", flush=True)
''')

COMPANION_DEGREE = 60 if built_with_address_sanitizer() else 100
EIGENVALUE_MATRICES = {
    "companion with 1 000-bit coefficients":
        f"g = random.Random(1); c = [g.getrandbits(1000) - 2**999 for _ in range({COMPANION_DEGREE})] + [1]",
    "Mignotte's polynomial": "c = [-2, 4 * 2**80, -2 * 2**160] + [0] * 37 + [1]",
}
FRACTIONS = (0.1, 0.4, 0.7)
CALLS_PER_FRACTION = 4
EIGENVALUES_INTERRUPT_SECONDS = 1


def stop_one_call(child, fraction, took):
    """Starts the call again and sends SIGINT once the child has computed
    `fraction` of `took` processor seconds in it.  Gives what the child
    printed after the signal and the processor seconds that took, and the
    time to aim at next: a call may run faster than the first one did (the
    first pays for warming up; a loaded machine makes the times vary), and
    one that finished before its signal is aimed at by its own time."""
    child.stdin.write("go\n")
    child.stdin.flush()
    assert read_line(child.stdout, 60) == "started"
    begin = processor_seconds(child.pid)
    deadline = time.monotonic() + SETUP_SECONDS
    while processor_seconds(child.pid) - begin < fraction * took:
        finished = read_line(child.stdout, 0.002)
        if finished is not None or time.monotonic() > deadline:
            return None, float(finished.split()[1]) if finished else took
    used = processor_seconds(child.pid)
    child.send_signal(signal.SIGINT)
    outcome = read_line(child.stdout, 60)
    if outcome is not None and outcome.startswith("finished"):
        return None, float(outcome.split()[1])
    return (outcome, processor_seconds(child.pid) - used), took


def interrupt_eigenvalues_at_fractions(coefficients):
    """For each fraction: what the child printed after SIGINT, and the
    processor seconds it used from the signal to that line; then whether
    its last call gave the first call's eigenvalues."""
    child = subprocess.Popen([sys.executable, "-c", EIGENVALUES_CHILD.replace("{coefficients}", coefficients)],
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    stops = []
    try:
        took = float(read_line(child.stdout, SETUP_SECONDS).split()[1])
        for fraction in FRACTIONS:
            for attempt in range(CALLS_PER_FRACTION):
                stop, took = stop_one_call(child, fraction, took)
                if stop is not None:
                    break
            stops.append((fraction, *(stop or ("finished before every signal", 0.0))))
        child.stdin.close()
        last = read_line(child.stdout, SETUP_SECONDS)
    finally:
        child.kill()
        child.wait()
        stderr = child.stderr.read()[-3000:]
    return stops, last, stderr


@pytest.fixture(scope="module")
def interrupted_eigenvalues():
    with concurrent.futures.ThreadPoolExecutor(len(EIGENVALUE_MATRICES)) as pool:
        futures = {name: pool.submit(interrupt_eigenvalues_at_fractions, coefficients)
                   for name, coefficients in EIGENVALUE_MATRICES.items()}
        return {name: future.result() for name, future in futures.items()}


@pytest.mark.parametrize("name", EIGENVALUE_MATRICES)
def test_ctrl_c_stops_exact_eigenvalues_within_a_second_wherever_it_arrives(interrupted_eigenvalues, name):
    stops, last, stderr = interrupted_eigenvalues[name]
    assert len(stops) == len(FRACTIONS), stderr
    for fraction, outcome, seconds in stops:
        assert outcome == "interrupted", (fraction, outcome, stderr)
        assert seconds < EIGENVALUES_INTERRUPT_SECONDS, (fraction, seconds)
    assert last == "same", stderr


# Exact eigenvalues of the companion matrix of 2^30000·(x − 1)^60 − 2,
# stopped 1, 2, 3 and 4 processor seconds into a call: after its
# characteristic polynomial, the search for rational roots lifts a root
# modulo a prime to 60 000 bits and reads the fraction back, seconds of
# work on the way to a minute of refining the roots.  Each stop must end
# within a second, and the call after them must give what a clean run
# gives: the roots 1 + 2^(−29999/60)·e^(iπk/30), each part the nearest
# double (mpmath, to 200 bits).  A minute and a half of processor
# time; minutes more under AddressSanitizer, where it is skipped.
CLUSTERED_ROOTS_CHILD = COMPANION_CHILD_PRELUDE + textwrap.dedent('''
    from fractions import Fraction
    from math import comb
    n = 60
    c = [Fraction(comb(n, k) * (-1) ** (n - k)) for k in range(n)] + [Fraction(1)]
    c[0] -= Fraction(2, 2**30000)
    m = companion(c)
    for line in sys.stdin:
        if line.strip() == "last":
            print("|".join(str(v) for v in m.eigenvalues()), flush=True)
            break
        stoppable_eigenvalues(m)
''')
CLUSTERED_ROOTS_STOPS = (1.0, 2.0, 3.0, 4.0)
# The last call takes a minute and a half of processor time; a loaded
# machine may stretch it several times over.
LAST_CALL_SECONDS = 1200


def eigenvalue_parts(text):
    """The real and imaginary parts of an eigenvalue's text, "a + b*i",
    "a - b*i" or "a"."""
    text = text.replace(" ", "")
    if not text.endswith("*i"):
        return float(text), 0.0
    body = text[:-2]
    sign = max(body.rfind("+"), body.rfind("-"))
    return float(body[:sign]), float(body[sign:])


def clustered_roots():
    with mpmath.workprec(200):
        radius = mpmath.power(2, mpmath.mpf(-29999) / 60)
        turns = [mpmath.mpf(k) / 30 for k in range(60)]
        return sorted((float(1 + radius * mpmath.cospi(t)), float(radius * mpmath.sinpi(t))) for t in turns)


@pytest.mark.skipif(built_with_address_sanitizer(), reason="the last call takes many minutes there")
def test_ctrl_c_stops_the_search_for_rational_roots_within_a_second():
    child = subprocess.Popen([sys.executable, "-c", CLUSTERED_ROOTS_CHILD], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    stops = []
    try:
        for at in CLUSTERED_ROOTS_STOPS:
            child.stdin.write("go\n")
            child.stdin.flush()
            assert read_line(child.stdout, SETUP_SECONDS) == "started", child.stderr.read()[-3000:]
            begin, deadline = processor_seconds(child.pid), time.monotonic() + SETUP_SECONDS
            while processor_seconds(child.pid) - begin < at and time.monotonic() < deadline:
                time.sleep(0.002)
            used = processor_seconds(child.pid)
            child.send_signal(signal.SIGINT)
            stops.append((at, read_line(child.stdout, 60), processor_seconds(child.pid) - used))
        child.stdin.write("last\n")
        child.stdin.flush()
        last = read_line(child.stdout, LAST_CALL_SECONDS)
    finally:
        child.kill()
        child.wait()
    for at, outcome, seconds in stops:
        assert outcome == "interrupted", (at, outcome)
        assert seconds < EIGENVALUES_INTERRUPT_SECONDS, (at, seconds)
    assert last is not None, "the call after the stops did not finish"
    assert sorted(eigenvalue_parts(v) for v in last.split("|")) == clustered_roots()
