"""CompiledCatalog's formatting methods: the shared frame (conversion, profile, own check, locale,
values), the temporal methods on ICU, and exact-decimal numbers, percentages, currency amounts,
lists, units and relative days."""
import json

import pytest

from nelvo_core._native import i18n

FORMATS = {
    "number": {"plain": {}},
    "percent": {"share": {"input": {"affix": "required"}}},
    "currency": {"money": {}},
    "date": {length: {"length": length} for length in ("short", "medium", "long")},
    "time": {length: {"length": length} for length in ("short", "medium", "long")},
    "datetime": {
        "plain": {"length": "medium", "time_zone_name": "none"},
        "zone": {"length": "short", "time_zone_name": "short"},
        "zone-long": {"length": "long", "time_zone_name": "long"},
    },
    "relative_time": {"days": {"unit": "day"}},
    "list": {f"{kind}-{length}": {"kind": kind, "length": length}
             for kind in ("and", "or") for length in ("wide", "short", "narrow")},
    "unit": {width: {"width": width} for width in ("long", "short", "narrow")},
}


@pytest.fixture(scope="module")
def catalog():
    request = {"schema_version": 1, "active_locales": ["en"], "packages": [], "catalogs": [], "formats": FORMATS}
    return i18n.CatalogCompiler().compile(json.dumps(request))


def failure(call):
    with pytest.raises(i18n.I18nCompileError) as info:
        call()
    error = info.value
    diagnostic = json.loads(error.diagnostic_json)
    assert diagnostic["code"] == error.code and diagnostic["message"] == str(error)
    assert [diagnostic[key] for key in ("path", "start", "end", "line", "column", "message_id")] == [None] * 6
    return error.code, str(error)


# ---- the frame ----

@pytest.mark.parametrize("method, args, code, message", [
    ("format_date", ("bad locale!", "Short", 2023, 0, 0), "I18N_FORMAT_PROFILE_UNKNOWN",
     'unknown date format profile "Short"'),
    ("format_time", ("bad locale!", "nope", 0, 0, 0, 0), "I18N_FORMAT_PROFILE_UNKNOWN",
     'unknown time format profile "nope"'),
    ("format_datetime", ("x!", "Plain", 0, 0, 0, 0, 0, 0, 0, "", 0, 0), "I18N_FORMAT_PROFILE_UNKNOWN",
     'unknown datetime format profile "Plain"'),
    ("format_number", ("bad locale!", "Plain", "x"), "I18N_FORMAT_PROFILE_UNKNOWN",
     'unknown number format profile "Plain"'),
    ("format_percent", ("bad locale!", "SHARE", "x"), "I18N_FORMAT_PROFILE_UNKNOWN",
     'unknown percent format profile "SHARE"'),
    ("format_currency", ("bad locale!", "Money", "x", "usd"), "I18N_FORMAT_PROFILE_UNKNOWN",
     'unknown currency format profile "Money"'),
    ("format_list", ("bad locale!", "and", []), "I18N_FORMAT_PROFILE_UNKNOWN", 'unknown list format profile "and"'),
    ("format_unit", ("bad locale!", "Long", "x", "Meter"), "I18N_FORMAT_PROFILE_UNKNOWN",
     'unknown unit format profile "Long"'),
    ("format_relative_time", ("bad locale!", "Days", "x", "days"), "I18N_FORMAT_PROFILE_UNKNOWN",
     'unknown relative_time format profile "Days"'),
    # The method's own argument check comes right after the profile, before the locale.
    ("format_currency", ("bad locale!", "money", "x", "usd"), "I18N_CURRENCY_CODE",
     'currency code must be exactly three uppercase ASCII letters; got "usd"'),
    ("format_unit", ("bad locale!", "long", "x", ""), "I18N_UNIT_ID",
     "unit ID \"\" must use lowercase ASCII letters, digits, and '-'"),
    ("format_unit", ("bad locale!", "long", "x", "meter_x"), "I18N_UNIT_ID",
     "unit ID \"meter_x\" must use lowercase ASCII letters, digits, and '-'"),
    ("format_relative_time", ("bad locale!", "days", "x", "Day"), "I18N_RELATIVE_TIME_UNIT",
     "relative-time profile \"days\" requires unit 'day'; got \"Day\""),
])
def test_profile_and_own_check_come_before_the_locale(catalog, method, args, code, message):
    assert failure(lambda: getattr(catalog, method)(*args)) == (code, message)


