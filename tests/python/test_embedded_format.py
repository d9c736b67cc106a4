"""The embedded-format protocol: prepare_embedded_format, finish_embedded_format, the plan class
and python_expression_provider; with prettier as a real provider when it is installed."""
import hashlib
import json
import os
import pathlib
import re
import shutil
import subprocess

import pytest

from nelvo_core._native import template_formatter, template_parser

prepare = template_formatter.prepare_embedded_format
finish = template_formatter.finish_embedded_format
format_template = template_formatter.format_template
TemplateFormatError = template_formatter.TemplateFormatError

SUPPRESSED = ("nelvo.format.embedded-suppressed", "embedded body is protected by a formatter directive")
ALTERNATE = ("nelvo.format.embedded-language-unsupported", "embedded body has an alternate or dynamic language")
INTERPOLATION = ("nelvo.format.embedded-interpolation-unsupported",
                 "embedded body contains Nelvo interpolation or comment syntax without a context-safe placeholder "
                 "adapter")
MULTILINE = ("nelvo.format.embedded-language-unsupported",
             "embedded body contains a multiline whitespace-sensitive token that cannot be reindented safely")
SENTINEL = ("nelvo.format.embedded-language-unsupported",
            "embedded body starts with a position-sensitive language sentinel that cannot be reframed safely")


def unchanged(plan):
    return [("unchanged", plan.id, request[0], None, None, None) for request in plan.requests]


def formatted(plan, region_id, text, provider=None):
    return ("formatted", plan.id, region_id, text, provider, None)


def refusal(call):
    with pytest.raises(TemplateFormatError) as info:
        call()
    error = info.value
    assert error.message == str(error) and error.args == (error.message,)
    assert error.diagnostic is None
    return error.code, error.message, error.range


# ---- python_expression_provider ----

def test_python_expression_provider_is_a_fixed_identity():
    identity = template_formatter.python_expression_provider()
    assert re.fullmatch(r"[a-z][a-z-]*@\d+\.\d+\.\d+\+\d+", identity)
    assert template_formatter.python_expression_provider() == identity


# ---- the plan ----

def test_plan_class_cannot_be_made_from_python():
    with pytest.raises(TypeError):
        template_formatter._EmbeddedFormatPlan()
    assert type(prepare("")).__qualname__ == "_EmbeddedFormatPlan"


def test_plan_fields():
    source = "<div><p>x</p><script>let a  =  1</script></div>"
    plan = prepare(source)
    assert plan.formatted_source == format_template(source)
    digest = hashlib.sha256(b"nelvo-embedded-format-plan-v1\0" + plan.formatted_source.encode()).hexdigest()
    assert plan.id == "sha256:" + digest and len(plan.id) == 71
    # Getters make new objects; two plans of one source are equal field by field.
    assert plan.requests is not plan.requests and plan.requests == plan.requests
    again = prepare(source)
    assert (again.id, again.formatted_source, again.requests, again.notices) == \
        (plan.id, plan.formatted_source, plan.requests, plan.notices)
    [request] = plan.requests
    region_id, language, kind, body, normalized, (start, end), indent, newline = request
    assert (region_id, language, kind, body, normalized, indent, newline) == \
        ("script-body-0", "javascript", "script-body", "let a  =  1", "let a  =  1", 4, "\n")
    assert plan.formatted_source.encode()[start:end].decode() == body


def test_plan_id_depends_only_on_the_formatted_text():
    assert format_template("<div><p>a</p></div>") == format_template("<div>\n\n<p>a</p>   </div>")
    assert prepare("<div><p>a</p></div>").id == prepare("<div>\n\n<p>a</p>   </div>").id
    assert prepare("<p>a</p>").id != prepare("<p>b</p>").id


def test_template_without_bodies():
    plan = prepare("<section><h1>{{title}}</h1></section>")
    assert (plan.requests, plan.notices) == ([], [])
    assert plan.formatted_source == format_template("<section><h1>{{title}}</h1></section>")
    assert finish(plan, []) == (plan.formatted_source, [], [])


def regions(source):
    plan = prepare(source)
    return [(r[0], r[1], r[2]) for r in plan.requests], plan.notices


