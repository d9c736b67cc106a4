"""format_number_value per call against Babel's format_decimal and PyICU's prebuilt
LocalizedNumberFormatter.formatDecimal.

Ours is timed in C++ by build/bench/format_number_bench: warm calls (the locale's number data
cached) over five values in five locales, each call checking the profile, parsing the locale
text and the value and writing the text; and the first call of each of the 800 locales ICU
lists, which builds that locale's data. The peers format the same values in the same locales
from Python: Babel with its defaults, PyICU with formatters built once beforehand (so the
figure leaves out building, which ours includes on its first call). The Python-surface figure
of ours comes with the catalog method that calls it. Goals: warm, at least 10x faster than Babel
and no slower than prebuilt PyICU; a first call under 100 us (the median over the locales).
"""
import os
import subprocess
import sys

from _report import at_least, at_most, faster, figure, run
from _timing import per_call_ns

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXECUTABLE = os.path.join(ROOT, "build", "bench", "format_number_bench")
LOCALES = ["en", "de", "fr", "hi", "ar"]
VALUES = ["1234567.891", "-0.5", "42", "+1234.50", "1000000"]
FIRST_CALL_US = at_most(100, " us")


def main():
    if not os.path.exists(EXECUTABLE):
        sys.exit(f"missing {EXECUTABLE}: run `make build` first")
    warm, first = subprocess.run([EXECUTABLE], check=True, capture_output=True, text=True).stdout.splitlines()
    first_median, first_max, first_count = first.split()
    rounds = 200
    calls = rounds * len(LOCALES) * len(VALUES)
    rows = [("nelvo format_number_value (C++)", float(warm), None)]
    try:
        from decimal import Decimal

        from babel.numbers import format_decimal

        decimals = [Decimal(value) for value in VALUES]

        def babel():
            for _ in range(rounds):
                for locale in LOCALES:
                    for value in decimals:
                        format_decimal(value, locale=locale)

        rows.append(("Babel format_decimal", per_call_ns(babel, calls), at_least(10)))
    except ImportError:
        print("Babel is not installed (python3-babel): skipped")
    try:
        import icu

        formatters = [icu.NumberFormatter.withLocale(icu.Locale.forLanguageTag(locale)) for locale in LOCALES]
        encoded = [value.encode() for value in VALUES]  # PyICU takes the decimal text as bytes

        def pyicu():
            for _ in range(rounds):
                for formatter in formatters:
                    for value in encoded:
                        formatter.formatDecimal(value)

        rows.append(("PyICU prebuilt formatDecimal", per_call_ns(pyicu, calls), at_least(1)))
    except ImportError:
        print("PyICU is not installed (python3-icu): skipped")
    print("format_number per call, warm (nanoseconds; ours is N times faster)")
    print(f"  {rows[0][0]:<34} {rows[0][1]:9.0f}")
    for name, ns, goal in rows[1:]:
        ratio = figure(faster(float(warm), ns), goal, f"against {name}", digits=1)
        print(f"  {name:<34} {ns:9.0f}  ours faster {ratio}")
    median = figure(float(first_median), FIRST_CALL_US, "first call per locale, median", digits=1)
    print(f"first call per locale (builds its data): median {median}, "
          f"max {float(first_max):.1f} us over {first_count} locales")


if __name__ == "__main__":
    run(main)
