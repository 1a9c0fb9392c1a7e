"""Child interpreters, in which tests run what may crash, exhaust a capped
address space or run long.

A child is bounded by its processor time, which a loaded machine (CI shares
its machines) does not stretch: 300 s covers the slowest child of the
sanitized build many times over.  The time that passes may be many times
longer on such a machine, so the bound on it only catches a child that hangs
without computing.  A child past its processor time ends by SIGXCPU (exit
-24)."""

import subprocess
import sys

PROCESSOR_SECONDS = 300
WALL_SECONDS = 1800
PROCESSOR_LIMIT = ("import resource as _resource\n"
                   f"_resource.setrlimit(_resource.RLIMIT_CPU, ({PROCESSOR_SECONDS}, {PROCESSOR_SECONDS + 10}))\n")


def run_python(script, *arguments, **options):
    """subprocess.run of this interpreter on the script and its arguments,
    the output captured as text, the processor time bounded."""
    return subprocess.run([sys.executable, "-c", PROCESSOR_LIMIT + script, *arguments], capture_output=True,
                          text=True, timeout=WALL_SECONDS, **options)
