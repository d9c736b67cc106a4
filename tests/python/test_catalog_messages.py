"""CompiledCatalog's message methods over one compiled catalog: format and resolve_json with typed
arguments checked against each output's contract, and resolve_rich_json cutting the text at Slots."""
import json
import sys

import pytest

from nelvo_core._native import i18n

EN = """-brand = Nelvo
# @param {str} $name - who is greeted
hello = Hello { $name }
    .title = Greeting for { $name }
plain = Plain text
# @param {int} $count - how many
items = { $count ->
    [0] no items
    [one] one item
   *[other] { NUMBER($count, profile: "plain") } items
}
# @param {int} $place - a position
place = { NUMBER($place, type: "ordinal") ->
    [one] { NUMBER($place, profile: "plain") }st
    [two] { NUMBER($place, profile: "plain") }nd
   *[other] { NUMBER($place, profile: "plain") }th
}
# @param {Decimal} $amount - a sum
total = Total { NUMBER($amount, profile: "plain") }
# @param {str} $kind - a kind
kind = { $kind ->
    [cat] A cat
   *[other] Something
}
# @param {Slot} $icon - an icon
# @param {Slot} $link - the link
# @param {str} $name - who reads
rich = { $icon }Read { $link } now, { $name }
# @param {Slot} $a - first
# @param {Slot} $b - second
pair = { $a }{ $b } and { $a } again
# @param {int} $count - how many
# @param {Slot} $icon - shown with the count
maybe = { $count ->
    [one] { $icon } one
   *[other] many { $icon }
}
loose = Value { $v }
nested = { hello } of { -brand }
"""

DE = """hello = Hallo { $name }
    .title = Gruß für { $name }
items = { $count ->
    [one] ein Ding
   *[other] { NUMBER($count, profile: "plain") } Dinge
}
"""


def catalog(path, source, locale):
    return {"path": path, "package": "app", "layer": "base", "precedence": 0, "locale": locale, "source": source}


@pytest.fixture(scope="module")
def compiled():
    request = {"schema_version": 1, "active_locales": ["en", "de"],
               "packages": [{"name": "app", "source_locale": "en"}],
               "catalogs": [catalog("app/en.ftl", EN, "en"), catalog("app/de.ftl", DE, "de")],
               "formats": {"number": {"plain": {}}}}
    return i18n.CatalogCompiler().compile(json.dumps(request))


def args(**values):
    return json.dumps({name: list(value) for name, value in values.items()}, ensure_ascii=False)


def refusal(call):
    with pytest.raises(i18n.I18nCompileError) as info:
        call()
    diagnostic = json.loads(info.value.diagnostic_json)
    assert diagnostic["path"] is None and diagnostic["related"] == []
    return info.value.code, str(info.value)


@pytest.mark.parametrize("locale, message_id, args_json, attribute, text", [
    ("en", "plain", "{}", None, "Plain text"),
    ("en", "hello", args(name=("str", "Ada")), None, "Hello \u2068Ada\u2069"),
    ("de", "hello", args(name=("str", "Ada")), "title", "Gruß für \u2068Ada\u2069"),
    ("en", "hello", '{"name": {"value": "Ada", "type": "str"}}', "title", "Greeting for \u2068Ada\u2069"),
    ("en", "hello", '{"name": ["str", "x"], "name": ["str", "Ada\u2028"]}', None, "Hello \u2068Ada\u2028\u2069"),
    ("en", "items", args(count=("int", "0")), None, "no items"),
    ("en", "items", args(count=("int", "1")), None, "one item"),
    ("en", "items", args(count=("int", "1234")), None, "\u20681,234\u2069 items"),
    ("de", "items", args(count=("int", "0")), None, "\u20680\u2069 Dinge"),
    ("de", "items", args(count=("int", "1")), None, "ein Ding"),
    ("en", "place", args(place=("int", "22")), None, "\u206822\u2069nd"),
    ("en", "place", args(place=("int", "11")), None, "\u206811\u2069th"),
    ("en", "total", args(amount=("decimal", "-1234.50")), None, "Total \u2068-1,234.50\u2069"),
    ("en", "kind", args(kind=("str", "cat")), None, "A cat"),
    ("en", "kind", args(kind=("str", "dog")), None, "Something"),
    ("en", "loose", args(v=("str", "x")), None, "Value \u2068x\u2069"),
    ("en", "loose", args(v=("int", "-3")), None, "Value \u2068-3\u2069"),
    ("en", "loose", args(v=("decimal", "-0.0")), None, "Value \u2068-0.0\u2069"),
    ("de", "nested", args(name=("str", "Ada")), None, "Hello \u2068Ada\u2069 of Nelvo"),
])
def test_format(compiled, locale, message_id, args_json, attribute, text):
    assert compiled.format(locale, message_id, args_json, attribute) == text
    resolution = json.loads(compiled.resolve_json(locale, message_id, args_json, attribute=attribute))
    assert resolution["text"] == text


