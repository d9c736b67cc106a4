"""Four threads against one on the same total work, and one thread against the module as it was.

The entry points do their native work without the interpreter lock, so threads that call them
run side by side. For each workload the same calls, on fresh input objects made before the
timing, run once in one thread and once in four threads that take them from one queue, as a
server's workers take requests; the ratio of the wall times is the speed-up, four threads being
N times faster than one (at most the number of free cores; goal: at least 3x for parse, format
and transform). Each side is timed several times, the two alternating, and the best of each is
kept. The cores of a shared machine differ in speed from moment to moment (the same calls may
take twice the CPU time on one core as on another): from one queue a thread on a slow core takes
fewer calls, where with fixed shares the slowest core would set the time of the run.

The threads live as long as a threaded server's workers do: one pool of four per workload, whose
first thread also runs the one-thread side. A new thread faults in its memory on its first calls
(the C library gives a finished thread's memory back to the system), so the first run of the
pool is reported apart, with its page faults.

With `--old PATH` (a copy of an earlier `_native*.so`), one thread of each workload is also
timed against that module in the same process, the two alternating call by call: the median
ratio (this module is N times faster) shows that the single thread pays nothing for the release.

The cores this process may use and the load average are printed first: four threads can only
show four times the throughput when four cores are free. The first row is a yardstick of what
the machine allows at the moment: CPython's own SHA-256, which also lets the lock go while it
hashes.
Beside the speed-up, the cores the threads kept busy, how often a thread blocked and the CPU time
the work took in four threads against one tell a busy machine (threads ready to run but not given
a core, blocking seldom, the same CPU time) from work that serialises (threads blocked on a lock)
or that slows the other threads down (more CPU time for the same work).
"""
import argparse
import hashlib
import importlib.machinery
import importlib.util
import json
import os
import queue
import resource
import statistics
import threading
import time

from _report import allowed_cores, at_least, faster, figure, run, runs
from compile_catalogs import request as bench_project
from format_template import ordinary_pages
from html_transform import ALL_ATTRIBUTES, ROOT_ATTRIBUTES, build_page as html_page
from js_analysis import COMPONENT_DEFINITION
from parse_template import NELVO_SECTION, build_page
import nelvo_core._native as native

THREADS = 4
ROUNDS = runs(3)
SPEEDUP = at_least(3)


def fresh(text):
    return "".join(list(text))  # a new str, without a cached UTF-8 form


