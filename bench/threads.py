"""Four threads against one on the same total work, and one thread against the module as it was.

The entry points do their native work without the interpreter lock, so threads that call them
run side by side. For each workload the same calls, on fresh input objects made before the
timing, run once in one thread and once split over four threads; the ratio of the wall times is
the speed-up, four threads being N times faster than one (at most the number of free cores; goal:
at least 3x for parse, format and transform). Each side is timed several times, the two
alternating, and the best of each is kept.

With `--old PATH` (a copy of an earlier `_native*.so`), one thread of each workload is also
timed against that module in the same process, the two alternating call by call: the median
ratio (this module is N times faster) shows that the single thread pays nothing for the release.

The cores this process may use and the load average are printed first: four threads can only
show four times the throughput when four cores are free. The first row is a yardstick of what
the machine allows at the moment: CPython's own SHA-256, which also lets the lock go while it
hashes.
Beside the speed-up, the cores the threads kept busy and how often a thread blocked tell a busy
machine (threads ready to run but not given a core, blocking seldom) from work that serialises
(threads blocked on a lock).
"""
import argparse
import hashlib
import importlib.machinery
import importlib.util
import json
import os
import resource
import statistics
import threading
import time

from _report import allowed_cores, at_least, faster, figure, run
from compile_catalogs import request as bench_project
from format_template import real_pages
from html_transform import ALL_ATTRIBUTES, ROOT_ATTRIBUTES, build_page as html_page
from js_analysis import COMPONENT_DEFINITION
from parse_template import NELVO_SECTION, build_page
import nelvo_core._native as native

THREADS = 4
ROUNDS = 3
SPEEDUP = at_least(3)


def fresh(text):
    return "".join(list(text))  # a new str, without a cached UTF-8 form


