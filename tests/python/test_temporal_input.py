"""CompiledCatalog's date, time and date-time input methods: typed text and segments read
against the layout the profile's formatter shows, reported as JSON; only problems of the
profile, locale or calendar raise."""
import json

import pytest

from nelvo_core._native import i18n

FORMATS = {
    "date": {
        "short": {"length": "short", "input": {"mode": "strict_text"}},
        "short50": {"length": "short", "input": {"mode": "strict_text", "two_digit_year_start": 1950}},
        "medium": {"length": "medium", "input": {"mode": "strict_text"}},
        "boxes": {"length": "short", "input": {"mode": "segments"}},
        "boxes50": {"length": "short", "input": {"mode": "segments", "two_digit_year_start": 1950}},
        "named_boxes": {"length": "medium", "input": {"mode": "segments"}},
        "plain": {"length": "short"},
    },
    "time": {
        "short": {"length": "short", "input": {"mode": "strict_text"}},
        "medium": {"length": "medium", "input": {"mode": "strict_text"}},
        "boxes": {"length": "short", "input": {"mode": "segments"}},
        "second_boxes": {"length": "medium", "input": {"mode": "segments"}},
        "plain": {"length": "short"},
    },
    "datetime": {
        "short": {"length": "short", "time_zone_name": "none",
                  "input": {"mode": "strict_text", "two_digit_year_start": 1950}},
        "boxes": {"length": "medium", "time_zone_name": "none", "input": {"mode": "segments"}},
        "plain": {"length": "short", "time_zone_name": "none"},
    },
}


@pytest.fixture(scope="module")
def catalog():
    request = {"schema_version": 1, "active_locales": ["en"], "packages": [], "catalogs": [], "formats": FORMATS}
    return i18n.CatalogCompiler().compile(json.dumps(request))


def date(year, month, day):
    return {"state": "valid", "value": {"year": year, "month": month, "day": day}, "error": None}


def time(hour, minute, second=0):
    return {"state": "valid", "value": {"hour": hour, "minute": minute, "second": second, "nanosecond": 0},
            "error": None}


def failed(state, reason):
    return {"state": state, "value": None, "error": reason}


def raised(call):
    with pytest.raises(i18n.I18nCompileError) as info:
        call()
    return info.value.code, json.loads(info.value.diagnostic_json)["message"]


@pytest.mark.parametrize("call, code, message", [
    (lambda c: c.parse_date_json("en", "boxes", "1/2/2024"), "I18N_DATE_INPUT_MODE",
     'date format profile "boxes" does not declare strict_text input'),
    (lambda c: c.parse_date_segments_json("en", "short", "2024", "1", "2"), "I18N_DATE_INPUT_MODE",
     'date format profile "short" does not declare segments input'),
    (lambda c: c.parse_date_json("en", "plain", ""), "I18N_DATE_INPUT_MODE",
     'date format profile "plain" does not declare an input mode'),
    (lambda c: c.parse_date_segments_json("en", "plain", "", "", ""), "I18N_DATE_INPUT_MODE",
     'date format profile "plain" does not declare an input mode'),
    (lambda c: c.parse_time_json("en", "plain", ""), "I18N_TIME_INPUT_MODE",
     'time format profile "plain" does not declare an input mode'),
    (lambda c: c.parse_time_segments_json("en", "short", "1", "2", None, None), "I18N_TEMPORAL_INPUT_MODE",
     'time format profile "short" does not declare segments input'),
    (lambda c: c.parse_datetime_json("en", "plain", ""), "I18N_DATETIME_INPUT_MODE",
     'datetime format profile "plain" does not declare an input mode'),
    (lambda c: c.parse_datetime_json("en", "boxes", ""), "I18N_TEMPORAL_INPUT_MODE",
     'datetime format profile "boxes" does not declare strict_text input'),
    (lambda c: c.parse_date_json("en", "Short", ""), "I18N_FORMAT_PROFILE_UNKNOWN",
     'unknown date format profile "Short"'),
    (lambda c: c.parse_date_json("en_US", "short", ""), "I18N_FORMAT_LOCALE",
     'invalid format locale "en_US": The given language subtag is invalid'),
    (lambda c: c.parse_date_json("ja-u-ca-japanese", "short", "1/2/3"), "I18N_DATE_INPUT_CALENDAR",
     'date profile "short" needs explicit era or leap-month fields for calendar Japanese'),
    (lambda c: c.parse_datetime_segments_json("he-u-ca-hebrew", "boxes", "1", "2", "3", "4", "5", None, None),
     "I18N_DATE_INPUT_CALENDAR", 'date profile "boxes" needs explicit era or leap-month fields for calendar Hebrew'),
])
def test_profile_locale_and_calendar_problems_raise(catalog, call, code, message):
    assert raised(lambda: call(catalog)) == (code, message)