def workloads(module, scale):
    """(name, calls per thread, make the input of one call, the call, the goal of its speed-up) per workload.
    Every run of four threads lasts tens of milliseconds or more: on a busy machine waking the four
    threads may take a few milliseconds, which would weigh on shorter runs."""
    i18n, parser, formatter, transform = module.i18n, module.template_parser, module.template_formatter, \
        module.html_transform
    parse_page = build_page(NELVO_SECTION, 100)
    format_page = ordinary_pages()[9]
    transform_page = html_page(1_000_000)
    project = json.dumps(bench_project(), ensure_ascii=False)
    initializer = COMPONENT_DEFINITION * -(-7000 // len(COMPONENT_DEFINITION))  # at least 7 KB
    return [
        ("(yardstick) hashlib.sha256 of 8 MB", 4 * scale, lambda: os.urandom(8 << 20),
         lambda data: hashlib.sha256(data).digest(), None),
        (f"parse_template ({len(parse_page) // 1000} KB page)", 16 * scale, lambda: fresh(parse_page),
         parser.parse_template, SPEEDUP),
        (f"format_template ({len(format_page) // 1000} KB page)", 4 * scale, lambda: fresh(format_page),
         formatter.format_template, SPEEDUP),
        (f"transform_html ({len(transform_page) // 1000} KB)", 32 * scale, lambda: fresh(transform_page),
         lambda page: transform.transform_html(page, ROOT_ATTRIBUTES, ALL_ATTRIBUTES), SPEEDUP),
        (f"CatalogCompiler.compile ({len(project) // 1000} KB project)", 1, lambda: fresh(project),
         lambda text: i18n.CatalogCompiler().compile(text), None),
        (f"analyze_component_source ({len(initializer) // 1000} KB)", 100 * scale, lambda: fresh(initializer),
         parser.analyze_component_source, None),
    ]


class Run:
    """One timed run: its wall time, the CPU time its threads got, how often a thread blocked
    (voluntary context switches: a wait for the interpreter lock or any other lock that blocks),
    and the page faults its threads took."""

    def __init__(self, wall, cpu, blocked, faults):
        self.wall, self.cpu, self.blocked, self.faults = wall, cpu, blocked, faults


class Pool:
    """THREADS long-lived threads, as a threaded server's workers are: each takes the calls of a
    run one by one from a queue they share and keeps what it holds (its allocator arena, its
    stack, its buffers) for the next. A thread's first run pays for faulting that memory in,
    which a new thread per run would pay every time."""

    def __init__(self, size):
        self.shares = [queue.SimpleQueue() for _ in range(size)]
        self.done = queue.SimpleQueue()
        self.threads = [threading.Thread(target=self.serve, args=(shares,)) for shares in self.shares]
        for thread in self.threads:
            thread.start()

    def serve(self, shares):
        while (share := shares.get()) is not None:
            call, inputs, barrier = share
            barrier.wait()
            before = resource.getrusage(resource.RUSAGE_THREAD)
            while True:
                try:
                    item = inputs.get_nowait()
                except queue.Empty:
                    break
                call(item)
            after = resource.getrusage(resource.RUSAGE_THREAD)
            self.done.put((after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime,
                           after.ru_minflt + after.ru_majflt - before.ru_minflt - before.ru_majflt))

    def run(self, call, inputs, count):
        """The first `count` threads calling `call` on the inputs, each taking the next from one
        queue, all released together."""
        shared = queue.SimpleQueue()
        for item in inputs:
            shared.put(item)
        barrier = threading.Barrier(count + 1)
        for shares in self.shares[:count]:
            shares.put((call, shared, barrier))
        switches = resource.getrusage(resource.RUSAGE_SELF).ru_nvcsw
        barrier.wait()
        start = time.perf_counter()
        finished = [self.done.get() for _ in range(count)]
        wall = time.perf_counter() - start
        # The main thread's own waits in get() are a few of these.
        return Run(wall, sum(cpu for cpu, _ in finished), resource.getrusage(resource.RUSAGE_SELF).ru_nvcsw - switches,
                   sum(faults for _, faults in finished))

    def close(self):
        for shares in self.shares:
            shares.put(None)
        for thread in self.threads:
            thread.join()


def speedup(calls, make_input, call):
    """(the first run of four new threads, one thread's best run, four threads' best run) for
    4 * calls calls, on one pool; best of ROUNDS each (of one each for a single call of seconds)."""
    pool = Pool(THREADS)
    try:
        def split_run(count):
            inputs = [make_input() for _ in range(THREADS * calls)]
            return pool.run(call, inputs, count)

        cold = split_run(THREADS)
        one, four = None, None
        for _ in range(ROUNDS if calls > 1 else 1):
            run = split_run(1)
            one = run if one is None or run.wall < one.wall else one
            run = split_run(THREADS)
            four = run if four is None or run.wall < four.wall else four
        return cold, one, four
    finally:
        pool.close()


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
          "lock, blocks) per call; CPU 4/1: the CPU time of the work in four threads over that in one (1.00 when\n"
          "the threads slow each other down in nothing: a speed-up short of four is then the machine's); faults:\n"
          "page faults per call. All on the same four long-lived threads, after their first run.")
    print(f"{'workload':44} {'1 thread':>10} {'4 threads':>10} {'cores busy':>11} {'blocked':>8} {'CPU 4/1':>8} "
          f"{'faults':>7}  speed-up")
    first_runs = []
    for name, calls, make_input, call, goal in workloads(native, options.scale):
        calls = runs(calls)
        cold, one, four = speedup(calls, make_input, call)
        print(f"{name:44} {one.wall * 1000:8.1f}ms {four.wall * 1000:8.1f}ms "
              f"{one.cpu / one.wall:5.2f} {four.cpu / four.wall:5.2f} {four.blocked / (THREADS * calls):8.2f} "
              f"{four.cpu / max(one.cpu, 1e-9):8.2f} {four.faults / (THREADS * calls):7.1f}  "
              f"{figure(faster(four.wall, one.wall), goal, f'four threads, {name}')}", flush=True)
        first_runs.append((name, calls, cold, four))
    print("\nthe first run of the four threads (new threads: their memory is faulted in), against their best run")
    print(f"{'workload':44} {'4 threads':>10} {'faults':>7}  slower")
    for name, calls, cold, four in first_runs:
        print(f"{name:44} {cold.wall * 1000:8.1f}ms {cold.faults / (THREADS * calls):7.1f}  "
              f"{figure(faster(four.wall, cold.wall))}")
    print(f"load average after: {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    if options.old:
        old = load_module(options.old)
        print(f"\none thread: this module is N times faster than {os.path.basename(options.old)} "
              "(median of alternating calls)")
        for name, ratio, samples in single_thread_ratios(old, options.scale):
            print(f"{name:44} {ratio:8.3f}x ({samples} pairs)")


if __name__ == "__main__":
    run(main)