def workloads(module, scale):
    """(name, calls per thread, make the input of one call, the call, the goal of its speed-up) per workload."""
    i18n, parser, formatter, transform = module.i18n, module.template_parser, module.template_formatter, \
        module.html_transform
    parse_page = build_page(NELVO_SECTION, 100)
    format_page = real_pages()[9]
    transform_page = html_page(1_000_000)
    project = json.dumps(bench_project(), ensure_ascii=False)
    initializer = COMPONENT_DEFINITION * -(-7000 // len(COMPONENT_DEFINITION))  # at least 7 KB
    return [
        ("(yardstick) hashlib.sha256 of 8 MB", 4 * scale, lambda: os.urandom(8 << 20),
         lambda data: hashlib.sha256(data).digest(), None),
        (f"parse_template ({len(parse_page) // 1000} KB page)", 4 * scale, lambda: fresh(parse_page),
         parser.parse_template, SPEEDUP),
        (f"format_template ({len(format_page) // 1000} KB page)", 2 * scale, lambda: fresh(format_page),
         formatter.format_template, SPEEDUP),
        (f"transform_html ({len(transform_page) // 1000} KB)", 4 * scale, lambda: fresh(transform_page),
         lambda page: transform.transform_html(page, ROOT_ATTRIBUTES, ALL_ATTRIBUTES), SPEEDUP),
        (f"CatalogCompiler.compile ({len(project) // 1000} KB project)", 1, lambda: fresh(project),
         lambda text: i18n.CatalogCompiler().compile(text), None),
        (f"analyze_component_source ({len(initializer) // 1000} KB)", 100 * scale, lambda: fresh(initializer),
         parser.analyze_component_source, None),
    ]


class Run:
    """One timed run: its wall time, the CPU time its threads got, and how often a thread blocked
    (voluntary context switches: a wait for the interpreter lock or any other lock that blocks)."""

    def __init__(self, wall, cpu, blocked):
        self.wall, self.cpu, self.blocked = wall, cpu, blocked


def timed_run(call, inputs_per_thread):
    """Every thread calling `call` on its own inputs, all started together."""
    barrier = threading.Barrier(len(inputs_per_thread) + 1)
    cpu = []

    def run(inputs):
        barrier.wait()
        start = time.thread_time()
        for item in inputs:
            call(item)
        cpu.append(time.thread_time() - start)

    threads = [threading.Thread(target=run, args=(inputs,)) for inputs in inputs_per_thread]
    for thread in threads:
        thread.start()
    switches = resource.getrusage(resource.RUSAGE_SELF).ru_nvcsw
    barrier.wait()
    start = time.perf_counter()
    for thread in threads:
        thread.join()
    wall = time.perf_counter() - start
    # The main thread's own waits in join() are two or three of these.
    return Run(wall, sum(cpu), resource.getrusage(resource.RUSAGE_SELF).ru_nvcsw - switches)


def speedup(calls, make_input, call):
    """(one thread's best run, four threads' best run) for 4 * calls calls, best of ROUNDS each
    (of one each for a single call of seconds)."""
    one, four = None, None
    for _ in range(ROUNDS if calls > 1 else 1):
        inputs = [make_input() for _ in range(THREADS * calls)]
        run = timed_run(call, [inputs])
        one = run if one is None or run.wall < one.wall else one
        inputs = [make_input() for _ in range(THREADS * calls)]
        run = timed_run(call, [inputs[i::THREADS] for i in range(THREADS)])
        four = run if four is None or run.wall < four.wall else four
    return one, four


def load_module(path):
    """The extension module in `path`, loaded beside the one imported (its own copy of everything)."""
    loader = importlib.machinery.ExtensionFileLoader("nelvo_core._native", path)
    spec = importlib.util.spec_from_file_location("nelvo_core._native", path, loader=loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


def single_thread_ratios(old, scale):
    """Median over calls of how many times faster this module is than the old one, the two
    alternating call by call."""
    rows = []
    for (name, calls, make_input, new_call, _), (_, _, _, old_call, _) in zip(workloads(native, scale),
                                                                               workloads(old, scale)):
        ratios = []
        for _ in range(max(3, calls)):
            times = []
            for call in (new_call, old_call):
                item = make_input()
                start = time.perf_counter()
                call(item)
                times.append(time.perf_counter() - start)
            ratios.append(faster(times[0], times[1]))
        rows.append((name, statistics.median(ratios), len(ratios)))
    return rows


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--old", help="an earlier _native*.so to time one thread against")
    arguments.add_argument("--scale", type=int, default=1, help="multiplies the calls per thread")
    options = arguments.parse_args()
    if allowed_cores() < THREADS:
        print(f"this process may use {allowed_cores()} cores: four threads cannot be four times faster here")
    print("speed-up: four threads are N times faster than one; cores busy: the CPU time the threads got over\n"
          "the wall time; blocked: voluntary context switches (a thread waiting for the interpreter lock, or any\n"
          "lock, blocks) per call")
    print(f"{'workload':44} {'1 thread':>10} {'4 threads':>10} {'cores busy':>11} {'blocked':>8}  speed-up")
    for name, calls, make_input, call, goal in workloads(native, options.scale):
        one, four = speedup(calls, make_input, call)
        print(f"{name:44} {one.wall * 1000:8.1f}ms {four.wall * 1000:8.1f}ms "
              f"{one.cpu / one.wall:5.2f} {four.cpu / four.wall:5.2f} {four.blocked / (THREADS * calls):8.2f}  "
              f"{figure(faster(four.wall, one.wall), goal, f'four threads, {name}')}")
    print(f"load average after: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    if options.old:
        old = load_module(options.old)
        print(f"\none thread: this module is N times faster than {os.path.basename(options.old)} "
              "(median of alternating calls)")
        for name, ratio, samples in single_thread_ratios(old, options.scale):
            print(f"{name:44} {ratio:8.3f}x ({samples} pairs)")


if __name__ == "__main__":
    run(main)
