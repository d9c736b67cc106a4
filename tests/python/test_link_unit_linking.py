"""Every link unit that `compile_link_unit` writes links into another compile, on the main thread and
on a 256 KiB thread, and the linked messages format as the direct compile of the same catalog does:
over every depth the Fluent parser accepts of each nesting shape (calls among them: as selectors,
as call arguments and around placeables), and for text that the unit must carry as written (a line
that begins with a lone CR).

Run as a script, `test_link_unit_linking.py STACK_KIB`, it prints the outcomes of all shapes and
depths as computed on a thread of that stack, as JSON."""
import json
import os
import sys
import threading

import pytest

from case_child import child_stdout
from nelvo_core._native import i18n

PARAM = "# @param {str} $a - a key\n"
COUNT_PARAM = "# @param {int} $n - a count\n"
ARGUMENTS = {"a": {"type": "str", "value": "x"}, "n": {"type": "int", "value": "2"}}
ORDINAL = 'NUMBER($n, type: "ordinal")'


def select_lines(n, opening, closing, selector="$a", innermost=None, key="x", head="m = "):
    """`n` selects, each in the default variant keyed `key` of the one before; the innermost selects
    on `innermost` (default: `selector`)."""
    innermost = innermost or selector
    lines = [f"{head}{opening} {innermost if n == 1 else selector} ->"]
    for level in range(1, n):
        lines.append(" " * level + f"*[{key}] {opening} {innermost if level == n - 1 else selector} ->")
    lines.append(" " * n + f"*[{key}] y")
    lines += [" " * level + closing for level in range(n - 1, -1, -1)]
    return "\n".join(lines) + "\n"


def nested_selects(n, opening, closing):
    return PARAM + select_lines(n, opening, closing)


def selectors(n):
    return nested_selects(n, "{", "}")


def selects_in_placeables(n):
    return nested_selects(n, "{ {", "} }")


def placeables(n):
    return PARAM + "m = " + "{ " * n + "$a" + " }" * n + "\n"


def selectors_in_an_attribute(n):
    return selectors(n).replace("m = {", "m = x\n    .t = {", 1)


def calls_in_an_unused_term(n):
    return "m = y\n-t = { " + "NUMBER(" * n + "$a" + ")" * n + " }\n"


def message_chain(n):
    return "m = { m1 }\n" + "".join(f"m{i} = {{ m{i + 1} }}\n" for i in range(1, n)) + f"m{n} = y\n"


def term_chain(n):
    return "m = { -t1 }\n" + "".join(f"-t{i} = {{ -t{i + 1} }}\n" for i in range(1, n)) + f"-t{n} = y\n"


def call_selectors(n):
    return PARAM * (n > 1) + COUNT_PARAM + select_lines(n, "{", "}", innermost=ORDINAL, key="other")


def call_selectors_at_every_level(n):
    return COUNT_PARAM + select_lines(n, "{", "}", selector=ORDINAL, key="other")


def call_selects_in_placeables(n):
    return PARAM * (n > 1) + COUNT_PARAM + select_lines(n, "{ {", "} }", innermost=ORDINAL, key="other")


def placeables_around_a_call_select(n):
    return COUNT_PARAM + "m = " + "{ " * n + ORDINAL + " ->\n *[other] y\n" + " }" * n + "\n"


def call_selectors_in_an_attribute(n):
    return call_selectors(n).replace("m = {", "m = x\n    .t = {", 1)


# An unused term is parsed and written whole but never lowered, so it may call any function.
def call_selectors_in_an_unused_term(n):
    return "m = y\n" + select_lines(n, "{", "}", innermost="FOO(1)", head="-t = ")


def calls_as_a_selector_in_an_unused_term(n):
    return "m = y\n-t = { " + "FOO(" * n + "1" + ")" * n + " ->\n *[x] y\n}\n"


def placeable_arguments_of_a_selector_in_an_unused_term(n):
    return "m = y\n-t = { " + "FOO({ " * n + "1" + " })" * n + " ->\n *[x] y\n}\n"


def term_arguments_of_a_selector_in_an_unused_term(n):
    return "m = y\n-u = z\n    .a = w\n-t = { -u.a(" + "-u(" * n + "1" + ")" * n + ") ->\n *[x] y\n}\n"


def placeables_as_call_arguments_in_an_unused_term(n):
    return "m = y\n-t = { " + "FOO({ " * n + "1" + " })" * n + " }\n"


