"""TextCatalog: a one-locale catalog of plain-text Fluent messages, checked when built."""
import pytest

from nelvo_core._native import i18n


def test_entries_are_sorted_with_sorted_attributes():
    catalog = i18n.TextCatalog("en", "zeta = Z\n    .b = B\n    .a = A\nalpha =\n    .title = T\n", "main.ftl")
    assert catalog.entries() == [("alpha", False, ["title"]), ("zeta", True, ["a", "b"])]
    assert catalog.format("zeta") == "Z"
    assert catalog.format("zeta", "a") == "A"
    assert catalog.format("alpha", attribute="title") == "T"
    assert catalog.format("zeta", None) == "Z"


@pytest.mark.parametrize("source", ["", "# only a comment\n\n## group\n### resource\n"])
def test_a_source_without_messages_has_no_entries(source):
    catalog = i18n.TextCatalog("en", source, "")
    assert catalog.entries() == []
    assert catalog.origin == ""
    with pytest.raises(ValueError, match='^unknown Fluent message ID "hello"$'):
        catalog.format("hello")


def test_locale_extensions_are_dropped_and_aliases_canonicalised():
    assert i18n.TextCatalog("en-u-ca-buddhist-x-private", "m = M", "o").format("m") == "M"


def test_text_keeps_its_lines_and_accepts_non_bidi_format_characters():
    catalog = i18n.TextCatalog("iw", "m = one\r\n    two\u202f\u200d\n", "o")
    assert catalog.format("m") == "one\ntwo\u202f\u200d"


@pytest.mark.parametrize("locale, source, message", [
    ("not a locale", "a = b", 'invalid Fluent locale "not a locale": The given language subtag is invalid'),
    ("en-US-US", "a = b", 'invalid Fluent locale "en-US-US": Invalid subtag'),
    ("en-a", "a = b", 'invalid Fluent locale "en-a": Invalid extension'),
    ("en-a-bb-a-cc", "a = b", 'invalid Fluent locale "en-a-bb-a-cc": Duplicated extension'),
    ("", "a = b", 'invalid Fluent locale "": The given language subtag is invalid'),
    ("x", "{", 'invalid Fluent locale "x": The given language subtag is invalid'),  # the locale is read first
    ("en", "a = {", "invalid Fluent source in main.ftl: "),
    ("en", "a = x { $v }", 'unsupported Fluent expression in main.ftl, message "a"; '
                           "TextCatalog accepts only text values and attributes"),
    ("en", 'a = x\n    .t = { "lit" }', 'unsupported Fluent expression in main.ftl, message "a".t; '
                                        "TextCatalog accepts only text values and attributes"),
    ("en", "-brand = B", 'unsupported Fluent term "brand" in main.ftl; use CatalogCompiler for linked terms'),
    ("en", "a = 1\na = 2", 'duplicate Fluent message ID "a" in main.ftl'),
    ("en", "a = 1\n    .t = x\n    .t = y", 'duplicate Fluent attribute "t" on message "a" in main.ftl'),
    # The first fault in source order is told: a repeat, or an attribute before it.
    ("en", "a = 1\n    .t = x\n    .u = y\n    .u = z\n    .t = w",
     'duplicate Fluent attribute "u" on message "a" in main.ftl'),
    ("en", "a = 1\n    .t = x\n    .u = { $v }\n    .t = y",
     'unsupported Fluent expression in main.ftl, message "a".u; TextCatalog accepts only text values and attributes'),
    ("en", "a = 1\n    .t = x\n    .t = { $v }", 'duplicate Fluent attribute "t" on message "a" in main.ftl'),
    ("en", "a = x\u2068y", 'authored bidi-control character in main.ftl, message "a"'),
    ("en", "a = x\n    .t = \u200ey", 'authored bidi-control character in main.ftl, message "a".t'),
    ("en", "a = \u200e{ $v }", 'authored bidi-control character in main.ftl, message "a"'),
    ("en", "a = { $v }\u200e", 'unsupported Fluent expression in main.ftl, message "a"; '
                               "TextCatalog accepts only text values and attributes"),
])
def test_construction_errors(locale, source, message):
    with pytest.raises(ValueError) as info:
        i18n.TextCatalog(locale, source, "main.ftl")
    text = str(info.value)
    if message.endswith(": "):
        assert text.startswith(message) and len(text) > len(message)
    else:
        assert text == message


@pytest.mark.parametrize("args, message", [
    (("nope",), 'unknown Fluent message ID "nope"'),
    (("bare",), 'message "bare" has no main value'),
    (("bare", "other"), 'message "bare" has no attribute "other"'),
    (("full", "missing"), 'message "full" has no attribute "missing"'),
])
def test_format_errors(args, message):
    catalog = i18n.TextCatalog("en", "bare =\n    .t = T\nfull = F\n", "o")
    with pytest.raises(ValueError) as info:
        catalog.format(*args)
    assert str(info.value) == message
