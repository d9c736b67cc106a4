"""Every entry point that lets go of the interpreter lock, called from eight threads at once: each
thread gets what one thread alone gets (results and refusals), while the others run beside it."""
import json
import os
import pathlib
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

import pytest

import nelvo_core
from nelvo_core._native import html_transform, i18n, safe_eval, template_formatter, template_parser

THREADS = 8
ROUNDS = 3

SECTION = """<section class="card" id="s{n}">
  {{# section {n} #}}
  <h2 class="title">{{{{ region_{n}.name }}}} &mdash; Q{{{{ quarter }}}}</h2>
  <nav n-if="user.can_export"><a href="/report/{n}/export" n-class="export_class">Export</a></nav>
  <ul><li n-for="row in region_{n}.rows" n-class="row.css">{{{{ row.month }}}}: {{{{ row.units * 100 }}}}%</li></ul>
  <n-if cond="region_{n}.alerts"><p>{{{{ region_{n}.alerts | length }}}}</p></n-if>
  <n-else><p class="muted">No alerts.</p></n-else>
</section>
"""
PAGE = "<main>\n" + "".join(SECTION.format(n=n) for n in range(40)) + "</main>\n"
# The formatter takes thirty times the parser's time: its page is smaller.
FORMAT_PAGE = "<main>\n" + "".join(SECTION.format(n=n) for n in range(6)) + "</main>\n"
EMBEDDED_PAGE = FORMAT_PAGE + "<script>\n  const a = 1;\n    f(a);\n</script>\n<style>\n p { color: red }\n</style>\n"
EXPRESSION = " + ".join(f"f(a{i}.b[{i}], *rest, key=lambda x: x.y{i})" for i in range(60))
BROWSER_EXPRESSION = " + ".join(f"user.items[{i}].count * scale{i % 7}" for i in range(80))
COMPONENT = "$component({ init({ scope, count, props: { title } }) {\n" + "".join(
    f"  scope.value{i} = count * {i} + title.length;\n  const local{i} = scope.value{i} || other{i};\n"
    for i in range(80)) + "} })"


def html_page(text):
    return "<div id=root><p class=x>" + f"<span n-render-id=ph{{}}>{text}</span> " * 400 + "</p></div>"


HTML_PAGES = [html_page(text).replace("{}", "1") for text in ("ascii", "caf\u00e9", "\u20ac uro", "\U0001F600 smile")]

MESSAGES = """# @param {str} $name - who is greeted
hello = Hello { $name }
# @param {int} $count - how many
items = { $count ->
    [one] one item
   *[other] { NUMBER($count, profile: "plain") } items
}
# @param {Slot} $icon - an icon
# @param {str} $name - who reads
rich = { $icon }Read { $name }
"""
FORMATS = {"number": {"plain": {}}, "list": {"and": {"kind": "and", "length": "wide"}},
           "date": {"long": {"length": "long"}}}


def translation(locale):
    """The messages as a locale other than the source locale has them: without parameter types."""
    if locale == "en":
        return MESSAGES
    return "".join(line for line in MESSAGES.splitlines(keepends=True) if not line.startswith("#"))