def test_time_methods_work_for_a_japanese_calendar_locale(catalog):
    assert json.loads(catalog.parse_time_json("ja-u-ca-japanese", "short", "13:47")) == time(13, 47)


@pytest.mark.parametrize("profile, text, expected", [
    ("short", "11/23/1987", date(1987, 11, 23)),
    ("short", "", failed("incomplete", "missing_date_field")),
    ("short", "11/2", failed("incomplete", "unfinished_date_separator")),
    ("short", "11/23/", failed("incomplete", "missing_date_field")),
    ("short", "11-23-1987", failed("invalid", "wrong_date_separator")),
    ("short", "11/23/1987 ", failed("invalid", "trailing_temporal_input")),
    ("short", "11/23/198700", failed("invalid", "date_field_too_long")),
    ("short", "x/23/1987", failed("invalid", "foreign_or_invalid_digit")),
    ("short", "11/23/87", failed("incomplete", "year_requires_four_digits")),
    ("short50", "11/23/87", date(1987, 11, 23)),
    ("short50", "11/23/49", date(2049, 11, 23)),
    ("short", "2/29/2024", date(2024, 2, 29)),
    ("short", "2/29/2023", failed("invalid", "invalid_date")),
    ("short", "12/31/0000", failed("invalid", "date_out_of_range")),
    ("short", "11/\u200f23/1987", date(1987, 11, 23)),
    ("short", "11/\u206623/1987", failed("invalid", "bidi_control")),
    ("medium", "Nov 23, 1987", date(1987, 11, 23)),
    ("medium", "Nox 23, 1987", failed("invalid", "unknown_month_name")),
])
def test_strict_text_dates(catalog, profile, text, expected):
    assert json.loads(catalog.parse_date_json("en", profile, text)) == expected


@pytest.mark.parametrize("profile, text, expected", [
    ("short", "1:47 PM", time(13, 47)),
    ("short", "1:47\u00a0PM", time(13, 47)),
    ("short", "1:47\u202fPM", time(13, 47)),
    ("short", "12:00 AM", time(0, 0)),
    ("short", "12:00 PM", time(12, 0)),
    ("short", "0:15 AM", failed("invalid", "hour_out_of_range")),
    ("short", "13:15 PM", failed("invalid", "hour_out_of_range")),
    ("short", "1:60 PM", failed("invalid", "time_field_out_of_range")),
    ("medium", "1:47:60 PM", failed("invalid", "time_field_out_of_range")),
    ("short", "1:47 ", failed("incomplete", "missing_day_period")),
    ("short", "1:47 pm", failed("invalid", "unknown_day_period")),
])
def test_strict_text_times(catalog, profile, text, expected):
    assert json.loads(catalog.parse_time_json("en", profile, text)) == expected


@pytest.mark.parametrize("locale, hour, minute, expected", [
    ("en-u-hc-h11", 0, 30, time(0, 30)),
    ("en-u-hc-h11", 12, 5, time(12, 5)),
    ("en-u-hc-h11", 23, 59, time(23, 59)),
    ("de-u-hc-h24", 0, 30, time(0, 30)),
    ("de-u-hc-h24", 13, 0, time(13, 0)),
    ("en-u-hc-h12", 0, 30, time(0, 30)),
])
def test_an_hour_cycle_keyword_reads_back_the_hours_it_shows(catalog, locale, hour, minute, expected):
    shown = catalog.format_time(locale, "short", hour, minute, 0, 0)
    assert json.loads(catalog.parse_time_json(locale, "short", shown)) == expected


