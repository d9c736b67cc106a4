"""Number and percent input per call against Babel's parse_decimal and PyICU's DecimalFormat.parse.

The core, parse_number_input and parse_percent_input, is timed in C++ by
build/bench/number_input_bench, warm (the locale's parser data built beforehand), on the texts our
writers write for six values in five locales; it prints those texts, and the peers read the very
same number texts from Python: Babel's parse_decimal(text, locale, strict=True), and PyICU's
DecimalFormat.parse with the formatters built once beforehand.

Then the Python surface, CompiledCatalog.parse_number_json and parse_percent_json on a catalog
compiled with a number and a percent profile: warm per call on the same texts, beside Babel's
parse_decimal strict and lenient, and the first call of each of many locales, which builds that
locale's data. Percent input has no peer; its figures stand alone.

Goals: the core at least 10x and the Python surface at least 3x faster than Babel's strict
parse_decimal; a first call under 1 ms (the median over the locales).
"""
import json
import os
import statistics
import subprocess
import sys
import time

from _report import at_least, at_most, faster, figure, run
from _timing import per_call_ns

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXECUTABLE = os.path.join(ROOT, "build", "bench", "number_input_bench")
ROUNDS = 100
BABEL_STRICT = "Babel parse_decimal(strict=True)"
FIRST_CALL_US = at_most(1000, " us")


def babel_rows(numbers, calls):
    try:
        from babel.numbers import parse_decimal
    except ImportError:
        print("Babel is not installed (python3-babel): skipped")
        return []
    rows = []
    for strict in (True, False):
        def babel():
            for _ in range(ROUNDS):
                for locale, text in numbers:
                    parse_decimal(text, locale=locale, strict=strict)
        rows.append((f"Babel parse_decimal(strict={strict})", per_call_ns(babel, calls)))
    return rows


def pyicu_rows(numbers, calls):
    try:
        import icu
    except ImportError:
        print("PyICU is not installed (python3-icu): skipped")
        return []
    formats = {locale: icu.NumberFormat.createInstance(icu.Locale.forLanguageTag(locale))
               for locale in {locale for locale, _ in numbers}}

    def pyicu():
        for _ in range(ROUNDS):
            for locale, text in numbers:
                formats[locale].parse(text)

    return [("PyICU DecimalFormat.parse", per_call_ns(pyicu, calls))]


def print_rows(title, rows, ours, strict_goal):
    """Our row first, then each peer's with how many times faster ours is; the goal is against
    Babel's strict parse."""
    print(title)
    (name, ns), *peers = rows
    print(f"  {name:40} {ns:10.1f}")
    for name, ns in peers:
        goal = strict_goal if name == BABEL_STRICT else None
        ratio = figure(faster(ours, ns), goal, f"{title} against {name}", digits=1)
        print(f"  {name:40} {ns:10.1f}  ours faster {ratio}")


def compiled_catalog():
    from nelvo_core._native import i18n

    request = {"schema_version": 1, "active_locales": ["en"],
               "packages": [{"name": "app", "source_locale": "en"}], "catalogs": [],
               "formats": {"number": {"plain": {}}, "percent": {"pct": {"input": {"affix": "required"}}}}}
    return i18n.CatalogCompiler().compile(json.dumps(request))


def first_calls(catalog):
    """Microseconds of the first parse_number_json of each locale ICU lists (its data built then)."""
    try:
        import icu
    except ImportError:
        return None
    tags = sorted({icu.Locale(name).toLanguageTag() for name in icu.Locale.getAvailableLocales()})
    micros = []
    for tag in tags:
        start = time.perf_counter()
        catalog.parse_number_json(tag, "plain", "1234")
        micros.append((time.perf_counter() - start) * 1e6)
    return micros


def main():
    if not os.path.exists(EXECUTABLE):
        sys.exit(f"missing {EXECUTABLE}: run `make build` first")
    lines = subprocess.run([EXECUTABLE], check=True, capture_output=True, text=True).stdout.splitlines()
    number_ns, percent_ns = (float(x) for x in lines[0].split())
    inputs = [tuple(line.split("\t")) for line in lines[1:]]
    numbers = [(locale, text) for kind, locale, text in inputs if kind == "number"]
    percentages = [(locale, text) for kind, locale, text in inputs if kind == "percent"]
    calls = ROUNDS * len(numbers)
    peers = babel_rows(numbers, calls) + pyicu_rows(numbers, calls)
    print(f"number input, {len(numbers)} texts in {len({locale for locale, _ in numbers})} locales, "
          "nanoseconds per call (best of runs)")
    print_rows("core (C++):", [("nelvo parse_number_input", number_ns)] + peers, number_ns, at_least(10))
    print(f"  {'nelvo parse_percent_input':40} {percent_ns:10.1f}")

    catalog = compiled_catalog()
    first = first_calls(catalog)

    def ours():
        for _ in range(ROUNDS):
            for locale, text in numbers:
                catalog.parse_number_json(locale, "plain", text)

    def ours_percent():
        for _ in range(ROUNDS):
            for locale, text in percentages:
                catalog.parse_percent_json(locale, "pct", text)

    python_ns = per_call_ns(ours, calls)
    print_rows("from Python, warm:", [("nelvo CompiledCatalog.parse_number_json", python_ns)] + peers, python_ns,
               at_least(3))
    print(f"  {'nelvo CompiledCatalog.parse_percent_json':40} {per_call_ns(ours_percent, calls):10.1f}")
    if first:
        median = figure(statistics.median(first), FIRST_CALL_US, "first call per locale, median", digits=1)
        print(f"first parse_number_json per locale (builds its data): median {median}, "
              f"max {max(first):.1f} us over {len(first)} locales")


if __name__ == "__main__":
    run(main)
