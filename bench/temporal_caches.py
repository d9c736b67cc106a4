"""The date and time caches under a site's load, per call from Python: rotations over many
locales, hot calls among visitors seen twice, and calls spread over every locale ICU has, against
ICU's own formatters and parsers built per call (PyICU, python3-icu).

- Rotation: each of format_date, format_time, format_datetime, parse_date_json, parse_time_json
  and parse_datetime_json (medium length) round robin over 256 locales against 50, every locale
  of a rotation called twice before the timing. The kinds run one after the other in one process,
  as a server does not restart between them; then all six interleaved, each locale calling every
  kind in turn (shown, no goal); then the six kinds again at long length, whose rotations meet
  caches full of the medium ones, each asked for once more lately (a parse finds its input text
  through a format call). Goal: 256 locales cost at most 3x 50 a call.
- Hot among keys used twice: 200 hot date-time formatters, and between two hot calls one call of
  a visitor's locale text used exactly twice (a page and its request); only the hot calls are
  timed, against the same hot calls with a build of ICU's own date-time formatter for a random
  locale between them. Goal: at most 2x.
- A site among its visitors: 100 locales x 3 date-time lengths, a visitor's call between two hot
  calls, each visitor formatting twice, against a 30-locale site's hot calls among the same
  visitors. Goal: at most 2x. The same for parse_date_json in 100 hot locales, against the same
  hot calls among ICU date parses (createDateInstance built and parsing per call). Goal: at most
  2x.
- Every locale ICU has, uniform random (every locale called twice first): format_datetime per
  call against ICU's createDateTimeInstance built and used per call, parse_date_json against
  createDateInstance built and parsing per call. Goal: at most 1.5x.

A visitor's locale text names a real locale with digits and an hour cycle of its own
(`de-u-nu-thai-hc-h11`), which make a date formatter of their own. (A region override alone does
not: the dates of a language in many regions share a few formatters, by the calendar and the hour
cycle each region takes.)
"""
import json
import random
import sys
import time

from _report import SMOKE, at_most, figure, run
from _timing import best_seconds_in_turns
from nelvo_core._native import i18n

LENGTHS = ["short", "medium", "long"]
PROFILES = {length: {"length": length, "input": {"mode": "strict_text"}} for length in LENGTHS}
FORMATS = {"date": PROFILES, "time": PROFILES,
           "datetime": {length: dict(profile, time_zone_name="none") for length, profile in PROFILES.items()}}
VALUE = (1987, 11, 23, 13, 47, 59)
MOMENT = 564673679.0  # VALUE in seconds since 1970, UTC
KINDS = ["format_date", "format_time", "format_datetime", "parse_date_json", "parse_time_json",
         "parse_datetime_json"]
# Decimal numbering systems and hour cycles, for visitors' locale texts.
DIGITS = ["arab", "arabext", "bali", "beng", "cham", "deva", "fullwide", "gujr", "guru", "hanidec", "java", "khmr",
          "knda", "lana", "laoo", "latn", "lepc", "limb", "mlym", "mong", "mtei", "mymr", "olck", "orya", "saur",
          "sund", "talu", "tamldec", "telu", "thai", "tibt", "vaii"]
HOUR_CYCLES = ["h11", "h12", "h23", "h24"]
ROTATION_OVER_SMALL = at_most(3)
AMONG_TWICE_USED = at_most(2)
SITE_OVER_SMALL_SITE = at_most(2)
PARSE_AMONG_VISITORS = at_most(2)
AGAINST_ICU_PER_CALL = at_most(1.5)


def catalog():
    request = {"schema_version": 1, "active_locales": ["en"], "packages": [], "catalogs": [], "formats": FORMATS}
    return i18n.CatalogCompiler().compile(json.dumps(request))


class Calls:
    """Each kind's call for a locale text at a length; a parse reads what its locale's own
    formatter writes for VALUE, found once per locale and length."""

    def __init__(self, ours):
        self.ours = ours
        self.texts = {}

    def format(self, kind, locale, length="medium"):
        year, month, day, hour, minute, second = VALUE
        if kind == "format_date":
            return self.ours.format_date(locale, length, year, month, day)
        if kind == "format_time":
            return self.ours.format_time(locale, length, hour, minute, second, 0)
        return self.ours.format_datetime(locale, length, year, month, day, hour, minute, second, 0, "", 0, 0)

    def input_text(self, kind, locale, length):
        key = (kind, locale, length)
        if key not in self.texts:
            self.texts[key] = self.format(kind.replace("parse_", "format_").removesuffix("_json"), locale, length)
        return self.texts[key]

    def call(self, kind, locale, length="medium"):
        if kind.startswith("format_"):
            return self.format(kind, locale, length)
        return getattr(self.ours, kind)(locale, length, self.input_text(kind, locale, length))


def icu_locales():
    """Every locale ICU lists, as language tags."""
    import icu

    tags = sorted({icu.Locale(name).toLanguageTag() for name in icu.Locale.getAvailableLocales()})
    return [tag for tag in tags if tag != "und"]


