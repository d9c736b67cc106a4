"""Every public callable of the module, each with the calls that the depth scan runs
(depth_scan_cases.py): a good call, and the calls whose refusals matter (wrong-typed arguments,
unknown names, locales and profiles, malformed sources, requests and arguments, inputs the callable
refuses). Shared with test_depth_scan.py, which checks by introspection that no callable is missing.

A callable's name is its path in the module: "i18n.CompiledCatalog.format", "template_parser.Token"
for the constructor, "template_parser.Token.__eq__" for a slot. Functions, constructors and methods
that take arguments have their calls written out in CALLS; the getters and the slots of every class
(`repr`, comparisons, `len`, items, `int`, copies, `__reduce__`) are called on the class's SAMPLES.
"""
import collections.abc
import json
import types

from nelvo_core import _native
from nelvo_core._native import html_transform, i18n, template_formatter, template_parser
from nelvo_core._native import safe_eval as safe_eval_module

from locale_entry_points import FORMATS
from stack_edge_cases import METHODS, SOURCE
from small_stack_cases import SMALL_PAGE, catalog_request, compiled
from thread_stack_cases import nested_placeables

tp, tf = template_parser, template_formatter
SUBMODULES = {"html_transform": html_transform, "i18n": i18n, "safe_eval": safe_eval_module,
              "template_formatter": template_formatter, "template_parser": template_parser}


class Fresh:
    """A call of `call(made)` where `made = make()` is made anew before each call by the thread that
    scans (a compiler whose cache of parsed catalogs is empty, so each call parses)."""

    def __init__(self, make, call):
        self.make, self.call = make, call


class Flagged:
    """A call with what it does that a refusal for the stack may name (`flag`)."""
    flag = ""

    def __init__(self, call):
        self.call = call


class PythonCode(Flagged):
    """A call that runs Python code of its arguments (an `__index__`, the methods of a sequence
    type): there, and only there, a refusal may say that calling that code is too deep."""
    flag = "python code"


class MayLoad(Flagged):
    """A call that may have ICU load from the locale's data however often it runs (a zone's names,
    which no cache of ours sees; a unit no formatter could be built for): there a refusal may say
    that loading locale data is too deep."""
    flag = "may load"


def parts(row):
    """(make or None, call(made), the row's flags) of a row of the table; `made` is what make() made,
    or None."""
    if isinstance(row, Fresh):
        return row.make, row.call, set()
    if isinstance(row, Flagged):
        return None, lambda _: row.call(), {row.flag}
    return None, lambda _: row(), set()


# ----- what the calls are given, made on the main thread

CATALOG = compiled(SOURCE, FORMATS)
PAGE = SMALL_PAGE  # a <div> with an n-for
EMBEDDED_PAGE = PAGE + "<script>\n  const a = 1;\n    f(a);\n</script>\n<style>\n p { color: red }\n</style>\n"
PLAN = tf.prepare_embedded_format(EMBEDDED_PAGE)
REPLIES = [("formatted", PLAN.id, request[0], request[4] + "\n", "provider", None) for request in PLAN.requests]
UNCHANGED = [("unchanged", PLAN.id, request[0], None, None, None) for request in PLAN.requests]
# Longer than 640 characters: the binder reads the interpreter's limit of digits for such texts.
LONG_EXPRESSION = " + ".join(f"x{i}" for i in range(200))
# Pages whose attribute values are templates of their own, which the parser reads a level deeper
# each and the formatter parses again to lay them out: a `<>`...`</>` fragment, fragments inside one
# (with an expression in the innermost), one with expressions and tags to lay out, a value of bare
# markup, and a fragment beside script and style bodies.
TEMPLATE_VALUE_PAGES = {
    "fragment": '<p n-title="<>x</>"></p>',
    "nested fragments": """<div n-a="<><p n-b='<><i>{{ [[y]] }}</i></>'>z</p></>"></div>""",
    "fragment with expressions": """<div n-a="<><ul><li>{{ first }}</li><li n-x='{{ a+b }}'>{{ f(x,y) }}</li>"""
                                 """</ul></>">x</div>""",
    "markup value": '<p n-title="<b>x</b>"></p>',
    "fragment beside script and style": '<div n-a="<><i>x</i></>">\n<script>\n  const a = 1;\n</script>\n'
                                        '<style>\n p { color: red }\n</style>\n</div>\n',
}
TEMPLATE_VALUE_PLANS = {name: tf.prepare_embedded_format(page) for name, page in TEMPLATE_VALUE_PAGES.items()}
COMPONENT = "$component({ init({ scope, count }) { scope.total = count * 2; } })"
TREE = tp.parse_template(PAGE)


def raised(call):
    try:
        call()
    except Exception as error:  # the error is the sample
        return error
    raise AssertionError("the call raised nothing")


