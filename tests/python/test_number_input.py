"""CompiledCatalog.parse_number_json and parse_percent_json: what a person typed, read in the
locale's own notation, as a JSON outcome; only profile, locale and data problems raise."""
import json

import pytest

from nelvo_core._native import i18n

FORMATS = {
    "number": {"plain": {}, "sci": {"input": {"notation": "decimal_or_scientific"}}},
    "percent": {"pct": {"input": {"affix": "required"}}, "bare": {"input": {"affix": "omit"}}},
}


@pytest.fixture(scope="module")
def catalog():
    request = {"schema_version": 1, "active_locales": ["en"], "packages": [{"name": "app", "source_locale": "en"}],
               "catalogs": [], "formats": FORMATS}
    return i18n.CatalogCompiler().compile(json.dumps(request))


def valid(value):
    return {"state": "valid", "value": value, "error": None}


def incomplete(reason):
    return {"state": "incomplete", "value": None, "error": reason}


def invalid(reason):
    return {"state": "invalid", "value": None, "error": reason}


def read(text):
    outcome = json.loads(text)
    assert list(outcome) == ["state", "value", "error"]
    assert text == json.dumps(outcome, separators=(",", ":"))
    return outcome


@pytest.mark.parametrize("profile, text, outcome", [
    ("plain", "1,234.5", valid("1234.5")),
    ("plain", "007", valid("007")),
    ("plain", "-0", valid("-0")),
    ("plain", "", incomplete("empty")),
    ("plain", " 1", invalid("whitespace")),
    ("plain", "-", incomplete("sign_without_digits")),
    ("plain", "1.", incomplete("missing_fraction_digits")),
    ("plain", ".5", incomplete("missing_integer_digits")),
    ("plain", "1.2.3", invalid("multiple_decimal_separators")),
    ("plain", "1,23", incomplete("unfinished_group")),
    ("plain", "1,234,", incomplete("unfinished_group")),
    ("plain", "1,,234", invalid("empty_group")),
    ("plain", "1,2345", invalid("wrong_primary_group")),
    ("plain", "12,34,567", invalid("wrong_secondary_group")),
    ("plain", "1234,567", invalid("wrong_leading_group")),
    ("plain", "1.2,3", invalid("grouping_in_fraction")),
    ("plain", "12a", invalid("foreign_or_invalid_digit")),
    ("plain", "1" * 40000, invalid("number_out_of_range")),
    ("plain", "1e5", invalid("foreign_or_invalid_digit")),
    ("sci", "1e5", valid("100000")),
    ("sci", "1.5e3", valid("1500")),
    ("sci", "1.50e1", valid("15.0")),
    ("sci", "1.5E-3", valid("0.0015")),
    ("sci", "0.5e1", valid("05")),
    ("sci", "0e3", valid("0000")),
    ("sci", "1e", incomplete("missing_exponent_digits")),
    ("sci", "1e-", incomplete("missing_exponent_digits")),
    ("sci", "1e5e3", invalid("multiple_exponents")),
    ("sci", "1ex", invalid("foreign_or_invalid_exponent_digit")),
    ("sci", "1e99999", invalid("exponent_out_of_range")),
    ("sci", "10e32767", invalid("number_out_of_range")),
    ("sci", "e5", incomplete("empty")),
])
def test_parse_number_json(catalog, profile, text, outcome):
    assert read(catalog.parse_number_json("en", profile, text)) == outcome


def test_the_widest_exponent(catalog):
    assert read(catalog.parse_number_json("en", "sci", "1e32767"))["value"] == "1" + "0" * 32767


@pytest.mark.parametrize("profile, text, outcome", [
    ("pct", "12.5%", valid("0.125")),
    ("pct", "-12%", valid("-0.12")),
    ("pct", "+12%", valid("0.12")),
    ("pct", "100%", valid("1.00")),
    ("pct", "0%", valid("0.00")),
    ("pct", "12", incomplete("missing_percent_affix")),
    ("pct", "%", incomplete("empty")),
    ("pct", "%12", invalid("wrong_percent_affix")),
    ("pct", "12 %", invalid("whitespace")),
    ("pct", "1\u20662%", invalid("bidi_control")),
    ("pct", "\u200f12%", valid("0.12")),
    ("pct", "12%\u200f", valid("0.12")),
    ("bare", "12.5", valid("0.125")),
    ("bare", "12.5%", invalid("foreign_or_invalid_digit")),
])
def test_parse_percent_json(catalog, profile, text, outcome):
    assert read(catalog.parse_percent_json("en", profile, text)) == outcome


def test_a_locale_with_its_own_digits(catalog):
    assert read(catalog.parse_number_json("ar-u-nu-arab", "plain", "12")) == invalid("foreign_or_invalid_digit")
    assert read(catalog.parse_number_json("ar-u-nu-arab", "plain", "\u0661\u0662")) == valid("12")
    assert read(catalog.parse_number_json("ar-u-nu-arab", "sci", "\u0661e\u0662")) == valid("100")
    assert read(catalog.parse_number_json("ar-u-nu-arab", "sci", "\u0661e2")) == \
        invalid("foreign_or_invalid_exponent_digit")


def test_a_locale_that_writes_the_percent_sign_first(catalog):
    assert read(catalog.parse_percent_json("tr", "pct", "%12")) == valid("0.12")
    assert read(catalog.parse_percent_json("tr", "pct", "12%")) == invalid("wrong_percent_affix")


@pytest.mark.parametrize("call, code, message", [
    (lambda c: c.parse_number_json("not a locale!", "nope", "x"), "I18N_FORMAT_PROFILE_UNKNOWN",
     'unknown number format profile "nope"'),
    (lambda c: c.parse_number_json("en", "pct", "1"), "I18N_FORMAT_PROFILE_UNKNOWN",
     'unknown number format profile "pct"'),
    (lambda c: c.parse_percent_json("not a locale!", "plain", "1%"), "I18N_FORMAT_PROFILE_UNKNOWN",
     'unknown percent format profile "plain"'),
    (lambda c: c.parse_number_json("not a locale!", "plain", "x"), "I18N_FORMAT_LOCALE",
     'invalid format locale "not a locale!": '),
    (lambda c: c.parse_percent_json("en_US", "pct", ""), "I18N_FORMAT_LOCALE", 'invalid format locale "en_US": '),
])
def test_only_the_call_raises_profile_before_locale(catalog, call, code, message):
    with pytest.raises(i18n.I18nCompileError) as info:
        call(catalog)
    assert info.value.code == code
    assert str(info.value).startswith(message)


@pytest.mark.parametrize("call, message", [
    (lambda c: c.parse_number_json("en", "plain", 5), "argument 'input': 'int' object cannot be cast as 'str'"),
    (lambda c: c.parse_percent_json(None, "pct", "5%"), "argument 'locale': 'NoneType' object cannot be cast as 'str'"),
])
def test_arguments_are_texts(catalog, call, message):
    with pytest.raises(TypeError) as info:
        call(catalog)
    assert str(info.value) == message