def compile_request(count=45, locales=("en", "de")):
    catalogs = [{"path": f"app/{locale}/{n}.ftl", "package": "app", "layer": "base", "precedence": 0,
                 "locale": locale, "source": translation(locale).replace(" = ", f"-{n} = ")}
                for locale in locales for n in range(count // 3)]
    catalogs.append({"path": "app/en/main.ftl", "package": "app", "layer": "base", "precedence": 0, "locale": "en",
                     "source": MESSAGES})
    return json.dumps({"schema_version": 1, "active_locales": list(locales),
                       "packages": [{"name": "app", "source_locale": "en"}], "catalogs": catalogs,
                       "formats": FORMATS})


REQUEST = compile_request()
CATALOG = i18n.CatalogCompiler().compile(REQUEST)
LONG_NAME = json.dumps({"name": {"type": "str", "value": "Ada " * 4000}})
LONG_LIST = [f"item {n}" for n in range(2000)]


def outcome(call):
    """What a call gives, as a comparable value: its result, or its exception's type and text."""
    try:
        return ("returned", call())
    except Exception as error:  # noqa: BLE001 - every refusal is compared as it is
        return ("raised", type(error).__name__, str(error))


def in_threads(work):
    """[work(index) for each of ROUNDS rounds] for each thread index, the THREADS threads released
    together."""
    barrier = threading.Barrier(THREADS)

    def rounds(index):
        barrier.wait()
        return [work(index) for _ in range(ROUNDS)]

    with ThreadPoolExecutor(THREADS) as pool:
        return list(pool.map(rounds, range(THREADS)))


def plan_fields(plan):
    return plan.id, plan.formatted_source, plan.requests, plan.notices


def without_stats(catalog):
    artifact = json.loads(catalog.artifact_json())
    del artifact["stats"]
    return artifact


PARSED = template_parser.parse_template(PAGE)
PLAN = template_formatter.prepare_embedded_format(EMBEDDED_PAGE)
REPLIES = [("formatted", PLAN.id, request[0], request[4] + "\n", "provider", None) for request in PLAN.requests]
SHARED_COMPILER = i18n.CatalogCompiler()

CALLS = {
    "parse_template": lambda: template_parser.parse_template(PAGE),
    "parse_template refused": lambda: template_parser.parse_template(PAGE + "<div>"),
    "compile_template": lambda: template_parser.compile_template(PARSED),
    "safe_eval": lambda: safe_eval.safe_eval(EXPRESSION),
    "safe_eval refused": lambda: safe_eval.safe_eval(EXPRESSION + " +"),
    "format_template": lambda: template_formatter.format_template(FORMAT_PAGE),
    "format_template refused": lambda: template_formatter.format_template(FORMAT_PAGE + "{{ a b }}"),
    "prepare_embedded_format": lambda: plan_fields(template_formatter.prepare_embedded_format(EMBEDDED_PAGE)),
    "finish_embedded_format": lambda: template_formatter.finish_embedded_format(PLAN, REPLIES),
    "analyze_browser_source": lambda: template_parser.analyze_browser_source(BROWSER_EXPRESSION, "expression"),
    "analyze_component_source": lambda: template_parser.analyze_component_source(COMPONENT),
    "analyze_component_scope_writes": lambda: template_parser.analyze_component_scope_writes(COMPONENT),
    "mark_html": lambda: [html_transform.mark_html(page, ["data-a"], "n-render-id") for page in HTML_PAGES],
    "mark_html small": lambda: html_transform.mark_html("<p n-render-id=x>a</p>", ["data-a"], "n-render-id"),
    "transform_html": lambda: [html_transform.transform_html(page, ["data-root"], ["data-all"], True, "id")
                               for page in HTML_PAGES],
    "transform_html refused": lambda: html_transform.transform_html(HTML_PAGES[1] + "</b>", ["a"], [], True),
    "compile": lambda: without_stats(i18n.CatalogCompiler().compile(REQUEST)),
    "compile on one compiler": lambda: without_stats(SHARED_COMPILER.compile(REQUEST)),
    "compile refused": lambda: SHARED_COMPILER.compile(REQUEST.replace('"schema_version": 1', '"schema_version": 7')),
    "compile_link_unit": lambda: SHARED_COMPILER.compile_link_unit(compile_request(15, ("en",))),
    "analyze_source": lambda: SHARED_COMPILER.analyze_source("a.ftl", MESSAGES),
    "analyze_source refused": lambda: SHARED_COMPILER.analyze_source("a.ftl", MESSAGES * 2),
    "format": lambda: CATALOG.format("en", "hello", LONG_NAME),
    "format small": lambda: CATALOG.format("de", "items-4", '{"count": {"type": "int", "value": "3"}}'),
    "resolve_json": lambda: CATALOG.resolve_json("en", "hello", LONG_NAME),
    "resolve_rich_json": lambda: CATALOG.resolve_rich_json("en", "rich", LONG_NAME, '["icon"]'),
    "browser_artifact_json": lambda: CATALOG.browser_artifact_json("en", '{"messages":["hello","items-7"]}'),
    "browser_parser_artifact_json": lambda: CATALOG.browser_parser_artifact_json("de"),
    "format_list": lambda: CATALOG.format_list("en", "and", LONG_LIST),
    "format_date": lambda: CATALOG.format_date("de", "long", 2024, 2, 29),
}


@pytest.mark.parametrize("name", CALLS)
def test_each_thread_gets_what_one_thread_gets(name):
    alone = outcome(CALLS[name])
    assert in_threads(lambda _: outcome(CALLS[name])) == [[alone] * ROUNDS] * THREADS


def test_threads_filling_the_locale_caches_get_what_one_thread_gets():
    # A long list lets each call go of the interpreter lock: the threads parse locale texts, seen
    # once or shared, and build list patterns into the shared caches at the same time.
    def texts(index):
        return [f"{base}-x-t{index}r{turn}" if turn % 2 else base
                for turn, base in enumerate(("en", "de", "fr-CA", "ja", "ar-EG", "qqq-FR", "sr-Latn-QQ"))]

    def calls(index):
        return [outcome(lambda: CATALOG.format_list(text, "and", LONG_LIST)) for text in texts(index)]

    alone = [calls(THREADS + index) for index in range(THREADS)]
    assert in_threads(calls) == [[each] * ROUNDS for each in alone]


def test_a_template_compiles_while_other_threads_read_it():
    template = template_parser.parse_template(PAGE)

    def compile_or_read(index):
        if index % 2:
            return template.used_variables, template.comments, template.slots, len(template.elements)
        return template_parser.compile_template(template)

    alone = [compile_or_read(index) for index in range(2)]
    assert in_threads(compile_or_read) == [[alone[index % 2]] * ROUNDS for index in range(THREADS)]


def test_compiles_racing_clear_give_the_artifact_of_one_compile():
    compiler = i18n.CatalogCompiler()
    expected = without_stats(compiler.compile(REQUEST))

    def compile_or_clear(index):
        return compiler.clear() if index % 2 else without_stats(compiler.compile(REQUEST))

    assert in_threads(compile_or_clear) == [[None if index % 2 else expected] * ROUNDS for index in range(THREADS)]
    assert without_stats(compiler.compile(REQUEST)) == expected


def test_a_catalog_formats_while_another_compiles():
    expected = [CATALOG.format("en", "hello", LONG_NAME), CATALOG.format("de", "items-9", '{"count": ["int", "1"]}')]
    compiled = []
    done = threading.Event()

    def compile_meanwhile():
        try:
            for _ in range(ROUNDS):
                compiled.append(without_stats(i18n.CatalogCompiler().compile(compile_request(150))))
        finally:
            done.set()

    def format_until_done():
        results = []
        while not done.is_set() or not results:
            results.append([CATALOG.format("en", "hello", LONG_NAME),
                            CATALOG.format("de", "items-9", '{"count": ["int", "1"]}')])
        return results

    with ThreadPoolExecutor(THREADS) as pool:
        formatting = [pool.submit(format_until_done) for _ in range(THREADS - 1)]
        pool.submit(compile_meanwhile).result()
        results = [future.result() for future in formatting]
    assert all(result == expected for thread in results for result in thread)
    assert len(compiled) == ROUNDS and all(artifact == compiled[0] for artifact in compiled)


# A process whose first calls of every kind come from many threads at once, in waves: each wave's
# threads start while the last wave's are still ending (their thread-local buffers destroyed,
# their stacks handed to the next threads), so one-time initialisations, per-thread state and
# thread teardown all meet other threads' work.
COLD_START_CHILD = """
import json, sys, threading
from nelvo_core._native import html_transform, i18n, safe_eval, template_formatter, template_parser

given = json.load(sys.stdin)


def first_calls():
    catalog = i18n.CatalogCompiler().compile(given["request"])
    return [template_parser.parse_template(given["page"]).used_variables,
            template_formatter.format_template(given["format_page"]),
            safe_eval.safe_eval(given["expression"]),
            template_parser.analyze_component_source(given["component"]),
            html_transform.transform_html(given["html"], ["data-root"], ["data-all"], True, "id"),
            catalog.format("de", "hello", given["long_name"]),
            catalog.format_date("de", "long", 2024, 2, 29),
            catalog.format_list("en", "and", given["list"])]


results = []
for _ in range(3):
    barrier = threading.Barrier(12)

    def thread():
        barrier.wait()
        results.append(first_calls())

    wave = [threading.Thread(target=thread) for _ in range(12)]
    for each in wave:
        each.start()
    for each in wave:
        each.join()
print("same" if all(result == results[0] for result in results) and len(results) == 36 else "differ")
"""


def test_a_cold_process_makes_its_first_calls_from_many_threads():
    given = {"request": REQUEST, "page": PAGE, "format_page": FORMAT_PAGE, "expression": EXPRESSION,
             "component": COMPONENT, "html": HTML_PAGES[1], "long_name": LONG_NAME, "list": LONG_LIST}
    package_root = str(pathlib.Path(nelvo_core.__file__).resolve().parents[1])
    child = subprocess.run([sys.executable, "-c", COLD_START_CHILD], input=json.dumps(given), capture_output=True,
                           text=True, timeout=600, env=dict(os.environ, PYTHONPATH=package_root))
    assert (child.returncode, child.stdout) == (0, "same\n"), child.stderr[-4000:]
