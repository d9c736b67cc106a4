"""CompiledCatalog's value formatting per call from Python against Babel (python3-babel).

Dates, times and date-times (medium without a zone; long with a short zone name, as Babel's
long date-time shows one) against Babel's format_date,
format_time and format_datetime; numbers, percentages and currency amounts against
format_decimal, format_percent and format_currency. Warm: the same five locales again and
again, ours and Babel's taking turns. First call: one call per locale that neither side has
seen in this process (ours builds its ICU formatters and locale data, Babel loads its locale
data), median and maximum over the locales both know.

Goals, warm: at least 2x faster than Babel for dates and times, 5x for numbers and percentages,
3x for currency amounts; a warm percentage costing at most 2 format_number calls of the same run
and a currency amount at most 5 (each writes its number in a notation of its own, kept per
locale); a first call of the temporal methods under 2 ms (the median).
"""
import datetime
import json
import statistics
import sys
import time
from decimal import Decimal

from _report import SMOKE, at_least, at_most, faster, figure, run
from _timing import best_seconds_in_turns
from nelvo_core._native import i18n

WARM_LOCALES = ["en", "de", "fr", "ja", "ar"]
FORMATS = {
    "number": {"plain": {}},
    "percent": {"share": {"input": {"affix": "required"}}},
    "currency": {"money": {}},
    "date": {"medium": {"length": "medium"}},
    "time": {"medium": {"length": "medium"}},
    "datetime": {"plain": {"length": "medium", "time_zone_name": "none"},
                 "zone": {"length": "long", "time_zone_name": "short"}},
}
ZONE = "America/New_York"
MOMENT = 1688483220  # 2023-07-04 15:07:00 UTC
TEMPORAL = ["format_date", "format_time", "format_datetime (no zone)", "format_datetime (short zone)"]
WARM_AGAINST_BABEL = {**{name: at_least(2) for name in TEMPORAL}, "format_number": at_least(5),
                      "format_percent": at_least(5), "format_currency": at_least(3)}
FIRST_CALL_MS = {name: at_most(2, " ms") for name in TEMPORAL}
COST_IN_NUMBER_CALLS = {"format_percent": at_most(2), "format_currency": at_most(5)}


def catalog():
    request = {"schema_version": 1, "active_locales": ["en"], "packages": [], "catalogs": [], "formats": FORMATS}
    return i18n.CatalogCompiler().compile(json.dumps(request))


def cases(ours):
    """(name, our call of a locale, Babel's call of a locale)."""
    from babel import dates, numbers
    import babel

    zone = babel.dates.get_timezone(ZONE)
    day = datetime.date(2023, 7, 4)
    clock = datetime.time(11, 7, 59)
    moment = datetime.datetime(2023, 7, 4, 11, 7, 59)
    aware = datetime.datetime.fromtimestamp(MOMENT, zone)
    return [
        ("format_date", lambda l: ours.format_date(l, "medium", 2023, 7, 4),
         lambda l: dates.format_date(day, "medium", locale=l)),
        ("format_time", lambda l: ours.format_time(l, "medium", 11, 7, 59, 0),
         lambda l: dates.format_time(clock, "medium", locale=l)),
        ("format_datetime (no zone)", lambda l: ours.format_datetime(l, "plain", 2023, 7, 4, 11, 7, 59, 0, "", 0, 0),
         lambda l: dates.format_datetime(moment, "medium", locale=l)),
        ("format_datetime (short zone)",
         lambda l: ours.format_datetime(l, "zone", 2023, 7, 4, 11, 7, 59, 0, ZONE, -14400, MOMENT),
         lambda l: dates.format_datetime(aware, "long", tzinfo=zone, locale=l)),
        ("format_number", lambda l: ours.format_number(l, "plain", "1234567.891"),
         lambda l: numbers.format_decimal(Decimal("1234567.891"), locale=l)),
        ("format_percent", lambda l: ours.format_percent(l, "share", "0.256"),
         lambda l: numbers.format_percent(Decimal("0.256"), locale=l)),
        ("format_currency", lambda l: ours.format_currency(l, "money", "1234.5", "EUR"),
         lambda l: numbers.format_currency(Decimal("1234.5"), "EUR", locale=l)),
    ]


def warm_rows(ours):
    rounds = 300
    rows = []
    for name, mine, theirs in cases(ours):
        for locale in WARM_LOCALES:  # builds what both sides keep
            mine(locale), theirs(locale)

        def run(call):
            def body():
                for _ in range(rounds):
                    for locale in WARM_LOCALES:
                        call(locale)
            return body

        best = best_seconds_in_turns([run(mine), run(theirs)], 7)
        calls = rounds * len(WARM_LOCALES)
        rows.append((name, best[0] * 1e6 / calls, best[1] * 1e6 / calls))
    return rows


def first_call_rows(ours):
    import babel.localedata

    known = set(babel.localedata.locale_identifiers())
    # Locales no other part of this run touched, spelled as both sides read them.
    fresh = [l for l in sorted(known) if "_" in l and l.split("_")[0] not in {x.split("-")[0] for x in WARM_LOCALES}]
    rows = []
    per_case = 12
    for index, (name, mine, theirs) in enumerate(cases(ours)):
        locales = fresh[index * per_case:(index + 1) * per_case]
        ours_ms, babel_ms = [], []
        for locale in locales:
            tag = locale.replace("_", "-")
            start = time.perf_counter()
            mine(tag)
            ours_ms.append((time.perf_counter() - start) * 1e3)
            start = time.perf_counter()
            theirs(locale)
            babel_ms.append((time.perf_counter() - start) * 1e3)
        rows.append((name, statistics.median(ours_ms), max(ours_ms), statistics.median(babel_ms), max(babel_ms)))
    return rows


def main():
    try:
        import babel  # noqa: F401
    except ImportError:
        if SMOKE:  # every row sets ours against Babel: without it a smoke run has nothing to run
            print("Babel is not installed (python3-babel): skipped")
            return
        sys.exit("Babel is not installed (python3-babel): `make bench-deps`")
    ours = catalog()
    first = first_call_rows(ours)
    print("value formatting per call from Python, warm (microseconds); ours is N times faster than Babel")
    warm = warm_rows(ours)
    for name, mine, theirs in warm:
        print(f"  {name:<30} ours {mine:7.2f}   Babel {theirs:7.2f}   "
              f"{figure(faster(mine, theirs), WARM_AGAINST_BABEL[name], f'{name}, warm', digits=1)}")
    ours_warm = {name: mine for name, mine, _ in warm}
    print("a warm call of ours, in warm format_number calls of this run")
    for name, goal in COST_IN_NUMBER_CALLS.items():
        cost = ours_warm[name] / ours_warm["format_number"]
        print(f"  {name:<30} {figure(cost, goal, f'{name}, in format_number calls')}")
    print("first call per locale (milliseconds, median / max over 12 locales each)")
    for name, median, worst, babel_median, babel_worst in first:
        median_figure = figure(median, FIRST_CALL_MS.get(name), f"{name}, first call median", unit=" ms")
        print(f"  {name:<30} ours {median_figure:27} / {worst:6.2f}   Babel {babel_median:6.2f} / {babel_worst:6.2f}")


if __name__ == "__main__":
    run(main)