@pytest.mark.parametrize("source, requests, notices", [
    ("<script></script><script>\n  \n</script><script>a()</script>",
     [("script-body-2", "javascript", "script-body")], []),
    ("<script>a()</script><style>a {}</style>",
     [("script-body-0", "javascript", "script-body"), ("style-body-1", "css", "style-body")], []),
    ('<script type="module">a()</script>', [("script-body-0", "javascript", "script-body")], []),
    ('<script type=" Text/JavaScript ">a()</script>', [("script-body-0", "javascript", "script-body")], []),
    ("<script type>a()</script>", [("script-body-0", "javascript", "script-body")], []),
    ('<style type="TEXT/CSS">a {}</style>', [("style-body-0", "css", "style-body")], []),
    ('<script type="text/babel">a()</script>', [], [(*ALTERNATE, "script-body-0", None)]),
    ('<script type="text/javascript; charset=utf-8">a()</script>', [], [(*ALTERNATE, "script-body-0", None)]),
    ('<script type="{{ kind }}">a()</script>', [], [(*ALTERNATE, "script-body-0", None)]),
    ('<style type="text/less">a {}</style>', [], [(*ALTERNATE, "style-body-0", None)]),
    ("{# fmt: off #}\n<script>a()</script>\n{# fmt: on #}", [], [(*SUPPRESSED, "script-body-0", "javascript")]),
    ('{# fmt: off #}\n<script type="text/babel">a()</script>\n{# fmt: on #}', [],
     [(*SUPPRESSED, "script-body-0", None)]),
    ("<script>a({{ b }})</script>", [], [(*INTERPOLATION, "script-body-0", "javascript")]),
    ("<style>a { b: c } {# x #}</style>", [], [(*INTERPOLATION, "style-body-0", "css")]),
    ("<script>if (a) { b() }</script>", [("script-body-0", "javascript", "script-body")], []),
    ("<script>\n  a(`x\n  y`)\n</script>", [], [(*MULTILINE, "script-body-0", "javascript")]),
    ("<style>\n  a::before { content: 'x\\\n' }\n</style>", [], [(*MULTILINE, "style-body-0", "css")]),
    ('<style>\n  @CHARSET "utf-8";\n</style>', [], [(*SENTINEL, "style-body-0", "css")]),
    ("<script>\n\n    #!/usr/bin/env node\n    a()\n</script>", [], [(*SENTINEL, "script-body-0", "javascript")]),
    ("<script>\ufeffa()</script>", [], [(*SENTINEL, "script-body-0", "javascript")]),
])
def test_region_checks(source, requests, notices):
    assert regions(source) == (requests, notices)


def test_request_layout_fields():
    plan = prepare("<div>\n  <div>\n    <script>\n      a();\n\n      b();\n    </script>\n  </div>\n</div>\n")
    [(region_id, _, _, body, normalized, (start, end), indent, newline)] = plan.requests
    assert (indent, newline, normalized) == (6, "\n", "a();\n\nb();")
    assert body == "\n      a();\n\n      b();\n    "
    assert plan.formatted_source.encode()[start:end] == body.encode()


@pytest.mark.parametrize("source, newline", [
    ("<p>a</p>\r\n<script>\r\n  a();\r\n</script>\r\n", "\r\n"),
    ("<p>a</p>\r<script>\r  a();\r</script>\r", "\r"),
    ("<script>a()</script>", "\n"),
])
def test_request_newline_is_the_documents(source, newline):
    [request] = prepare(source).requests
    assert request[7] == newline
    assert request[4] == "a();" or request[4] == "a()"


@pytest.mark.parametrize("source", ["<div>", "{# fmt: on #}", "<p>{{ a b }}</p>"])
def test_prepare_refuses_what_format_template_refuses(source):
    with pytest.raises(TemplateFormatError) as prepared:
        prepare(source)
    with pytest.raises(TemplateFormatError) as formatted_once:
        format_template(source)
    ours, theirs = prepared.value, formatted_once.value
    assert (ours.code, ours.message, ours.range) == (theirs.code, theirs.message, theirs.range)
    assert (ours.diagnostic is None) == (theirs.diagnostic is None)


