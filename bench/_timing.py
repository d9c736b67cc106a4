"""Timing shared by the benchmarks: the best of several runs, which is the least disturbed one,
and the numbers a benchmark executable prints for a corpus."""
import os
import statistics
import subprocess
import tempfile
import time

from _report import runs


def executable_numbers(executable, texts):
    """Runs `executable` on a file of the texts separated by NUL bytes; the numbers it prints."""
    with tempfile.NamedTemporaryFile("wb", delete=False) as handle:
        handle.write(b"\0".join(text.encode() for text in texts))
        path = handle.name
    try:
        output = subprocess.run([executable, path], check=True, capture_output=True, text=True).stdout
    finally:
        os.unlink(path)
    return [float(x) for x in output.split()]


def best_seconds(function, repeat, make_input=None, clock=time.perf_counter):
    """The best time of `function()`, or of `function(make_input())` with a new input made
    before each timed call (made outside the timing); `clock` may be time.process_time to
    count CPU time only."""
    best = float("inf")
    for _ in range(runs(repeat)):
        arguments = () if make_input is None else (make_input(),)
        start = clock()
        function(*arguments)
        best = min(best, clock() - start)
    return best


def median_seconds(function, calls, make_input=None, warmup=3):
    """The median time of `calls` calls of `function()`, or of `function(make_input())` with a new
    input made before each timed call, after `warmup` calls that are not counted."""
    times = []
    calls, warmup = runs(calls), min(warmup, runs(warmup))
    for index in range(warmup + calls):
        arguments = () if make_input is None else (make_input(),)
        start = time.perf_counter()
        function(*arguments)
        if index >= warmup:
            times.append(time.perf_counter() - start)
    return statistics.median(times)


def best_seconds_in_turns(functions, repeat, clock=time.perf_counter):
    """The best time of each function over `repeat` rounds, the functions taking turns so that
    a busy machine slows them alike; `clock` may be time.process_time to count CPU time only."""
    best = [float("inf")] * len(functions)
    for _ in range(runs(repeat)):
        for index, function in enumerate(functions):
            start = clock()
            function()
            best[index] = min(best[index], clock() - start)
    return best


def per_call_ns(function, calls, repeat=5):
    """Nanoseconds per call of the best of `repeat` runs of `function`, which makes `calls` calls."""
    best = float("inf")
    for _ in range(runs(repeat)):
        start = time.perf_counter()
        function()
        best = min(best, time.perf_counter() - start)
    return best * 1e9 / calls
