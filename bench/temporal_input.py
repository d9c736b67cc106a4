"""Temporal input: deriving the input layout of a (locale, profile), and reading typed text
against it, beside Babel's parse_date and parse_time and PyICU's prebuilt DateFormat.parse.

Ours is timed in C++ by build/bench/temporal_input_bench. Layouts: the first call of a locale
(formatter, sample and name lists derived from ICU, whose own data is already loaded) and the
cached call. Reading: scan_strict_date_text plus validation with a cached layout, and the whole
C++ parse_*_json call (profile, locale, cached set-up, scan, validation, JSON). Babel derives
nothing ahead: each parse_date call reads the locale's pattern and then the text, so its
per-call figure is what a caller pays on every keystroke. PyICU's formatters are built once
beforehand (its parse is ICU's lenient parser, which accepts more than ours).

Goals: a layout's first call under 2 ms (the median) and a cached one under 2 us; reading at
least 5x faster than Babel.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from _report import at_least, at_most, faster, figure, run  # noqa: E402
from _timing import best_seconds  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXECUTABLE = os.path.join(ROOT, "build", "bench", "temporal_input_bench")
CALLS = 2000
FIRST_LAYOUT_US = at_most(2000, " us")
CACHED_LAYOUT_NS = at_most(2000, " ns")
AGAINST_BABEL = at_least(5)


def babel_rows():
    try:
        from babel.dates import parse_date, parse_time
    except ImportError:
        print("Babel is not installed (python3-babel): skipped")
        return []
    cases = [
        ("Babel parse_date en 11/23/87", lambda: parse_date("11/23/87", locale="en")),
        ("Babel parse_date de 23.11.1987", lambda: parse_date("23.11.1987", locale="de")),
        ("Babel parse_time en 1:47 PM", lambda: parse_time("1:47 PM", locale="en")),
    ]
    rows = []
    for name, call in cases:
        seconds = best_seconds(lambda: [call() for _ in range(CALLS)], 5)
        rows.append((name, seconds * 1e9 / CALLS))
    return rows


def pyicu_rows():
    try:
        import icu
    except ImportError:
        print("PyICU is not installed (python3-icu): skipped")
        return []
    short = icu.DateFormat.createDateInstance(icu.DateFormat.SHORT, icu.Locale("en"))
    medium = icu.DateFormat.createDateInstance(icu.DateFormat.MEDIUM, icu.Locale("en"))
    time_short = icu.DateFormat.createTimeInstance(icu.DateFormat.SHORT, icu.Locale("en"))
    cases = [
        ("PyICU DateFormat.parse en 11/23/1987", lambda: short.parse("11/23/1987")),
        ("PyICU DateFormat.parse en Nov 23, 1987", lambda: medium.parse("Nov 23, 1987")),
        ("PyICU DateFormat.parse en 1:47 PM", lambda: time_short.parse("1:47\u202fPM")),
    ]
    rows = []
    for name, call in cases:
        seconds = best_seconds(lambda: [call() for _ in range(CALLS)], 5)
        rows.append((name, seconds * 1e9 / CALLS))
    return rows


def main():
    if not os.path.exists(EXECUTABLE):
        sys.exit(f"missing {EXECUTABLE}: run `make build` first")
    lines = subprocess.run([EXECUTABLE], check=True, capture_output=True, text=True).stdout.splitlines()
    layouts = [line.split()[1:] for line in lines if line.startswith("layout ")]
    reads = [line.split()[1:] for line in lines if line.startswith("read ")]
    print("layout per (locale, profile): first call median (us), max (us), cached call (ns)")
    for name, first_median, first_max, cached in layouts:
        median = figure(float(first_median), FIRST_LAYOUT_US, f"{name} layout, first call median", digits=1)
        print(f"  {name:<22} {median:30} {float(first_max):8.1f}  "
              f"{figure(float(cached), CACHED_LAYOUT_NS, f'{name} layout, cached call', digits=1)}")
    print("reading typed text with a cached layout (ns per call): scan + validation, whole C++ call")
    for name, read, whole in reads:
        print(f"  {name:<22} {float(read):8.0f} {float(whole):8.0f}")
    print("peers per call (ns); our en-date-short scan + validation is N times faster")
    ours = float(next(read for name, read, _ in reads if name == "en-date-short"))
    for name, ns, goal in [row + (AGAINST_BABEL,) for row in babel_rows()] + [row + (None,) for row in pyicu_rows()]:
        print(f"  {name:<40} {ns:9.0f}  {figure(faster(ours, ns), goal, f'against {name}', digits=1)}")


if __name__ == "__main__":
    run(main)