@pytest.mark.parametrize("locale, text, expected", [
    ("en-u-hc-h11", "0:30 AM", time(0, 30)),
    ("en-u-hc-h11", "12:30 AM", time(0, 30)),
    ("en-u-hc-h11", "13:30 PM", failed("invalid", "hour_out_of_range")),
    ("de-u-hc-h24", "24:30", time(0, 30)),
    ("de-u-hc-h24", "0:30", time(0, 30)),
    ("de-u-hc-h24", "25:00", failed("invalid", "time_field_out_of_range")),
    ("de", "24:30", failed("invalid", "time_field_out_of_range")),
])
def test_hours_by_the_layout_hour_cycle(catalog, locale, text, expected):
    assert json.loads(catalog.parse_time_json(locale, "short", text)) == expected


def test_hour_segments_by_the_layout_hour_cycle(catalog):
    assert json.loads(catalog.parse_time_segments_json("en-u-hc-h11", "boxes", "0", "30", None, "PM")) == time(12, 30)
    assert json.loads(catalog.parse_time_segments_json("en", "boxes", "0", "30", None, "PM")) == failed(
        "invalid", "hour_out_of_range")
    assert json.loads(catalog.parse_time_segments_json("de-u-hc-h24", "boxes", "24", "00", None, None)) == time(0, 0)


def test_strict_text_date_times_report_the_date_first(catalog):
    assert json.loads(catalog.parse_datetime_json("en", "short", "11/23/87, 1:47 PM")) == {
        "state": "valid",
        "value": {"year": 1987, "month": 11, "day": 23, "hour": 13, "minute": 47, "second": 0, "nanosecond": 0},
        "error": None,
    }
    assert json.loads(catalog.parse_datetime_json("en", "short", "2/30/24, 1:75 PM")) == failed("invalid",
                                                                                                "invalid_date")
    assert json.loads(catalog.parse_datetime_json("en", "short", "2/29/24, 1:75 PM")) == failed(
        "invalid", "time_field_out_of_range")


@pytest.mark.parametrize("profile, year, month, day, expected", [
    ("boxes", "1987", "11", "23", date(1987, 11, 23)),
    ("boxes", "87", "11", "23", failed("incomplete", "year_requires_four_digits")),
    ("boxes50", "87", "11", "23", date(1987, 11, 23)),
    ("boxes50", "49", "11", "23", date(2049, 11, 23)),
    ("boxes50", "00", "1", "1", date(2000, 1, 1)),
    ("boxes50", "123", "1", "1", failed("incomplete", "year_requires_four_digits")),
    ("boxes", "2024", "2", "29", date(2024, 2, 29)),
    ("boxes", "2023", "2", "29", failed("invalid", "invalid_date")),
    ("boxes", "0000", "1", "1", failed("invalid", "date_out_of_range")),
    ("boxes", "123456", "1", "1", failed("invalid", "date_field_too_long")),
    ("boxes", "2024", "1\u0661", "1", failed("invalid", "foreign_or_invalid_digit")),
    ("named_boxes", "1987", "Nov", "23", date(1987, 11, 23)),
    ("named_boxes", "1987", "Nov ", "23", failed("invalid", "trailing_month_input")),
])
def test_date_segments(catalog, profile, year, month, day, expected):
    assert json.loads(catalog.parse_date_segments_json("en", profile, year, month, day)) == expected


@pytest.mark.parametrize("locale, profile, hour, minute, second, day_period, expected", [
    ("en", "second_boxes", "1", "47", "59", "PM", time(13, 47, 59)),
    ("en", "second_boxes", "1", "47", None, "PM", failed("incomplete", "missing_second")),
    ("en", "second_boxes", "1", "47", "", "PM", failed("incomplete", "missing_date_field")),
    ("en", "second_boxes", "1", "47", "59", None, failed("incomplete", "missing_day_period")),
    ("en", "second_boxes", "1", "47", "59", "PM ", failed("invalid", "trailing_day_period_input")),
    ("en", "boxes", "12", "5", None, "AM", time(0, 5)),
    ("en-GB", "boxes", "13", "47", "", None, time(13, 47)),
    ("en-GB", "boxes", "13", "47", "5", None, failed("invalid", "unexpected_second")),
    ("en-GB", "boxes", "13", "47", None, "PM", failed("invalid", "unexpected_day_period")),
])
def test_time_segments(catalog, locale, profile, hour, minute, second, day_period, expected):
    assert json.loads(catalog.parse_time_segments_json(locale, profile, hour, minute, second, day_period)) == expected


