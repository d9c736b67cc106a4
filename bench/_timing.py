"""Timing shared by the benchmarks: the best of several runs, which is the least disturbed one."""
import time


def best_seconds(function, repeat, make_input=None):
    """The best time of `function()`, or of `function(make_input())` with a new input made
    before each timed call (made outside the timing)."""
    best = float("inf")
    for _ in range(repeat):
        arguments = () if make_input is None else (make_input(),)
        start = time.perf_counter()
        function(*arguments)
        best = min(best, time.perf_counter() - start)
    return best
