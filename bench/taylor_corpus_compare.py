"""Compares the Taylor polynomials of two builds of zentrope, byte for byte,
on a seeded random corpus (tests/python/taylor_corpus.py): elementary
functions at rational points, orders 0 to MAX_ORDER.

Run it once per build, then compare the two outputs:

    PYTHONPATH=/path/to/build/one python bench/taylor_corpus_compare.py run one.tsv
    PYTHONPATH=/path/to/build/two python bench/taylor_corpus_compare.py run two.tsv
    python bench/taylor_corpus_compare.py compare one.tsv two.tsv

`run` takes --seed, --count, --max-order, and --shard i/n to split the
corpus among processes (their outputs are concatenated before comparing).
Each line holds the case and its outcome: the polynomial's plain text and
structural hash, or the exception raised, or a time-out after --limit
seconds (the build is interrupted as by Ctrl-C)."""

import argparse
import os
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "python"))
from taylor_corpus import FIXED_CASES, random_cases  # noqa: E402


class TimeLimit(Exception):
    pass


def on_alarm(signum, frame):
    raise TimeLimit()


def outcome(zentrope, text, point, order, limit):
    f, a = zentrope.parse(text), zentrope.parse(point)
    signal.setitimer(signal.ITIMER_REAL, limit)
    start = time.perf_counter()
    try:
        result = f.taylor_series("x", a, order)
        return "ok", str(result), str(hash(result)), time.perf_counter() - start
    except TimeLimit:
        return "timeout", "", "", limit
    except (MemoryError, RecursionError) as error:
        return type(error).__name__, str(error), "", time.perf_counter() - start
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)


def run(arguments):
    import zentrope
    signal.signal(signal.SIGALRM, on_alarm)
    cases = FIXED_CASES + random_cases(arguments.seed, arguments.count, arguments.max_order)
    index, count = (int(part) for part in arguments.shard.split("/"))
    with open(arguments.output, "w") as out:
        for i, (text, point, order) in enumerate(cases):
            if i % count != index:
                continue
            status, result, structure, seconds = outcome(zentrope, text, point, order, arguments.limit)
            out.write("\t".join([str(i), text, point, str(order), status, result, structure, f"{seconds:.6f}"]) + "\n")
            out.flush()


def read(path):
    rows = {}
    for line in open(path):
        fields = line.rstrip("\n").split("\t")
        rows[int(fields[0])] = fields
    return rows


def compare(arguments):
    one, two = read(arguments.one), read(arguments.two)
    shared = sorted(set(one) & set(two))
    same = differ = 0
    only_second_answers = only_first_answers = 0
    times = [0.0, 0.0]
    for i in shared:
        a, b = one[i], two[i]
        times[0] += float(a[7])
        times[1] += float(b[7])
        if a[4:7] == b[4:7]:
            same += 1
        elif a[4] != "ok" and b[4] == "ok":
            only_second_answers += 1
        elif a[4] == "ok" and b[4] != "ok":
            only_first_answers += 1
            print("only the first answers:", "\t".join(a[1:5]), "|", "\t".join(b[4:6]))
        else:
            differ += 1
            print("DIFFER:", "\t".join(a[1:4]))
            print("   first :", "\t".join(a[4:7]))
            print("   second:", "\t".join(b[4:7]))
    print(f"{len(shared)} cases: {same} identical, {differ} different, {only_second_answers} answered only by the "
          f"second (the first refused or timed out), {only_first_answers} only by the first")
    print(f"total time: first {times[0]:.1f} s, second {times[1]:.1f} s")
    sys.exit(1 if differ or only_first_answers else 0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    runner = commands.add_parser("run")
    runner.add_argument("output")
    runner.add_argument("--seed", type=int, default=4848)
    runner.add_argument("--count", type=int, default=3000)
    runner.add_argument("--max-order", type=int, default=30)
    runner.add_argument("--shard", default="0/1")
    runner.add_argument("--limit", type=float, default=60.0)
    comparer = commands.add_parser("compare")
    comparer.add_argument("one")
    comparer.add_argument("two")
    arguments = parser.parse_args()
    run(arguments) if arguments.command == "run" else compare(arguments)


if __name__ == "__main__":
    main()
