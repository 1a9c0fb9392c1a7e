"""What the corpus comparisons share: each runs a build over a corpus, one
line per case into a file (`run`), and compares two such files (`compare`).

A case's outcome is its status ("ok", "timeout" or the exception's name),
the answer's plain text (or the error's), its structural hash, and the
seconds it took; a case past the time limit is interrupted as by Ctrl-C.
"""

import argparse
import signal
import time


class TimeLimit(Exception):
    pass


def on_alarm(signum, frame):
    raise TimeLimit()


def timed_outcome(call, limit, errors):
    """(status, text, structural hash, seconds) of call(), stopped after
    `limit` seconds; the exceptions `errors` count as outcomes."""
    signal.setitimer(signal.ITIMER_REAL, limit)
    start = time.perf_counter()
    try:
        result = call()
        return "ok", str(result), str(hash(result)), time.perf_counter() - start
    except TimeLimit:
        return "timeout", "", "", limit
    except errors as error:
        return type(error).__name__, str(error), "", time.perf_counter() - start
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)


def write_shard(arguments, cases, outcome_fields):
    """Writes the cases of this shard (--shard i/n: every n-th from the i-th)
    to the output, each line its index and outcome_fields(case)."""
    signal.signal(signal.SIGALRM, on_alarm)
    index, count = (int(part) for part in arguments.shard.split("/"))
    with open(arguments.output, "w") as out:
        for i, case in enumerate(cases):
            if i % count == index:
                out.write("\t".join([str(i), *outcome_fields(case)]) + "\n")
                out.flush()


def read_rows(path):
    """The lines of a run, by case index."""
    rows = {}
    for line in open(path):
        fields = line.rstrip("\n").split("\t")
        rows[int(fields[0])] = fields
    return rows


def main(description, run, compare, seed, count, extra_options=()):
    """The command line: `run OUTPUT [--seed --count --shard --limit ...]`
    calls run(arguments); `compare ONE TWO` calls compare(arguments)."""
    parser = argparse.ArgumentParser(description=description)
    commands = parser.add_subparsers(dest="command", required=True)
    runner = commands.add_parser("run")
    runner.add_argument("output")
    runner.add_argument("--seed", type=int, default=seed)
    runner.add_argument("--count", type=int, default=count)
    for name, kind, default in extra_options:
        runner.add_argument(name, type=kind, default=default)
    runner.add_argument("--shard", default="0/1")
    runner.add_argument("--limit", type=float, default=60.0)
    comparer = commands.add_parser("compare")
    comparer.add_argument("one")
    comparer.add_argument("two")
    arguments = parser.parse_args()
    run(arguments) if arguments.command == "run" else compare(arguments)
