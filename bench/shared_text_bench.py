"""The writers and the hash on a deep graph of shared chains: their time at
each depth and its growth over the smallest depth.

The derivative of sin(sin(...sin(x))) at n levels is a product of n
cosines of shared chains of every depth: a graph of about 2n nodes whose
tree, and whose structural text, grow as n².  Every writer and the hash
must cost time linear in the graph (4× from 2 000 to 8 000 levels, not 16×):
the simple text and repr stop at the formatters' depth limit, the hash and
the notebook's structural text are refused once the text is known to be
longer than can be written in about a second.  Each cell is the best of
five runs, each on a new derivative (a product grown one factor at a time
sorts its operands when first read, and that work belongs to the row), its
outcome forced.  To compare two builds, run it once with each on PYTHONPATH.
"""

import time

import zentrope

DEPTHS = [1000, 2000, 4000, 8000]
REPEATS = 5


def derivative(levels):
    return zentrope.parse("sin(" * levels + "x" + ")" * levels).derivative("x")


def outcome(write, e):
    try:
        return write(e)
    except MemoryError as error:
        return error


WRITERS = {
    "str": str,
    "repr": repr,
    "to_latex": lambda e: e.to_latex(),
    "to_wolfram": lambda e: e.to_wolfram(),
    "hash": hash,
    "_repr_latex_": lambda e: e._repr_latex_(),
}


def best_time(write, levels):
    best = float("inf")
    for _ in range(REPEATS):
        e = derivative(levels)
        start = time.perf_counter()
        outcome(write, e)
        best = min(best, time.perf_counter() - start)
    return best


def main():
    print("seconds (growth over", DEPTHS[0], "levels)")
    print(f"{'writer':14}" + "".join(f"{n:>18}" for n in DEPTHS))
    for name, write in WRITERS.items():
        times = [best_time(write, n) for n in DEPTHS]
        cells = "".join(f"{t:>10.4f} ({t / times[0]:>4.1f}×)" for t in times)
        print(f"{name:14}{cells}")


if __name__ == "__main__":
    main()
