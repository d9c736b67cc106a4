"""Replays of the i18n harnesses' findings through CatalogCompiler, CompiledCatalog and the locale
functions. These harnesses frame their input (a flag or locale byte, an operation byte, parts cut
at NUL bytes), so each replay takes the file's bytes and reads the frame as its harness does:
tests/fuzz/<front end>.cc says what each byte means. Their round trips are checked here too."""
import decimal
import json
import pathlib
import re

from nelvo_core._native import i18n

HARNESSES = pathlib.Path(__file__).resolve().parents[1] / "fuzz"


def harness_locales(front_end, table_name="kLocales"):
    """A string table of a harness (its locales unless named), read from its source so the two cannot
    drift apart."""
    source = (HARNESSES / f"{front_end}.cc").read_text()
    table = re.search(table_name + r"\[\] = \{(.*?)\};", source, re.S).group(1)
    return re.findall(r'"([^"]*)"', table)


def text_of(data):
    """The input as a Python str, or None for bytes no str could hand over."""
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return None


def compiled(formats):
    request = {"schema_version": 1, "active_locales": ["en"], "packages": [], "catalogs": [], "formats": formats}
    return i18n.CatalogCompiler().compile(json.dumps(request))


def refused(call):
    try:
        return call()
    except i18n.I18nCompileError:
        return None


# ---- catalog_compile ----

CATALOG_FORMATS = {
    "number": {"plain": {}, "sci": {"input": {"notation": "decimal_or_scientific"}}},
    "percent": {"pct": {"input": {"affix": "required"}}},
    "date": {"medium": {"length": "medium", "input": {"mode": "strict_text"}}},
    "datetime": {"short": {"length": "short", "time_zone_name": "none"}},
    "list": {"and": {"kind": "and", "length": "wide"}},
}
CATALOG_PLACES = [("app", "base", 0, "en", "app/en.ftl"), ("app", "base", 0, "fr", "app/fr.ftl"),
                  ("lib", "base", 0, "en", "lib/en.ftl"), ("app", "site", 1, "en", "site/en.ftl")]
INTS = ["0", "1", "2", "-7", "1000000", "21"]
DECIMALS = ["1.5", "-0.25", "0", "12345.678"]


def catalog_request(sources, fallback, unit=None):
    """The harness's request; a unit brings the packages with it."""
    request = {"schema_version": 1, "active_locales": ["en", "fr", "fr-CA"] if fallback else ["en", "fr"]}
    if fallback:
        request["fallbacks"] = {"fr-CA": ["fr", "en"]}
    request["packages"] = [] if unit is not None else [
        {"name": "app", "source_locale": "en"}, {"name": "lib", "source_locale": "en"}]
    request["catalogs"] = [{"path": path, "package": package, "layer": layer, "precedence": precedence,
                            "locale": locale, "source": source}
                           for (package, layer, precedence, locale, path), source in sources]
    if unit is not None:
        request["link_units"] = [{"artifact_json": unit, "layer": "vendor", "precedence": -1}]
    request["formats"] = CATALOG_FORMATS
    return json.dumps(request, ensure_ascii=False)


def argument(kind, variant):
    if kind == "int":
        return ["int", INTS[variant % len(INTS)]]
    if kind == "Decimal":
        return ["decimal", DECIMALS[variant % len(DECIMALS)]]
    if kind == "datetime":
        return ["datetime", "1987-11-23T13:47:59+00:00"]
    if kind == "Slot":
        return ["slot", ""]
    return ["str", "one"]


def format_every_output(catalog, variant):
    """Every output formatted (and resolved with its Slots); the formatted texts, None where refused."""
    texts = []
    for locale, outputs in json.loads(catalog.artifact_json())["manifest"].items():
        for output, entry in outputs.items():
            message_id, _, attribute = output.partition(".")
            args = json.dumps({name: argument(kind, variant) for name, kind in entry["contract"].items()})
            texts.append(refused(lambda: catalog.format(locale, message_id, args, attribute or None)))
            slots = [name for name, kind in entry["contract"].items() if kind == "Slot"]
            if slots:
                refused(lambda: catalog.resolve_rich_json(locale, message_id, args, json.dumps(slots), attribute or None))
    return texts


