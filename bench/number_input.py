"""parse_number_input and parse_percent_input per call against Babel's parse_decimal (strict)
and PyICU's DecimalFormat.parse.

Ours is timed in C++ by build/bench/number_input_bench, warm (the locale's parser data built
beforehand), on the texts our number writer writes for six values in five locales; it prints
those texts, and the peers read the very same ones from Python: Babel's
parse_decimal(text, locale, strict=True), and PyICU's DecimalFormat.parse with the formatters
built once beforehand. Percent input has no peer here; its figure stands alone.
"""
import os
import subprocess
import sys

from _timing import per_call_ns

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXECUTABLE = os.path.join(ROOT, "build", "bench", "number_input_bench")


def main():
    if not os.path.exists(EXECUTABLE):
        sys.exit(f"missing {EXECUTABLE}: run `make build` first")
    lines = subprocess.run([EXECUTABLE], check=True, capture_output=True, text=True).stdout.splitlines()
    number_ns, percent_ns = (float(x) for x in lines[0].split())
    inputs = [tuple(line.split("\t")) for line in lines[1:]]
    rounds = 100
    calls = rounds * len(inputs)
    rows = [("nelvo parse_number_input (C++)", number_ns)]
    try:
        from babel.numbers import parse_decimal

        def babel():
            for _ in range(rounds):
                for locale, text in inputs:
                    parse_decimal(text, locale=locale, strict=True)

        rows.append(("Babel parse_decimal(strict=True)", per_call_ns(babel, calls)))
    except ImportError:
        print("Babel is not installed (python3-babel): skipped")
    try:
        import icu

        formats = {locale: icu.NumberFormat.createInstance(icu.Locale.forLanguageTag(locale))
                   for locale in {locale for locale, _ in inputs}}

        def pyicu():
            for _ in range(rounds):
                for locale, text in inputs:
                    formats[locale].parse(text)

        rows.append(("PyICU DecimalFormat.parse", per_call_ns(pyicu, calls)))
    except ImportError:
        print("PyICU is not installed (python3-icu): skipped")
    print(f"number input, {len(inputs)} texts in {len({locale for locale, _ in inputs})} locales, "
          "nanoseconds per call (best of runs)")
    for name, ns in rows:
        ratio = "" if name.startswith("nelvo") else f"  {ns / number_ns:7.1f}x ours"
        print(f"{name:36} {ns:10.1f}{ratio}")
    print(f"{'nelvo parse_percent_input (C++)':36} {percent_ns:10.1f}")


if __name__ == "__main__":
    main()