# A multi-line value starts on a line of its own in the compiled bundle, where a leading `.`, `[`
# or `*` must not read as an attribute or a variant.
@pytest.mark.parametrize("source, attribute, args_json, text", [
    ("m = .x\n  y\n", None, "{}", ".x\ny"),
    ("m = [x]\n  y\n", None, "{}", "[x]\ny"),
    ("m = *x\n  y\n  z\n", None, "{}", "*x\ny\nz"),
    ("m = .x\n", None, "{}", ".x"),
    ("m = .x { $v }\n  y\n", None, args(v=("str", "1")), ".x \u20681\u2069\ny"),
    ("m = v\n    .t = .x\n      y\n", "t", "{}", ".x\ny"),
    ("# @param {str} $k - a key\nm = { $k ->\n   *[a] [x\n        y\n}\n", None, args(k=("str", "a")), "[x\ny"),
    ("# @param {str} $k - a key\nm = { $k ->\n    [a] *x\n        y\n   *[b] .z\n}\n", None, args(k=("str", "a")),
     "*x\ny"),
])
def test_multi_line_values_read_back_as_written(source, attribute, args_json, text):
    request = {"schema_version": 1, "active_locales": ["en"], "packages": [{"name": "app", "source_locale": "en"}],
               "catalogs": [catalog("app/en.ftl", source, "en")]}
    compiled = i18n.CatalogCompiler().compile(json.dumps(request))
    assert compiled.format("en", "m", args_json, attribute) == text


@pytest.mark.parametrize("locale, message_id, selected, path, fallback", [
    ("en", "hello", "en", "app/en.ftl", False),
    ("de", "hello", "de", "app/de.ftl", False),
    ("de", "plain", "en", "app/en.ftl", True),
])
def test_resolve_json_tells_which_output_served(compiled, locale, message_id, selected, path, fallback):
    given = args(name=("str", "Ada")) if message_id == "hello" else "{}"
    text = compiled.resolve_json(locale, message_id, given)
    assert list(json.loads(text)) == ["text", "requested_locale", "selected_locale", "owner", "owner_source_locale",
                                      "selected_layer", "selected_path", "used_fallback"]
    assert text.endswith(f'"requested_locale":"{locale}","selected_locale":"{selected}","owner":"app",'
                         f'"owner_source_locale":"en","selected_layer":"base","selected_path":"{path}",'
                         f'"used_fallback":{"true" if fallback else "false"}}}')
    assert compiled.format(locale, message_id, args_json=given) == json.loads(text)["text"]


GOOD_ITEMS = args(count=("int", "2"))


