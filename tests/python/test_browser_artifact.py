"""CompiledCatalog.browser_artifact_json and browser_parser_artifact_json from Python, with every
artifact checked byte for byte against an independent computation."""
import hashlib
import json

import pytest

from nelvo_core._native import i18n

RUNTIME = "@fluent/bundle@0.19.1"


def dump(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def compiled(sources=(), formats=None, active_locales=("en",)):
    catalogs = [{"path": f"{locale}.ftl", "package": "app", "layer": "base", "precedence": 0, "locale": locale,
                 "source": source} for locale, source in sources]
    request = {"schema_version": 1, "active_locales": list(active_locales),
               "packages": [{"name": "app", "source_locale": "en"}], "catalogs": catalogs}
    if formats is not None:
        request["formats"] = formats
    return i18n.CatalogCompiler().compile(dump(request))


def diagnostic_of(call):
    with pytest.raises(i18n.I18nCompileError) as info:
        call()
    diagnostic = json.loads(info.value.diagnostic_json)
    assert diagnostic["path"] is None and diagnostic["related"] == []
    return info.value.code, str(info.value)


def expected_browser_artifact(catalog, locale, messages, bundles):
    values = [1, RUNTIME, catalog.revision, catalog.formats_revision, locale, messages, bundles]
    revision = hashlib.sha256(dump(values).encode()).hexdigest()
    return dump({"schema_version": 1, "runtime": RUNTIME, "catalog_revision": catalog.revision,
                 "formats_revision": catalog.formats_revision, "requested_locale": locale, "messages": messages,
                 "bundles": bundles, "revision": revision})


@pytest.fixture(scope="module")
def quiet():
    return compiled([("en", "# nothing here\n")], active_locales=["en", "fr"])


@pytest.mark.parametrize("request_json", ["{}", "[]", " \t\r\n{} \n", "[[],[]]", '{"outputs":[],"messages":[]}'])
def test_empty_requests(quiet, request_json):
    assert quiet.browser_artifact_json("en", request_json) == expected_browser_artifact(quiet, "en", {}, {})
    assert quiet.browser_artifact_json(locale="fr", request_json=request_json) == \
        expected_browser_artifact(quiet, "fr", {}, {})


@pytest.mark.parametrize("locale, request_json, code, message", [
    ("en", "", "I18N_BROWSER_REQUEST_JSON", "invalid browser artifact request: EOF while parsing a value at line 1 "
                                            "column 1"),
    ("en", "   ", "I18N_BROWSER_REQUEST_JSON", "invalid browser artifact request: EOF while parsing a value at line 1 "
                                               "column 4"),
    ("en", "null", "I18N_BROWSER_REQUEST_JSON", "invalid browser artifact request: invalid type: null, expected "
                                                "struct BrowserArtifactRequest at line 1 column 1"),
    ("en", '{"outputs":null}', "I18N_BROWSER_REQUEST_JSON", "invalid browser artifact request: invalid type: null, "
                                                            "expected a sequence at line 1 column 12"),
    ("en", '{"outputs":[],"outputs":[]}', "I18N_BROWSER_REQUEST_JSON",
     "invalid browser artifact request: duplicate field `outputs` at line 1 column 15"),
    ("en", '{"pages":[]}', "I18N_BROWSER_REQUEST_JSON",
     "invalid browser artifact request: unknown field `pages`, expected `outputs` or `messages` at line 1 column 2"),
    ("en", "[[],[],[]]", "I18N_BROWSER_REQUEST_JSON",
     "invalid browser artifact request: trailing characters at line 1 column 8"),
    # The locale is a manifest key, byte for byte, checked before any output.
    ("EN", "{}", "I18N_BROWSER_LOCALE", 'browser artifact locale "EN" is not compiled'),
    ("de", '{"outputs":[""]}', "I18N_BROWSER_LOCALE", 'browser artifact locale "de" is not compiled'),
    ("en", '{"outputs":["zz","zz"]}', "I18N_BROWSER_OUTPUT", 'browser output "zz" is empty or repeated'),
    ("en", '{"outputs":["zz",""]}', "I18N_BROWSER_OUTPUT", 'browser output "" is empty or repeated'),
    ("en", '{"outputs":["zz"],"messages":[""]}', "I18N_BROWSER_MESSAGE", 'browser message "" is empty or repeated'),
    ("en", '{"outputs":["zz"],"messages":["m"]}', "I18N_BROWSER_MESSAGE", 'unknown browser message "m" for locale "en"'),
    ("en", '[["zz","aa"]]', "I18N_BROWSER_OUTPUT", 'unknown browser output "aa" for locale "en"'),
])
def test_refusals_in_checking_order(quiet, locale, request_json, code, message):
    assert diagnostic_of(lambda: quiet.browser_artifact_json(locale, request_json)) == (code, message)


def test_arguments_must_be_text(quiet):
    with pytest.raises(TypeError, match="request_json"):
        quiet.browser_artifact_json("en", None)
    with pytest.raises(TypeError, match="locale"):
        quiet.browser_parser_artifact_json(7)


ENGLISH_SYMBOLS = {"decimal": ".", "digits": list("0123456789"), "grouping": ",", "minus_prefix": "-",
                   "minus_suffix": "", "notation": "decimal", "plus_prefix": "+", "plus_suffix": "",
                   "primary_group": 3, "secondary_group": 3}
ENGLISH_PATTERNS = [{"negative": True, "prefix": "-", "suffix": "%"}, {"negative": False, "prefix": "+", "suffix": "%"},
                    {"negative": False, "prefix": "", "suffix": "%"}]
FORMATS = {"number": {"plain": {"input": {"notation": "decimal"}},
                      "sci": {"input": {"notation": "decimal_or_scientific"}}},
           "percent": {"pct": {"input": {"affix": "required"}}, "bare": {"input": {"affix": "omit"}}}}


def expected_parser_artifact(catalog, locale, number, percent):
    content = [1, locale, catalog.formats_revision, number, percent]
    return dump({"formats_revision": catalog.formats_revision, "locale": locale, "number": number,
                 "percent": percent, "revision": hashlib.sha256(dump(content).encode()).hexdigest(),
                 "schema_version": 1})


def test_parser_artifact_of_english():
    catalog = compiled([("en", "")], formats=FORMATS)
    number = {"plain": ENGLISH_SYMBOLS, "sci": dict(ENGLISH_SYMBOLS, notation="decimal_or_scientific")}
    percent = {"bare": {"affix": "omit", "numbers": ENGLISH_SYMBOLS, "patterns": ENGLISH_PATTERNS},
               "pct": {"affix": "required", "numbers": ENGLISH_SYMBOLS, "patterns": ENGLISH_PATTERNS}}
    assert catalog.browser_parser_artifact_json("en") == expected_parser_artifact(catalog, "en", number, percent)


def test_parser_artifact_of_an_uncompiled_locale_keeps_its_text(quiet):
    assert quiet.browser_parser_artifact_json("de-CH") == expected_parser_artifact(quiet, "de-CH", {}, {})
    assert quiet.browser_parser_artifact_json("EN") != quiet.browser_parser_artifact_json("en")


def test_parser_artifact_refuses_an_invalid_locale_before_any_profile():
    catalog = compiled([("en", "")], formats=FORMATS)
    code, message = diagnostic_of(lambda: catalog.browser_parser_artifact_json("not a locale"))
    assert code == "I18N_FORMAT_LOCALE"
    assert message.startswith('invalid format locale "not a locale": ')


# a -> b -> c, c again inside a select variant of card.title, a private term behind t; fr
# translates c only, so its outputs live in two bundles.
ENGLISH = """a = A { b }
b = B { c }

c = C
# @param {int} $n
card = Card
    .title = { $n ->
        [one] { c }
       *[other] Many
    }
cards = Cards
card-title = Dash
t = T { -brand }
-brand = Nelvo
"""
FRENCH = "c = Le C\n"


@pytest.fixture(scope="module")
def project():
    return compiled([("en", ENGLISH), ("fr", FRENCH)], active_locales=["en", "fr"])


def chunks(text):
    """Each message of a linked text from its first line to the next message's, by internal id."""
    starts = [index for index, line in enumerate(text.splitlines(keepends=True)) if line[:1] not in ("", " ", "\n")]
    lines = text.splitlines(keepends=True)
    bounds = starts + [len(lines)]
    return [("".join(lines[begin:end]).split(" = ", 1)[0], "".join(lines[begin:end]))
            for begin, end in zip(bounds, bounds[1:])]


def expected_bundle(artifact, bundle_locale, ids):
    return "".join(text for id_, text in chunks(artifact["artifacts"][bundle_locale]) if id_ in ids)


def selection(artifact, locale, outputs):
    entries = artifact["manifest"][locale]
    return {output: {"bundle_locale": entries[output]["bundle_locale"], "internal_id": entries[output]["internal_id"],
                     "contract": entries[output]["contract"]} for output in sorted(outputs)}


def ids(artifact, locale, *outputs):
    return {artifact["manifest"][locale][output]["internal_id"] for output in outputs}


def test_closure_follows_references_in_text_order(project):
    artifact = json.loads(project.artifact_json())
    closure = ids(artifact, "en", "a", "b", "c")
    assert project.browser_artifact_json("en", '{"outputs":["a"]}') == expected_browser_artifact(
        project, "en", selection(artifact, "en", ["a"]), {"en": expected_bundle(artifact, "en", closure)})
    assert project.browser_artifact_json("en", '{"outputs":["c"]}') == expected_browser_artifact(
        project, "en", selection(artifact, "en", ["c"]), {"en": expected_bundle(artifact, "en", ids(artifact, "en", "c"))})


def test_a_message_selects_its_attributes_but_no_longer_name(project):
    artifact = json.loads(project.artifact_json())
    by_message = project.browser_artifact_json("en", '{"messages":["card"]}')
    closure = ids(artifact, "en", "card", "card.title", "c")
    assert by_message == expected_browser_artifact(project, "en", selection(artifact, "en", ["card", "card.title"]),
                                                   {"en": expected_bundle(artifact, "en", closure)})
    assert project.browser_artifact_json("en", '{"outputs":["card.title"],"messages":["card"]}') == by_message
    assert project.browser_artifact_json("en", '[["card.title"],["card"]]') == by_message


def test_a_private_term_comes_as_a_message(project):
    artifact = json.loads(project.artifact_json())
    term = {id_ for id_, _ in chunks(artifact["artifacts"]["en"]) if id_.startswith("nelvo-term-")}
    assert len(term) == 1
    assert project.browser_artifact_json("en", '{"outputs":["t"]}') == expected_browser_artifact(
        project, "en", selection(artifact, "en", ["t"]),
        {"en": expected_bundle(artifact, "en", ids(artifact, "en", "t") | term)})


def test_outputs_of_two_bundle_locales(project):
    artifact = json.loads(project.artifact_json())
    assert artifact["manifest"]["fr"]["c"]["bundle_locale"] == "fr"
    assert artifact["manifest"]["fr"]["cards"]["bundle_locale"] == "en"
    assert project.browser_artifact_json("fr", '{"outputs":["cards","c"]}') == expected_browser_artifact(
        project, "fr", selection(artifact, "fr", ["c", "cards"]),
        {"en": expected_bundle(artifact, "en", ids(artifact, "fr", "cards")),
         "fr": expected_bundle(artifact, "fr", ids(artifact, "fr", "c"))})


def test_identical_calls_give_identical_artifacts(project):
    first = project.browser_artifact_json("en", '{"messages":["a"]}')
    assert project.browser_artifact_json("en", '{"messages":["a"]}') == first
    assert project.browser_artifact_json("fr", '{"messages":["a"]}') != first