def compiled_or_refused(compiler, request):
    """The catalog, or None when the compile is refused; never a refusal of loading its own artifact."""
    try:
        return compiler.compile(request)
    except i18n.I18nCompileError as error:
        assert not error.code.startswith("I18N_ARTIFACT_"), f"a compiled artifact does not load: {error}"
        return None


def compile_and_format(request, variant):
    compiler = i18n.CatalogCompiler()
    first = compiled_or_refused(compiler, request)
    second = compiled_or_refused(compiler, request)
    assert (first is None) == (second is None), "a warm compile disagrees with the cold one"
    if first is not None:
        format_every_output(first, variant)


def catalog_compile(data):
    text = text_of(data[1:])
    if not data or text is None:
        return
    flags = data[0]
    if flags & 1:
        compile_and_format(text, flags >> 3)
        refused(lambda: i18n.CatalogCompiler().compile_link_unit(text))
        return
    sources = list(zip(CATALOG_PLACES, text.split("\0")))
    fallback = bool(flags & 4)
    if not flags & 2:
        compile_and_format(catalog_request(sources, fallback), flags >> 3)
        return
    own = [source for source in sources if source[0][:2] == ("app", "base")]
    others = [source for source in sources if source[0][:2] != ("app", "base")]
    unit = refused(lambda: i18n.CatalogCompiler().compile_link_unit(catalog_request(own, fallback)))
    if unit is not None:
        check_unit_links(own, unit, fallback, flags >> 3)
        compile_and_format(catalog_request(others, fallback, unit), flags >> 3)


def check_unit_links(own, unit, fallback, variant):
    """The unit links into a compile of nothing else, refused only as the direct compile of its
    catalogs is, and formats every output alike."""
    direct = refused(lambda: i18n.CatalogCompiler().compile(catalog_request(own, fallback)))
    try:
        linked = i18n.CatalogCompiler().compile(catalog_request([], fallback, unit))
    except i18n.I18nCompileError as error:
        assert not error.code.startswith("I18N_LINK_UNIT"), f"a written unit does not link: {error}"
        linked = None
    assert (direct is None) == (linked is None), "a linked unit compiles otherwise than its catalogs"
    if direct is not None:
        assert format_every_output(direct, variant) == format_every_output(linked, variant)


# ---- locale_tag ----

def tag_of_subtags(data):
    """The tag an input of subtag bytes stands for: each byte after the leading 0x01 picks one."""
    subtags = harness_locales("locale_tag", "kSubtags")
    return "-".join(subtags[byte % len(subtags)] for byte in data[1:])


def refusal_reason(message):
    """The reason of an "invalid Unicode locale identifier "<text>": <reason>" message: what follows
    the debug-quoted text, whose own quotes and backslashes are escaped. Any other message whole."""
    opening = 'invalid Unicode locale identifier "'
    if not message.startswith(opening):
        return message
    at = len(opening)
    while message[at] != '"':
        at += 2 if message[at] == "\\" else 1
    return message[at + 3:]


def locale_tag(data):
    text = tag_of_subtags(data) if data[:1] == b"\x01" else text_of(data)
    if text is None:
        return
    try:
        canonical = i18n.canonicalize_locale(text)
    except ValueError as error:
        canonical = None
        named = re.search(r'its subtag "([^"]*)"', refusal_reason(str(error)))
        assert named is None or named.group(1).lower() in text.lower().split("-"), "a refusal names a subtag as written"
    catalog = compiled({"number": {"plain": {}}, "time": {"medium": {"length": "medium"}}})
    try:
        catalog.format_number(text, "plain", "1")
        formats = True
    except i18n.I18nCompileError as error:
        formats = error.code != "I18N_FORMAT_LOCALE"
    assert formats == (canonical is not None), "the formatting methods take exactly the tags that canonicalise"
    if canonical is not None:
        catalog.format_time(text, "medium", 13, 47, 59, 0)  # ICU builds the time formatters of every such tag
    try:
        i18n.locale_direction(text)
    except ValueError:
        pass
    request = json.dumps({"schema_version": 1, "active_locales": [text], "packages": [], "catalogs": []})
    accepted = refused(lambda: i18n.CatalogCompiler().compile(request)) is not None
    assert accepted == (canonical == text), "the compiler accepts exactly the canonical form"
    if canonical is not None:
        assert i18n.canonicalize_locale(canonical) == canonical, "a canonical tag is its own canonical form"


