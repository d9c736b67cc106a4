"""Catalogs at the runtime's limits: an output that can resolve more than 100 placeables in one
formatting is refused at compile time at its message, while one that stays within the limit (or
nests placeables as deep as the parser allows) compiles and formats."""
import json

import pytest

from nelvo_core._native import i18n

PARAM = "# @param {str} $s - a text\n"
ARGS = json.dumps({"s": {"type": "str", "value": "v"}})
NUMBER_ARGS = json.dumps({"n": {"type": "int", "value": "1"}, "s": {"type": "str", "value": "v"}})


def request(source):
    return json.dumps({"schema_version": 1, "active_locales": ["en"],
                       "packages": [{"name": "app", "source_locale": "en"}],
                       "catalogs": [{"path": "app.ftl", "package": "app", "layer": "base", "precedence": 0,
                                     "locale": "en", "source": source}]})


def placeables(count):
    return PARAM + "m = " + "{ $s }" * count + "\n"


def term_chain(length):
    return ("m = { -t0 }\n" + "".join(f"-t{i} = {{ -t{i + 1} }}\n" for i in range(length - 1))
            + f"-t{length - 1} = end\n")


def message_chain(length):
    return "".join(f"m{i} = a {{ m{i + 1} }}\n" for i in range(length)) + f"m{length} = end\n"


def diamond(levels):
    return "".join(f"d{i} = {{ d{i + 1} }} {{ d{i + 1} }}\n" for i in range(levels)) + f"d{levels} = x\n"


def variants(most):
    return ("# @param {int} $n - a count\n" + PARAM + "m = { $n ->\n    [one] " + "{ $s }" * most
            + "\n   *[other] { $s }\n}\n")


def nested(depth, inner="$s"):
    return (PARAM if inner == "$s" else "") + "m = " + "{ " * depth + inner + " }" * depth + "\n"


# (source, the output refused, its line and column, and the source one step smaller, which formats)
REFUSED = [
    pytest.param(placeables(101), "m", 2, 1, placeables(100), "m", id="101 placeables"),
    pytest.param(term_chain(101), "m", 1, 1, term_chain(100), "m", id="a chain of terms behind a message"),
    pytest.param(message_chain(101), "m0", 1, 1, message_chain(100), "m0", id="a chain of messages"),
    pytest.param(diamond(6), "d0", 1, 1, diamond(5), "d0", id="a diamond of references"),
    pytest.param(variants(100), "m", 3, 1, variants(99), "m", id="the variant with the most placeables"),
    pytest.param(placeables(100)[:-1] + "\r", "m", 2, 1, placeables(99)[:-1] + "\r", "m",
                 id="a final CR, which the bundle holds as a placeable"),
    pytest.param(PARAM + "m = .\n    " + "{ $s }" * 100 + "\n", "m", 2, 1, PARAM + "m = .\n    " + "{ $s }" * 99 + "\n",
                 "m", id="a leading dot of a multi-line value, which the bundle holds as a placeable"),
]


@pytest.mark.parametrize("method", ["compile", "compile_link_unit"])
@pytest.mark.parametrize("source, output, line, column, within, within_output", REFUSED)
def test_an_output_past_the_placeable_limit_is_refused_at_its_message(method, source, output, line, column,
                                                                      within, within_output):
    with pytest.raises(i18n.I18nCompileError) as info:
        getattr(i18n.CatalogCompiler(), method)(request(source))
    diagnostic = json.loads(info.value.diagnostic_json)
    assert (info.value.code, diagnostic["message"]) == (
        "I18N_PLACEABLE_LIMIT", f'translation of "{output}" can resolve more than 100 placeables in one formatting')
    assert (diagnostic["path"], diagnostic["line"], diagnostic["column"], diagnostic["message_id"]) == (
        "app.ftl", line, column, output)
    getattr(i18n.CatalogCompiler(), method)(request(within))


@pytest.mark.parametrize("source, output, line, column, within, within_output", REFUSED)
def test_the_source_one_step_within_the_limit_formats(source, output, line, column, within, within_output):
    compiled = i18n.CatalogCompiler().compile(request(within))
    args = NUMBER_ARGS if "$n" in within else ARGS if "$s" in within else "{}"
    assert compiled.format("en", within_output, args)


@pytest.mark.parametrize("method", ["compile", "compile_link_unit"])
@pytest.mark.parametrize("inner", ["$s", '"x"'])
def test_placeables_nested_as_deep_as_the_parser_allows_compile(method, inner):
    getattr(i18n.CatalogCompiler(), method)(request(nested(100, inner)))


@pytest.mark.parametrize("inner, text", [("$s", "\u2068v\u2069"), ('"x"', "x")])
def test_placeables_nested_as_deep_as_the_parser_allows_format(inner, text):
    compiled = i18n.CatalogCompiler().compile(request(nested(100, inner)))
    assert compiled.format("en", "m", ARGS if inner == "$s" else "{}") == text


@pytest.mark.parametrize("method", ["compile", "compile_link_unit"])
@pytest.mark.parametrize("inner", ["$s", '"x"'])
def test_nesting_past_the_cap_is_refused_in_the_catalog(method, inner):
    with pytest.raises(i18n.I18nCompileError) as info:
        getattr(i18n.CatalogCompiler(), method)(request(nested(101, inner)))
    diagnostic = json.loads(info.value.diagnostic_json)
    assert (info.value.code, diagnostic["message"]) == (
        "I18N_FTL_SYNTAX", "placeables, select expressions and call arguments are nested more than 100 deep")
    # The 101st brace: after "m = " and 100 times "{ ".
    line = 2 if inner == "$s" else 1
    assert (diagnostic["path"], diagnostic["line"], diagnostic["column"]) == ("app.ftl", line, 205)
