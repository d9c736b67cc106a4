"""The locale caches under a server's load, per call from Python: working sets as large as every
locale ICU has with the currencies of a price list, one-off locale texts mixed among hot calls,
the first call of a currency new to a warm locale, and the memory a flood of one-off locale texts
leaves behind.

- Round robin over working sets of two sizes, each warm (every entry built before the timing):
  format_currency over 1,200 (locale, currency) pairs against 60 pairs; format_number,
  format_percent, parse_percent_json and format_unit over every locale ICU lists against 50 of
  them. Goal: the large set costs at most 3x the small one a call (what is left is the
  processor's own caches, not ours).
- Hot calls among one-off locale texts: between two hot calls, four calls with a private-use
  locale text never seen before (en-x-<random>), against the same hot calls between four builds
  of ICU's own currency formatter for random locales (PyICU), which churn the processor's caches
  as much without touching ours. Only the hot calls are timed. Goal: at most 2x.
- The first call of a currency new to a warm locale (its number data, percent and one currency
  cached) against building and using ICU's formatter for a currency new to the same locale
  (PyICU: NumberFormatter with the currency in the short width, one amount formatted); medians
  over the locales and currencies. Goal: at most 2x. A new locale's first call is shown beside it.
- Warm calls: a currency amount costs at most 5 format_number calls, a percentage at most 2.
- Memory, in a fresh interpreter: every locale ICU lists with 12 currencies, then 200,000 calls
  with one-off locale texts (24 locales, each text with a private-use subtag, an unknown keyword,
  an unknown calendar or an unknown variant of its own) over the money, percent, number, unit
  and date-time methods. Goal: the resident size grows by at most 64 MiB over both.
- Memory of texts whose names ICU has no bundle for, each kind in a fresh interpreter, through
  format_number, format_currency and format_date in turn: 300,000 texts of codes ICU knows whose
  combination has no bundle (every language ICU has, a script and a region: "de-Cyrl-AQ",
  "fr-Thai-JP"), 90,000 of unknown scripts ("de-Yqab-CH-x-1"), 90,000 of a language (24 of
  them, as a site's), a region and private use ("fr-JP-x-1"). Goals: the known-code texts grow the
  resident size by at most 64 MiB, and by at most 6 MiB over their last 100,000; each of the others
  by at most 24 MiB, and by at most 3 MiB over their last 30,000. ICU keeps a record of every
  bundle name it is asked for: were these names handed to it, each text would leave some 300 bytes
  for good. The last row, every language ICU has in every region with private use, is shown
  without a goal: its dates are a working set of some 600 formatters (each language at its
  regions' hour cycles and calendars), which fill the formatters' budget and stay there.
"""
import json
import os
import random
import statistics
import string
import subprocess
import sys
import time

from _report import SMOKE, at_most, figure, run
from _timing import best_seconds_in_turns
import nelvo_core
from nelvo_core._native import i18n

# The probe in a fresh interpreter imports the package this run imports.
PACKAGE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(nelvo_core.__file__)))
FORMATS = {
    "number": {"plain": {}},
    "percent": {"share": {"input": {"affix": "required"}}},
    "currency": {"money": {}},
    "unit": {"short": {"width": "short"}},
    "datetime": {"zone": {"length": "long", "time_zone_name": "short"}},
}
CURRENCIES = ["USD", "EUR", "JPY", "GBP", "CHF", "CNY", "INR", "BRL", "CAD", "AUD", "SEK", "MXN"]
# Currencies no other row uses, for first calls.
NEW_CURRENCIES = ["NOK", "DKK", "PLN", "CZK", "HUF", "KRW", "SGD", "HKD", "NZD", "ZAR", "TRY", "ILS",
                  "THB", "IDR", "PHP", "RUB", "SAR", "AED", "EGP", "MYR", "TWD", "VND", "ARS", "CLP"]