@pytest.mark.parametrize("locale, message_id, args_json, attribute, code, message", [
    ("en", "absent", "not json", None, "I18N_OUTPUT_MISSING", 'no compiled output "absent" for "en"'),
    ("EN", "plain", "{}", None, "I18N_OUTPUT_MISSING", 'no compiled output "plain" for "EN"'),
    ("en", "hello", "not json", "tooltip", "I18N_OUTPUT_MISSING", 'no compiled output "hello.tooltip" for "en"'),
    ("en", "hello", "{}", "", "I18N_OUTPUT_MISSING", 'no compiled output "hello." for "en"'),
    ("en", "plain", "[]", None, "I18N_ARGUMENT_JSON",
     "invalid message args: invalid type: sequence, expected a map at line 1 column 1"),
    ("en", "plain", '{"x": ["str", "1"]}', None, "I18N_ARGUMENT_SET", 'message "plain" expected args {}, got {"x"}'),
    ("en", "hello", "{}", "title", "I18N_ARGUMENT_SET", 'message "hello.title" expected args {"name"}, got {}'),
    ("en", "items", args(count=("decimal", "1")), None, "I18N_ARGUMENT_TAG",
     '$count expects wire type "int", got "decimal"'),
    ("en", "total", args(amount=("Decimal", "1")), None, "I18N_ARGUMENT_TAG",
     '$amount expects wire type "decimal", got "Decimal"'),
    ("en", "loose", args(v=("slot", "__NELVO_SLOT___")), None, "I18N_ARGUMENT_TAG",
     '$v expects a safe scalar wire type, got "slot"'),
    ("en", "hello", args(name=("str", "a\u2068b")), None, "I18N_ARGUMENT_BIDI",
     "$name contains a prohibited bidi-control character"),
    ("en", "hello", args(name=("str", "a\u200eb")), None, "I18N_ARGUMENT_BIDI",
     "$name contains a prohibited bidi-control character"),
    ("en", "hello", args(name=("str", "a\nb")), None, "I18N_ARGUMENT_PARAGRAPH", "$name contains a paragraph boundary"),
    ("en", "hello", args(name=("str", "a\u0085b")), None, "I18N_ARGUMENT_PARAGRAPH",
     "$name contains a paragraph boundary"),
    ("en", "items", args(count=("int", "1\n")), None, "I18N_ARGUMENT_PARAGRAPH", "$count contains a paragraph boundary"),
    ("en", "items", args(count=("int", "-0")), None, "I18N_ARGUMENT_VALUE", "$count has an invalid int wire value"),
    ("en", "items", args(count=("int", "1.0")), None, "I18N_ARGUMENT_VALUE", "$count has an invalid int wire value"),
    ("en", "total", args(amount=("decimal", ".5")), None, "I18N_ARGUMENT_VALUE",
     "$amount has an invalid Decimal wire value"),
    ("en", "loose", args(v=("int", "007")), None, "I18N_ARGUMENT_VALUE", "$v has an invalid scalar wire value"),
    ("en", "rich", args(icon=("slot", "x"), link=("slot", "__NELVO_SLOT___"), name=("str", "n")), None,
     "I18N_ARGUMENT_VALUE", "$icon has an invalid Slot wire value"),
    # Parameters are checked in name order, each through every check before the next.
    ("en", "rich", args(name=("int", "n"), icon=("slot", "__NELVO_SLOT_"), link=("str", "x")), None,
     "I18N_ARGUMENT_VALUE", "$icon has an invalid Slot wire value"),
    # A function that cannot serve its value fails the call, though the resolver wrote text.
    ("en", "total", args(amount=("decimal", "1" + "0" * 40000)), None, "I18N_FORMAT",
     "message format failed: [function NUMBER() failed]"),
])
def test_refusals_in_order(compiled, locale, message_id, args_json, attribute, code, message):
    for method in (compiled.format, compiled.resolve_json):
        got_code, got_message = refusal(lambda: method(locale, message_id, args_json, attribute))
        assert got_code == code
        assert got_message == message


