"""CatalogCompiler from Python: compile into a CompiledCatalog, link units, source analysis and the
cache counters, with the artifact and its revisions checked independently of the engine."""
import hashlib
import json

import pytest

from nelvo_core._native import i18n


def dump(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def catalog(path, source, package="app", layer="base", precedence=0, locale="en"):
    return {"path": path, "package": package, "layer": layer, "precedence": precedence, "locale": locale,
            "source": source}


def request(catalogs=(), active_locales=("en",), packages=None, **members):
    return dump({"schema_version": 1, "active_locales": list(active_locales),
                 "packages": packages if packages is not None else [{"name": "app", "source_locale": "en"}],
                 "catalogs": list(catalogs), **members})


# Catalogs of comments and blank lines: compiled end to end whatever the message phases can do.
QUIET = [catalog("a.ftl", "# a\n"), catalog("b.ftl", "## b\n\n")]
NUMBER_FORMATS = {"number": {"plain": {}}, "list": {"and": {"kind": "and", "length": "wide"}}}

ARTIFACT_KEYS = ["schema_version", "compiler_version", "revision", "artifacts", "manifest", "source_maps", "stats",
                 "formats", "formats_revision", "diagnostics"]


def diagnostic_of(call):
    with pytest.raises(i18n.I18nCompileError) as info:
        call()
    return info.value


def test_compile_returns_a_catalog_owning_the_validated_artifact():
    compiled = i18n.CatalogCompiler().compile(request(QUIET, active_locales=["fr", "en"],
                                                      packages=[{"name": "app", "source_locale": "en"}],
                                                      formats=NUMBER_FORMATS)
                                              .replace('"locale":"en","source":"## b', '"locale":"fr","source":"## b'))
    text = compiled.artifact_json()
    artifact = json.loads(text)
    assert list(artifact) == ARTIFACT_KEYS
    assert dump(artifact) == text
    assert artifact["manifest"] == {"en": {}, "fr": {}}
    assert artifact["artifacts"] == {} and artifact["source_maps"] == [] and artifact["diagnostics"] == []
    semantic = dump([artifact[key] for key in ("compiler_version", "artifacts", "manifest", "source_maps",
                                              "diagnostics", "formats", "formats_revision")])
    assert compiled.revision == artifact["revision"] == hashlib.sha256(semantic.encode()).hexdigest()
    assert compiled.formats_revision == hashlib.sha256(dump(artifact["formats"]).encode()).hexdigest()
    assert compiled.schema_version == 1
    assert compiled.artifact_json() is not text and compiled.artifact_json() == text


def test_not_json_gives_the_request_diagnostic_with_every_other_field_null():
    error = diagnostic_of(lambda: i18n.CatalogCompiler().compile("not json"))
    assert error.code == "I18N_REQUEST_JSON"
    assert error.diagnostic_json == (
        '{"code":"I18N_REQUEST_JSON","message":"invalid compile request: expected value at line 1 column 2",'
        '"path":null,"start":null,"end":null,"line":null,"column":null,"message_id":null,"related":[]}')


def stats(compiled):
    return json.loads(compiled.artifact_json())["stats"]


def without_stats(compiled):
    artifact = json.loads(compiled.artifact_json())
    del artifact["stats"]
    return artifact


def counters(parsed, reused, invalidated=0, evicted=0):
    return {"parsed_catalogs": parsed, "reused_catalogs": reused, "invalidated_catalogs": invalidated,
            "evicted_catalogs": evicted, "linked_outputs": 0}


def test_cache_counters_over_compiles_and_clear():
    compiler = i18n.CatalogCompiler()
    cold = compiler.compile(request(QUIET))
    warm = compiler.compile(request(QUIET))
    assert stats(cold) == counters(2, 0)
    assert stats(warm) == counters(0, 2)
    assert warm.revision == cold.revision and without_stats(warm) == without_stats(cold)
    changed = compiler.compile(request([QUIET[0], catalog("b.ftl", "## b changed\n")]))
    assert stats(changed) == counters(1, 1, invalidated=1)
    moved = compiler.compile(request([QUIET[0], catalog("b.ftl", "## b changed\n", layer="top")]))
    assert stats(moved) == counters(1, 1, evicted=1)
    assert compiler.clear() is None
    assert stats(compiler.compile(request(QUIET))) == counters(2, 0)


def test_compiled_catalogs_outlive_their_compiler():
    compiler = i18n.CatalogCompiler()
    compiled = compiler.compile(request(QUIET))
    revision = compiled.revision
    compiler.clear()
    del compiler
    assert compiled.revision == revision


@pytest.mark.parametrize("change, code, message", [
    ({"schema_version": 2, "active_locales": []}, "I18N_SCHEMA_VERSION", "expected schema_version 1, got 2"),
    ({"active_locales": [], "link_units": [{"artifact_json": "{", "layer": "l", "precedence": 0}]},
     "I18N_NO_ACTIVE_LOCALES", "active_locales must not be empty"),
    ({"active_locales": ["en", "en"]}, "I18N_ACTIVE_LOCALE_DUPLICATE", "active locale en is declared more than once"),
    ({"link_units": [{"artifact_json": "[", "layer": "l", "precedence": 0}]}, "I18N_LINK_UNIT_JSON",
     "invalid compiled link unit: EOF while parsing a list at line 1 column 2"),
])
def test_driver_refusals(change, code, message):
    body = json.loads(request(QUIET))
    body.update(change)
    error = diagnostic_of(lambda: i18n.CatalogCompiler().compile(dump(body)))
    assert (error.code, json.loads(error.diagnostic_json)["message"]) == (code, message)


# Each a name that a compiled output's ownership is made of, which its catalog would refuse to load.
EMPTY_NAMES = {
    "catalog path": ("path", request([catalog("", "a = A")])),
    "catalog layer": ("layer", request([catalog("a.ftl", "a = A", layer="")])),
    "catalog package": ("package", request([catalog("a.ftl", "a = A", package="")])),
    "package name": ("name", request([catalog("a.ftl", "a = A", package="")],
                                     packages=[{"name": "", "source_locale": "en"}])),
    "link-unit layer": ("layer", request([catalog("a.ftl", "a = A")],
                                         link_units=[{"artifact_json": "{}", "layer": "", "precedence": 0}])),
}


@pytest.mark.parametrize("entry", ["compile", "compile_link_unit"])
@pytest.mark.parametrize("name", EMPTY_NAMES)
def test_an_empty_name_is_an_invalid_request(name, entry):
    field, text = EMPTY_NAMES[name]
    column = text.index(f'"{field}":""') + len(f'"{field}":') + 1
    error = diagnostic_of(lambda: getattr(i18n.CatalogCompiler(), entry)(text))
    assert (error.code, json.loads(error.diagnostic_json)["message"]) == (
        "I18N_REQUEST_JSON",
        f'invalid compile request: invalid value: string "", expected a non-empty `{field}` at line 1 column {column}')


def test_a_failed_registry_check_leaves_the_cache_alone():
    compiler = i18n.CatalogCompiler()
    compiler.compile(request(QUIET))
    diagnostic_of(lambda: compiler.compile(request([catalog("c.ftl", "# c\n")],
                                                   formats={"number": {"bad name": {}}})))
    assert stats(compiler.compile(request(QUIET))) == counters(0, 2)


def test_link_unit_orders_catalogs_by_cache_key_and_links_into_another_compile():
    library = [catalog("b.ftl", "# b\n", package="lib", precedence=9),
               catalog("a.ftl", "# a\n", package="lib", precedence=10)]
    packages = [{"name": "lib", "source_locale": "en"}]
    compiler = i18n.CatalogCompiler()
    unit_text = compiler.compile_link_unit(request(library, packages=packages))
    assert compiler.compile_link_unit(request(library[::-1], packages=packages)) == unit_text
    unit = json.loads(unit_text)
    assert list(unit) == ["schema_version", "compiler_version", "revision", "packages", "catalogs"]
    assert [c["path"] for c in unit["catalogs"]] == ["a.ftl", "b.ftl"]  # "10" before "9"
    assert unit["catalogs"][0]["diagnostic_layout"] == "   \n"
    semantic = dump(["0.1.0", unit["packages"], unit["catalogs"]])
    assert unit["revision"] == hashlib.sha256(semantic.encode()).hexdigest()

    linked = i18n.CatalogCompiler().compile(
        request(QUIET, link_units=[{"artifact_json": unit_text, "layer": "vendor", "precedence": -1}]))
    assert stats(linked) == counters(2, 0)


def test_compile_link_unit_refuses_nested_units_even_when_poisoning_is_impossible_to_reach():
    unit = {"artifact_json": "{}", "layer": "l", "precedence": 0}
    error = diagnostic_of(lambda: i18n.CatalogCompiler().compile_link_unit(request(QUIET, link_units=[unit])))
    assert error.code == "I18N_LINK_UNIT_NESTED"
    assert json.loads(error.diagnostic_json)["message"] == (
        "a package link unit must be compiled directly from authored catalogs")


def test_two_catalogs_of_one_cache_key_cannot_both_enter_a_link_unit():
    twins = [catalog("a.ftl", "# one\n"), catalog("a.ftl", "# two\n")]
    error = diagnostic_of(lambda: i18n.CatalogCompiler().compile_link_unit(request(twins)))
    assert error.code == "I18N_LINK_UNIT_CACHE"
    assert json.loads(error.diagnostic_json)["message"] == 'checked catalog "a.ftl" was not retained'
    same = [catalog("a.ftl", "# one\n"), catalog("a.ftl", "# one\n")]
    assert len(json.loads(i18n.CatalogCompiler().compile_link_unit(request(same)))["catalogs"]) == 2


def tokens(*entries):
    return [{"kind": kind, "token": token, "start": start, "end": end} for kind, token, start, end in entries]


@pytest.mark.parametrize("source, definitions, references", [
    ("", [], []),
    ("a = A\n    .b = B\n", [("message", "a", 0, 1), ("attribute", "a.b", 11, 12)], []),
    ("-t = T\nm = { -t } { n } { NUMBER($x) }\n",
     [("term", "-t", 1, 2), ("message", "m", 7, 8)],
     [("term", "-t", 14, 15), ("message", "n", 20, 21)]),
    ("m = { $x ->\n    [one] { a }\n   *[other] { -b(c) }\n}\n",
     [("message", "m", 0, 1)],
     [("message", "a", 24, 25), ("term", "-b", 43, 44), ("message", "c", 45, 46)]),
])
def test_analyze_source(source, definitions, references):
    analysis = i18n.CatalogCompiler().analyze_source("x.ftl", source)
    assert analysis == dump({"schema_version": 1, "definitions": tokens(*definitions),
                             "references": tokens(*references)})


def test_analyze_source_reports_a_duplicate_with_its_previous_definition():
    error = diagnostic_of(lambda: i18n.CatalogCompiler().analyze_source("x.ftl", "a = 1\nb = 2\na = 3\n"))
    assert error.code == "I18N_DUPLICATE_MESSAGE"
    assert error.diagnostic_json == (
        '{"code":"I18N_DUPLICATE_MESSAGE","message":"message \\"a\\" is defined twice","path":"x.ftl",'
        '"start":12,"end":13,"line":3,"column":1,"message_id":"a","related":[{"message":"previous definition is '
        'here","path":"x.ftl","start":0,"end":1,"line":1,"column":1}]}')


@pytest.mark.parametrize("source, code", [
    ("# @param {str} $x - the x\nm = nothing\n", "I18N_PARAM_UNUSED"),
    ("# @param {float} $x\nm = { $x }\n", "I18N_PARAM_TYPE_UNSUPPORTED"),
    ("m = {\n", "I18N_FTL_SYNTAX"),
])
def test_analyze_source_refusals(source, code):
    assert diagnostic_of(lambda: i18n.CatalogCompiler().analyze_source("x.ftl", source)).code == code


def test_the_typical_compile():
    source = "# @param {str} $name - who is greeted\ngreeting = Hello { $name }!\n"
    compiled = i18n.CatalogCompiler().compile(request([catalog("app.ftl", source)]))
    artifact = json.loads(compiled.artifact_json())
    (bundle,) = artifact["artifacts"].values()
    internal_id = bundle.split(" ")[0]
    assert len(internal_id) == 26 and internal_id.startswith("nelvo-")
    assert bundle == internal_id + " = Hello { NELVO_TEXT($name) }!\n"
    entry = artifact["manifest"]["en"]["greeting"]
    assert (entry["owner"], entry["bundle_locale"], entry["internal_id"], entry["contract"]) == (
        "app", "en", internal_id, {"name": "str"})
    assert (entry["definition_path"], entry["definition_line"], entry["definition_column"]) == ("app.ftl", 2, 1)
    assert [m["kind"] for m in artifact["source_maps"]] == ["scalar"]
    assert artifact["stats"] == {**counters(1, 0), "linked_outputs": 1}
    semantic = dump([artifact[key] for key in ("compiler_version", "artifacts", "manifest", "source_maps",
                                              "diagnostics", "formats", "formats_revision")])
    assert compiled.revision == hashlib.sha256(semantic.encode()).hexdigest()
    assert compiled.format("en", "greeting", dump({"name": {"type": "str", "value": "Ada"}})) == \
        "Hello \u2068Ada\u2069!"


LIBRARY = [catalog("lib.ftl", "# @param {str} $who - the reader\nlib-hello = Hi { $who }\n    .title = Library\n",
                   package="lib")]
LIBRARY_PACKAGES = [{"name": "lib", "source_locale": "en"}]


def test_a_reindented_unit_links_into_another_compile_under_its_own_layer():
    unit = i18n.CatalogCompiler().compile_link_unit(request(LIBRARY, packages=LIBRARY_PACKAGES))
    reindented = json.dumps(json.loads(unit), indent=4)
    compiler = i18n.CatalogCompiler()
    linked = compiler.compile(request(QUIET, link_units=[{"artifact_json": reindented, "layer": "vendor",
                                                          "precedence": 3}]))
    artifact = json.loads(linked.artifact_json())
    entry = artifact["manifest"]["en"]["lib-hello"]
    assert (entry["owner"], entry["selected_layer"], entry["selected_path"]) == ("lib", "vendor", "lib.ftl")
    assert artifact["stats"] == {**counters(2, 0), "linked_outputs": 2}
    assert linked.format("en", "lib-hello", dump({"who": {"type": "str", "value": "Bo"}})) == "Hi \u2068Bo\u2069"
    assert json.loads(compiler.compile(request(QUIET, link_units=[
        {"artifact_json": unit, "layer": "vendor", "precedence": 3}])).artifact_json())["stats"] == {
        **counters(0, 2), "linked_outputs": 2}


def resealed(unit):
    unit["revision"] = hashlib.sha256(dump(["0.1.0", unit["packages"], unit["catalogs"]]).encode()).hexdigest()
    return dump(unit)


@pytest.mark.parametrize("tamper, code", [
    (lambda unit: unit.update(compiler_version="0.1.1"), "I18N_LINK_UNIT_COMPILER"),
    (lambda unit: unit["catalogs"][0].update(source_digest="0" * 64), "I18N_LINK_UNIT_SOURCE_DIGEST"),
    (lambda unit: unit["catalogs"][0]["parsed"]["messages"].update(
        renamed=unit["catalogs"][0]["parsed"]["messages"].pop("lib-hello")), "I18N_LINK_UNIT_MESSAGE_ID"),
    (lambda unit: unit["catalogs"][0].update(path=""), "I18N_LINK_UNIT_JSON"),
    (lambda unit: unit["catalogs"][0].update(package=""), "I18N_LINK_UNIT_JSON"),
    (lambda unit: unit["packages"][0].update(name=""), "I18N_LINK_UNIT_JSON"),
])
def test_a_resealed_tampered_unit_is_refused(tamper, code):
    unit = json.loads(i18n.CatalogCompiler().compile_link_unit(request(LIBRARY, packages=LIBRARY_PACKAGES)))
    tamper(unit)
    use = {"artifact_json": resealed(unit), "layer": "vendor", "precedence": 0}
    assert diagnostic_of(lambda: i18n.CatalogCompiler().compile(request(QUIET, link_units=[use]))).code == code