# ---- number_input ----

NUMBER_FORMATS = {"number": {"plain": {}, "sci": {"input": {"notation": "decimal_or_scientific"}}},
                  "percent": {"pct": {"input": {"affix": "required"}}, "bare": {"input": {"affix": "omit"}}}}


def locale_and_rest(front_end, data):
    """The locale the first byte names and the text after the two control bytes."""
    rest = data[2:]
    if data[0] & 0x80:
        locale, _, rest = rest.partition(b"\n")
        return text_of(locale), text_of(rest)
    locales = harness_locales(front_end)
    return locales[(data[0] & 0x7F) % len(locales)], text_of(rest)


def decimal_from(text):
    """The harness's decimal made of the text's ASCII digits."""
    raw = text.encode()
    digits = "".join(c for c in text if "0" <= c <= "9")[:21]
    negative = bool(raw) and raw[0] & 1
    fraction = raw[0] // 2 % 7 if raw else 0
    split = max(len(digits) - fraction, 0)
    integer = digits[:split].lstrip("0") or "0"
    return ("-" if negative else "") + integer + ("." + digits[split:] if split < len(digits) else "")


def same_number(a, b):
    return decimal.Decimal(a) == decimal.Decimal(b)


def number_input(data):
    if len(data) < 2:
        return
    locale, text = locale_and_rest("number_input", data)
    if locale is None or text is None:
        return
    catalog = compiled(NUMBER_FORMATS)
    operation = data[1] % 6
    calls = {0: lambda: catalog.parse_number_json(locale, "plain", text),
             1: lambda: catalog.parse_number_json(locale, "sci", text),
             2: lambda: catalog.parse_percent_json(locale, "pct", text),
             3: lambda: catalog.parse_percent_json(locale, "bare", text)}
    if operation in calls:
        refused(calls[operation])
        return
    value = decimal_from(text)
    percent = operation == 5
    shown = refused(lambda: catalog.format_percent(locale, "pct", value) if percent
                    else catalog.format_number(locale, "plain", value))
    if shown is None:
        return
    read = json.loads(catalog.parse_percent_json(locale, "pct", shown) if percent
                      else catalog.parse_number_json(locale, "plain", shown))
    assert read["state"] == "valid" and same_number(read["value"], value), f"{shown!r} reads back as {read}"


# ---- temporal_input ----

TEMPORAL_FORMATS = {
    "date": {"short": {"length": "short", "input": {"mode": "strict_text"}},
             "short50": {"length": "short", "input": {"mode": "strict_text", "two_digit_year_start": 1950}},
             "medium": {"length": "medium", "input": {"mode": "strict_text"}},
             "long": {"length": "long", "input": {"mode": "strict_text"}},
             "boxes": {"length": "short", "input": {"mode": "segments", "two_digit_year_start": 1950}},
             "named_boxes": {"length": "medium", "input": {"mode": "segments"}}},
    "time": {"short": {"length": "short", "input": {"mode": "strict_text"}},
             "medium": {"length": "medium", "input": {"mode": "strict_text"}},
             "boxes": {"length": "short", "input": {"mode": "segments"}},
             "second_boxes": {"length": "medium", "input": {"mode": "segments"}}},
    "datetime": {"short": {"length": "short", "time_zone_name": "none",
                           "input": {"mode": "strict_text", "two_digit_year_start": 1950}},
                 "medium": {"length": "medium", "time_zone_name": "none", "input": {"mode": "strict_text"}},
                 "boxes": {"length": "medium", "time_zone_name": "none", "input": {"mode": "segments"}}},
}


