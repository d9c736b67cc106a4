"""Authored text that the linked bundle cannot hold as written (a lone CR that ends a value, a
leading `.` of a multi-line value) still formats as the text catalog reads it, through `compile`
and `compile_link_unit` alike."""
import json

import pytest

from nelvo_core._native import i18n


def request(source):
    return json.dumps({"schema_version": 1, "active_locales": ["en"],
                       "packages": [{"name": "app", "source_locale": "en"}],
                       "catalogs": [{"path": "app.ftl", "package": "app", "layer": "base", "precedence": 0,
                                     "locale": "en", "source": source}]})


# (source, attribute): every value is plain text, so the text catalog is the oracle.
TEXTS = [
    pytest.param("m =\r", None, id="a lone CR as the whole value"),
    pytest.param("m = \r", None, id="a lone CR after the blank"),
    pytest.param("m = a\r", None, id="a final CR at the end of the file"),
    pytest.param("m = a\r\r\n", None, id="a final CR before a CRLF line end"),
    pytest.param("m = a\rb\r\r\nn = x\n", None, id="a CR inside and at the end"),
    pytest.param("m = a\n    b\r", None, id="a final CR of a multi-line value"),
    pytest.param("m = x\n    .t = b\r", "t", id="a final CR of an attribute"),
    pytest.param("m = .a\n    b\r", None, id="a leading dot and a final CR"),
]


@pytest.mark.parametrize("source, attribute", TEXTS)
def test_text_formats_as_the_text_catalog_reads_it(source, attribute):
    expected = i18n.TextCatalog("en", source, "app.ftl").format("m", attribute)
    compiled = i18n.CatalogCompiler().compile(request(source))
    assert compiled.format("en", "m", "{}", attribute) == expected


@pytest.mark.parametrize("source, attribute", TEXTS)
def test_the_link_unit_of_such_text_compiles(source, attribute):
    assert i18n.CatalogCompiler().compile_link_unit(request(source))


def test_a_final_cr_of_a_variant_is_kept():
    source = "# @param {str} $k - a key\nm = { $k ->\n    [a] one\r\r\n   *[b] two\r\r\n}\n"
    compiled = i18n.CatalogCompiler().compile(request(source))
    args = {k: json.dumps({"k": {"type": "str", "value": k}}) for k in "ab"}
    assert [compiled.format("en", "m", args[k]) for k in "ab"] == ["one\r", "two\r"]
