"""The big-number worker: a long GMP call runs on a thread of its own, so that
Ctrl-C ends the wait for it.  Whatever the program does meanwhile, the call
never ends the process and never strands its caller: memory taken after a
stop or while the caller waits, a fork during the call, no thread to be had.
Each case runs in an interpreter of its own, so that a crash fails the test
instead of ending the test run."""

import fractions
import resource
import sys
import textwrap

import pytest

import zentrope as z
from child_process import run_python
from memory_taken_late import ROUTINES, take_memory_late
from test_memory import built_with_address_sanitizer

needs_address_space_limit = pytest.mark.skipif(built_with_address_sanitizer(),
                                               reason="AddressSanitizer cannot run under RLIMIT_AS")


def exit_and_output(result):
    return result.returncode, result.stdout.split()


# A call stopped by Ctrl-C half a second in, then memory taken by Python
# until none is left, as programs do after a Ctrl-C: the call left running
# on the worker must not end the process when it cannot get its memory.
@needs_address_space_limit
def test_a_stopped_factorial_and_memory_taken_after_it_leave_the_process_running():
    result = run_python(textwrap.dedent('''
        import resource, signal, time, zentrope as z
        resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
        def stop(*_): raise KeyboardInterrupt
        signal.signal(signal.SIGALRM, stop); signal.setitimer(signal.ITIMER_REAL, 0.5)
        try: z.factorial(z.PyExpression.integer(30000000)).simplify()
        except KeyboardInterrupt: pass
        hold = []
        try:
            while True: hold.append(bytearray(1 << 20))
        except MemoryError: pass
        time.sleep(10)
        print("after the sleep")
    '''))
    assert exit_and_output(result) == (0, ["after", "the", "sleep"]), result.stderr[-3000:]


# The same for other long calls.  Instead of sleeping, the program waits
# for the call left running through the next long call, which waits for it
# while the memory is still taken (and then runs, or is refused for want of
# memory); once the memory is given back, the next call is right.  (The
# table of every long call under 256 MiB, 512 MiB and 1 GiB is
# bench/abandoned_calls.py.)
ABANDONED = textwrap.dedent('''
    import resource, signal, zentrope as z
    resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
    bits = (1 << 30) // 10
    {setup}
    # Short of asking for memory, long enough for the worker: waits for it.
    c, d = (z.parse("0") + (1 << 3_000_000) + k for k in (1, 3))
    def stop(*_): raise KeyboardInterrupt
    signal.signal(signal.SIGALRM, stop); signal.setitimer(signal.ITIMER_REAL, 0.3)
    try:
        {call}
        print("finished")
    except KeyboardInterrupt:
        print("stopped")
    hold = []
    try:
        while True: hold.append(bytearray(1 << 20))
    except MemoryError: pass
    try:
        print(z.gcd(c, d).simplify())
    except MemoryError:
        print("MemoryError")
    del hold
    print(z.gcd(c * 6, d * 10).simplify())
''')

ABANDONED_CALLS = {
    "product": ("a = z.parse('0') + (3 << 2 * bits); b = z.parse('0') + (5 << 2 * bits)", "a * b"),
    "quotient": ("a = z.parse(f'3^{bits // 4}*2'); b = z.parse(f'7^{bits // 7}*2')", "a / b"),
}


@needs_address_space_limit
@pytest.mark.parametrize("name", ABANDONED_CALLS)
def test_a_stopped_call_and_memory_taken_after_it_leave_the_process_running(name):
    setup, call = ABANDONED_CALLS[name]
    result = run_python(ABANDONED.replace("{setup}", setup).replace("{call}", call))
    assert result.returncode == 0, result.stderr[-3000:]
    stopped, waited, after = result.stdout.split()
    assert stopped == "stopped" and waited in ("1", "MemoryError") and after == "2", result.stdout


# Memory taken while the caller still waits (by a signal handler that runs
# during the wait): the call gives up and its caller gets MemoryError with
# the message of the worker's refusal.
@needs_address_space_limit
def test_memory_running_out_inside_the_worker_reaches_the_waiting_caller():
    result = run_python(textwrap.dedent('''
        import resource, signal, zentrope as z
        resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
        hold = []
        def take_the_memory(*_):
            try:
                while True: hold.append(bytearray(1 << 20))
            except MemoryError: pass
        signal.signal(signal.SIGALRM, take_the_memory); signal.setitimer(signal.ITIMER_REAL, 0.3)
        try:
            z.factorial(z.PyExpression.integer(20_000_000)).simplify()
            print("finished")
        except MemoryError as error:
            print(error)
        hold.clear()
        print(z.factorial(z.PyExpression.integer(20)).simplify())
    '''))
    assert result.returncode == 0, result.stderr[-3000:]
    message, after = result.stdout.strip().splitlines()
    assert message.startswith("a big number of ") and " bits ran out of memory: " in message, message
    assert " more could not be allocated inside it (it was estimated at about " in message, message
    assert after == "2432902008176640000"