@pytest.mark.parametrize("method, args", [
    ("format_date", ("en_US!", "short", 2023, 0, 0)),
    ("format_number", ("en_US!", "plain", "x")),
    ("format_percent", ("en_US!", "share", "x")),
    ("format_currency", ("en_US!", "money", "x", "USD")),
    ("format_list", ("en_US!", "and-wide", ["a"])),
    ("format_unit", ("en_US!", "long", "x", "meter")),
    ("format_relative_time", ("en_US!", "days", "x", "day")),
])
def test_a_malformed_locale_comes_before_the_values(catalog, method, args):
    code, message = failure(lambda: getattr(catalog, method)(*args))
    assert code == "I18N_FORMAT_LOCALE"
    assert message.startswith('invalid format locale "en_US!": ')


@pytest.mark.parametrize("call, error, text", [
    (lambda c: c.format_date("en", "short", 2023, 256, 1), OverflowError, "out of range integral type conversion"),
    (lambda c: c.format_date("en", "nope", "2023", 1, 1), TypeError, "argument 'year': "),
    (lambda c: c.format_time("en", "nope", 0, 0, 0, -1), OverflowError, "out of range integral type conversion"),
    (lambda c: c.format_datetime("en", "nope", 0, 1, 1, 0, 0, 0, 0, None, 0, 0), TypeError,
     "argument 'time_zone': 'NoneType' object cannot be cast as 'str'"),
    (lambda c: c.format_datetime("en", "nope", 0, 1, 1, 0, 0, 0, 0, "", 0, 2**63), OverflowError, ""),
    (lambda c: c.format_list("en", "nope", "abc"), TypeError, "argument 'values': "),
    (lambda c: c.format_list("en", "nope", ["a", 1]), TypeError, "argument 'values': 'int' object cannot be cast as 'str'"),
    (lambda c: c.format_number("en", "nope", 5), TypeError, "argument 'value': 'int' object cannot be cast as 'str'"),
    (lambda c: c.format_date("en", "short", 2023, 1), TypeError, "missing 1 required positional argument: 'day'"),
])
def test_every_argument_is_converted_before_the_profile_is_looked_up(catalog, call, error, text):
    with pytest.raises(error) as info:
        call(catalog)
    assert text in str(info.value)


# ---- dates and times ----

@pytest.mark.parametrize("year, month, day, message", [
    (2023, 2, 29, "The day = 29 argument is out of range 1..=28"),
    (1900, 2, 29, "The day = 29 argument is out of range 1..=28"),
    (2023, 4, 31, "The day = 31 argument is out of range 1..=30"),
    (10000, 1, 1, "The year = 10000 argument is out of range -9999..=9999"),
    (-10000, 1, 1, "The year = -10000 argument is out of range -9999..=9999"),
    (2023, 0, 99, "The month = 0 argument is out of range 1..=12"),
])
def test_date_value_checks(catalog, year, month, day, message):
    assert failure(lambda: catalog.format_date("en", "short", year, month, day)) == ("I18N_DATE_VALUE", message)
    assert failure(lambda: catalog.format_datetime("en", "plain", year, month, day, 0, 0, 0, 0, "", 0, 0)) == (
        "I18N_DATETIME_VALUE", message)


@pytest.mark.parametrize("year", [2000, 0, -4, -9999])
def test_leap_days_and_the_full_year_range_pass(catalog, year):
    assert catalog.format_date("en", "short", year, 2 if year != -9999 else 1, 29 if year != -9999 else 1)


