"""Every function that reads a locale text, each as a call that says whether it took the locale.

A call returns "accepted", "refused" (the locale was refused: ValueError of the locale functions and
TextCatalog, I18N_FORMAT_LOCALE of the formatting and input methods, I18N_LOCALE_INVALID or
I18N_LOCALE_NONCANONICAL of the compiler) or the code of any other failure. The compiler takes only
canonical forms, so it is given the canonical form of a tag that has one, else the tag itself.
Shared by test_locale.py, the first-load cases of small_stack_cases.py and tools/locale-tags."""
import json

from nelvo_core._native import i18n

FORMATS = {
    "number": {"plain": {}},
    "percent": {"share": {"input": {"affix": "required"}}},
    "currency": {"money": {}},
    "date": {"medium": {"length": "medium", "input": {"mode": "strict_text"}},
             "boxes": {"length": "short", "input": {"mode": "segments"}}},
    "time": {"medium": {"length": "medium", "input": {"mode": "strict_text"}},
             "boxes": {"length": "short", "input": {"mode": "segments"}}},
    "datetime": {"plain": {"length": "medium", "time_zone_name": "short", "input": {"mode": "strict_text"}},
                 "boxes": {"length": "medium", "time_zone_name": "none", "input": {"mode": "segments"}}},
    "relative_time": {"days": {"unit": "day"}},
    "list": {"and": {"kind": "and", "length": "wide"}},
    "unit": {"long": {"width": "long"}},
}

REFUSING_CODES = {"I18N_FORMAT_LOCALE", "I18N_LOCALE_INVALID", "I18N_LOCALE_NONCANONICAL"}

# A message whose plural selector makes the compiler load the locale's plural rules.
PLURAL_SOURCE = "# @param {int} $n\nm = { $n ->\n    [one] one\n   *[other] other\n}\n"


def formatting_catalog(active_locale="en"):
    request = {"schema_version": 1, "active_locales": [active_locale], "packages": [], "catalogs": [],
               "formats": FORMATS}
    return i18n.CatalogCompiler().compile(json.dumps(request))


def compile_request(locale):
    return json.dumps({
        "schema_version": 1, "active_locales": [locale], "packages": [{"name": "app", "source_locale": locale}],
        "catalogs": [{"path": "app.ftl", "package": "app", "layer": "base", "precedence": 0, "locale": locale,
                      "source": PLURAL_SOURCE}]})


def canonical_or_tag(tag):
    try:
        return i18n.canonicalize_locale(tag)
    except ValueError:
        return tag


# name -> call(catalog, tag)
ENTRY_POINTS = {
    "canonicalize_locale": lambda c, tag: i18n.canonicalize_locale(tag),
    "locale_direction": lambda c, tag: i18n.locale_direction(tag),
    "TextCatalog": lambda c, tag: i18n.TextCatalog(tag, "m = x\n", "a.ftl").format("m"),
    "compile": lambda c, tag: i18n.CatalogCompiler().compile(compile_request(canonical_or_tag(tag))),
    "format_number": lambda c, tag: c.format_number(tag, "plain", "1234.5"),
    "format_percent": lambda c, tag: c.format_percent(tag, "share", "0.25"),
    "format_currency": lambda c, tag: c.format_currency(tag, "money", "12.5", "EUR"),
    "format_list": lambda c, tag: c.format_list(tag, "and", ["a", "b", "c"]),
    "format_unit": lambda c, tag: c.format_unit(tag, "long", "2", "meter"),
    "format_relative_time": lambda c, tag: c.format_relative_time(tag, "days", "-1", "day"),
    "format_date": lambda c, tag: c.format_date(tag, "medium", 2023, 7, 4),
    "format_time": lambda c, tag: c.format_time(tag, "medium", 13, 47, 59, 0),
    "format_datetime": lambda c, tag: c.format_datetime(tag, "plain", 2023, 7, 4, 13, 47, 59, 0, "Europe/Paris", 7200,
                                                         1688471279),
    "parse_number_json": lambda c, tag: c.parse_number_json(tag, "plain", "1234.5"),
    "parse_percent_json": lambda c, tag: c.parse_percent_json(tag, "share", "25%"),
    "parse_date_json": lambda c, tag: c.parse_date_json(tag, "medium", "Jul 4, 2023"),
    "parse_time_json": lambda c, tag: c.parse_time_json(tag, "medium", "1:47:59 PM"),
    "parse_datetime_json": lambda c, tag: c.parse_datetime_json(tag, "plain", "Jul 4, 2023, 1:47:59 PM"),
    "parse_date_segments_json": lambda c, tag: c.parse_date_segments_json(tag, "boxes", "2023", "7", "4"),
    "parse_time_segments_json": lambda c, tag: c.parse_time_segments_json(tag, "boxes", "13", "47", None, None),
    "parse_datetime_segments_json":
        lambda c, tag: c.parse_datetime_segments_json(tag, "boxes", "2023", "7", "4", "13", "47", None, None),
    "browser_parser_artifact_json": lambda c, tag: c.browser_parser_artifact_json(tag),
}


def outcome(name, catalog, tag):
    """"accepted", "refused" or the code of another failure, of one entry point given `tag`."""
    try:
        ENTRY_POINTS[name](catalog, tag)
        return "accepted"
    except i18n.I18nCompileError as error:
        return "refused" if error.code in REFUSING_CODES else error.code
    except ValueError:
        return "refused"