def test_date_time_segments_report_the_date_first(catalog):
    both = catalog.parse_datetime_segments_json("en", "boxes", "1987", "Nox", "23", "x", "47", "59", "PM")
    assert json.loads(both) == failed("invalid", "unknown_month_name")
    valid = catalog.parse_datetime_segments_json("en", "boxes", "1987", "Nov", "23", "1", "47", "59", "PM")
    assert json.loads(valid)["value"] == {"year": 1987, "month": 11, "day": 23, "hour": 13, "minute": 47,
                                          "second": 59, "nanosecond": 0}


@pytest.mark.parametrize("locale, text, expected", [
    # The Buddhist year 2530 is ISO 1987.
    ("en-u-ca-buddhist", "11/23/2530 BE", date(1987, 11, 23)),
    ("en-u-ca-buddhist", "1/1/0543 BE", failed("invalid", "date_out_of_range")),
    ("en-u-nu-arab", "\u0661\u0661/\u0662\u0663/\u0661\u0669\u0668\u0667", date(1987, 11, 23)),
    ("en-u-nu-arab", "11/23/1987", failed("invalid", "foreign_or_invalid_digit")),
])
def test_other_calendars_and_digits(catalog, locale, text, expected):
    assert json.loads(catalog.parse_date_json(locale, "short", text)) == expected


# Dzongkha writes its month abbreviations in Tibetan digits, December's in Latin ones: the month
# is read as a whole name first, then as the locale's digits.
DZ_PREFIX = "\u0f66\u0fa4\u0fb1\u0f72\u0f0b\u0f63\u0f7c\u0f0b\u0f21\u0f29\u0f29\u0f29 \u0f5f\u0fb3\u0f0b"
DZ_DAY = " \u0f5a\u0f7a\u0f66\u0f0b\u0f20\u0f25"


@pytest.mark.parametrize("text, expected", [
    (DZ_PREFIX + "12" + DZ_DAY, date(1999, 12, 5)),
    (DZ_PREFIX + "\u0f21\u0f22" + DZ_DAY, date(1999, 12, 5)),
    (DZ_PREFIX + "\u0f21" + DZ_DAY, date(1999, 1, 5)),
    (DZ_PREFIX + "\u0f21\u0f21" + DZ_DAY, date(1999, 11, 5)),
    (DZ_PREFIX + "1" + DZ_DAY, failed("invalid", "foreign_or_invalid_digit")),
])
def test_a_numeric_month_written_otherwise_reads_as_its_name(catalog, text, expected):
    assert catalog.format_date("dz", "medium", 1999, 12, 5) == DZ_PREFIX + "12" + DZ_DAY
    assert json.loads(catalog.parse_date_json("dz", "medium", text)) == expected


@pytest.mark.parametrize("month, expected", [
    ("12", date(1999, 12, 5)), ("\u0f21\u0f22", date(1999, 12, 5)), ("\u0f21", date(1999, 1, 5)),
    ("1", failed("invalid", "foreign_or_invalid_digit")),
])
def test_a_numeric_month_segment_written_otherwise_reads_as_its_name(catalog, month, expected):
    year, day = "\u0f21\u0f29\u0f29\u0f29", "\u0f25"
    assert json.loads(catalog.parse_date_segments_json("dz", "named_boxes", year, month, day)) == expected


def test_a_year_before_1_does_not_read_back_as_a_later_one(catalog):
    # It shows its era, which no input layout holds.
    text = catalog.format_date("en", "short", -9999, 1, 1)
    assert text == "1/1/10000 BC"
    assert json.loads(catalog.parse_date_json("en", "short", text)) == failed("invalid", "trailing_temporal_input")


def test_results_are_compact_json_with_keys_in_order(catalog):
    assert catalog.parse_date_json("en", "short", "11/23/1987") == (
        '{"state":"valid","value":{"year":1987,"month":11,"day":23},"error":null}')
    assert catalog.parse_time_json("en", "short", "") == (
        '{"state":"incomplete","value":null,"error":"missing_date_field"}')


def test_a_segment_of_the_wrong_type_is_a_binding_error(catalog):
    with pytest.raises(TypeError, match="argument 'second'"):
        catalog.parse_time_segments_json("en", "boxes", "1", "2", 3, None)
