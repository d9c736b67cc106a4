"""CompiledCatalog's temporal input methods per call from Python, beside Babel's parse_date and
parse_time in the same run: parse_date_json with a numeric layout and with a spelled-out month,
parse_time_json, warm (layout cached) and the first call of a locale (a private-use subtag makes
each locale new to our caches, while ICU's own data stays loaded). Goals: warm, at least 3x faster
than Babel; a first call under 3 ms (the median)."""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from _report import at_least, at_most, faster, figure, run  # noqa: E402
from _timing import best_seconds  # noqa: E402

from nelvo_core._native import i18n  # noqa: E402

CALLS = 5000
FORMATS = {
    "date": {
        "numeric": {"length": "short", "input": {"mode": "strict_text"}},
        "named": {"length": "medium", "input": {"mode": "strict_text"}},
    },
    "time": {"numeric": {"length": "short", "input": {"mode": "strict_text"}}},
}
REQUEST = {"schema_version": 1, "active_locales": ["en"], "packages": [], "catalogs": [], "formats": FORMATS}
AGAINST_BABEL = at_least(3)
FIRST_CALL_US = at_most(3000, " us")


def per_call_ns(call):
    return best_seconds(lambda: [call() for _ in range(CALLS)], 5) * 1e9 / CALLS


def first_call_us(call, count=50):
    times = []
    for index in range(count):
        start = time.perf_counter()
        call(index)
        times.append((time.perf_counter() - start) * 1e6)
    times.sort()
    return times[len(times) // 2], times[-1]


def main():
    catalog = i18n.CatalogCompiler().compile(json.dumps(REQUEST))
    ours = [
        ("parse_date_json en 11/23/1987", lambda: catalog.parse_date_json("en", "numeric", "11/23/1987")),
        ("parse_date_json en Nov 23, 1987", lambda: catalog.parse_date_json("en", "named", "Nov 23, 1987")),
        ("parse_time_json en 1:47 PM", lambda: catalog.parse_time_json("en", "numeric", "1:47 PM")),
    ]
    rows = [(name, per_call_ns(call)) for name, call in ours]
    try:
        from babel.dates import parse_date, parse_time

        peers = [
            ("Babel parse_date en 11/23/1987", lambda: parse_date("11/23/1987", locale="en")),
            ("Babel parse_time en 1:47 PM", lambda: parse_time("1:47 PM", locale="en")),
        ]
        peer_rows = [(name, per_call_ns(call)) for name, call in peers]
    except ImportError:
        print("Babel is not installed (python3-babel): skipped")
        peer_rows = []
    # Babel reads digits only (no month names), so the spelled-out case is set beside its
    # numeric parse_date.
    print("per call from Python, warm (ns); ours is N times faster than Babel")
    for index, (name, ns) in enumerate(rows):
        peer = peer_rows[[0, 0, 1][index]][1] if peer_rows else None
        ratio = figure(faster(ns, peer), AGAINST_BABEL, name, digits=1) if peer else ""
        print(f"  {name:<34} {ns:9.0f}  {ratio}")
    for name, ns in peer_rows:
        print(f"  {name:<34} {ns:9.0f}")
    print("first call of a locale (us): median, max")
    firsts = [
        ("parse_date_json numeric", lambda i: catalog.parse_date_json(f"en-x-d{i}", "numeric", "11/23/1987")),
        ("parse_date_json named", lambda i: catalog.parse_date_json(f"en-x-n{i}", "named", "Nov 23, 1987")),
        ("parse_time_json", lambda i: catalog.parse_time_json(f"en-x-t{i}", "numeric", "1:47 PM")),
    ]
    for name, call in firsts:
        median, worst = first_call_us(call)
        print(f"  {name:<34} {figure(median, FIRST_CALL_US, f'{name}, first call median', digits=1):30} {worst:9.1f}")


if __name__ == "__main__":
    run(main)