def usable(calls, locales):
    """The locales every kind answers (a date profile refuses calendars that need an era)."""
    kept = []
    for locale in locales:
        try:
            for kind in KINDS:
                calls.call(kind, locale)
        except i18n.I18nCompileError:
            continue
        kept.append(locale)
    return kept


def spread(locales, count):
    return locales[::max(1, len(locales) // count)][:count]


def visitor_texts(locales, count, generator, seen):
    """`count` locale texts new to the caches: a locale with digits and an hour cycle of its own."""
    locales = [locale for locale in locales if "-u-" not in locale]
    texts = []
    while len(texts) < count:
        text = f"{generator.choice(locales)}-u-hc-{generator.choice(HOUR_CYCLES)}-nu-{generator.choice(DIGITS)}"
        if text not in seen:
            seen.add(text)
            texts.append(text)
    return texts


def rotation_us(call, arguments, repeat=5):
    """Microseconds a call over one round of `arguments`, the best of `repeat` rounds, after two
    rounds not timed."""
    for _ in range(2):
        for argument in arguments:
            call(*argument)

    def body():
        for argument in arguments:
            call(*argument)

    return best_seconds_in_turns([body], repeat)[0] * 1e6 / len(arguments)


def rotation_rows(calls, locales):
    small, large = spread(locales, 50), spread(locales, 256)
    if SMOKE:
        small, large = small[:4], large[:8]

    def kind_rows(length):
        rows = []
        for kind in KINDS:
            small_us, large_us = (rotation_us(lambda locale: calls.call(kind, locale, length),
                                              [(locale,) for locale in chosen]) for chosen in (small, large))
            rows.append((f"{kind} {length}", len(small), small_us, len(large), large_us))
        return rows

    rows = kind_rows("medium")

    def every_kind(locale):
        for kind in KINDS:
            calls.call(kind, locale)

    small_us, large_us = (rotation_us(every_kind, [(locale,) for locale in chosen]) / len(KINDS)
                          for chosen in (small, large))
    rows.append(("all six interleaved", len(small), small_us, len(large), large_us))
    return rows + kind_rows("long")


def hot_among(hot, visitors, between, rounds):
    """Microseconds a hot call, the hot calls taking turns with `between(visitor)` calls over
    `visitors` (one between two hot calls); only the hot calls are timed, each of them called
    twice before."""
    for call in hot + hot:
        call()
    clock = time.perf_counter
    total = 0.0
    for index in range(rounds):
        between(visitors[index % len(visitors)])
        call = hot[index % len(hot)]
        start = clock()
        call()
        total += clock() - start
    return total * 1e6 / rounds


def twice_each(texts):
    """Each text twice in a row: a visitor's page and its request."""
    return [text for text in texts for _ in range(2)]


def icu_date_time(locale_tag):
    import icu

    style = icu.DateFormat.kMedium
    return icu.DateFormat.createDateTimeInstance(style, style, icu.Locale.forLanguageTag(locale_tag))


def icu_date_parse(locale_tag, text):
    import icu

    parser = icu.DateFormat.createDateInstance(icu.DateFormat.kMedium, icu.Locale.forLanguageTag(locale_tag))
    try:
        parser.parse(text)
    except icu.ICUError:
        pass


def icu_date_texts(locales):
    import icu

    texts = {}
    for locale in locales:
        formatter = icu.DateFormat.createDateInstance(icu.DateFormat.kMedium, icu.Locale.forLanguageTag(locale))
        texts[locale] = formatter.format(MOMENT)
    return texts


def hot_formatter_rows(calls, locales, seen):
    """200 hot date-time formatters among visitors used twice, against among ICU builds."""
    generator = random.Random(3)
    hot_locales = spread(locales, 20 if SMOKE else 200)
    rounds = 400 if SMOKE else 20 * len(hot_locales)
    hot = [lambda locale=locale: calls.call("format_datetime", locale) for locale in hot_locales]
    visitors = twice_each(visitor_texts(locales, rounds // 2, generator, seen))
    builds = [generator.choice(locales) for _ in range(rounds)]
    among_ours = hot_among(hot, visitors, lambda text: calls.call("format_datetime", text), rounds)
    among_icu = hot_among(hot, builds, lambda locale: icu_date_time(locale).format(MOMENT), rounds)
    return len(hot), among_ours, among_icu


def site_rows(calls, locales, seen):
    """A 100-locale site at three date-time lengths among visitors formatting twice, against a
    30-locale site among the same visitors; and parse_date_json in 100 hot locales among visitors
    parsing twice, against the same hot calls among ICU date parses."""
    generator = random.Random(5)
    large, small = spread(locales, 10 if SMOKE else 100), spread(locales, 3 if SMOKE else 30)

    def site(chosen):
        order = [(locale, length) for locale in chosen for length in LENGTHS]
        generator.shuffle(order)
        return [lambda pair=pair: calls.call("format_datetime", *pair) for pair in order]

    def visitors():
        """Visitors new to the caches, each at a length of its own, each formatting twice."""
        texts = visitor_texts(locales, rounds // 2, generator, seen)
        return twice_each([(text, generator.choice(LENGTHS)) for text in texts])

    rounds = 300 if SMOKE else 6000
    large_us, small_us = (hot_among(site(chosen), visitors(), lambda visitor: calls.call("format_datetime", *visitor),
                                    rounds) for chosen in (large, small))
    visitors = twice_each(visitor_texts(locales, rounds // 2, generator, seen))
    hot = [lambda locale=locale: calls.call("parse_date_json", locale) for locale in large]
    icu_texts = icu_date_texts(locales)
    parses = [generator.choice(locales) for _ in range(rounds)]
    parse_ours = hot_among(hot, visitors, lambda text: calls.call("parse_date_json", text), rounds)
    parse_icu = hot_among(hot, parses, lambda locale: icu_date_parse(locale, icu_texts[locale]), rounds)
    return (len(large), large_us, len(small), small_us), (len(large), parse_ours, parse_icu)


def every_locale_rows(calls, locales):
    """format_datetime and parse_date_json for uniform random locales of all ICU has, against
    ICU's formatter and parser built per call."""
    generator = random.Random(9)
    count = 200 if SMOKE else 20_000
    chosen = [generator.choice(locales) for _ in range(count)]
    icu_texts = icu_date_texts(locales)
    rows = []
    pairs = (
        ("format_datetime", lambda locale: calls.call("format_datetime", locale),
         lambda locale: icu_date_time(locale).format(MOMENT)),
        ("parse_date_json", lambda locale: calls.call("parse_date_json", locale),
         lambda locale: icu_date_parse(locale, icu_texts[locale])),
    )
    for name, ours, theirs in pairs:
        for _ in range(2):
            for locale in locales:
                ours(locale)
                theirs(locale)

        def over(call):
            def body():
                for locale in chosen:
                    call(locale)
            return body

        ours_s, theirs_s = best_seconds_in_turns([over(ours), over(theirs)], 3)
        rows.append((name, ours_s * 1e6 / count, theirs_s * 1e6 / count))
    return rows


def main():
    try:
        import icu  # noqa: F401
    except ImportError:
        if SMOKE:  # every row needs ICU's locale list or its formatters from Python
            print("PyICU is not installed (python3-icu): skipped")
            return
        sys.exit("PyICU is not installed (python3-icu): `make bench-deps`")
    calls = Calls(catalog())
    locales = icu_locales()
    if SMOKE:
        locales = spread(locales, 40)
    locales = usable(calls, locales)
    seen = set()

    print("round robin over locales (microseconds a call); the large rotation in calls of the small")
    for kind, small_count, small_us, large_count, large_us in rotation_rows(calls, locales):
        goal = None if kind.startswith("all") else ROTATION_OVER_SMALL
        ratio = figure(large_us / small_us, goal, f"{kind}, {large_count} locales over {small_count}")
        print(f"  {kind:<26} {small_count:4} {small_us:8.2f}   {large_count:4} {large_us:8.2f}   {ratio}")

    count, among_ours, among_icu = hot_formatter_rows(calls, locales, seen)
    ratio = figure(among_ours / among_icu, AMONG_TWICE_USED,
                   f"{count} hot date-time formatters among keys used twice, in hot calls among ICU builds")
    print(f"{count} hot date-time formatters, a hot call (microseconds) with one call between two")
    print(f"  among visitors used twice {among_ours:8.2f}   among ICU formatter builds {among_icu:8.2f}   {ratio}")

    (large_count, large_us, small_count, small_us), (parse_count, parse_ours, parse_icu) = site_rows(
        calls, locales, seen)
    print("a site's hot call among visitors who each call twice (microseconds)")
    ratio = figure(large_us / small_us, SITE_OVER_SMALL_SITE,
                   f"{large_count} locales x 3 date-time lengths among visitors, in a {small_count}-locale site's")
    print(f"  format_datetime: {large_count} locales x 3 lengths {large_us:8.2f}   {small_count} locales x 3 lengths "
          f"{small_us:8.2f}   {ratio}")
    ratio = figure(parse_ours / parse_icu, PARSE_AMONG_VISITORS,
                   f"parse_date_json in {parse_count} hot locales among visitors, in hot calls among ICU parses")
    print(f"  parse_date_json: {parse_count} locales among visitors {parse_ours:8.2f}   among ICU date parses "
          f"{parse_icu:8.2f}   {ratio}")

    print(f"every locale ICU has ({len(locales)}), uniform random (microseconds a call); ours in ICU's built per call")
    for name, ours_us, icu_us in every_locale_rows(calls, locales):
        ratio = figure(ours_us / icu_us, AGAINST_ICU_PER_CALL, f"{name} over every ICU locale, in ICU built per call")
        print(f"  {name:<16} ours {ours_us:8.2f}   ICU built per call {icu_us:8.2f}   {ratio}")


if __name__ == "__main__":
    run(main)