LARGE_OVER_SMALL = at_most(3)
AMONG_ONE_OFFS = at_most(2)
FIRST_CURRENCY_CALL = at_most(2)
COST_IN_NUMBER_CALLS = {"format_currency": at_most(5), "format_percent": at_most(2)}
RSS_GROWTH = at_most(64, " MiB")
# Per kind of one-off text: its count, how many languages it is written in (None: every language
# ICU has), and the goals of its growth in all and over its last third (None: shown, no goal).
FLOOD_KINDS = {
    "known codes": (300_000, None, at_most(64, " MiB"), at_most(6, " MiB")),
    "unknown scripts": (90_000, None, at_most(24, " MiB"), at_most(3, " MiB")),
    "regions and private use": (90_000, 24, at_most(24, " MiB"), at_most(3, " MiB")),
    "every language's regions": (90_000, None, None, None),
}


def catalog():
    request = {"schema_version": 1, "active_locales": ["en"], "packages": [], "catalogs": [], "formats": FORMATS}
    return i18n.CatalogCompiler().compile(json.dumps(request))


def icu_locales(ours):
    """Every locale ICU lists, as language tags our methods take."""
    import icu

    tags = sorted({icu.Locale(name).toLanguageTag() for name in icu.Locale.getAvailableLocales()})
    return [tag for tag in tags if tag != "und"]


def random_text(generator, length=8):
    return "".join(generator.choice(string.ascii_lowercase + string.digits) for _ in range(length))


def methods(ours):
    return {
        "format_currency": lambda locale, currency="EUR": ours.format_currency(locale, "money", "1234.5", currency),
        "format_number": lambda locale: ours.format_number(locale, "plain", "1234567.891"),
        "format_percent": lambda locale: ours.format_percent(locale, "share", "0.256"),
        "parse_percent_json": lambda locale: ours.parse_percent_json(locale, "share", "25%"),
        "format_unit": lambda locale: ours.format_unit(locale, "short", "3.5", "kilometer"),
    }


def per_call_us(calls, arguments, repeat):
    """Microseconds a call of the best of `repeat` rounds over every argument tuple, for each of
    `calls`, which take turns."""
    def round_of(call):
        def body():
            for argument in arguments:
                call(*argument)
        return body

    best = best_seconds_in_turns([round_of(call) for call in calls], repeat)
    return [seconds * 1e6 / len(arguments) for seconds in best]


