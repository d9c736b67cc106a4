"""format_date, format_time and format_datetime per call from Python against a prebuilt ICU
formatter: PyICU (python3-icu) with its DateFormat made once, formatting the same values.

Each side formats the same 1,024 values in turn (a new value each call), in English at medium
length; ours takes the fields as the method does, PyICU the moment as seconds since 1970 in UTC.
The two take turns, and the best of several rounds counts. Prints nanoseconds per call and how
many times faster ours is (goal: at most 1.2 times PyICU's cost, that is at least 0.83x as fast).
"""
import calendar
import json
import sys

from _report import SMOKE, at_least, faster, figure, run
from _timing import best_seconds_in_turns
from nelvo_core._native import i18n

FORMATS = {"date": {"medium": {"length": "medium"}}, "time": {"medium": {"length": "medium"}},
           "datetime": {"medium": {"length": "medium", "time_zone_name": "none"}}}
ROUNDS = 50
AGAINST_PYICU = at_least(0.83)  # at most 1.2 times its cost


def catalog():
    request = {"schema_version": 1, "active_locales": ["en"], "packages": [], "catalogs": [], "formats": FORMATS}
    return i18n.CatalogCompiler().compile(json.dumps(request))


def values():
    """1,024 date-times in 2023, each as fields and as seconds since 1970 (UTC)."""
    fields = [(2023, 1 + i % 12, 1 + i % 28, i % 24, (7 * i) % 60, (13 * i) % 60) for i in range(1024)]
    return fields, [float(calendar.timegm(value)) for value in fields]


def main():
    try:
        import icu
    except ImportError:
        if not SMOKE:
            sys.exit("PyICU is not installed (python3-icu): `make bench-deps`")
        icu = None
    ours = catalog()
    fields, moments = values()
    dates = [value[:3] for value in fields]
    times = [value[3:] for value in fields]
    fd, ft, fdt = ours.format_date, ours.format_time, ours.format_datetime
    prebuilt = None
    if icu is not None:
        locale = icu.Locale.forLanguageTag("en")
        medium = icu.DateFormat.kMedium
        prebuilt = {"date": icu.DateFormat.createDateInstance(medium, locale),
                    "time": icu.DateFormat.createTimeInstance(medium, locale),
                    "datetime": icu.DateFormat.createDateTimeInstance(medium, medium, locale)}
        for formatter in prebuilt.values():
            formatter.setTimeZone(icu.TimeZone.getGMT())
        assert fd("en", "medium", *dates[5]) == prebuilt["date"].format(moments[5])
        assert ft("en", "medium", *times[5], 0) == prebuilt["time"].format(moments[5])

    def our_dates():
        for _ in range(ROUNDS):
            for year, month, day in dates:
                fd("en", "medium", year, month, day)

    def our_times():
        for _ in range(ROUNDS):
            for hour, minute, second in times:
                ft("en", "medium", hour, minute, second, 0)

    def our_date_times():
        for _ in range(ROUNDS):
            for year, month, day, hour, minute, second in fields:
                fdt("en", "medium", year, month, day, hour, minute, second, 0, "", 0, 0)

    def theirs(formatter):
        format_moment = formatter.format

        def run():
            for _ in range(ROUNDS):
                for moment in moments:
                    format_moment(moment)
        return run

    calls = ROUNDS * len(moments)
    print("temporal formatting per call from Python, nanoseconds; ours is N times faster than PyICU's prebuilt "
          "DateFormat")
    for name, mine in (("format_date", our_dates), ("format_time", our_times), ("format_datetime", our_date_times)):
        kind = name.removeprefix("format_")
        if prebuilt is None:  # a smoke run without PyICU
            print(f"  {name:<16} ours {best_seconds_in_turns([mine], 7)[0] * 1e9 / calls:7.0f}")
            continue
        best = best_seconds_in_turns([mine, theirs(prebuilt[kind])], 7)
        ours_ns, pyicu_ns = (seconds * 1e9 / calls for seconds in best)
        print(f"  {name:<16} ours {ours_ns:7.0f}   PyICU {pyicu_ns:7.0f}   "
              f"{figure(faster(ours_ns, pyicu_ns), AGAINST_PYICU, name)}")


if __name__ == "__main__":
    run(main)