# ---- composition ----

PAGE = "<div>\n  <script>\n    a()\n  </script>\n  <style>\n    a { b: c }\n  </style>\n</div>\n"


def test_all_unchanged_returns_the_formatted_source():
    plan = prepare(PAGE)
    assert finish(plan, unchanged(plan)) == (plan.formatted_source, [], [])


@pytest.mark.parametrize("text, body", [
    ("first();\nsecond();\n", "\n    first();\n    second();\n  "),
    ("        first();\n        second();", "\n    first();\n    second();\n  "),
    ("first();\n\nsecond();", "\n    first();\n    \n    second();\n  "),
    ("first();\r\n  second();\r\n", "\n    first();\n      second();\n  "),
    ("", ""),
    ("\n   \n\n", ""),
])
def test_composition_reindents_provider_output(text, body):
    plan = prepare(PAGE)
    composed, notices, providers = finish(plan, [formatted(plan, "script-body-0", text),
                                                 unchanged(plan)[1]])
    assert composed == plan.formatted_source.replace("<script>\n    a()\n  </script>", f"<script>{body}</script>")
    assert (notices, providers) == ([], [])


def test_composition_at_column_zero_in_a_crlf_document():
    plan = prepare("<p>a</p>\r\n<script>\r\n  a();\r\n</script>\r\n")
    composed, _, _ = finish(plan, [formatted(plan, plan.requests[0][0], "x();\ny();\n")])
    assert "<script>\r\n  x();\r\n  y();\r\n</script>" in composed


def test_a_script_in_the_middle_of_a_line_is_indented_from_that_line():
    # Its body lines stand two columns deeper than the line's indentation, its end tag at it,
    # wherever on the line the script starts.
    plan = prepare("<div>\n  <p>some text <script>a();</script></p>\n</div>")
    assert plan.requests[0][6] == 4
    composed, _, _ = finish(plan, [formatted(plan, plan.requests[0][0], "x();\ny();\n")])
    assert composed == "<div>\n  <p>some text <script>\n    x();\n    y();\n  </script></p>\n</div>"


def test_replies_in_any_order_and_providers_sorted_once():
    plan = prepare(PAGE + "<script>\n  c()\n</script>\n")
    ids = [request[0] for request in plan.requests]
    replies = [formatted(plan, ids[0], "a();", "prettier@3"), formatted(plan, ids[1], "a {\n  b: c;\n}", "css@1"),
               formatted(plan, ids[2], "c();", "prettier@3")]
    first = finish(plan, replies)
    assert finish(plan, list(reversed(replies))) == first
    assert finish(plan, tuple(replies)) == first
    assert first[2] == ["css@1", "prettier@3"]
    # The plan is only read: finishing it again, otherwise, works.
    assert finish(plan, unchanged(plan))[0] == plan.formatted_source


def test_unavailable_replies_become_notices_after_the_plans():
    plan = prepare('<script type="text/babel">x</script>' + PAGE)
    ids = [request[0] for request in plan.requests]
    replies = [("unavailable", plan.id, ids[1], None, None, "no css formatter"),
               ("unavailable", plan.id, ids[0], None, None, "node is missing")]
    composed, notices, providers = finish(plan, replies)
    assert composed == plan.formatted_source and providers == []
    assert notices == plan.notices + [("nelvo.format.provider-unavailable", "node is missing", ids[0], "javascript"),
                                      ("nelvo.format.provider-unavailable", "no css formatter", ids[1], "css")]


INVALID = "nelvo.format.provider-invalid"