def working_set_rows(ours, locales):
    call = methods(ours)
    rows = []
    small_locales = locales[::max(1, len(locales) // 5)][:5]
    large_locales = locales[::max(1, len(locales) // 100)][:100]
    small = [(locale, currency) for locale in small_locales for currency in CURRENCIES]
    large = [(locale, currency) for locale in large_locales for currency in CURRENCIES]
    if SMOKE:
        large = large[:24]
    for pairs in (small, large):
        for pair in pairs:
            call["format_currency"](*pair)
    small_us, large_us = (per_call_us([call["format_currency"]], pairs, 7)[0] for pairs in (small, large))
    rows.append(("format_currency", len(small), small_us, len(large), large_us))
    fifty = [(locale,) for locale in locales[::max(1, len(locales) // 50)][:50]]
    every = [(locale,) for locale in (locales[:24] if SMOKE else locales)]
    for name in ("format_number", "format_percent", "parse_percent_json", "format_unit"):
        for (locale,) in fifty + every:
            call[name](locale)
        small_us, large_us = (per_call_us([call[name]], arguments, 7)[0] for arguments in (fifty, every))
        rows.append((name, len(fifty), small_us, len(every), large_us))
    return rows


def one_off_rows(ours, locales):
    import icu

    generator = random.Random(7)
    currency = methods(ours)["format_currency"]
    hot = [(locale, code) for locale in ("en", "de", "fr-CH", "ja", "ar") for code in ("EUR", "USD")]
    rounds = 100 if SMOKE else 4000
    one_off_texts = [f"en-x-{random_text(generator)}" for _ in range(4 * rounds)]
    icu_builds = [(generator.choice(locales), generator.choice(CURRENCIES)) for _ in range(4 * rounds)]
    width = icu.UNumberUnitWidth.SHORT

    def build_icu(locale, code):
        icu.NumberFormatter.withLocale(icu.Locale.forLanguageTag(locale)).unit(
            icu.CurrencyUnit(code)).unitWidth(width).formatDouble(1234.5)

    for pair in hot:
        currency(*pair)
    for pair in icu_builds[:50]:  # ICU's data for most locales loaded before the timing
        build_icu(*pair)

    def hot_among(between, inputs):
        clock = time.perf_counter
        total = 0.0
        for index in range(rounds):
            for argument in inputs[4 * index:4 * index + 4]:
                between(*argument)
            pair = hot[index % len(hot)]
            start = clock()
            currency(*pair)
            total += clock() - start
        return total * 1e6 / rounds

    clean = min(hot_among(lambda *_: None, [()] * (4 * rounds)) for _ in range(3))
    among_ours = hot_among(lambda text: currency(text), [(text,) for text in one_off_texts])
    among_icu = hot_among(build_icu, icu_builds)
    return clean, among_ours, among_icu


def first_call_rows(ours, locales):
    import icu

    currency = methods(ours)["format_currency"]
    width = icu.UNumberUnitWidth.SHORT
    generator = random.Random(11)
    count = 6 if SMOKE else 48
    # Locales not otherwise touched by this run's earlier rows are the ones at odd positions.
    sample = generator.sample(locales, count * 2)
    warm, fresh = sample[:count], sample[count:]
    ours_us, icu_us = [], []
    clock = time.perf_counter

    def icu_call(locale, code):
        start = clock()
        icu.NumberFormatter.withLocale(icu.Locale.forLanguageTag(locale)).unit(
            icu.CurrencyUnit(code)).unitWidth(width).formatDouble(1234.5)
        return (clock() - start) * 1e6

    def our_call(locale, code):
        start = clock()
        currency(locale, code)
        return (clock() - start) * 1e6

    new_locale_ours, new_locale_icu = [], []
    for index, locale in enumerate(fresh):
        if index % 2:
            new_locale_ours.append(our_call(locale, "EUR"))
        else:
            new_locale_icu.append(icu_call(locale, "EUR"))
    for locale in warm:
        ours.format_percent(locale, "share", "0.5")
        currency(locale, "EUR")
        icu_call(locale, "EUR")
        codes = generator.sample(NEW_CURRENCIES, 8)
        for index in range(4):  # ours and ICU's each a currency the other has not used here
            ours_code, icu_code = codes[2 * index], codes[2 * index + 1]
            if index % 2:
                ours_us.append(our_call(locale, ours_code))
                icu_us.append(icu_call(locale, icu_code))
            else:
                icu_us.append(icu_call(locale, icu_code))
                ours_us.append(our_call(locale, ours_code))
    return (statistics.median(ours_us), statistics.median(icu_us), statistics.median(new_locale_ours),
            statistics.median(new_locale_icu))


def warm_cost_rows(ours):
    call = methods(ours)
    locales = ["en", "de", "fr", "ja", "ar"]
    pairs = [(locale, code) for locale in locales for code in CURRENCIES]
    arguments = [(locale,) for locale in locales] * len(CURRENCIES)
    for pair in pairs:
        call["format_currency"](*pair)
    for (locale,) in arguments:
        call["format_percent"](locale)
        call["format_number"](locale)
    number, percent = per_call_us([call["format_number"], call["format_percent"]], arguments, 9)
    money = per_call_us([call["format_currency"]], pairs, 9)[0]
    return number, {"format_currency": money, "format_percent": percent}


MEMORY_PROBE = """
import json, random, string, sys
from nelvo_core._native import i18n
locales, flood = json.loads(sys.argv[1]), int(sys.argv[2])
def resident_mib():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
ours = i18n.CatalogCompiler().compile(json.dumps({"schema_version": 1, "active_locales": ["en"], "packages": [],
                                                  "catalogs": [], "formats": %(formats)r}))
ours.format_currency("en", "money", "1", "EUR")
start = resident_mib()
for locale in locales:
    for code in %(currencies)r:
        ours.format_currency(locale, "money", "1234.5", code)
warm = resident_mib()
generator = random.Random(5)
bases = locales[::max(1, len(locales) // 24)][:24]
def text():
    base = generator.choice(bases)
    noise = "".join(generator.choice(string.ascii_lowercase + string.digits) for _ in range(8))
    form = generator.randrange(4)
    return [f"{base}-x-{noise}", f"{base}-u-z{noise[0]}-{noise}", f"{base}-u-ca-{noise}", f"{base}-{noise}"][form]
calls = [lambda l: ours.format_currency(l, "money", "1234.5", "EUR"),
         lambda l: ours.format_percent(l, "share", "0.25"),
         lambda l: ours.format_number(l, "plain", "1234.5"),
         lambda l: ours.format_unit(l, "short", "3", "kilometer"),
         lambda l: ours.format_datetime(l, "zone", 2023, 7, 4, 11, 7, 59, 0, "America/New_York", -14400, 1688483220)]
for index in range(flood):
    try:
        calls[index %% len(calls)](text())
    except i18n.I18nCompileError:
        pass
print(json.dumps([start, warm, resident_mib()]))
"""


def memory_row(locales):
    flood = 2000 if SMOKE else 200_000
    chosen = locales[:24] if SMOKE else locales
    environment = dict(os.environ, PYTHONPATH=PACKAGE_ROOT)
    probe = MEMORY_PROBE % {"formats": FORMATS, "currencies": CURRENCIES}
    output = subprocess.run([sys.executable, "-c", probe, json.dumps(chosen), str(flood)], check=True,
                            capture_output=True, text=True, env=environment).stdout
    start, warm, end = json.loads(output)
    return len(chosen), flood, warm - start, end - warm, end - start


FLOOD_PROBE = """
import json, sys
from nelvo_core._native import i18n
kind, count, languages, scripts, regions = sys.argv[1], int(sys.argv[2]), *json.loads(sys.argv[3])
def resident_mib():
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:")) / 1024
formats = {"number": {"plain": {}}, "currency": {"money": {}}, "date": {"medium": {"length": "medium"}}}
ours = i18n.CatalogCompiler().compile(json.dumps({"schema_version": 1, "active_locales": ["en"], "packages": [],
                                                  "catalogs": [], "formats": formats}))
calls = [lambda l: ours.format_number(l, "plain", "1234.5"),
         lambda l: ours.format_currency(l, "money", "1234.5", "EUR"),
         lambda l: ours.format_date(l, "medium", 2023, 7, 4)]
letters = "abcdefghijklmnopqrstuvwxyz"
def text(index):
    language, rest = languages[index % len(languages)], index // len(languages)
    if kind == "known codes":
        return f"{language}-{scripts[rest % len(scripts)]}-{regions[rest // len(scripts) % len(regions)]}"
    if kind == "unknown scripts":  # no script begins "Yq"
        script = "Yq" + letters[rest % 26] + letters[rest // 26 % 26]
        return f"{language}-{script}-{regions[rest // 676 % len(regions)]}-x-{index:x}"
    return f"{language}-{regions[rest % len(regions)]}-x-{index:x}"  # a region and private use
for call in calls:
    call("en")
start = resident_mib()
last_third = None
for index in range(count):
    if index == 2 * count // 3:
        last_third = resident_mib()
    try:
        calls[index % len(calls)](text(index))
    except i18n.I18nCompileError:
        pass
end = resident_mib()
print(json.dumps([end - start, end - last_third]))
"""


def flood_rows():
    """Per kind of one-off text: its count and the growth of the resident size in all and over
    its last third."""
    import icu

    every_language = sorted({icu.Locale(name).getLanguage() for name in icu.Locale.getAvailableLocales()} - {"", "root"})
    scripts = ["Latn", "Cyrl", "Arab", "Hans", "Hant", "Deva", "Hebr", "Ethi", "Thai", "Grek", "Geor", "Armn"]
    regions = sorted(icu.Region.getAvailable(icu.URegionType.TERRITORY)) + ["419", "150"]
    environment = dict(os.environ, PYTHONPATH=PACKAGE_ROOT)
    rows = []
    for kind, (count, language_count, _, _) in FLOOD_KINDS.items():
        count = 3000 if SMOKE else count
        languages = every_language
        if language_count is not None:
            languages = every_language[::len(every_language) // language_count][:language_count]
        probe_kind = "regions and private use" if kind == "every language's regions" else kind
        output = subprocess.run([sys.executable, "-c", FLOOD_PROBE, probe_kind, str(count),
                                 json.dumps([languages, scripts, regions])],
                                check=True, capture_output=True, text=True, env=environment).stdout
        in_all, last_third = json.loads(output)
        rows.append((kind, count, in_all, last_third))
    return rows


def main():
    try:
        import icu  # noqa: F401
    except ImportError:
        if SMOKE:  # every row needs ICU's locale list or its formatter from Python
            print("PyICU is not installed (python3-icu): skipped")
            return
        sys.exit("PyICU is not installed (python3-icu): `make bench-deps`")
    ours = catalog()
    locales = icu_locales(ours)
    first = first_call_rows(ours, locales)
    print("first call of a currency new to a warm locale (microseconds, medians)")
    print(f"  ours {first[0]:7.1f}   building and using ICU's formatter {first[1]:7.1f}   ours in ICU's: "
          f"{figure(first[0] / first[1], FIRST_CURRENCY_CALL, 'first call of a new currency, in ICU builds')}")
    print(f"  a new locale: ours {first[2]:7.1f}   ICU's formatter {first[3]:7.1f}")

    print("round robin over a warm working set (microseconds a call); the large set in calls of the small")
    for name, small_count, small_us, large_count, large_us in working_set_rows(ours, locales):
        ratio = figure(large_us / small_us, LARGE_OVER_SMALL, f"{name}, {large_count} over {small_count}")
        print(f"  {name:<20} {small_count:5} {small_us:7.2f}   {large_count:5} {large_us:7.2f}   {ratio}")

    clean, among_ours, among_icu = one_off_rows(ours, locales)
    print("a hot format_currency call (microseconds), alone and among 4 others")
    ratio = figure(among_ours / among_icu, AMONG_ONE_OFFS,
                   "hot calls among one-off texts, in hot calls among ICU builds")
    print(f"  alone {clean:7.2f}   among one-off locale texts {among_ours:7.2f}   among ICU builds {among_icu:7.2f}"
          f"   {ratio}")

    number, costs = warm_cost_rows(ours)
    print(f"a warm call in warm format_number calls ({number:.2f} us)")
    for name, goal in COST_IN_NUMBER_CALLS.items():
        ratio = figure(costs[name] / number, goal, f"{name}, in format_number calls")
        print(f"  {name:<20} {costs[name]:7.2f} us   {ratio}")

    count, flood, warm, flooded, total = memory_row(locales)
    print(f"resident size: {count} locales x {len(CURRENCIES)} currencies grow it {warm:.1f} MiB, then {flood} "
          f"one-off locale texts {flooded:.1f} MiB; in all {figure(total, RSS_GROWTH, 'resident growth', digits=1)}")

    print("resident size under one-off texts whose names have no bundle (number, money, date in turn)")
    for kind, count, in_all, last_third in flood_rows():
        _, _, all_goal, last_goal = FLOOD_KINDS[kind]
        if all_goal is None:
            print(f"  {count:7} {kind:<24} in all {in_all:.1f} MiB   last third {last_third:.1f} MiB"
                  "   (a working set of some 600 date formatters: bounded by their budget)")
            continue
        print(f"  {count:7} {kind:<24} in all {figure(in_all, all_goal, f'{kind}: resident growth', digits=1)}"
              f"   last third {figure(last_third, last_goal, f'{kind}: growth over the last third', digits=1)}")


if __name__ == "__main__":
    run(main)