@pytest.mark.parametrize("hour, minute, second, nanosecond, message", [
    (24, 0, 0, 0, "The Hour = 24 argument is out of range 0..=23"),
    (0, 60, 0, 0, "The Minute = 60 argument is out of range 0..=59"),
    (0, 0, 61, 0, "The Second = 61 argument is out of range 0..=60"),
    (0, 0, 0, 10**9, "The Nanosecond = 1000000000 argument is out of range 0..=999999999"),
])
def test_time_value_checks(catalog, hour, minute, second, nanosecond, message):
    assert failure(lambda: catalog.format_time("en", "short", hour, minute, second, nanosecond)) == (
        "I18N_TIME_VALUE", message)
    assert failure(lambda: catalog.format_datetime("en", "plain", 2023, 1, 1, hour, minute, second, nanosecond,
                                                   "", 0, 0)) == ("I18N_DATETIME_VALUE", message)


@pytest.mark.parametrize("call, text", [
    (lambda c: c.format_date("en", "short", 2023, 7, 4), "7/4/23"),
    (lambda c: c.format_date("en", "medium", 2023, 7, 4), "Jul 4, 2023"),
    (lambda c: c.format_date("en", "long", 2023, 7, 4), "July 4, 2023"),
    (lambda c: c.format_date("th-TH", "long", 2023, 7, 4), "4 กรกฎาคม 2566"),
    (lambda c: c.format_date("fr-CA", "short", 2023, 7, 4), "2023-07-04"),
    (lambda c: c.format_time("en", "short", 13, 47, 59, 0), "1:47\u202fPM"),
    (lambda c: c.format_time("en", "medium", 13, 47, 59, 0), "1:47:59\u202fPM"),
    (lambda c: c.format_time("en", "long", 13, 47, 59, 0), "1:47:59\u202fPM"),
    (lambda c: c.format_time("en-u-hc-h23", "short", 13, 47, 0, 0), "13:47"),
    (lambda c: c.format_time("en-GB-u-hc-h12", "short", 13, 47, 0, 0), "1:47\u202fpm"),
    (lambda c: c.format_time("en", "medium", 23, 59, 60, 0), "11:59:60\u202fPM"),
    (lambda c: c.format_datetime("en", "plain", 2023, 7, 4, 13, 47, 59, 0, "", 99999999, -1),
     "Jul 4, 2023, 1:47:59\u202fPM"),
])
def test_temporal_outputs(catalog, call, text):
    assert call(catalog) == text


# A year before 1 shows the locale's era, at full width, so year 0 (1 BC) is not year 1 and
# year -9999 is not year 2000; years from 1 on keep the locale's own pattern.
@pytest.mark.parametrize("call, text", [
    (lambda c: c.format_date("en", "short", 0, 1, 1), "1/1/1 BC"),
    (lambda c: c.format_date("en", "short", 1, 1, 1), "1/1/01"),
    (lambda c: c.format_date("en", "short", -9999, 1, 1), "1/1/10000 BC"),
    (lambda c: c.format_date("en", "medium", -1, 3, 1), "Mar 1, 2 BC"),
    (lambda c: c.format_date("en", "long", 0, 2, 29), "February 29, 1 BC"),
    (lambda c: c.format_date("en", "long", 1, 2, 28), "February 28, 1"),
    (lambda c: c.format_date("de", "long", -99, 1, 1), "1. Januar 100 v. Chr."),
    (lambda c: c.format_date("fr", "short", 0, 1, 1), "01/01/1 av. J.-C."),
    (lambda c: c.format_date("en-u-ca-buddhist", "long", 0, 1, 1), "January 1, 543 BE"),
    (lambda c: c.format_datetime("en", "plain", 0, 7, 4, 13, 47, 59, 0, "", 0, 0), "Jul 4, 1 BC, 1:47:59\u202fPM"),
    (lambda c: c.format_datetime("en", "plain", 1, 7, 4, 13, 47, 59, 0, "", 0, 0), "Jul 4, 1, 1:47:59\u202fPM"),
])
def test_years_before_1_show_their_era(catalog, call, text):
    assert call(catalog) == text


@pytest.mark.parametrize("locale", ["en", "de", "ja", "zh", "ar", "ko", "hi", "dz", "th-TH"])
@pytest.mark.parametrize("length", ["short", "medium", "long"])
def test_a_year_before_1_prints_like_no_other_year(catalog, locale, length):
    before = [catalog.format_date(locale, length, year, 1, 1) for year in (-9999, -2000, -1000, -100, -99, -10, -9, -1, 0)]
    later = {catalog.format_date(locale, length, year, 1, 1) for year in (1, 9, 10, 99, 100, 1000, 2000, 9999)}
    assert len(set(before)) == len(before) and not later.intersection(before), before