def reply_refusals():
    plan = prepare(PAGE)
    script, style = plan.requests
    s_range, t_range = script[5], style[5]
    other = unchanged(plan)[1]
    pid = plan.id
    return plan, [
        # field checks, in sequence order, before anything else
        ([("error", pid, "script-body-0", "x", None, "m"), other],
         "an error embedded result cannot carry formatted output", None),
        ([("error", pid, "script-body-0", None, None, None), other], "an error embedded result requires a message", None),
        ([("unavailable", pid, "script-body-0", None, "p", "m")],
         "an unavailable embedded result cannot carry formatted output", None),
        ([("unavailable", pid, "script-body-0", None, None, None)],
         "an unavailable embedded result requires a message", None),
        ([("formatted", pid, "script-body-0", "x", None, "m")],
         "a formatted embedded result cannot carry an error message", None),
        ([("formatted", pid, "script-body-0", None, "p", None)], "a formatted embedded result requires text", None),
        ([("unchanged", pid, "script-body-0", None, "p", None)],
         "an unchanged embedded result cannot carry output fields", None),
        ([("Unchanged", pid, "script-body-0", None, None, None)], "unknown embedded result status Unchanged", None),
        # count before plan and region checks
        ([("unchanged", "sha256:other", "script-body-0", None, None, None)],
         "embedded result count 1 does not match request count 2", None),
        ([("unchanged", "sha256:other", "script-body-0", None, None, None), other],
         "embedded result belongs to a different plan", None),
        ([("unchanged", pid, "script-body-7", None, None, None), other], "unknown embedded region ID script-body-7",
         None),
        ([("unchanged", pid, "style-body-1", None, None, None), other], "duplicate embedded result for style-body-1",
         None),
        # requests in plan order
        ([("error", pid, "style-body-1", None, None, "boom"), ("error", pid, "script-body-0", None, None, "bang")],
         "provider failed for script-body-0: bang", s_range),
        ([("error", pid, "style-body-1", None, None, "boom"), formatted(plan, "script-body-0", "`a\nb`")],
         "provider output for script-body-0 contains language bytes that cannot be reframed safely", s_range),
        ([formatted(plan, "script-body-0", "x('</ScRiPt >')"), other],
         "provider output for script-body-0 contains forbidden delimiter </script", s_range),
        ([unchanged(plan)[0], formatted(plan, "style-body-1", "a { content: '</STYLE' }")],
         "provider output for style-body-1 contains forbidden delimiter </style", t_range),
        ([formatted(plan, "script-body-0", "x('{# {{')"), other],
         "provider output for script-body-0 contains forbidden Nelvo delimiter {{", s_range),
        ([formatted(plan, "script-body-0", "x('{#')"), other],
         "provider output for script-body-0 contains forbidden Nelvo delimiter {#", s_range),
        ([formatted(plan, "script-body-0", "\ufeffx()"), other],
         "provider output for script-body-0 contains language bytes that cannot be reframed safely", s_range),
        ([formatted(plan, "script-body-0", "\n  #!node\n  x()"), other],
         "provider output for script-body-0 contains language bytes that cannot be reframed safely", s_range),
        ([unchanged(plan)[0], formatted(plan, "style-body-1", "a { b: 'c\nd' }")],
         "provider output for style-body-1 contains language bytes that cannot be reframed safely", t_range),
    ]


PLAN, REFUSALS = reply_refusals()


@pytest.mark.parametrize("replies, message, span", REFUSALS, ids=[case[1][:60] for case in REFUSALS])
def test_reply_refusals(replies, message, span):
    assert refusal(lambda: finish(PLAN, replies)) == (INVALID, message, span)


def test_closing_style_tag_is_allowed_in_a_script():
    plan = prepare(PAGE)
    composed, _, _ = finish(plan, [formatted(plan, "script-body-0", "x('</style>')"), unchanged(plan)[1]])
    assert "x('</style>')" in composed


