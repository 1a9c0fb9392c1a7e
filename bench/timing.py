"""The one timing statistic of the benchmarks that compare a call with a
peer's: the fastest of a few runs, the least disturbed by the rest of the
machine."""

import time


def best_of(runs, action):
    """The fastest of `runs` timed calls of action(), and the last result.
    A run's result is freed before the next run's timing starts."""
    best, result = float("inf"), None
    for _ in range(runs):
        result = None
        start = time.perf_counter()
        result = action()
        best = min(best, time.perf_counter() - start)
    return best, result
