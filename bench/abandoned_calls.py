"""Long big-number calls stopped by Ctrl-C, then memory taken by Python.

For each address-space limit (256 MiB, 512 MiB, 1 GiB) and each long call
that runs on the big-number worker (factorial, power, product, quotient,
gcd, decimal text), a child interpreter limits its address space, builds
the operands (sized to the limit, so that the call fits and runs for
seconds), starts the call and stops it with KeyboardInterrupt 0.3 s in, as
Ctrl-C would; then it takes memory until MemoryError, sleeps 5 s holding
it, and makes one more long call, which waits for the one left running.
The call left running must end without ending the process.  Each cell of
the table is the child's exit code and what its stopped call did:
"stopped" (KeyboardInterrupt), "done" (it ended before the stop) or
"refused" (MemoryError before it started).

The second table takes the memory while the caller still waits, late in
the call: every long call of the worker (tests/python/memory_taken_late.py
says how), at the size of the test (about half a second) and at a size of
about a second and a half (3^200000000 for the power), with the memory
taken at 70, 80, 90 and 95 % of the call's time.  Each cell is the child's
exit code, its outcome ("answer" or "MemoryError") and when the handler
ran: during the call, after it (the call ended first) or never (the timer
was cancelled first).

Not a timing: tables of outcomes, run by hand, one child per cell, three
at a time (both tables, or the one named):

    .venv/bin/python bench/abandoned_calls.py [stopped | late]
"""

import concurrent.futures
import subprocess
import sys
import textwrap
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent.parent / "tests" / "python"))
from memory_taken_late import ROUTINES, take_memory_late  # noqa: E402

LATE_FRACTIONS = (0.7, 0.8, 0.9, 0.95)

LIMITS_MIB = (256, 512, 1024)

CHILD = textwrap.dedent('''
    import resource, signal, sys, time, zentrope as z
    limit = int(sys.argv[1]) << 20
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    bits = limit // 10  # a tenth of the address space, in bits
    {setup}
    c, d = (z.parse("0") + (1 << 3_000_000) + k for k in (1, 3))  # a long call that asks for no memory
    def stop(*_): raise KeyboardInterrupt
    signal.signal(signal.SIGALRM, stop); signal.setitimer(signal.ITIMER_REAL, 0.3)
    try:
        {call}
        print("done", flush=True)
    except KeyboardInterrupt:
        print("stopped", flush=True)
    except MemoryError:
        print("refused", flush=True)
    signal.setitimer(signal.ITIMER_REAL, 0)
    hold = []
    try:
        while True: hold.append(bytearray(1 << 20))
    except MemoryError: pass
    time.sleep(5)
    try: z.gcd(c, d).simplify()
    except MemoryError: pass
    del hold
    print("alive", z.gcd(c * 6, d * 10).simplify(), flush=True)
''')

CALLS = {
    "factorial": ("n = z.PyExpression.integer(bits // 8)", "z.factorial(n).simplify()"),
    "power": ("k = z.PyExpression.integer(bits * 2)", "(z.PyExpression.integer(3) ** k).simplify()"),
    "product": ("a = z.parse('0') + (3 << 2 * bits); b = z.parse('0') + (5 << 2 * bits)", "a * b"),
    "quotient": ("a = z.parse(f'3^{bits // 4}*2'); b = z.parse(f'7^{bits // 7}*2')", "a / b"),
    "gcd": ("a = z.parse(f'3^{bits // 4}*2'); b = z.parse(f'7^{bits // 7}*2')", "z.gcd(a*15, b*35).simplify()"),
    "decimal text": ("a = z.parse('0') + (3 << bits)", "str(a)"),
}


def run(name, limit_mib):
    setup, call = CALLS[name]
    script = CHILD.replace("{setup}", setup).replace("{call}", call)
    result = subprocess.run([sys.executable, "-c", script, str(limit_mib)], capture_output=True, text=True,
                            timeout=1800)
    lines = result.stdout.split()
    outcome = lines[0] if lines else "-"
    alive = "alive" in lines and lines[-1] == "2"
    aborted = result.returncode != 0 or not alive
    return f"exit {result.returncode} {outcome}" + (" ABORTED " + result.stderr.strip()[-200:] if aborted else "")


def stopped_calls_table():
    with concurrent.futures.ThreadPoolExecutor(3) as pool:
        cells = {(name, limit): pool.submit(run, name, limit) for name in CALLS for limit in LIMITS_MIB}
    print(f"{'call':<14}" + "".join(f"{f'{limit} MiB':<22}" for limit in LIMITS_MIB))
    for name in CALLS:
        print(f"{name:<14}" + "".join(f"{cells[name, limit].result():<22}" for limit in LIMITS_MIB))
    aborts = sum("ABORTED" in cell.result() for cell in cells.values())
    print(f"aborts: {aborts} of {len(cells)}")
    return aborts


def late_cell(routine, fraction, full_size):
    exit_code, outcome, when, seconds, stderr = take_memory_late(routine, fraction, full_size)
    cell = f"{exit_code} {outcome} {when}"
    failed = exit_code != 0 or outcome not in ("answer", "MemoryError")
    return cell + (" FAILED " + stderr.strip()[-200:] if failed else ""), seconds.split("/")[0]


def memory_taken_late_table():
    failures = 0
    for full_size in (False, True):
        with concurrent.futures.ThreadPoolExecutor(3) as pool:
            cells = {(routine, fraction): pool.submit(late_cell, routine, fraction, full_size)
                     for routine in ROUTINES for fraction in LATE_FRACTIONS}
        print(f"\nmemory taken late in the call, {'full' if full_size else 'test'} size (n; the call's seconds)")
        print(f"{'call':<18}{'n':>12}{'s':>6}  " + "".join(f"{f'{fraction:.0%}':<24}" for fraction in LATE_FRACTIONS))
        for routine, (_, _, size, full) in ROUTINES.items():
            results = [cells[routine, fraction].result() for fraction in LATE_FRACTIONS]
            print(f"{routine:<18}{full if full_size else size:>12}{results[0][1]:>6}  " +
                  "".join(f"{cell:<24}" for cell, _ in results))
        failures += sum("FAILED" in cell.result()[0] for cell in cells.values())
    print(f"failures: {failures}")
    return failures


def main():
    tables = sys.argv[1:] or ["stopped", "late"]
    failures = 0
    if "stopped" in tables:
        failures += stopped_calls_table()
    if "late" in tables:
        failures += memory_taken_late_table()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