def terms_as_term_arguments_in_an_unused_term(n):
    return "m = y\n-u = z\n-t = { " + "-u(" * n + "1" + ")" * n + " }\n"


SHAPES = {
    "selectors": selectors,
    "selects in placeables": selects_in_placeables,
    "placeables": placeables,
    "selectors in an attribute": selectors_in_an_attribute,
    "calls in an unused term": calls_in_an_unused_term,
    "message chain": message_chain,
    "term chain": term_chain,
    "call selectors": call_selectors,
    "call selectors at every level": call_selectors_at_every_level,
    "call selects in placeables": call_selects_in_placeables,
    "placeables around a call select": placeables_around_a_call_select,
    "call selectors in an attribute": call_selectors_in_an_attribute,
    "call selectors in an unused term": call_selectors_in_an_unused_term,
    "calls as a selector in an unused term": calls_as_a_selector_in_an_unused_term,
    "placeable arguments of a selector in an unused term": placeable_arguments_of_a_selector_in_an_unused_term,
    "term arguments of a selector in an unused term": term_arguments_of_a_selector_in_an_unused_term,
    "placeables as call arguments in an unused term": placeables_as_call_arguments_in_an_unused_term,
    "terms as term arguments in an unused term": terms_as_term_arguments_in_an_unused_term,
}
DEPTHS = range(1, 101)


def dump(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def request(source, package, link_units=()):
    catalogs = [{"path": f"{package}.ftl", "package": package, "layer": "base", "precedence": 0, "locale": "en",
                 "source": source}]
    return dump({"schema_version": 1, "active_locales": ["en"],
                 "packages": [{"name": package, "source_locale": "en"}], "catalogs": catalogs,
                 "link_units": [{"artifact_json": unit, "layer": "vendor", "precedence": 0} for unit in link_units]})


def refusal(call):
    try:
        return None, call()
    except i18n.I18nCompileError as error:
        return {"refused": [error.code, str(error)]}, None


def formatted(compiled, attribute):
    """The output's text, given an argument for each parameter its contract takes."""
    output = "m" + (f".{attribute}" if attribute else "")
    contract = json.loads(compiled.artifact_json())["manifest"]["en"][output]["contract"]
    return [compiled.format("en", "m", json.dumps({name: ARGUMENTS[name] for name in contract}), attribute)]


def outcomes(source, attribute=None):
    """The direct compile of `source` as a library's catalog, formatted or refused; and the same
    through the library's link unit, linked into an application's compile."""
    direct_refusal, direct = refusal(lambda: i18n.CatalogCompiler().compile(request(source, "lib")))
    unit_refusal, unit = refusal(lambda: i18n.CatalogCompiler().compile_link_unit(request(source, "lib")))
    if unit is None:
        return {"direct": direct_refusal or formatted(direct, attribute), "linked": unit_refusal}
    link_refusal, linked = refusal(
        lambda: i18n.CatalogCompiler().compile(request("app-m = z\n", "app", link_units=[unit])))
    return {"direct": direct_refusal or formatted(direct, attribute),
            "linked": link_refusal or formatted(linked, attribute)}


def every_outcome():
    return {shape: [outcomes(make(n), "t" if "attribute" in shape else None) for n in DEPTHS]
            for shape, make in SHAPES.items()}


def on_thread(stack_kib):
    results = []
    threading.stack_size(stack_kib << 10)
    worker = threading.Thread(target=lambda: results.append(every_outcome()))
    worker.start()
    worker.join()
    return results[0]


def json_depth(value):
    """How many arrays and objects nest at the deepest point of `value`."""
    children = value.values() if isinstance(value, dict) else value if isinstance(value, list) else ()
    nested = max(map(json_depth, children), default=0)
    return nested + 1 if isinstance(value, (dict, list)) else nested


@pytest.fixture(scope="module")
def main_thread_outcomes():
    return every_outcome()


@pytest.mark.parametrize("shape", SHAPES)
def test_every_unit_links_and_formats_as_the_direct_compile(main_thread_outcomes, shape):
    results = main_thread_outcomes[shape]
    assert [n for n, result in zip(DEPTHS, results) if result["linked"] != result["direct"]] == []


def test_the_deepest_units_nest_far_past_the_default_json_limit(main_thread_outcomes):
    compiled = [n for n, result in zip(DEPTHS, main_thread_outcomes["selectors"]) if "refused" not in result["direct"]]
    assert compiled[-1] == 50
    unit = json.loads(i18n.CatalogCompiler().compile_link_unit(request(selectors(50), "lib")))
    assert json_depth(unit) > 300


@pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""), reason="a sanitizer's margin is the whole stack")
def test_every_unit_links_on_a_256_kib_thread(main_thread_outcomes):
    assert json.loads(child_stdout(__file__, "256")) == main_thread_outcomes