@pytest.mark.parametrize("call, message", [
    (lambda: finish("x", []), "argument 'plan': 'str' object cannot be cast as '_EmbeddedFormatPlan'"),
    (lambda: finish(PLAN, "abc"), "argument 'results': Can't extract `str` to a list"),
    (lambda: finish(PLAN, 3), "argument 'results': 'int' object cannot be cast as 'Sequence'"),
    (lambda: finish(PLAN, [["unchanged", PLAN.id, "a", None, None, None]]),
     "argument 'results': 'list' object cannot be cast as 'tuple'"),
    (lambda: finish(PLAN, [("unchanged", PLAN.id, "a", None, None)]),
     "argument 'results': expected tuple of length 6, but got tuple of length 5"),
    (lambda: finish(PLAN, [("unchanged", PLAN.id, 3, None, None, None)]),
     "argument 'results': 'int' object cannot be cast as 'str'"),
    (lambda: finish(PLAN, [("formatted", PLAN.id, "a", b"x", None, None)]),
     "argument 'results': 'bytes' object cannot be cast as 'str'"),
    (lambda: finish(PLAN), "finish_embedded_format() missing 1 required positional argument: 'results'"),
    (lambda: prepare(b"x"), "argument 'source': 'bytes' object cannot be cast as 'str'"),
    (lambda: finish(plan=3, results="x"), "argument 'plan': 'int' object cannot be cast as '_EmbeddedFormatPlan'"),
])
def test_argument_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


# ---- prettier as the provider ----

PRETTIER_MODULES = pathlib.Path(__file__).resolve().parents[2] / "build" / "bench-npm" / "node_modules"
PRETTIER_SCRIPT = """
const path = require("path");
(async () => {
  const prettier = await import(path.join(process.argv[1], "prettier", "index.mjs"));
  const requests = JSON.parse(require("fs").readFileSync(0, "utf8"));
  const replies = [];
  for (const [id, language, body] of requests) {
    const parser = language === "javascript" ? "babel" : "css";
    replies.push([id, await prettier.format(body, { parser, printWidth: 80 })]);
  }
  process.stdout.write(JSON.stringify(replies));
})().catch((error) => { console.error(error); process.exit(1); });
"""

PRETTIER_PAGE = """<!DOCTYPE html>
<html>
<head>
<style>
.card{margin:0;padding:4px 8px}   .row--active{font-weight:bold}
</style>
<style type="text/less">@x: 1;</style>
</head>
<body>
<div class="page"><section>
    <script type="module">
      import {chart} from "/static/chart.js"
      for (const el of document.querySelectorAll('.card')) { chart(el, {kind:'bars', height:120}) }
    </script>
    <p>{{ title }}</p>
  <script>let greeting = `hello ${name}`; console.log(greeting)</script>
</section></div>
<script>
  window.addEventListener("load", () => { document.body.classList.add('ready') })
</script>
</body>
</html>
"""


@pytest.mark.skipif(shutil.which("node") is None or not (PRETTIER_MODULES / "prettier").is_dir(),
                    reason="prettier is not installed (make bench installs it)")
def test_prettier_as_the_provider():
    plan = prepare(PRETTIER_PAGE)
    assert len(plan.requests) == 4 and len(plan.notices) == 1
    output = subprocess.run(["node", "-e", PRETTIER_SCRIPT, str(PRETTIER_MODULES)], check=True, capture_output=True,
                            text=True, input=json.dumps([[r[0], r[1], r[4]] for r in plan.requests])).stdout
    replies = [formatted(plan, region_id, text, "prettier") for region_id, text in json.loads(output)]
    composed, notices, providers = finish(plan, replies)
    assert (notices, providers) == (plan.notices, ["prettier"])
    template_parser.parse_template(composed)
    assert format_template(composed) == composed
    # Outside the bodies every byte of the formatted source is kept.
    source = plan.formatted_source.encode()
    kept, position = [], 0
    for request in plan.requests:
        start, end = request[5]
        kept.append(source[position:start])
        position = end
    kept.append(source[position:])
    remaining = composed.encode()
    for piece in kept:
        found = remaining.find(piece)
        assert found >= 0
        remaining = remaining[found + len(piece):]
    assert "chart(el, { kind: \"bars\", height: 120 });" in composed


# ---- bodies framed on lines of their own move what shares their lines ----

LONG_ATTRIBUTES = "class='a-rather-long-class-name another-class' href='https://example.com/some/long/path/to/a/page.html'"
HEAD_ROW = ("<script>window.dataLayer = window.dataLayer || [];</script><link rel='stylesheet' href='/static/css/main.css'>"
            "<link rel='icon' href='/static/favicon.png'><meta name='viewport' content='width=device-width'>")