def segments(text, count):
    parts = text.split("\0", count - 1)
    return parts + [""] * (count - len(parts))


def optional(segment):
    return None if segment == "\x01" else segment


def moment_from(raw, first_year, years):
    def number(at):
        value = 0
        for byte in raw[at:at + 3]:
            value = value * 256 + byte
        return value
    year = first_year + number(0) % years
    month = number(3) % 12 + 1
    leap = year % 4 == 0 and (year % 100 != 0 or year % 400 == 0)
    days = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1] + (month == 2 and leap)
    return year, month, number(6) % days + 1, number(9) % 24, number(12) % 60, number(15) % 60


def temporal_round_trip(catalog, locale, raw, which):
    """Formats a value and reads it back; the two-digit-year cases, whose century depends on the
    locale's calendar, are run without their check."""
    case = which % 5
    if case in (0, 1, 4):
        year, month, day, hour, minute, second = moment_from(raw, *((1700, 7700) if case == 0 else (1950, 100)))
    else:
        year, month, day, hour, minute, second = moment_from(raw, 1970, 1)
    if case in (0, 1):
        profile = "medium" if case == 0 else "short50"
        shown = refused(lambda: catalog.format_date(locale, profile, year, month, day))
        read = shown is not None and refused(lambda: catalog.parse_date_json(locale, profile, shown))
        expected = {"year": year, "month": month, "day": day}
    elif case in (2, 3):
        profile = "medium" if case == 2 else "short"
        shown = refused(lambda: catalog.format_time(locale, profile, hour, minute, second, 0))
        read = shown is not None and refused(lambda: catalog.parse_time_json(locale, profile, shown))
        expected = {"hour": hour, "minute": minute, "second": second if case == 2 else 0, "nanosecond": 0}
    else:
        shown = refused(lambda: catalog.format_datetime(locale, "short", year, month, day, hour, minute, second, 0,
                                                        "UTC", 0, 0))
        read = shown is not None and refused(lambda: catalog.parse_datetime_json(locale, "short", shown))
        expected = None
    if read and case in (0, 2, 3):
        assert json.loads(read) == {"state": "valid", "value": expected, "error": None}, f"{shown!r} reads back as {read}"


def temporal_input(data):
    if len(data) < 2:
        return
    locale, text = locale_and_rest("temporal_input", data)
    if locale is None or text is None:
        return
    catalog = compiled(TEMPORAL_FORMATS)
    operation = data[1]
    kind, choice = operation % 7, operation // 7
    if kind == 0:
        refused(lambda: catalog.parse_date_json(locale, ["short", "short50", "medium", "long"][choice % 4], text))
    elif kind == 1:
        refused(lambda: catalog.parse_time_json(locale, ["short", "medium"][choice % 2], text))
    elif kind == 2:
        refused(lambda: catalog.parse_datetime_json(locale, ["short", "medium"][choice % 2], text))
    elif kind == 3:
        year, month, day = segments(text, 3)
        refused(lambda: catalog.parse_date_segments_json(locale, "boxes" if choice % 2 else "named_boxes",
                                                         year, month, day))
    elif kind == 4:
        hour, minute, second, period = segments(text, 4)
        refused(lambda: catalog.parse_time_segments_json(locale, "boxes" if choice % 2 else "second_boxes",
                                                         hour, minute, optional(second), optional(period)))
    elif kind == 5:
        year, month, day, hour, minute, second, period = segments(text, 7)
        refused(lambda: catalog.parse_datetime_segments_json(locale, "boxes", year, month, day, hour, minute,
                                                             optional(second), optional(period)))
    else:
        temporal_round_trip(catalog, locale, text.encode(), choice)


# Front end -> its replay, which takes the input's bytes.
FRAMED_REPLAYS = {"catalog_compile": catalog_compile, "locale_tag": locale_tag, "number_input": number_input,
                  "temporal_input": temporal_input}