@pytest.mark.parametrize("args_json, reason", [
    ('{"a": {"type": "str"}}', "missing field `value` at line 1 column 21"),
    ('{"a": {"value": "x"}}', "missing field `type` at line 1 column 20"),
    ('{"a": {"type": "str", "type": "str"}}', "duplicate field `type` at line 1 column 23"),
    ('{"a": {"type": "str", "value": "x", "x": 1}}', "unknown field `x`, expected `type` or `value` at line 1 column 37"),
    ('{"a": ["str"]}', "invalid length 1, expected struct TaggedArg with 2 elements at line 1 column 13"),
    ('{"a": ["str", "x", "y"]}', "trailing characters at line 1 column 20"),
    ('{"a": 1}', "invalid type: integer `1`, expected struct TaggedArg at line 1 column 7"),
    ('{"a": ["str", 1]}', "invalid type: integer `1`, expected a string at line 1 column 15"),
    ('{} x', "trailing characters at line 1 column 4"),
])
def test_argument_reader_texts(compiled, args_json, reason):
    assert refusal(lambda: compiled.format("en", "plain", args_json)) == (
        "I18N_ARGUMENT_JSON", f"invalid message args: {reason}")


# Argument texts on either side of the few arguments and the little escaped text that calls read
# without allocating: read, and refused, exactly as any other text.
@pytest.mark.parametrize("size", [6, 7, 8, 9, 10, 254, 255, 256, 257, 258])
def test_argument_texts_around_the_in_place_sizes(compiled, size):
    if size < 100:
        members = ", ".join(f'"a{i}": ["str", "v"]' for i in range(size))
        good, message_id, text = "{" + members + "}", "plain", None
    else:
        good, message_id = json.dumps({"name": ["str", '"' * size]}), "hello"
        text = "Hello \u2068" + '"' * size + "\u2069"
    bad = good[:-1] + ', "b": ["str"]}'
    if text is None:
        assert refusal(lambda: compiled.format("en", message_id, good))[0] == "I18N_ARGUMENT_SET"
    else:
        assert compiled.format("en", message_id, good) == text
    assert refusal(lambda: compiled.format("en", message_id, bad)) == (
        "I18N_ARGUMENT_JSON",
        f"invalid message args: invalid length 1, expected struct TaggedArg with 2 elements at line 1 column {len(bad) - 1}")


# Results are made at their final width: each must be the very str Python makes of the same text
# (equal, and as wide in memory), for every width and on both sides of the size CPython's own
# decoder takes over at.
@pytest.mark.parametrize("name", [
    "", "Ada", "caf\u00e9", "\u00ff" * 3, "\u20ac", "\U0001F600", "a\u00e9\u20ac\U0001F600",
    "\ufffd", "\uffff", "x" * 1012, "x" * 1013, "\u00e9" * 506, "\u00e9" * 507, "\u20ac" * 337, "\u20ac" * 338,
    "\U0001F600" * 253, "\U0001F600" * 254,
])
def test_results_are_the_str_python_makes(compiled, name):
    result = compiled.format("en", "hello", args(name=("str", name)))
    expected = "Hello \u2068" + name + "\u2069"
    assert result == expected
    assert sys.getsizeof(result) == sys.getsizeof(expected)


def test_a_slot_argument_passes_its_marker_through_format(compiled):
    marker = "__NELVO_SLOT_" + "ab" * 16 + "_" + "0" * 64 + "__"
    given = args(icon=("slot", marker), link=("slot", "__NELVO_SLOT___"), name=("str", "Ada"))
    assert compiled.format("en", "rich", given) == f"{marker}Read __NELVO_SLOT___ now, \u2068Ada\u2069"


def text(value):
    return {"type": "text", "value": value}


def slot(name):
    return {"type": "slot", "name": name}