DIAGNOSTIC = raised(lambda: tp.parse_template("<div>")).diagnostic
DIAGNOSTIC_FIELDS = (DIAGNOSTIC.code, DIAGNOSTIC.message, DIAGNOSTIC.start_index, DIAGNOSTIC.end_index,
                     DIAGNOSTIC.start_line, DIAGNOSTIC.start_column, DIAGNOSTIC.end_line, DIAGNOSTIC.end_column)
TEXT_CATALOG = i18n.TextCatalog("en", "m = Hello\n    .title = T\n", "a.ftl")
COMPILE_REQUEST = catalog_request("m = Hello { $name }\nn = { m }, { -brand }\n-brand = Nelvo\n")
LINK_UNIT_REQUEST = json.dumps({
    "schema_version": 1, "active_locales": ["en"], "packages": [{"name": "app", "source_locale": "en"}],
    "catalogs": [{"path": "app.ftl", "package": "app", "layer": "base", "precedence": 0, "locale": "en",
                  "source": "m = x\n"}]})
FLUENT_SOURCE = ('# @param {int} $n\nm = { $n ->\n    [one] one { -t }\n   *[other] { NUMBER($n, profile: "plain") }\n'
                 '}\n-t = T\n')


class IndexRefused(TypeError):
    """A TypeError of an argument's own, which the caller must get."""