def test_the_zone_name_follows_the_moment_while_the_fields_stay(catalog):
    fields = (2023, 7, 4, 13, 47, 0, 0)
    winter = catalog.format_datetime("en", "zone", *fields, "America/New_York", -18000, 1673000000)
    summer = catalog.format_datetime("en", "zone", *fields, "America/New_York", -14400, 1688000000)
    assert (winter, summer) == ("7/4/23, 1:47\u202fPM EST", "7/4/23, 1:47\u202fPM EDT")
    assert catalog.format_datetime("en", "zone-long", *fields, "Europe/Berlin", 7200, 1688000000) == (
        "July 4, 2023 at 1:47:00\u202fPM Central European Summer Time")


@pytest.mark.parametrize("time_zone, offset, code", [
    ("Mars/Olympus", 0, "I18N_TIME_ZONE_DATA"),
    ("Mars/Olympus", 64801, "I18N_TIME_ZONE_DATA"),
    ("Europe/Paris", 64801, "I18N_TIME_ZONE_OFFSET"),
    ("Europe/Paris", -64801, "I18N_TIME_ZONE_OFFSET"),
])
def test_zone_failures(catalog, time_zone, offset, code):
    got, message = failure(lambda: catalog.format_datetime("en", "zone", 2023, 7, 4, 13, 47, 0, 0, time_zone, offset, 0))
    assert got == code
    assert message == {
        "I18N_TIME_ZONE_DATA": f'ICU does not recognize IANA time-zone ID "{time_zone}"',
        "I18N_TIME_ZONE_OFFSET": "invalid UTC offset: The time zone offset was invalid. Must be within ±18:00:00.",
    }[code]


@pytest.mark.parametrize("offset", [64800, -64800])
def test_the_offset_limit_is_inclusive(catalog, offset):
    assert catalog.format_datetime("en", "zone", 2023, 7, 4, 13, 47, 0, 0, "Europe/Paris", offset, 0)


# ---- numbers ----

@pytest.mark.parametrize("value, text", [
    ("1234.50", "1,234.50"), ("-0.5", "-0.5"), ("007", "007"), ("+5", "+5"), ("-0", "-0"), ("1e3", "1,000"),
    ("1234567.891", "1,234,567.891"),
])
def test_format_number(catalog, value, text):
    assert catalog.format_number("en", "plain", value) == text


@pytest.mark.parametrize("value", ["1.", "abc", "", "1" * 40000])
def test_format_number_refuses_what_is_not_an_exact_decimal(catalog, value):
    assert failure(lambda: catalog.format_number("en", "plain", value))[0] == "I18N_FORMAT_NUMBER_VALUE"


@pytest.mark.parametrize("value, text", [
    ("0.25", "25%"), ("0.250", "25.0%"), ("0.001", "0.1%"), ("1", "100%"), ("0", "0%"), ("0.5", "50%"),
    ("-0.5", "-50%"), ("0" * 32767, "0%"), ("12345.6", "1,234,560%"),
])
def test_format_percent(catalog, value, text):
    assert catalog.format_percent("en", "share", value) == text


def test_format_percent_limits_and_arabic_sign(catalog):
    assert failure(lambda: catalog.format_percent("en", "share", "1" + "0" * 32767)) == (
        "I18N_PERCENT_VALUE", "percent ratio is too large to multiply by 100")
    assert "\u066a" in catalog.format_percent("ar-u-nu-arab", "share", "0.25")
    assert "%" not in catalog.format_percent("ar-u-nu-arab", "share", "0.25")


@pytest.mark.parametrize("value, code, text", [
    ("1234.5", "USD", "$1,234.50"), ("1234.5", "JPY", "¥1,235"), ("1.005", "USD", "$1.01"),
    ("-1.005", "USD", "-$1.01"), ("9.999", "USD", "$10.00"), ("0.5", "JPY", "¥1"), ("-0.005", "USD", "-$0.01"),
    ("1.2345", "BHD", "BHD\u00a01.235"), ("5", "XYZ", "XYZ\u00a05.00"), ("2", "EUR", "€2.00"),
])
def test_format_currency(catalog, value, code, text):
    assert catalog.format_currency("en", "money", value, code) == text


