"""Locale texts seen once, as requests write them (a private-use subtag, an unknown keyword, an
unknown calendar, a variant or a language no data has), among the locale-value methods: each
formats as its locale does, and the process does not keep growing with them."""
import json
import os
import subprocess
import sys

import pytest

import nelvo_core

PACKAGE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(nelvo_core.__file__)))
FORMATS = {
    "number": {"plain": {}},
    "percent": {"share": {"input": {"affix": "required"}}},
    "currency": {"money": {}},
    "unit": {"short": {"width": "short"}},
    "datetime": {"zone": {"length": "long", "time_zone_name": "short"}},
}
CALLS = """
calls = [lambda l: catalog.format_currency(l, "money", "1234.5", "EUR"),
         lambda l: catalog.format_percent(l, "share", "0.25"),
         lambda l: catalog.format_number(l, "plain", "1234.5"),
         lambda l: catalog.format_unit(l, "short", "3", "kilometer"),
         lambda l: catalog.format_datetime(l, "zone", 2023, 7, 4, 11, 7, 59, 0, "America/New_York", -14400,
                                           1688483220)]
"""
ONE_OFF_TEXTS = """
def one_off(index):
    noise = format(index * 7919 % 16**8, "08x")
    base = ("en", "de", "fr-CH", "ja", "ar-EG")[index % 5]
    unknown = "q" + chr(97 + index % 20) + chr(97 + index // 20 % 26)  # no table knows qaa to qtz
    forms = [f"{base}-x-{noise}", f"{base}-u-zq-{noise}", f"{base}-u-ca-{noise}", f"{base}-v{noise[:6]}",
             f"{unknown}-x-{noise}"]
    return base, forms[index // 5 % len(forms)]
"""
GROWTH = """
import json, sys
from nelvo_core._native import i18n
catalog = i18n.CatalogCompiler().compile(json.dumps({"schema_version": 1, "active_locales": ["en"], "packages": [],
                                                     "catalogs": [], "formats": %(formats)r}))
%(calls)s
%(one_off)s
def resident_kib():
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
for index in range(2_000):  # the bases' own data, and the process's first growth
    calls[index %% len(calls)](one_off(index)[0])
before = resident_kib()
for index in range(int(sys.argv[1])):
    calls[index %% len(calls)](one_off(index)[1])
print(json.dumps((resident_kib() - before) / 1024))
"""


def in_fresh_interpreter(code, *arguments):
    environment = dict(os.environ, PYTHONPATH=PACKAGE_ROOT)
    done = subprocess.run([sys.executable, "-c", code, *map(str, arguments)], env=environment, capture_output=True,
                          text=True, timeout=600)
    assert done.returncode == 0, done.stderr[-3000:]
    return json.loads(done.stdout)


def test_one_off_locale_texts_format_as_their_locale():
    from nelvo_core._native import i18n

    catalog = i18n.CatalogCompiler().compile(json.dumps(
        {"schema_version": 1, "active_locales": ["en"], "packages": [], "catalogs": [], "formats": FORMATS}))
    namespace = {"catalog": catalog}
    exec(CALLS + ONE_OFF_TEXTS, namespace)
    for index in range(200):
        base, text = namespace["one_off"](index)
        if not text.startswith(base):
            continue  # a language without data formats as the root does
        call = namespace["calls"][index % 5]
        assert call(text) == call(base), text


@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", "") or "libtsan" in os.environ.get("LD_PRELOAD", ""),
                    reason="a sanitizer holds freed memory back: the resident size says nothing then")
def test_one_off_locale_texts_leave_memory_bounded():
    # 20,000 texts fill the caches keyed by text to their budgets (8 MiB in all) and ICU's own
    # caches not at all; each text reaching ICU whole would leave kilobytes.
    growth_mib = in_fresh_interpreter(GROWTH % {"formats": FORMATS, "calls": CALLS, "one_off": ONE_OFF_TEXTS}, 20_000)
    assert growth_mib < 20, f"{growth_mib:.1f} MiB"