# The deepest trees whose selector is a call: the parser reads a selector before it knows a select
# follows, so the selector's call arguments nest no deeper than the select's variants.
DEEPEST_CALL_SELECTORS = [
    pytest.param(call_selectors(50), None, id="50 selects, the innermost on NUMBER(ordinal)"),
    pytest.param(call_selectors_at_every_level(50), None, id="50 selects, each on NUMBER(ordinal)"),
    pytest.param(placeables_around_a_call_select(99), None, id="98 placeables around a NUMBER(ordinal) select"),
    pytest.param(call_selectors_in_an_attribute(50), "t", id="50 selects in an attribute"),
    pytest.param(call_selectors_in_an_unused_term(50), None, id="50 selects, the innermost on FOO(1), unused term"),
    pytest.param(calls_as_a_selector_in_an_unused_term(99), None, id="a selector of 99 nested calls"),
    pytest.param(term_arguments_of_a_selector_in_an_unused_term(98), None, id="a term selector with 98 term calls"),
]


@pytest.mark.parametrize("source, attribute", DEEPEST_CALL_SELECTORS)
def test_the_deepest_call_selectors_link_as_they_compile(source, attribute):
    result = outcomes(source, attribute)
    assert "refused" not in result["direct"], result
    assert result["linked"] == result["direct"]


# A unit as deep as any the writer makes (312 arrays and objects): 50 selects in an attribute, the
# innermost on a call. Its selector's argument put in placeables nests past the parser's limit,
# then past the unit reader's.
@pytest.mark.parametrize("placeables, message", [
    (0, None),
    (1, "placeables, select expressions and call arguments are nested more than 100 deep"),
    (2, "recursion limit exceeded"),
])
def test_the_deepest_unit_reads_back_and_one_level_more_is_refused(placeables, message):
    unit = i18n.CatalogCompiler().compile_link_unit(request(call_selectors_in_an_attribute(50), "lib"))
    assert json_depth(json.loads(unit)) == 312
    argument = '{"type":"VariableReference","id":{"name":["n",'
    start = unit.index(argument)
    end = unit.index("}}", start) + 2
    opening = '{"type":"Placeable","expression":' * placeables
    unit = unit[:start] + opening + unit[start:end] + "}" * placeables + unit[end:]
    link_refusal, _ = refusal(lambda: i18n.CatalogCompiler().compile(request("app-m = z\n", "app", link_units=[unit])))
    if message is None:
        assert link_refusal is None
    else:
        code, text = link_refusal["refused"]
        assert code == "I18N_LINK_UNIT_JSON" and message in text


# A continuation line that begins with a lone CR is text, whatever follows the CR.
CR_LINES = [
    pytest.param("m = Hello\n    \r.title = T\n", None, id="CR then an attribute's dot"),
    pytest.param("m = Hello\n    \r  .title = T\n", None, id="CR, blanks, then a dot"),
    pytest.param("m = Hello\n    \r[x] y\n", None, id="CR then a variant's bracket"),
    pytest.param("m = Hello\n    \r*[x] y\n", None, id="CR then a default variant's star"),
    pytest.param("m = Hello\n    \r.a\n    .t = T\n", "t", id="CR line before an attribute"),
    pytest.param("m = x\n    .t = Hello\n        \r.b\n", "t", id="in an attribute"),
    pytest.param("m = Hello\r\n    \r.title = T\r\n", None, id="after a CRLF"),
    pytest.param("m = Hello { $a }\n    \r.title\n", None, id="after a placeable"),
    pytest.param("m = { $a ->\n   *[x] Hello\n       \r[y] z\n}\n", None, id="in a variant"),
]


@pytest.mark.parametrize("source, attribute", CR_LINES)
def test_a_line_that_begins_with_a_lone_cr_links_as_it_compiles(source, attribute):
    result = outcomes(PARAM + source if "$a" in source else source, attribute)
    assert "refused" not in result["direct"], result
    assert result["linked"] == result["direct"]


if __name__ == "__main__":
    print(json.dumps(on_thread(int(sys.argv[1]))))