class Index:
    """An integer whose __index__ is Python code."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        if self.value is None:
            raise IndexRefused("no integer here")
        return self.value


class Names(list):
    """A list whose length and items are Python code."""

    def __len__(self):
        return super().__len__()

    def __getitem__(self, index):
        return super().__getitem__(index)


class Unmeasured(collections.abc.Sequence):
    """A sequence whose __len__ raises ValueError, which list() and so every call given it raise."""

    def __init__(self, items):
        self.items = list(items)

    def __len__(self):
        raise ValueError("no length")

    def __getitem__(self, index):
        return self.items[index]


# ----- the syntax-tree records, made on the main thread

def tok(content="x", start=0, line=1, column=1):
    return tp.Token(content, start, start + len(content.encode()), (line, column))


T = tok()
COMMENT = tp.Comment(tok("{# c #}"), tok(" c "))
FIELD = tp.FillDataField(tok("a"), tok("b"))
PATTERN = tp.FillDataPattern(tok("{ a as b, **rest }"), None, [FIELD], tok("rest"))
ATTR = tp.HtmlAttr(tok('id="a"'), tok("id"), tok('"a"'), tok("a"), '"', tp.HtmlAttrKind.Static, [], [], None)
START = tp.HtmlStartTag(tok("<div>"), tok("div"), [ATTR], False, [COMMENT])
END = tp.HtmlEndTag(tok("</div>"), tok("div"), [])
EXPR = tp.Expr(tok("{{ user }}"), tok(" user "), [tok("user")], [COMMENT])
TEXT = tp.Text(tok("hi"))
SLOT = tp.StaticNamedSlot(tok("default"), None)
EMPTY = tp.Template([], None, [], None)
WITH_BODY = tp.Node.WithBody(START, END, tp.Template([tp.TemplateElement.Text(TEXT)], None, [], None), [], [],
                             [COMMENT], False)
SELF_CLOSING = tp.Node.SelfClosing(START, [], [], [], False)
RULES = tp.TagRules(allowed_attrs=[["id"]], required_attrs=[["id"]], allowed_slots=["s"], required_slots=["s"],
                    slot_data_fields={"s": ["a"]})
FORMAT_ERROR = tf.TemplateFormatError("refused")
COMPILE_ERROR = i18n.I18nCompileError("refused")
FORMAT_SYNTAX_ERROR = raised(lambda: tf.format_template("<div>"))

# class -> (an instance, an equal one that is another object, one that differs)
SAMPLES = {
    tp.Token: (T, tok(), tok("y")),
    tp.Comment: (COMMENT, tp.Comment(tok("{# c #}"), tok(" c ")), tp.Comment(T, T)),
    tp.FillDataField: (FIELD, tp.FillDataField(tok("a"), tok("b")), tp.FillDataField(T, T)),
    tp.FillDataPattern: (PATTERN, tp.FillDataPattern(tok("{ a as b, **rest }"), None, [FIELD], tok("rest")),
                         tp.FillDataPattern(T, T, [], None)),
    tp.HtmlAttr: (ATTR, tp.HtmlAttr(tok('id="a"'), tok("id"), tok('"a"'), tok("a"), '"', tp.HtmlAttrKind.Static,
                                    [], [], None),
                  tp.HtmlAttr(T, T, None, None, None, tp.HtmlAttrKind.Template, [COMMENT], [T], PATTERN)),
    tp.HtmlAttrKind: (tp.HtmlAttrKind.Static, tp.HtmlAttrKind.Static, tp.HtmlAttrKind.Meta),
    tp.HtmlStartTag: (START, tp.HtmlStartTag(tok("<div>"), tok("div"), [ATTR], False, [COMMENT]),
                      tp.HtmlStartTag(T, T, [], True, [])),
    tp.HtmlEndTag: (END, tp.HtmlEndTag(tok("</div>"), tok("div"), []), tp.HtmlEndTag(T, T, [COMMENT])),
    tp.Expr: (EXPR, tp.Expr(tok("{{ user }}"), tok(" user "), [tok("user")], [COMMENT]), tp.Expr(T, T, [], [])),
    tp.Text: (TEXT, tp.Text(tok("hi")), tp.Text(T)),
    tp.StaticNamedSlot: (SLOT, tp.StaticNamedSlot(tok("default"), None), tp.StaticNamedSlot(T, True)),
    tp.Template: (TREE, tp.parse_template(PAGE), EMPTY),
    tp.Node: (WITH_BODY, WITH_BODY, SELF_CLOSING),
    tp.Node.WithBody: (WITH_BODY, WITH_BODY, WITH_BODY),
    tp.Node.SelfClosing: (SELF_CLOSING, SELF_CLOSING, SELF_CLOSING),
    tp.TemplateElement: (TREE.elements[0], TREE.elements[0], tp.TemplateElement.Text(TEXT)),
    tp.TemplateElement.Node: (tp.TemplateElement.Node(WITH_BODY),) * 3,
    tp.TemplateElement.Expr: (tp.TemplateElement.Expr(EXPR),) * 3,
    tp.TemplateElement.Text: (tp.TemplateElement.Text(TEXT),) * 3,
    tp.TagRules: (RULES, tp.TagRules(), tp.TagRules()),
    tp.ParseDiagnostic: (DIAGNOSTIC, DIAGNOSTIC, DIAGNOSTIC),
    tf._EmbeddedFormatPlan: (PLAN, PLAN, PLAN),
    tf.TemplateFormatError: (FORMAT_SYNTAX_ERROR, FORMAT_ERROR, FORMAT_ERROR),
    i18n.I18nCompileError: (COMPILE_ERROR, COMPILE_ERROR, COMPILE_ERROR),
    i18n.CompiledCatalog: (CATALOG, CATALOG, CATALOG),
    i18n.TextCatalog: (TEXT_CATALOG, TEXT_CATALOG, TEXT_CATALOG),
    i18n.CatalogCompiler: (i18n.CatalogCompiler(),) * 3,
}


# ----- the calls of functions, constructors and methods

def catalog_rows(method_name):
    """A method of CompiledCatalog: the good call and refusals of the stack-edge table, each on CATALOG."""
    good, rows = METHODS[method_name]
    return {"good": lambda: good(CATALOG)} | {name: (lambda row=row: row(CATALOG)) for name, row in rows.items()}


def value_calls(name, profile, good, bad):
    """A formatting or input method: the good values, values it refuses, an unknown profile, an
    unknown and an unreadable locale, and a wrong-typed locale."""
    method = getattr(CATALOG, name)
    rows = {"good": lambda: method("en", profile, *good)}
    for label, values in bad.items():
        call = lambda values=values: method("en", profile, *values)
        runs_code = any(isinstance(value, (Index, Names, Unmeasured)) for value in values)
        rows[f"bad {label}"] = PythonCode(call) if runs_code else call
    rows |= {"unknown profile": lambda: method("en", "unknown", *good),
             "unknown locale": lambda: method("xx", profile, *good),
             "unreadable locale": lambda: method("!", profile, *good),
             "locale of the wrong type": lambda: method(5, profile, *good)}
    return rows


SEGMENTS = {"date": ["2023", "7", "4"], "time": ["1", "47", None, "PM"],
            "datetime": ["2023", "7", "4", "1", "47", "59", "PM"]}

CALLS = {
    # ----- module functions
    "_rebuild_parse_diagnostic": {
        "good": lambda: _native._rebuild_parse_diagnostic(*DIAGNOSTIC_FIELDS),
        "too few fields": lambda: _native._rebuild_parse_diagnostic("code"),
        "negative index": lambda: _native._rebuild_parse_diagnostic("c", "m", -1, None, None, None, None, None),
        "index of Python code": PythonCode(
            lambda: _native._rebuild_parse_diagnostic("c", "m", Index(3), None, None, None, None, None)),
    },
    "_rebuild_exception": {
        "good": lambda: _native._rebuild_exception("nelvo_core.i18n.I18nCompileError", ("m",)),
        "not ours": lambda: _native._rebuild_exception("builtins.OSError", ("x",)),
        "name of the wrong type": lambda: _native._rebuild_exception(5, ("x",)),
    },
    "html_transform.transform_html": {
        "good": lambda: html_transform.transform_html(
            "<div><p>x</p></div>", ["a"], ["b"], check_end_names=True,
            track_added_attributes_for_tags_with_this_attribute="b"),
        "unmatched end tag": lambda: html_transform.transform_html("<div></p></div>", ["a"], [],
                                                                   check_end_names=True),
        "attribute name with a space": lambda: html_transform.transform_html("<p>", ["a b"], []),
        "attributes of the wrong type": lambda: html_transform.transform_html("<p>", ["a"], 5),
        "attributes subclassed": PythonCode(lambda: html_transform.transform_html("<p>", Names(["a"]), [])),
        "attributes of unknown length": PythonCode(
            lambda: html_transform.transform_html("<p>", ["a"], Unmeasured(["b"]))),
    },
    "html_transform.mark_html": {
        "good": lambda: html_transform.mark_html('<div><template n-render-id="x"></template><p>x</p></div>', ["a"],
                                                 "n-render-id"),
        "unmatched end tag": lambda: html_transform.mark_html("<div></p>", ["a"], "n-render-id"),
        "html of the wrong type": lambda: html_transform.mark_html(b"<p>", ["a"], "n-render-id"),
        "attributes of unknown length": PythonCode(
            lambda: html_transform.mark_html("<p></p>", Unmeasured(["a"]), "n-render-id")),
    },
    "i18n.canonicalize_locale": {
        "good": lambda: i18n.canonicalize_locale("en-us"),
        "unreadable": lambda: i18n.canonicalize_locale("!"),
        "wrong type": lambda: i18n.canonicalize_locale(5),
    },
    "i18n.locale_direction": {
        "good": lambda: i18n.locale_direction("ar"),
        "unreadable": lambda: i18n.locale_direction("!"),
        "wrong type": lambda: i18n.locale_direction(5),
    },
    "safe_eval.safe_eval": {
        "good": lambda: safe_eval_module.safe_eval("user.name if user else [x * 2 for x in items]"),
        "syntax error": lambda: safe_eval_module.safe_eval("x +"),
        "refused name": lambda: safe_eval_module.safe_eval("__import__('os')"),
        "over 640 characters": lambda: safe_eval_module.safe_eval(LONG_EXPRESSION),
        "wrong type": lambda: safe_eval_module.safe_eval(5),
        "lone surrogate": lambda: safe_eval_module.safe_eval("'\ud800'"),
    },
    "template_formatter.format_template": {
        "good": lambda: tf.format_template(PAGE),
        "one expression": lambda: tf.format_template("<p>{{x}}</p>"),
        "a script and a style": lambda: tf.format_template(EMBEDDED_PAGE),
        "syntax error": lambda: tf.format_template("<div>"),
        "python syntax error": lambda: tf.format_template("<p>{{ x + }}</p>"),
        "suppression": lambda: tf.format_template("{# fmt: on #}"),
        "over 640 characters": lambda: tf.format_template("<p>{{ " + LONG_EXPRESSION + " }}</p>"),
        "wrong type": lambda: tf.format_template(5),
    } | {name: (lambda page=page: tf.format_template(page)) for name, page in TEMPLATE_VALUE_PAGES.items()},
    "template_formatter.python_expression_provider": {
        "good": tf.python_expression_provider,
        "an argument": lambda: tf.python_expression_provider(1),
    },
    "template_formatter.prepare_embedded_format": {
        "good": lambda: tf.prepare_embedded_format(EMBEDDED_PAGE),
        "syntax error": lambda: tf.prepare_embedded_format("<div><script>a</script>"),
        "wrong type": lambda: tf.prepare_embedded_format(b"x"),
    } | {name: (lambda page=page: tf.prepare_embedded_format(page)) for name, page in TEMPLATE_VALUE_PAGES.items()},
    "template_formatter.finish_embedded_format": {
        "good": lambda: tf.finish_embedded_format(PLAN, REPLIES),
        "unchanged": lambda: tf.finish_embedded_format(PLAN, UNCHANGED),
        "forbidden delimiter": lambda: tf.finish_embedded_format(
            PLAN, [("formatted", PLAN.id, PLAN.requests[0][0], "x('</script>')", None, None), UNCHANGED[1]]),
        "another plan's": lambda: tf.finish_embedded_format(
            PLAN, [("unchanged", "sha256:other", r[0], None, None, None) for r in PLAN.requests]),
        "reply of the wrong type": lambda: tf.finish_embedded_format(PLAN, 3),
        "replies subclassed": PythonCode(lambda: tf.finish_embedded_format(PLAN, Names(REPLIES))),
        "replies of unknown length": PythonCode(lambda: tf.finish_embedded_format(PLAN, Unmeasured(REPLIES))),
    } | {name: (lambda plan=plan: tf.finish_embedded_format(plan, [("unchanged", plan.id, request[0], None, None, None)
                                                                   for request in plan.requests]))
         for name, plan in TEMPLATE_VALUE_PLANS.items()},
    "template_parser.parse_template": {
        "good": lambda: tp.parse_template(PAGE),
        "user rules": lambda: tp.parse_template("<my-tag id='a'>{{ x }}</my-tag>", "python",
                                                {"my-tag": tp.TagRules(allowed_attrs=[["id"]])}),
        "javascript": lambda: tp.parse_template("<p>{{ a.b + c }}</p>", "js"),
        "nested template values": lambda: tp.parse_template(TEMPLATE_VALUE_PAGES["nested fragments"]),
        "syntax error": lambda: tp.parse_template("<div>\n<p>"),
        "python syntax error": lambda: tp.parse_template("<p>{{ x + }}</p>"),
        "unknown language": lambda: tp.parse_template(PAGE, "cobol"),
        "over 640 characters": lambda: tp.parse_template("<p>{{ " + LONG_EXPRESSION + " }}</p>"),
        "rules of the wrong type": lambda: tp.parse_template("x", user_rules={1: RULES}),
        "wrong type": lambda: tp.parse_template(5),
    },
    "template_parser.compile_template": {
        "good": lambda: tp.compile_template(TREE),
        "javascript": lambda: tp.compile_template(TREE, "js"),
        "unknown language": lambda: tp.compile_template(TREE, "cobol"),
        "wrong type": lambda: tp.compile_template(PAGE),
    },
    "template_parser.analyze_browser_source": {
        "good": lambda: tp.analyze_browser_source("a.b + c", "expression"),
        "statements": lambda: tp.analyze_browser_source("for (const x of xs) { total += x.price * f(x) }", "statement"),
        "invalid": lambda: tp.analyze_browser_source("a +", "expression"),
        "for async arrow": lambda: tp.analyze_browser_source("for (async of => {};;) break", "statement"),
        "for async of": lambda: tp.analyze_browser_source("for (async of x) ;", "statement"),
        "unknown mode": lambda: tp.analyze_browser_source("a", "program"),
        "wrong type": lambda: tp.analyze_browser_source(5, "expression"),
    },
    "template_parser.analyze_component_scope_writes": {
        "good": lambda: tp.analyze_component_scope_writes(COMPONENT),
        "invalid": lambda: tp.analyze_component_scope_writes("$component({ init( })"),
        "wrong type": lambda: tp.analyze_component_scope_writes(5),
    },
    "template_parser.analyze_component_source": {
        "good": lambda: tp.analyze_component_source(COMPONENT),
        "invalid": lambda: tp.analyze_component_source("$component({ init( })"),
        "wrong type": lambda: tp.analyze_component_source(5),
    },

    # ----- i18n classes
    "i18n.TextCatalog": {
        "good": lambda: i18n.TextCatalog("en", "m = a\n    .title = T\nn = b\n", "a.ftl"),
        "nested placeables": lambda: i18n.TextCatalog("en", nested_placeables(95), "a.ftl"),
        "unreadable locale": lambda: i18n.TextCatalog("!", "m = x\n", "a.ftl"),
        "malformed source": lambda: i18n.TextCatalog("en", "m = {\n", "a.ftl"),
        "wrong type": lambda: i18n.TextCatalog("en", 5, "a.ftl"),
    },
    "i18n.TextCatalog.format": {
        "good": lambda: TEXT_CATALOG.format("m"),
        "attribute": lambda: TEXT_CATALOG.format("m", "title"),
        "unknown message": lambda: TEXT_CATALOG.format("missing"),
        "unknown attribute": lambda: TEXT_CATALOG.format("m", "missing"),
        "wrong type": lambda: TEXT_CATALOG.format(5),
    },
    "i18n.TextCatalog.entries": {
        "good": TEXT_CATALOG.entries,
        "an argument": lambda: TEXT_CATALOG.entries(1),
    },
    "i18n.CatalogCompiler": {
        "good": i18n.CatalogCompiler,
        "an argument": lambda: i18n.CatalogCompiler(1),
    },
    "i18n.CatalogCompiler.compile": {
        "good": Fresh(i18n.CatalogCompiler, lambda compiler: compiler.compile(COMPILE_REQUEST)),
        "typed messages": Fresh(i18n.CatalogCompiler,
                                lambda compiler: compiler.compile(catalog_request(FLUENT_SOURCE, FORMATS))),
    } | {name: Fresh(i18n.CatalogCompiler, lambda compiler, row=row: row(compiler))
         for name, row in METHODS["CatalogCompiler.compile"][1].items()} | {
        "wrong type": Fresh(i18n.CatalogCompiler, lambda compiler: compiler.compile(5)),
    },
    "i18n.CatalogCompiler.compile_link_unit": {
        "good": Fresh(i18n.CatalogCompiler, lambda compiler: compiler.compile_link_unit(LINK_UNIT_REQUEST)),
        "malformed request": Fresh(i18n.CatalogCompiler, lambda compiler: compiler.compile_link_unit("{")),
        "malformed source": Fresh(i18n.CatalogCompiler,
                                  lambda compiler: compiler.compile_link_unit(catalog_request("m = {\n"))),
        "wrong type": Fresh(i18n.CatalogCompiler, lambda compiler: compiler.compile_link_unit(5)),
    },
    "i18n.CatalogCompiler.analyze_source": {
        "good": Fresh(i18n.CatalogCompiler, lambda compiler: compiler.analyze_source("a.ftl", FLUENT_SOURCE)),
        "malformed source": Fresh(i18n.CatalogCompiler, lambda compiler: compiler.analyze_source("a.ftl", "m = {")),
        "wrong type": Fresh(i18n.CatalogCompiler, lambda compiler: compiler.analyze_source("a.ftl", 5)),
    },
    "i18n.CatalogCompiler.clear": {
        "good": Fresh(i18n.CatalogCompiler, lambda compiler: compiler.clear()),
        "an argument": Fresh(i18n.CatalogCompiler, lambda compiler: compiler.clear(1)),
    },
    "i18n.CompiledCatalog.format": catalog_rows("format") | {
        "attribute": lambda: CATALOG.format("en", "plain", "{}", "missing"),
        "arguments of the wrong type": lambda: CATALOG.format("en", "plain", {}),
    },
    "i18n.CompiledCatalog.resolve_json": catalog_rows("resolve_json") | {
        "arguments of the wrong type": lambda: CATALOG.resolve_json("en", "plain", 5),
    },
    "i18n.CompiledCatalog.resolve_rich_json": catalog_rows("resolve_rich_json") | {
        "malformed slot names": lambda: CATALOG.resolve_rich_json("en", "plain", "{}", "["),
    },
    "i18n.CompiledCatalog.format_number": value_calls("format_number", "plain", ["1234.5"],
                                                     {"value": ["x"], "exponent": ["1e99999"], "type": [1234.5]}),
    "i18n.CompiledCatalog.format_percent": value_calls("format_percent", "share", ["0.25"], {"value": ["x"]}),
    "i18n.CompiledCatalog.format_currency": value_calls("format_currency", "money", ["12.5", "EUR"],
                                                       {"value": ["x", "EUR"], "currency": ["12.5", "EURO"]}),
    "i18n.CompiledCatalog.format_list": value_calls("format_list", "and", [["a", "b", "c"]],
                                                   {"values": [[1, 2]], "a dict": [{}], "subclassed": [Names("ab")],
                                                    "unknown length": [Unmeasured("ab")]}),
    "i18n.CompiledCatalog.format_unit": value_calls("format_unit", "long", ["2", "meter"],
                                                   {"value": ["x", "meter"], "unit": ["2", "parsec-per-nothing"]}),
    "i18n.CompiledCatalog.format_relative_time": value_calls("format_relative_time", "days", ["-1", "day"],
                                                            {"value": ["x", "day"], "unit": ["-1", "fortnight"]}),
    "i18n.CompiledCatalog.format_date": value_calls(
        "format_date", "medium", [2023, 7, 4],
        {"month": [2023, 13, 4], "float": [2023.0, 7, 4], "index of Python code": [Index(2023), 7, 4],
         "index raising": [Index(None), 7, 4]}),
    "i18n.CompiledCatalog.format_time": value_calls("format_time", "medium", [13, 47, 59, 0],
                                                   {"hour": [25, 47, 59, 0], "float": [13, 47, 59.5, 0]}),
    "i18n.CompiledCatalog.format_datetime": value_calls(
        "format_datetime", "plain", [2023, 7, 4, 13, 47, 59, 0, "Europe/Paris", 7200, 1688471279],
        {"time zone": [2023, 7, 4, 13, 47, 59, 0, "Nowhere/Else", 7200, 1688471279],
         "offset": [2023, 7, 4, 13, 47, 59, 0, "Europe/Paris", 1 << 70, 1688471279]}),
    "i18n.CompiledCatalog.parse_number_json": value_calls("parse_number_json", "plain", ["1234.5"],
                                                         {"input": ["1" * 400], "letters": ["x"]}),
    "i18n.CompiledCatalog.parse_percent_json": value_calls("parse_percent_json", "share", ["25%"],
                                                          {"no sign": ["25"], "type": [25]}),
    "i18n.CompiledCatalog.parse_date_json": value_calls("parse_date_json", "medium", ["Jul 4, 2023"],
                                                       {"input": ["Jux 4, 2023"]}),
    "i18n.CompiledCatalog.parse_time_json": value_calls("parse_time_json", "medium", ["1:47:59 PM"],
                                                       {"input": ["25:61"]}),
    "i18n.CompiledCatalog.parse_datetime_json": value_calls("parse_datetime_json", "plain",
                                                           ["Jul 4, 2023, 1:47:59 PM"], {"input": ["Jul 4"]}),
    "i18n.CompiledCatalog.parse_date_segments_json": value_calls(
        "parse_date_segments_json", "boxes", SEGMENTS["date"], {"month": ["2023", "13", "4"]}),
    "i18n.CompiledCatalog.parse_time_segments_json": value_calls(
        "parse_time_segments_json", "boxes", SEGMENTS["time"], {"hour": ["x", "47", None, None]}),
    "i18n.CompiledCatalog.parse_datetime_segments_json": value_calls(
        "parse_datetime_segments_json", "boxes", SEGMENTS["datetime"],
        {"day": ["2023", "2", "30", "13", "47", None, None]}),
    "i18n.CompiledCatalog.browser_artifact_json": {
        "good": lambda: CATALOG.browser_artifact_json("en", '{"outputs":["plain", "number", "arguments"]}'),
        "nested placeables": lambda: CATALOG.browser_artifact_json("en", '{"outputs":["nested"]}'),
        "unknown message": lambda: CATALOG.browser_artifact_json("en", '{"outputs":["missing"]}'),
        "malformed request": lambda: CATALOG.browser_artifact_json("en", "{"),
        "unknown locale": lambda: CATALOG.browser_artifact_json("xx", '{"outputs":["plain"]}'),
        "wrong type": lambda: CATALOG.browser_artifact_json("en", 5),
    },
    "i18n.CompiledCatalog.browser_parser_artifact_json": {
        "good": lambda: CATALOG.browser_parser_artifact_json("en"),
        "unreadable locale": lambda: CATALOG.browser_parser_artifact_json("!"),
        "wrong type": lambda: CATALOG.browser_parser_artifact_json(5),
    },
    "i18n.CompiledCatalog.artifact_json": {
        "good": CATALOG.artifact_json,
        "an argument": lambda: CATALOG.artifact_json(1),
    },

    # ----- the exceptions, which the interpreter constructs
    "i18n.I18nCompileError": {"good": lambda: i18n.I18nCompileError("m")},
    "template_formatter.TemplateFormatError": {"good": lambda: tf.TemplateFormatError("m")},

    # ----- the syntax-tree records' constructors
    "template_parser.Token": {
        "good": lambda: tp.Token("x\u00e9", 0, 3, (1, 1)),
        "content of the wrong type": lambda: tp.Token(5, 0, 1, (1, 1)),
        "float index": lambda: tp.Token("x", 0.5, 1, (1, 1)),
        "index of Python code": PythonCode(lambda: tp.Token("x", Index(0), 1, (1, 1))),
        "negative index": lambda: tp.Token("x", -1, 1, (1, 1)),
        "line and column missing": lambda: tp.Token("x", 0, 1, (1,)),
    },
    "template_parser.Comment": {
        "good": lambda: tp.Comment(T, T),
        "wrong type": lambda: tp.Comment(T, "x"),
    },
    "template_parser.FillDataField": {
        "good": lambda: tp.FillDataField(T, T),
        "wrong type": lambda: tp.FillDataField(T, None),
    },
    "template_parser.FillDataPattern": {
        "good": lambda: tp.FillDataPattern(T, T, [FIELD], None),
        "fields subclassed": PythonCode(lambda: tp.FillDataPattern(T, T, Names([FIELD]), None)),
        "fields of the wrong type": lambda: tp.FillDataPattern(T, T, 5, None),
    },
    "template_parser.HtmlAttr": {
        "good": lambda: tp.HtmlAttr(T, T, T, T, '"', tp.HtmlAttrKind.Expression, [COMMENT], [T], PATTERN),
        "quote of two characters": lambda: tp.HtmlAttr(T, T, None, None, "ab", tp.HtmlAttrKind.Static, [], []),
        "kind of the wrong type": lambda: tp.HtmlAttr(T, T, None, None, None, 1, [], []),
    },
    "template_parser.HtmlStartTag": {
        "good": lambda: tp.HtmlStartTag(T, T, [ATTR], True, [COMMENT]),
        "attributes of the wrong type": lambda: tp.HtmlStartTag(T, T, [T], True, []),
    },
    "template_parser.HtmlEndTag": {
        "good": lambda: tp.HtmlEndTag(T, T, [COMMENT]),
        "comments of the wrong type": lambda: tp.HtmlEndTag(T, T, 5.5),
    },
    "template_parser.Expr": {
        "good": lambda: tp.Expr(T, T, [T], [COMMENT]),
        "variables of the wrong type": lambda: tp.Expr(T, T, [1], []),
    },
    "template_parser.Text": {
        "good": lambda: tp.Text(T),
        "wrong type": lambda: tp.Text("x"),
    },
    "template_parser.Node.WithBody": {
        "good": lambda: tp.Node.WithBody(START, END, EMPTY, [T], [T], [COMMENT], True),
        "body of the wrong type": lambda: tp.Node.WithBody(START, END, [], [], [], [], False),
    },
    "template_parser.Node.SelfClosing": {
        "good": lambda: tp.Node.SelfClosing(START, [T], [], [], False),
        "flag of the wrong type": lambda: tp.Node.SelfClosing(START, [], [], [], 5),
    },
    "template_parser.TemplateElement.Node": {
        "good": lambda: tp.TemplateElement.Node(WITH_BODY),
        "wrong type": lambda: tp.TemplateElement.Node(TEXT),
    },
    "template_parser.TemplateElement.Expr": {
        "good": lambda: tp.TemplateElement.Expr(EXPR),
        "wrong type": lambda: tp.TemplateElement.Expr(TEXT),
    },
    "template_parser.TemplateElement.Text": {
        "good": lambda: tp.TemplateElement.Text(TEXT),
        "wrong type": lambda: tp.TemplateElement.Text(EXPR),
    },
    "template_parser.StaticNamedSlot": {
        "good": lambda: tp.StaticNamedSlot(T, False),
        "flag of the wrong type": lambda: tp.StaticNamedSlot(T, "yes"),
    },
    "template_parser.Template": {
        "good": lambda: tp.Template(TREE.elements, [COMMENT], [T], [SLOT]),
        "elements of the wrong type": lambda: tp.Template(5.5, None, [], None),
        "elements subclassed": PythonCode(lambda: tp.Template(Names(TREE.elements), None, [], None)),
        "elements of unknown length": PythonCode(lambda: tp.Template(Unmeasured(TREE.elements), None, [], None)),
    },
    "template_parser.TagRules": {
        "good": lambda: tp.TagRules(allowed_attrs=[["id", "class"]], required_attrs=[["id"]], allowed_slots=["s"],
                                    required_slots=["s"], slot_data_fields={"s": ["a", "b"]}),
        "nothing": tp.TagRules,
        "attributes of the wrong type": lambda: tp.TagRules(allowed_attrs=5),
        "attributes subclassed": PythonCode(lambda: tp.TagRules(allowed_attrs=Names([["id"]]))),
        "fields of the wrong type": lambda: tp.TagRules(slot_data_fields=[]),
    },
}

for path, names in {"i18n.CompiledCatalog.format_datetime": ["good", "bad time zone", "unknown locale"],
                    "i18n.CompiledCatalog.format_unit": ["bad unit"]}.items():
    for name in names:
        CALLS[path][name] = MayLoad(CALLS[path][name])


# ----- the slots and getters, on the samples

def slot_calls(cls, name):
    """The calls of a slot or getter `name` of `cls` on its samples; {} for a method the table does not
    know, or a class without samples."""
    if cls not in SAMPLES:
        return {}
    sample, equal, other = SAMPLES[cls]
    method = getattr(cls, name)
    if isinstance(method, types.GetSetDescriptorType):
        return {"good": lambda: method.__get__(sample)}
    calls = {
        "__repr__": {"good": lambda: repr(sample)},
        "__eq__": {"equal": lambda: sample == equal, "unequal": lambda: sample == other,
                   "another type": lambda: sample == 5},
        "__ne__": {"equal": lambda: sample != equal, "unequal": lambda: sample != other,
                   "another type": lambda: sample != 5, "a str": lambda: sample != "x"},
        "__len__": {"good": lambda: len(sample)},
        "__getitem__": {"good": lambda: sample[0], "out of range": lambda: sample[1], "a str": lambda: sample["a"],
                        "index of Python code": PythonCode(lambda: sample[Index(0)])},
        "__int__": {"good": lambda: int(sample)},
        "__copy__": {"good": lambda: sample.__copy__()},
        "__deepcopy__": {"good": lambda: sample.__deepcopy__({}), "no memo": lambda: sample.__deepcopy__()},
        "__reduce__": {"good": lambda: sample.__reduce__()},
    }
    if name in ("__lt__", "__le__", "__gt__", "__ge__"):
        return {"unordered": lambda: method(sample, other), "another type": lambda: method(sample, 5)}
    return calls.get(name, {})


def callable_names():
    """Every public callable of the module, by introspection: the functions of the module and its
    submodules, each class constructor the class has, and each method, slot and getter a class of
    ours defines itself (its variants' too)."""
    names = [name for name, value in vars(_native).items()
             if isinstance(value, types.BuiltinFunctionType)]

    def walk(path, cls):
        if "__new__" in vars(cls) or issubclass(cls, BaseException):
            names.append(path)
        for name, value in vars(cls).items():
            if isinstance(value, type) and issubclass(value, cls):
                walk(f"{path}.{name}", value)
            elif name in ("__new__", "__doc__", "__module__", "__match_args__", "__dict__", "__weakref__"):
                continue
            elif isinstance(value, (types.MethodDescriptorType, types.WrapperDescriptorType,
                                    types.GetSetDescriptorType, types.MemberDescriptorType)):
                names.append(f"{path}.{name}")

    for module_name, module in SUBMODULES.items():
        for name, value in vars(module).items():
            if name.startswith("__"):
                continue
            if isinstance(value, types.BuiltinFunctionType):
                names.append(f"{module_name}.{name}")
            elif isinstance(value, type):
                walk(f"{module_name}.{name}", value)
    return names


def resolve(path):
    """The class or function named by a callable's path."""
    head, *rest = path.split(".")
    value = SUBMODULES[head] if head in SUBMODULES else getattr(_native, head)
    for part in rest:
        value = getattr(value, part)
    return value


def calls_of(path):
    """{call name: a row (a zero-argument callable, Fresh or Flagged)} of one callable; {} for one the
    table does not know."""
    if path in CALLS:
        return CALLS[path]
    owner, _, name = path.rpartition(".")
    return slot_calls(resolve(owner), name)

