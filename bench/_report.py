"""How every benchmark reports what it found.

- A ratio against a peer reads "ours is N times faster" (or "N times less memory"): greater is
  better, below 1 means slower.
- A figure with a goal shows the goal beside it, and "MISSED" after it when it falls short.
- Each run first says how many cores this process may use (its affinity, which may be fewer
  than the machine has), and at its end lists every missed goal again and exits with status
  MISSED_STATUS; `make bench` gathers those lists across the scripts.
- With NELVO_BENCH_SMOKE=1 a script only shows that it runs end to end (the tests do this): the
  smallest size, one run of each timing, no peer that is not installed already. Its figures mean
  nothing then.
"""
import os
import sys

# The exit status of a run that completed but missed a goal; any other failure is a crash.
MISSED_STATUS = 3
# Where `make bench` collects the missed goals of every script, one line each.
MISSES_FILE_VARIABLE = "NELVO_BENCH_MISSES"
SMOKE = os.environ.get("NELVO_BENCH_SMOKE") == "1"

_missed = []


def allowed_cores():
    """The cores this process may run on, which under `taskset` or a container's limit can be
    fewer than the machine has."""
    return len(os.sched_getaffinity(0))


def cores_line():
    load = " ".join(f"{value:.2f}" for value in os.getloadavg())
    return f"cores this process may use: {allowed_cores()} (of {os.cpu_count()} on the machine); load average {load}"


def sizes(values):
    """The sizes a script runs at: in a smoke run only the smallest."""
    return [min(values)] if SMOKE else values


def runs(count):
    """How many times a script repeats a measurement: once in a smoke run."""
    return 1 if SMOKE else count


def faster(ours, theirs):
    """How many times faster ours is, from the two times (or costs) of the same work."""
    return theirs / ours


def less_memory(ours, theirs):
    """How many times less memory ours takes, from the two amounts."""
    return theirs / ours if ours > 0 else float("inf")


class Goal:
    """A bound a figure must meet: at least `bound` (greater is better) or at most it."""

    def __init__(self, bound, unit, at_most):
        self.bound, self.unit, self.at_most = bound, unit, at_most

    def met(self, value):
        return value <= self.bound if self.at_most else value >= self.bound

    def __str__(self):
        return f"goal {'<=' if self.at_most else '>='} {self.bound:g}{self.unit}"


def at_least(bound, unit="x"):
    return Goal(bound, unit, at_most=False)


def at_most(bound, unit="x"):
    return Goal(bound, unit, at_most=True)


def figure(value, goal=None, what="", unit=None, digits=2):
    """`value` in the goal's unit (or `unit`) with the goal beside it; a missed goal is marked,
    and remembered under `what` for the summary at the end of the run."""
    unit = unit if unit is not None else goal.unit if goal is not None else "x"
    text = f"{value:.{digits}f}{unit}"
    if goal is None:
        return text
    if goal.met(value):
        return f"{text} ({goal})"
    _missed.append(f"{what}: {text} ({goal})")
    return f"{text} ({goal}) MISSED"


def run(main):
    """Runs a benchmark's `main`: the cores first, then the tables, then every missed goal again;
    the process exits with MISSED_STATUS when one was missed."""
    print(cores_line())
    main()
    if not _missed:
        return
    print(f"\n{len(_missed)} goal(s) missed in this run:")
    for line in _missed:
        print(f"  MISSED {line}")
    misses_file = os.environ.get(MISSES_FILE_VARIABLE)
    if misses_file:
        script = os.path.basename(sys.argv[0])
        with open(misses_file, "a", encoding="utf-8") as handle:
            handle.writelines(f"{script}: {line}\n" for line in _missed)
    sys.exit(MISSED_STATUS)
