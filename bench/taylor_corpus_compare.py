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

import os
import sys

from corpus_runs import main, read_rows, timed_outcome, write_shard

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "python"))
from taylor_corpus import FIXED_CASES, random_cases  # noqa: E402


def run(arguments):
    import zentrope

    def outcome_fields(case):
        text, point, order = case
        f, a = zentrope.parse(text), zentrope.parse(point)
        status, result, structure, seconds = timed_outcome(
            lambda: f.taylor_series("x", a, order), arguments.limit, (MemoryError, RecursionError))
        return [text, point, str(order), status, result, structure, f"{seconds:.6f}"]

    cases = FIXED_CASES + random_cases(arguments.seed, arguments.count, arguments.max_order)
    write_shard(arguments, cases, outcome_fields)


def compare(arguments):
    one, two = read_rows(arguments.one), read_rows(arguments.two)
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


if __name__ == "__main__":
    main(__doc__.splitlines()[0], run, compare, seed=4848, count=3000,
         extra_options=[("--max-order", int, 30)])