# Memory taken late in a long call, while its caller waits (by a signal
# handler that the wait runs), at 70 % to 95 % of the call's time: the call
# gives up inside GMP, or it finishes and its big result comes back to the
# caller and into the expression without a copy made unasked.  Either the
# answer or MemoryError, and the process goes on (a copy that the reserve
# could not cover ended it, exit 134).
@needs_address_space_limit
@pytest.mark.parametrize("fraction", [0.7, 0.8, 0.9, 0.95])
@pytest.mark.parametrize("routine", ROUTINES)
def test_memory_taken_late_in_a_long_call_gives_the_answer_or_memory_error(routine, fraction):
    exit_code, outcome, _, _, stderr = take_memory_late(routine, fraction)
    assert (exit_code, outcome in ("answer", "MemoryError")) == (0, True), (outcome, stderr)


# A fork from a signal handler while a gcd runs on the parent's worker: both
# processes end the call with its value.  The child runs the call again on
# a worker of its own (a few seconds of work); should it wait for ever
# instead, the default action of its alarm ends it after 60 s of wall time,
# also where it waits on a lock and no Python code runs, and the parent,
# which waits for it without using processor time, reports its status.
# AddressSanitizer's allocator takes no care of a fork: the child's worker
# waits for ever on an allocator lock that the parent's worker held.
@pytest.mark.skipif(built_with_address_sanitizer(),
                    reason="AddressSanitizer's allocator locks stay held in a child forked while a thread allocates")
def test_a_child_forked_during_a_long_call_ends_the_call():
    result = run_python(textwrap.dedent('''
        import os, signal, warnings, zentrope as z
        warnings.simplefilter("ignore", DeprecationWarning)  # forking a process with threads
        A = z.parse("3^7500000*2"); B = z.parse("7^4300000*2")
        children = []
        def fork_now(*_):
            pid = os.fork()
            if pid == 0: signal.signal(signal.SIGALRM, signal.SIG_DFL); signal.alarm(60)
            else: children.append(pid)
        signal.signal(signal.SIGALRM, fork_now); signal.setitimer(signal.ITIMER_REAL, 0.5)
        value = z.gcd(A*15, B*35).simplify()
        if not children:
            print("child", value, flush=True)
            os._exit(0)
        _, status = os.waitpid(children[0], 0)
        print("parent", value, os.waitstatus_to_exitcode(status))
    '''))
    assert result.returncode == 0, result.stderr[-3000:]
    assert result.stdout.split() == ["child", "10", "parent", "10", "0"], result.stdout


# Where no thread can be started (here: the stack every new thread would
# map is larger than the address space left), a call that Ctrl-C could not
# stop for longer than the bound of one step is refused; a shorter one runs
# where it was made.
@needs_address_space_limit
def test_without_a_thread_only_a_call_ctrl_c_may_wait_for_runs():
    stack_hard = resource.getrlimit(resource.RLIMIT_STACK)[1]
    if stack_hard != resource.RLIM_INFINITY and stack_hard < 2 << 30:
        pytest.skip("the stack limit cannot be raised above the address-space limit")

    def stacks_larger_than_the_address_space():
        resource.setrlimit(resource.RLIMIT_STACK, (2 << 30, stack_hard))

    result = run_python(textwrap.dedent('''
        import resource, zentrope as z
        resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
        a = z.parse("3^20959032*2"); b = z.parse("7^11833978*2")
        try:
            print(z.gcd(a, b).simplify())
        except MemoryError as error:
            print(error)
        print(len(str(z.factorial(z.PyExpression.integer(1_000_000)).simplify())))
    '''), preexec_fn=stacks_larger_than_the_address_space)
    assert result.returncode == 0, result.stderr[-3000:]
    message, digits = result.stdout.strip().splitlines()
    assert message.startswith("a gcd of numbers of 33219328 and 33222208 bits is refused here: it would take about ")
    assert message.endswith(" in one step that Ctrl-C cannot stop (the bound is 4 s)"), message
    assert digits == "5565709"


# The quotient of two big integers (on the worker, reduced by their gcd) is
# exact.
def test_the_quotient_of_big_integers_is_exact():
    exact = fractions.Fraction(2 * 3**600_000, 2 * 7**400_000)
    quotient = str(z.parse("3^600000*2") / z.parse("7^400000*2"))
    digits_allowed = sys.get_int_max_str_digits()
    sys.set_int_max_str_digits(0)
    try:
        assert quotient == f"{exact.numerator}/{exact.denominator}"
    finally:
        sys.set_int_max_str_digits(digits_allowed)
