"""CatalogCompiler.analyze_source from Python: the definitions and references of one catalog, and the
first failure of its parse and @param checks with every field of the diagnostic."""
import json

import pytest

from nelvo_core._native import i18n


def analyse(source, path="app/en.ftl"):
    return json.loads(i18n.CatalogCompiler().analyze_source(path, source))


def failure(source, path="app/en.ftl"):
    with pytest.raises(i18n.I18nCompileError) as info:
        i18n.CatalogCompiler().analyze_source(path, source)
    diagnostic = json.loads(info.value.diagnostic_json)
    assert info.value.code == diagnostic["code"]
    assert str(info.value) == diagnostic["message"]
    return diagnostic


def located(code, message, start, end, line, column, message_id=None, related=(), path="app/en.ftl"):
    return {"code": code, "message": message, "path": path, "start": start, "end": end, "line": line,
            "column": column, "message_id": message_id, "related": list(related)}


def previous(start, end, line, column, path="app/en.ftl"):
    return {"message": "previous definition is here", "path": path, "start": start, "end": end, "line": line,
            "column": column}


def token(kind, text, start, end):
    return {"kind": kind, "token": text, "start": start, "end": end}


LITERAL_BIDI = "decoded Fluent string contains a prohibited bidi-control character"
SOURCE_BIDI = "authored catalog contains a prohibited bidi-control character"


@pytest.mark.parametrize("source, diagnostic", [
    # The whole-source scan comes first, wherever the character stands; CR counts as a character.
    ("# a\u202e\nbad line\n", located("I18N_BIDI_CONTROL_CATALOG", SOURCE_BIDI, 3, 6, 1, 4)),
    ("a = 1\r\n-t\u2069 = \u00e9\n", located("I18N_BIDI_CONTROL_CATALOG", SOURCE_BIDI, 9, 12, 2, 3)),
    ("m = x\u061c\n", located("I18N_BIDI_CONTROL_CATALOG", SOURCE_BIDI, 5, 7, 1, 6)),
    # Escapes of string literals, decoded; the span holds both quotes.
    ('x = \u00e9\u00e9 { "\\u2067" }', located("I18N_BIDI_CONTROL_CATALOG", LITERAL_BIDI, 11, 19, 1, 10, "x")),
    ('m = { "\\U00200F" }', located("I18N_BIDI_CONTROL_CATALOG", LITERAL_BIDI, 6, 16, 1, 7, "m")),
    ('-t = { "\\u2066" }\n', located("I18N_BIDI_CONTROL_CATALOG", LITERAL_BIDI, 7, 15, 1, 8, "-t")),
    ('m = { F("\\u202A") ->\n   *[a] { "\\u202B" }\n}\n',
     located("I18N_BIDI_CONTROL_CATALOG", LITERAL_BIDI, 8, 16, 1, 9, "m")),
    # Entries defined twice, the note at the first definition.
    ("a = 1\r\nb = 2\r\na = 3\r\n",
     located("I18N_DUPLICATE_MESSAGE", 'message "a" is defined twice', 14, 15, 3, 1, "a", [previous(0, 1, 1, 1)])),
    ("-t = 1\n-t = 2\n",
     located("I18N_DUPLICATE_TERM", "term -t is defined twice", 8, 9, 2, 2, "-t", [previous(1, 2, 1, 2)])),
    # @param lines: the diagnostic sits on the comment line's text, after "# ".
    ("# caf\u00e9\r\n# @param {Slot} $link two words\r\nm = { $link }\r\n",
     located("I18N_PARAM_SYNTAX", "invalid @param description in \"@param {Slot} $link two words\"; expected '-' "
             "before the description", 11, 40, 2, 3, "m")),
    ("# @param str $v\nm = { $v }\n",
     located("I18N_PARAM_SYNTAX", 'invalid @param declaration "@param str $v"', 2, 15, 1, 3, "m")),
    ("#   @param  \nm = x\n", located("I18N_PARAM_SYNTAX", 'invalid @param declaration "@param"', 2, 12, 1, 3, "m")),
    ("# @param { str } $v\nm = { $v }\n",
     located("I18N_PARAM_TYPE_UNSUPPORTED", 'unsupported @param type " str "', 2, 19, 1, 3, "m")),
    ("# @param {scalar} $v\nm = { $v }\n",
     located("I18N_PARAM_TYPE_UNSUPPORTED", 'unsupported @param type "scalar"', 2, 20, 1, 3, "m")),
    ("# @param {str} $a-b\nm = { $v }\n",
     located("I18N_PARAM_SYNTAX", 'invalid @param variable "$a-b"', 2, 19, 1, 3, "m")),
    ("# @param {str} $\nm = { $v }\n", located("I18N_PARAM_SYNTAX", 'invalid @param variable "$"', 2, 16, 1, 3, "m")),
    ("# @param {str} $v\n# @param {int} $v\nm = { $v }\n",
     located("I18N_PARAM_DUPLICATE", "duplicate @param for $v", 20, 35, 2, 3, "m")),
    # Unused declarations, at the message identifier; a variable of a referenced message does not count.
    ("# @param {str} $v\nm = { other }\nother = { $v }\n",
     located("I18N_PARAM_UNUSED", 'source message "m" declares unused $v', 18, 19, 2, 1, "m")),
    # Messages are checked in identifier order.
    ("# @param {str} $x\nb = b\n# @param {str} $y\na = a\n",
     located("I18N_PARAM_UNUSED", 'source message "a" declares unused $y', 42, 43, 4, 1, "a")),
])
def test_first_failure_with_every_field(source, diagnostic):
    assert failure(source) == diagnostic


def test_syntax_error_is_located_without_message_id():
    diagnostic = failure("ok = 1\nhello\n", path="x.ftl")
    assert diagnostic == located("I18N_FTL_SYNTAX", 'expected "="', 12, 13, 2, 6, path="x.ftl")


@pytest.mark.parametrize("source, definitions, references", [
    ("", [], []),
    ("hello = Hi\n    .title = T\n", [token("message", "hello", 0, 5), token("attribute", "hello.title", 16, 21)], []),
    ("-brand = B\n    .gender = x\n", [token("term", "-brand", 1, 6)], []),
    # Two references on one line in offset order, whatever their kinds; a term attribute in a
    # selector is the term; function names are no references.
    ("m = { -t.case ->\n   *[x] { NUMBER(other.attr) } { -t } { \"s\" }\n}\n",
     [token("message", "m", 0, 1)],
     [token("term", "-t", 7, 8), token("message", "other.attr", 34, 39), token("term", "-t", 51, 52)]),
    # CRLF and two-byte characters before the offsets.
    ("b = \u00e9 { $x } { nowhere }\r\na = { b }\r\n",
     [token("message", "b", 0, 1), token("message", "a", 27, 28)],
     [token("message", "nowhere", 16, 23), token("message", "b", 33, 34)]),
])
def test_definitions_and_references(source, definitions, references):
    assert analyse(source) == {"schema_version": 1, "definitions": definitions, "references": references}


def test_result_is_compact_json():
    text = i18n.CatalogCompiler().analyze_source("p.ftl", "a = { b }\n")
    assert text == ('{"schema_version":1,"definitions":[{"kind":"message","token":"a","start":0,"end":1}],'
                    '"references":[{"kind":"message","token":"b","start":6,"end":7}]}')