def finish_as_offered(source):
    plan = prepare(source)
    replies = [formatted(plan, request[0], request[4]) for request in plan.requests]
    return plan, finish(plan, replies)[0]


@pytest.mark.parametrize("source", [
    "<p><script>var total = compute(items);</script>"
    "<a class='link' href='https://example.com/a/b/c/d/e/f/g'>y</a></p>",
    f"<div>\n  <p><script>\nvar a = 1;\n</script><a {LONG_ATTRIBUTES}>y</a></p>\n</div>",
    f"<html>\n<head>{HEAD_ROW}</head>\n<body><p>x</p></body>\n</html>\n",
    # The end tag of the first body sets the line of the elements after it, and so their bodies.
    "<div>\n  <div>\n    <p>x<script>\nf(x);\n</script><style>a { b: c }</style>{{ x }}<script>g()</script></p>\n  </div>\n</div>",
    f"<div>\n  <div>\n    <p>x" + "".join(f"<script>\nf({i});\n</script><a {LONG_ATTRIBUTES}>y</a>" for i in range(3))
    + "</p>\n  </div>\n</div>",
], ids=["tag after a body", "tag after a body, nested", "head row", "row of bodies", "bodies after broken tags"])
def test_bodies_given_back_as_offered_finish_to_a_fixed_point(source):
    plan, composed = finish_as_offered(source)
    assert plan.requests
    assert format_template(composed) == composed
    # Finishing the composed page again with the same bodies changes nothing: every body stands
    # at its element's indentation.
    assert finish_as_offered(composed)[1] == composed
    template_parser.parse_template(composed)


def test_a_tag_after_a_body_is_laid_out_from_where_the_framed_body_leaves_it():
    source = ("<p><script>var total = compute(items);</script>"
              "<a class='link' href='https://example.com/a/b/c/d/e/f/g'>y</a></p>")
    plan, composed = finish_as_offered(source)
    # The tag broke when it stood after the body on the line; after the end tag it fits.
    assert "<a\n" in plan.formatted_source
    assert composed == ("<p><script>\n  var total = compute(items);\n</script>"
                        "<a class='link' href='https://example.com/a/b/c/d/e/f/g'>y</a></p>")


def test_a_head_row_of_script_links_and_meta_finishes():
    plan, composed = finish_as_offered(f"<html>\n<head>{HEAD_ROW}</head>\n<body><p>x</p></body>\n</html>\n")
    assert "<head><script>\n    window.dataLayer = window.dataLayer || [];\n  </script><link" in composed


def chain_of_bodies(n, body="\nf({i});\n", between=f"<a {LONG_ATTRIBUTES}>y</a>"):
    """n elements inside a paragraph, each after the end tag of the body before through a start tag
    broken over lines: framing a body moves the line of every element after it."""
    return ("<div>\n  <div>\n    <p>x" + "".join(f"<script>{body.format(i=i)}</script>{between}" for i in range(n))
            + "</p>\n  </div>\n</div>")


@pytest.mark.parametrize("source, n", [
    (chain_of_bodies(n), n) for n in (2, 8, 9, 16, 64)
] + [
    (chain_of_bodies(16, body="f({i});"), 16),
    (chain_of_bodies(16, between=f"<b><a {LONG_ATTRIBUTES}>y</a></b>{{{{ value }}}}"), 16),
    (chain_of_bodies(16).replace("<script>", "<style>").replace("</script>", "</style>").replace("f(", "a { b: "), 16),
    (chain_of_bodies(16).replace("\n", "\r\n"), 16),
], ids=["2", "8", "9", "16", "64", "one-line bodies", "nested tags and expressions", "styles", "crlf"])
def test_a_chain_of_bodies_finishes_with_every_body_at_its_elements_indentation(source, n):
    plan, composed = finish_as_offered(source)
    assert len(plan.requests) == n
    assert format_template(composed) == composed
    assert finish_as_offered(composed)[1] == composed
    # Every element of the chain stands on the line the first end tag opens, at its indentation.
    newline = "\r\n" if "\r\n" in source else "\n"
    end_tag = "</style>" if "<style>" in source else "</script>"
    assert composed.count(f"{newline}    {end_tag}") == n
