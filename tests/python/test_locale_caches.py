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


# Texts of codes ICU knows whose combination has no bundle, of unknown scripts, of unknown regions
# and of known regions with private use: ICU keeps a record of every bundle name it looks for, so
# each of them handed to it whole would leave one for good (300 bytes and more a text).
FLOOD_FORMATS = {"number": {"plain": {}}, "currency": {"money": {}}, "date": {"medium": {"length": "medium"}}}
FLOOD = """
import json, sys
from nelvo_core._native import i18n
catalog = i18n.CatalogCompiler().compile(json.dumps({"schema_version": 1, "active_locales": ["en"], "packages": [],
                                                     "catalogs": [], "formats": %(formats)r}))
calls = [lambda l: catalog.format_number(l, "plain", "1234.5"),
         lambda l: catalog.format_currency(l, "money", "1234.5", "EUR"),
         lambda l: catalog.format_date(l, "medium", 2023, 7, 4)]
LANGUAGES = ("af am ar az be bg bn bs ca cs cy da de dsb el en es et eu fa ff fi fil fo fr ga gl gu ha "
             "he hi hr hsb hu hy id ig is it ja ka kk kl km kn ko ky lo lt lv mk ml mn mr ms my ne nl no "
             "pa pl ps pt ro ru rw se si sk sl so sq sr sv sw ta te th ti tr uk ur uz vi wo yo yue zh zu").split()
SCRIPTS = "Latn Cyrl Arab Hans Hant Deva Hebr Ethi Thai Grek Geor Armn Beng Taml".split()
REGIONS = ("AD AE AF AG AL AM AO AQ AR AT AU AZ BA BD BE BF BG BH BI BJ BN BO BR BS BT BW BY BZ CA CD "
           "CF CG CH CI CL CM CN CO CR CU CV CY CZ DE DJ DK DM DO DZ EC EE EG ER ES ET FI FJ FM FR GA "
           "GB GD GE GH GM GN GQ GR GT GW GY HN HR HT HU ID IE IL IN IQ IR IS IT JM JO JP KE KG KH KI "
           "KM KN KP KR KW KZ LA LB LC LI LK LR LS LT LU LV LY MA MC MD ME MG MH MK ML MM MN MR MT MU "
           "MV MW MX MY MZ NA NE NG NI NL NO NP NR NZ OM PA PE PG PH PK PL PT PW PY QA RO RS RU RW SA "
           "SB SC SD SE SG SI SK SL SM SN SO SR SS ST SV SY SZ TD TG TH TJ TL TM TN TO TR TT TV TW TZ "
           "UA UG US UY UZ VA VC VE VN VU WS YE ZA ZM ZW 419 150").split()
UNKNOWN_REGIONS = ("AA QM QN QP QQ QR QS QT QV QW QX QY QZ XA XB XC XD XE XF XG XH XI XJ XL XM XN XP XQ XR XS "
                   "XT XU XV XW XX XY XZ").split()
LETTERS = "abcdefghijklmnopqrstuvwxyz"
def text(kind, index):
    language, rest = LANGUAGES[index %% len(LANGUAGES)], index // len(LANGUAGES)
    if kind == "known codes":
        return f"{language}-{SCRIPTS[rest %% len(SCRIPTS)]}-{REGIONS[rest // len(SCRIPTS) %% len(REGIONS)]}"
    if kind == "unknown scripts":  # no script begins "Yq"
        script = "Yq" + LETTERS[rest %% 26] + LETTERS[rest // 26 %% 26]
        return f"{language}-{script}-{REGIONS[rest // 676 %% len(REGIONS)]}-x-{index:x}"
    if kind == "unknown regions":
        return f"{language}-{UNKNOWN_REGIONS[rest %% len(UNKNOWN_REGIONS)]}-x-{index:x}"
    return f"{language}-{REGIONS[rest %% 12]}-x-{index:x}"  # known regions, each text with private use
def resident_kib():
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
kind, count = sys.argv[1], int(sys.argv[2])
marks = []
for index in range(count):
    if index == 2 * count // 3:
        marks.append(resident_kib())
    calls[index %% len(calls)](text(kind, index))
marks.append(resident_kib())
print(json.dumps((marks[1] - marks[0]) / 1024))
"""


@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", "") or "libtsan" in os.environ.get("LD_PRELOAD", ""),
                    reason="a sanitizer holds freed memory back: the resident size says nothing then")
@pytest.mark.parametrize("kind", ["known codes", "unknown scripts", "unknown regions", "known regions"])
def test_one_off_texts_of_every_kind_stop_growing_the_process(kind):
    # 90,000 texts: the first 60,000 fill the caches to their budgets; the last 30,000 would grow
    # the process by 8 MiB and more were their names handed to ICU.
    growth_mib = in_fresh_interpreter(FLOOD % {"formats": FLOOD_FORMATS}, kind, 90_000)
    assert growth_mib < 3, f"{kind}: {growth_mib:.1f} MiB over the last 30,000 texts"