@pytest.mark.parametrize("message_id, args_json, slots, segments", [
    ("plain", "{}", "[]", [text("Plain text")]),
    ("rich", args(name=("str", "Ada")), '["link", "icon", "link"]',
     [slot("icon"), text("Read "), slot("link"), text(" now, \u2068Ada\u2069")]),
    ("pair", "{}", '["a", "b"]', [slot("a"), slot("b"), text(" and "), slot("a"), text(" again")]),
    ("maybe", args(count=("int", "1")), '["icon"]', [slot("icon"), text(" one")]),
    ("maybe", args(count=("int", "7")), '["icon"]', [text("many "), slot("icon")]),
    # A scalar holding the marker prefix stays text: only this call's markers are cut.
    ("rich", args(name=("str", "__NELVO_SLOT_x__")), '["icon", "link"]',
     [slot("icon"), text("Read "), slot("link"), text(" now, \u2068__NELVO_SLOT_x__\u2069")]),
])
def test_resolve_rich_json(compiled, message_id, args_json, slots, segments):
    result = compiled.resolve_rich_json("en", message_id, args_json, slots)
    assert "__NELVO_SLOT_" not in result.replace("__NELVO_SLOT_x__", "")
    parsed = json.loads(result)
    assert list(parsed)[0] == "segments" and "text" not in parsed
    assert parsed["segments"] == segments
    plain = json.loads(compiled.resolve_json("en", "plain"))
    del plain["text"]
    del parsed["segments"]
    assert parsed == plain


@pytest.mark.parametrize("message_id, args_json, slots, code, message", [
    ("absent", "x", "x", "I18N_OUTPUT_MISSING", 'no compiled output "absent" for "en"'),
    ("rich", "x", '{}', "I18N_SLOT_NAMES_JSON",
     "invalid Slot-name set: invalid type: map, expected a sequence at line 1 column 1"),
    ("rich", "x", '["icon", 1]', "I18N_SLOT_NAMES_JSON",
     "invalid Slot-name set: invalid type: integer `1`, expected a string at line 1 column 10"),
    ("rich", "x", '["icon"]', "I18N_SLOT_SET", 'message "rich" expected Slots {"icon", "link"}, got {"icon"}'),
    ("rich", "x", '["icon", "link", "name"]', "I18N_SLOT_SET",
     'message "rich" expected Slots {"icon", "link"}, got {"icon", "link", "name"}'),
    ("rich", "x", '["icon", "link"]', "I18N_ARGUMENT_JSON", None),
    ("rich", args(link=("slot", "__NELVO_SLOT___"), name=("str", "n")), '["icon", "link"]',
     "I18N_SLOT_ARGUMENT_COLLISION", "Slot names must not also appear in scalar message arguments"),
    ("rich", "{}", '["icon", "link"]', "I18N_ARGUMENT_SET",
     'message "rich" expected args {"icon", "link", "name"}, got {"icon", "link"}'),
    ("rich", args(name=("str", "a\nb")), '["icon", "link"]', "I18N_ARGUMENT_PARAGRAPH",
     "$name contains a paragraph boundary"),
    ("maybe", args(count=("int", "2"), icon=("slot", "__NELVO_SLOT___")), '["icon"]',
     "I18N_SLOT_ARGUMENT_COLLISION", "Slot names must not also appear in scalar message arguments"),
])
def test_rich_refusals_in_order(compiled, message_id, args_json, slots, code, message):
    got_code, got_message = refusal(lambda: compiled.resolve_rich_json("en", message_id, args_json, slots))
    assert got_code == code
    if message is not None:
        assert got_message == message


def test_markers_differ_between_calls_but_results_do_not(compiled):
    calls = {compiled.resolve_rich_json("en", "pair", "{}", '["a", "b"]') for _ in range(20)}
    assert len(calls) == 1


@pytest.mark.parametrize("call, message", [
    (lambda c: c.format("en"), "CompiledCatalog.format() missing 1 required positional argument: 'message_id'"),
    (lambda c: c.format("en", 1), "argument 'message_id': 'int' object cannot be cast as 'str'"),
    (lambda c: c.resolve_json("en", "plain", None), "argument 'args_json': 'NoneType' object cannot be cast as 'str'"),
    (lambda c: c.resolve_rich_json("en", "plain", "{}", "[]", attribute=1),
     "argument 'attribute': 'int' object cannot be cast as 'str'"),
    (lambda c: c.resolve_rich_json("en", "plain", "{}"),
     "CompiledCatalog.resolve_rich_json() missing 1 required positional argument: 'slot_names_json'"),
])
def test_argument_conversion(compiled, call, message):
    with pytest.raises(TypeError) as info:
        call(compiled)
    assert str(info.value) == message