# Money as ICU's currency formatter writes it: the separators CLDR gives money in the locale or
# for the currency, and the currency pattern's own grouping.
@pytest.mark.parametrize("locale, value, code, text", [
    ("fr-CH", "1234567.89", "CHF", "1\u202f234\u202f567.89\u00a0CHF"),
    ("de-AT", "1234.5", "EUR", "€\u00a01.234,50"),
    ("en-DE", "1234567.891", "EUR", "€1,234,567.89"),
    ("pt-CV", "1234.5", "CVE", "1234$50\u00a0\u200b"),
    ("pt-CV", "-0.5", "EUR", "-0$50\u00a0€"),
    ("mr", "1234567.89", "INR", "₹१,२३४,५६७.८९"),
    ("mr-u-nu-latn", "1234567.89", "INR", "₹1,234,567.89"),
    ("ur-IN", "1234567.89", "INR", "₹\u00a0۱۲٬۳۴٬۵۶۷٫۸۹"),
])
def test_format_currency_in_the_currency_notation(catalog, locale, value, code, text):
    assert catalog.format_currency(locale, "money", value, code) == text


# The percent pattern's own grouping, which percent input reads back.
@pytest.mark.parametrize("locale, ratio, text", [
    ("bn", "12345.67", "১,২৩৪,৫৬৭%"),
    ("mr", "-12345.67", "-१,२३४,५६७%"),
    ("hi", "12345.67", "12,34,567%"),
])
def test_format_percent_in_the_percent_notation(catalog, locale, ratio, text):
    written = catalog.format_percent(locale, "share", ratio)
    assert written == text
    assert json.loads(catalog.parse_percent_json(locale, "share", written)) == {
        "state": "valid", "value": ratio, "error": None}


@pytest.mark.parametrize("profile, items, text", [
    ("and-wide", [], ""), ("and-wide", ["a"], "a"), ("and-wide", ("a", "b"), "a and b"),
    ("and-wide", ["a", "b", "c"], "a, b, and c"), ("and-wide", ["a", "b", "c", "d"], "a, b, c, and d"),
    ("and-short", ["a", "b", "c"], "a, b, & c"), ("and-narrow", ["a", "b", "c"], "a, b, c"),
    ("or-wide", ["a", "b", "c"], "a, b, or c"), ("or-short", ["a", "b"], "a or b"),
    ("or-narrow", ["a", "b", "c", "d"], "a, b, c, or d"), ("and-wide", [" x "], " x "),
])
def test_format_list(catalog, profile, items, text):
    assert catalog.format_list("en", profile, items) == text


def test_format_list_honours_conditional_conjunctions(catalog):
    assert catalog.format_list("es", "and-wide", ["España", "Italia"]) == "España e Italia"


@pytest.mark.parametrize("width, value, unit, text", [
    ("long", "1", "meter", "1 meter"), ("long", "1.0", "meter", "1.0 meters"),
    ("long", "-1234.5", "kilometer-per-hour", "-1,234.5 kilometers per hour"),
    ("short", "1", "meter", "1 m"), ("narrow", "5", "kilogram", "5kg"),
])
def test_format_unit(catalog, width, value, unit, text):
    assert catalog.format_unit("en", width, value, unit) == text


def test_format_unit_without_data(catalog):
    code, message = failure(lambda: catalog.format_unit("en", "long", "1", "no-such-unit"))
    assert code == "I18N_FORMAT_DATA"
    assert message.startswith('could not construct unit profile "long": ')


@pytest.mark.parametrize("value, text", [
    ("-2", "2 days ago"), ("1", "in 1 day"), ("0", "in 0 days"), ("-0", "0 days ago"), ("1.5", "in 1.5 days"),
])
def test_format_relative_time(catalog, value, text):
    assert catalog.format_relative_time("en", "days", value, "day") == text
