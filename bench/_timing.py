"""Timing shared by the benchmarks: the best of several runs, which is the least disturbed one."""
import time


def best_seconds(function, repeat):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        function()
        best = min(best, time.perf_counter() - start)
    return best
